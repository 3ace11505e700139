#include "devicewindows/fGUIConnectAll.h"
#include "devicewindows/fGUIMain.h"

#include "platform/Clock.h"
#include "vcl/KeyCodes.h"
#include "vcl/UiServices.h"

#include <QPoint>

namespace ov {

namespace {

// A click that closed the menu comes this soon after it: it must not open
// the menu again.
constexpr uint32_t kOtherMenuReopenMs = 400;

} // namespace

void TFormGUIMain::WireOtherMenu()
{
    const std::pair<vcl::TMenuItem*, const char*> items[] = {
        {&MenuRotator1, "Rotator"},       {&MenuSwitches1, "Switches"},       {&MenuSwitches2, "Switches 2"},
        {&MenuCover1, "Flat panel"},      {&MenuFocuser21, "Focuser 2"},      {&MenuDome1, "Dome"},
        {&MenuSafety1, "Safety monitor"}, {&MenuWeather1, "Weather station"}, {&MenuOtherLine1, "-"},
        {&MenuConnectall1, "Connect all"}};
    for (const auto& [item, caption] : items) {
        item->SetCaption(caption);
        PMOther.Items().Add(item);
    }
    MenuRotator1.OnClick = [this](vcl::TComponent*) { MenuRotator1Click(); };
    MenuSwitches1.OnClick = [this](vcl::TComponent*) { MenuSwitches1Click(); };
    MenuSwitches2.OnClick = [this](vcl::TComponent*) { MenuSwitches2Click(); };
    MenuCover1.OnClick = [this](vcl::TComponent*) { MenuCover1Click(); };
    MenuDome1.OnClick = [this](vcl::TComponent*) { MenuDome1Click(); };
    MenuSafety1.OnClick = [this](vcl::TComponent*) { MenuSafety1Click(); };
    MenuWeather1.OnClick = [this](vcl::TComponent*) { MenuWeather1Click(); };
    MenuConnectall1.OnClick = [this](vcl::TComponent*) { MenuConnectall1Click(); };
    MenuFocuser21.OnClick = [this](vcl::TComponent*) { MenuFocuser21Click(); };
    // The rotator follows the cameras (UpdateCameraControls).
    MenuRotator1.SetEnabled(false);
    PMOther.OnClose = [this] { otherMenuClosedTick_ = platform::TickCount(); };
    ButOther.OnClick = [this](vcl::TComponent*) { ButOtherClick(); };
    // Each press decides anew: a Ctrl press dragged off the button (no
    // click) leaves no request for the next one.
    QObject::connect(&ButSetupCCD, &QPushButton::pressed, this,
                     [this] { connectAllRequest_ = vcl::UiServices().IsKeyDown(vcl::VK_CONTROL); });
}

void TFormGUIMain::ButOtherClick()
{
    // The tick count wraps every 49.7 days: the time since the close is
    // taken in its own 32 bits, so a close just before the wrap does not
    // keep the menu shut until the count comes round again.
    if (otherMenuClosedTick_ && platform::TickCount() - *otherMenuClosedTick_ < kOtherMenuReopenMs) return;
    const QPoint below = ButOther.mapToGlobal(QPoint(0, ButOther.height()));
    PMOther.Popup(below.x(), below.y());
}

void TFormGUIMain::MenuConnectall1Click()
{
    TFormGUIConnectAll* dialog = vcl::CreateForm<TFormGUIConnectAll>();
    dialog->CenterOnForm(this);
    dialog->ShowModal();
    delete dialog;
}

} // namespace ov
