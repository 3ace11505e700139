// The camera window's openers of the observatory device windows.

#include "devicewindows/fGUIMain.h"

#include "base/options/TOVOptions.h"
#include "devicewindows/ObservatoryWindowsPlaced.h"
#include "devicewindows/fGUIRotator.h"
#include "vcl/TCustomForm.h"

namespace ov {

namespace {

// The first showing puts a window beside the camera window unless it keeps
// a remembered position of its own.
void PlaceBeside(QWidget& camera, QWidget& window, bool& placed, int32_t storedX, int32_t storedY,
                 QPoint offset)
{
    if (placed) return;
    if (!GlobalOptions.Camera.RememberWindowsDevices || (storedX == 0 && storedY == 0))
        window.move(camera.pos() + offset);
    placed = true;
}

} // namespace

void TFormGUIMain::MenuRotator1Click()
{
    if (!rotator_) rotator_ = vcl::CreateForm<TFormGUIRotator>();
    PlaceBeside(*this, *rotator_, ObservatoryWindowsPlaced().Rotator, GlobalOptions.Rotator.WindowX,
                GlobalOptions.Rotator.WindowY, QPoint(60, 70));
    rotator_->Show();
    rotator_->raise();
}

} // namespace ov
