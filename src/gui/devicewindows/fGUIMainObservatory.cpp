// The camera window's openers of the observatory device windows.

#include "devicewindows/fGUIMain.h"

#include "base/options/TOVOptions.h"
#include "devicewindows/FocuserWindowsPlaced.h"
#include "devicewindows/ObservatoryWindowsPlaced.h"
#include "devicewindows/fGUICover.h"
#include "devicewindows/fGUIDome.h"
#include "devicewindows/fGUIFocuser.h"
#include "devicewindows/fGUIRotator.h"
#include "devicewindows/fGUISafety.h"
#include "devicewindows/fGUISwitch.h"
#include "devicewindows/fGUIWeather.h"
#include "platform/SystemMemory.h"
#include "platform/SystemVersion.h"
#include "vcl/TCustomForm.h"
#include "vcl/UiServices.h"

namespace ov {

namespace {

// The first showing puts a window beside the camera window unless it keeps
// a remembered position of its own; then it is shown.
void PlaceBeside(QWidget& camera, vcl::TForm& window, bool& placed, int32_t storedX, int32_t storedY,
                 QPoint offset)
{
    // The flag belongs to the caller and is changed through the reference, so the move happens at
    // most once and a window the user has dragged stays there on later openings.
    if (!placed) {
        // A stored position of (0, 0) counts as none. With the camera window at (200, 100) and an
        // offset of (60, 70), the window then goes to (260, 170). With a remembered position
        // nothing is moved here.
        if (!GlobalOptions.Camera.RememberWindowsDevices || (storedX == 0 && storedY == 0))
            window.move(camera.pos() + offset);
        placed = true;
    }
    window.Show();
    // Brings a window that is already open but covered to the front when its menu item is chosen
    // again.
    window.raise();
}

} // namespace

// The window is made on first use and kept in the member, so later clicks show the same one. The
// other openers here follow the same pattern.
void TFormGUIMain::MenuRotator1Click()
{
    if (!rotator_) rotator_ = vcl::CreateForm<TFormGUIRotator>();
    PlaceBeside(*this, *rotator_, ObservatoryWindowsPlaced().Rotator, GlobalOptions.Rotator.WindowX,
                GlobalOptions.Rotator.WindowY, QPoint(60, 70));
}

void TFormGUIMain::MenuSwitches1Click()
{
    if (!switch1_) switch1_ = vcl::CreateForm<TFormGUISwitch1>();
    PlaceBeside(*this, *switch1_, ObservatoryWindowsPlaced().Switch1, GlobalOptions.Switch.WindowX,
                GlobalOptions.Switch.WindowY, QPoint(50, 75));
}

void TFormGUIMain::MenuSwitches2Click()
{
    if (!switch2_) switch2_ = vcl::CreateForm<TFormGUISwitch2>();
    // Uses its own flag and options, and an offset 15 pixels further right and down than the first
    // switch window, so that the two do not cover each other exactly when both are placed by
    // offset.
    PlaceBeside(*this, *switch2_, ObservatoryWindowsPlaced().Switch2, GlobalOptions.Switch2.WindowX,
                GlobalOptions.Switch2.WindowY, QPoint(65, 90));
}

void TFormGUIMain::MenuWeather1Click()
{
    if (!weather_) weather_ = vcl::CreateForm<TFormGUIWeather>();
    PlaceBeside(*this, *weather_, ObservatoryWindowsPlaced().Weather, GlobalOptions.Weather.WindowX,
                GlobalOptions.Weather.WindowY, QPoint(60, 80));
}

void TFormGUIMain::MenuSafety1Click()
{
    if (!safety_) safety_ = vcl::CreateForm<TFormGUISafety>();
    PlaceBeside(*this, *safety_, ObservatoryWindowsPlaced().Safety, GlobalOptions.SafetyMonitor.WindowX,
                GlobalOptions.SafetyMonitor.WindowY, QPoint(60, 80));
}

void TFormGUIMain::MenuDome1Click()
{
    if (!dome_) dome_ = vcl::CreateForm<TFormGUIDome>();
    PlaceBeside(*this, *dome_, ObservatoryWindowsPlaced().Dome, GlobalOptions.Dome.WindowX,
                GlobalOptions.Dome.WindowY, QPoint(65, 85));
}

// The flat panel opens where the first switch window was remembered.
void TFormGUIMain::MenuCover1Click()
{
    if (!cover_) cover_ = vcl::CreateForm<TFormGUICover>();
    // The placed flag is the cover's own, so opening the switch window first does not use up the
    // cover's first placement.
    PlaceBeside(*this, *cover_, ObservatoryWindowsPlaced().Cover, GlobalOptions.Switch.WindowX,
                GlobalOptions.Switch.WindowY, QPoint(72, 83));
}

// Opens the first focuser's window, unless the debug switch is on and Shift or Ctrl is held; the
// click then reports in the title bar and returns early. Shift is tested first, so holding both
// keys acts as Shift.
void TFormGUIMain::ButFocClick()
{
    // Diagnostic chords for the guiding program instead of the window.
    if (GlobalOptions.DebugSwitch) {
        vcl::IUiServices& ui = vcl::UiServices();
        if (ui.IsKeyDown(vcl::VK_SHIFT)) {
            // A dither is requested only while the guiding program is running; otherwise the title
            // just says that it was not found.
            if (!phd2_->IsRunning())
                vcl::TForm::SetCaption("Not found");
            else
                vcl::TForm::SetCaption(QString("Dither sent: ") +
                                       (phd2_->Dither(-1, -1, -1, -1) ? "True" : "False"));
            return;
        }
        if (ui.IsKeyDown(vcl::VK_CONTROL)) {
            vcl::TForm::SetCaption(phd2_->SettleDone() ? "True" : "False");
            return;
        }
    }
    // A window made anew (after a new camera window) is placed anew.
    if (!focuser1_) {
        focuser1_ = vcl::CreateForm<TFormGUIFocuser>();
        // The flag is kept outside the window and can outlast it. If it were still set,
        // PlaceBeside would skip the move for the new window.
        FocuserWindowsPlaced().Focuser1 = false;
    }
    PlaceBeside(*this, *focuser1_, FocuserWindowsPlaced().Focuser1, GlobalOptions.Focuser.WindowX,
                GlobalOptions.Focuser.WindowY, QPoint(70, 80));
}

// The label chords are diagnostic chords like the others: without the debug
// switch a stray middle press never marks a plate solve or slews the mount.
void TFormGUIMain::LabSetupCCDMouseDown(vcl::TMouseButton button, vcl::TShiftState shift)
{
    // Every condition must hold: debug switch, middle button, Ctrl and an Italian system. Shift
    // then chooses between marking a plate solve and showing the available virtual memory in
    // megabytes in the title.
    if (!GlobalOptions.DebugSwitch || button != vcl::mbMiddle || !shift.Contains(vcl::ssCtrl) ||
        !platform::IsItalianSystem())
        return;
    if (shift.Contains(vcl::ssShift))
        engine_->PlateSolvePending = true;
    else
        vcl::TForm::SetCaption(QString::number(platform::AvailVirtualMB()));
}

void TFormGUIMain::LabSetupGUDMouseDown(vcl::TMouseButton button, vcl::TShiftState shift)
{
    // Unlike the other label, this one needs Shift as well as Ctrl; the middle button with Ctrl
    // alone does nothing here.
    if (!GlobalOptions.DebugSwitch || button != vcl::mbMiddle || !shift.Contains(vcl::ssCtrl) ||
        !shift.Contains(vcl::ssShift) || !platform::IsItalianSystem())
        return;
    StartCentering(false, -1.0, -1, -1.0, -1.0);
}

// Works like the first focuser's opener, including the reset of the placed flag for a new window,
// but has no diagnostic chords.
void TFormGUIMain::MenuFocuser21Click()
{
    if (!focuser2_) {
        focuser2_ = vcl::CreateForm<TFormGUIFocuser2>();
        FocuserWindowsPlaced().Focuser2 = false;
    }
    PlaceBeside(*this, *focuser2_, FocuserWindowsPlaced().Focuser2, GlobalOptions.Focuser2.WindowX,
                GlobalOptions.Focuser2.WindowY, QPoint(80, 90));
}

} // namespace ov
