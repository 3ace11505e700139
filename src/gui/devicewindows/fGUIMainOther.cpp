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
constexpr double kOtherMenuReopenMs = 400.0;

} // namespace

void TFormGUIMain::WireOtherMenu()
{
    MenuConnectall1.SetCaption("Connect all");
    PMOther.Items().Add(&MenuConnectall1);
    MenuConnectall1.OnClick = [this](vcl::TComponent*) { MenuConnectall1Click(); };
    PMOther.OnClose = [this] { otherMenuClosedMs_ = platform::MsClock(); };
    ButOther.OnClick = [this](vcl::TComponent*) { ButOtherClick(); };
    QObject::connect(&ButSetupCCD, &QPushButton::pressed, this, [this] {
        if (vcl::UiServices().IsKeyDown(vcl::VK_CONTROL)) connectAllRequest_ = true;
    });
}

void TFormGUIMain::ButOtherClick()
{
    if (platform::MsClock() - otherMenuClosedMs_ < kOtherMenuReopenMs) return;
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
