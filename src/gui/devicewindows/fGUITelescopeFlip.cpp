// The telescope window's "M. Flip" page: the meridian-flip monitor's options
// and state, and the manual panel. The monitor itself is the engine's.

#include "devicewindows/fGUITelescope.h"

#include "app/HelpTopics.h"
#include "base/options/TOVOptions.h"
#include "devices/TPHD2.h"
#include "devicewindows/fGUIMain.h"

#include <algorithm>

namespace ov {

namespace {

constexpr int32_t kMeridianHelpContext = 1109;

QString FlipText(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// Builds two group boxes on the same rectangle, options and manual, of which one shows at a time.
// The stored options go into the controls before the handlers are attached, and the engine's
// callbacks come last, so ShowMeridianState and the manual panel find finished controls when the
// engine first calls.
void TFormGUITelescope::BuildMeridianPage()
{
    GBMerOptions.setTitle("Meridian flip");
    GBMerOptions.setGeometry(8, 8, 342, 180);
    LabMerTime.SetText("Flip at:");
    LabMerTime.setGeometry(8, 22, 60, 22);
    EdMerTime.setGeometry(70, 20, 50, 22);
    // Minutes relative to the meridian: negative flips before it, positive after it, 0 at it. The
    // clamp that loads the stored option below repeats these limits, so change both together.
    EdMerTime.MinValue = -120;
    EdMerTime.MaxValue = 120;
    EdMerTime.Increment = 1;
    EdMerTime.AlwaysInteger = true;
    LabAtMer.setGeometry(128, 22, 200, 22);
    CBMerWaitExpo.SetText("Wait for the end of exposure");
    CBMerWaitExpo.setGeometry(8, 48, 320, 22);
    CBMerCenter.SetText("Plate solve and center telescope");
    CBMerCenter.setGeometry(8, 72, 320, 22);
    RBMerMethodPier.setText("SideOfPier");
    RBMerMethodPier.setGeometry(8, 98, 120, 22);
    RBMerMethodGoto.setText("GOTO");
    RBMerMethodGoto.setGeometry(140, 98, 120, 22);
    ButMerManCheck.SetText("Check ...");
    ButMerManCheck.setGeometry(8, 130, 100, 24);

    GBMerManual.setTitle("Manual");
    GBMerManual.setGeometry(GBMerOptions.geometry());
    LabMerPos.setGeometry(8, 22, 100, 22);
    LabMerLook.setGeometry(110, 22, 200, 22);
    ButMerManEast.SetText("SideOfPier ->  East");
    ButMerManEast.setGeometry(8, 50, 150, 24);
    ButMerManWest.SetText("SideOfPier ->  West");
    ButMerManWest.setGeometry(170, 50, 150, 24);
    ButMerManGoto.SetText("GOTO meridian");
    ButMerManGoto.setGeometry(8, 84, 150, 24);
    EdMerGoto.setGeometry(170, 84, 50, 24);
    EdMerGoto.MinValue = -120;
    EdMerGoto.MaxValue = 120;
    EdMerGoto.Increment = 1;
    EdMerGoto.AlwaysInteger = true;
    ButMerManClose.SetText("Close");
    ButMerManClose.setGeometry(240, 140, 90, 24);
    // ButMerManCheckClick brings this box up in place of the options, and ButMerManCloseClick
    // swaps them back.
    GBMerManual.hide();

    ButMerStart.SetText("Start monitoring");
    ButMerStart.setGeometry(8, 196, 160, 26);
    ButMerHelp.SetText("Help");
    ButMerHelp.setGeometry(270, 196, 80, 26);
    LabMeridian.SetText("Not active");
    LabMeridian.setGeometry(8, 230, 342, 22);
    QFont font = LabMeridian.font();
    font.setPointSize(10);
    LabMeridian.setFont(font);

    const TTelescopeOptions& options = GlobalOptions.Telescope;
    loading_ = true;
    // A stored time outside the edit's range is pulled to its edge, so 150 is shown as 120.
    EdMerTime.SetValue(std::clamp(options.MeridianTime, -120.0, 120.0));
    CBMerWaitExpo.SetChecked(options.MeridianWaitExpo);
    CBMerCenter.SetChecked(options.MeridianCenter);
    RBMerMethodGoto.setChecked(options.MeridianMethodGoto);
    RBMerMethodPier.setChecked(!options.MeridianMethodGoto);
    loading_ = false;
    // Called by hand because the edit has no handler yet. It gives LabAtMer its first text, and
    // must come after loading_ is cleared, since the method returns at once while that is set.
    EdMerTimeChange();

    TimerMeridian.SetInterval(TTelescopeControl::kMeridianIntervalMs);
    // The timer stays off until ShowMeridianState finds the engine's MeridianTimerOn set.
    TimerMeridian.SetEnabled(false);
    TimerMeridian.OnTimer = [this](vcl::TComponent*) { TimerMeridianTimer(); };
    ButMeridian.OnClick = [this](vcl::TComponent*) { ButMeridianClick(); };
    ButMerStart.OnClick = [this](vcl::TComponent*) { ButMerStartClick(); };
    ButMerHelp.OnClick = [](vcl::TComponent*) { ShowHelpContext(kMeridianHelpContext); };
    EdMerTime.OnChange = [this](vcl::TComponent*) { EdMerTimeChange(); };
    for (vcl::TCheckBox* box : {&CBMerWaitExpo, &CBMerCenter})
        box->OnClick = [this](vcl::TComponent*) { EdMerTimeChange(); };
    // Changing the method toggles both buttons, one off and one on. Acting on the one switched on
    // runs the handler once, when the new choice is already in place.
    for (QRadioButton* button : {&RBMerMethodPier, &RBMerMethodGoto})
        QObject::connect(button, &QRadioButton::toggled, [this](bool on) {
            if (on) EdMerTimeChange();
        });
    ButMerManCheck.OnClick = [this](vcl::TComponent*) { ButMerManCheckClick(); };
    ButMerManEast.OnClick = [this](vcl::TComponent* sender) { ButMerManEastClick(sender); };
    ButMerManWest.OnClick = [this](vcl::TComponent* sender) { ButMerManEastClick(sender); };
    ButMerManGoto.OnClick = [this](vcl::TComponent*) { ButMerManGotoClick(); };
    ButMerManClose.OnClick = [this](vcl::TComponent*) { ButMerManCloseClick(); };

    engine_.OnMeridianChanged = [this] { ShowMeridianState(); };
    // Only uncovers the tab and leaves the user on the current page, whereas ButMeridianClick also
    // switches to it.
    engine_.OnMeridianShowPage = [this] { PageTele.setTabVisible(PageTele.indexOf(&TabMeridian), true); };
    engine_.OnMeridianCloseManual = [this] {
        // isVisibleTo asks whether the panel would show if its page did, so a manual panel left
        // open is closed even while another tab is in front. Plain isVisible would be false then.
        if (GBMerManual.isVisibleTo(&TabMeridian)) ButMerManCloseClick();
    };
    // The main window is looked up at each call instead of being kept, so the engine gets null
    // when there is none and no stale pointer.
    engine_.PHD2 = []() -> TPHD2* {
        auto* camera = FormGUIMainWindow();
        return camera ? &camera->PHD2Client() : nullptr;
    };
}

// Brings the page in line with the engine, which calls it through OnMeridianChanged.
// MeridianTimerOn decides three things together: whether the timer runs, the caption of the start
// button and whether the time can be edited. The time is locked while monitoring runs.
void TFormGUITelescope::ShowMeridianState()
{
    const bool on = engine_.MeridianTimerOn;
    TimerMeridian.SetEnabled(on);
    ButMerStart.SetText(on ? "STOP" : "Start monitoring");
    EdMerTime.setEnabled(!on);
    LabMeridian.SetText(FlipText(engine_.MeridianLabel));
}

void TFormGUITelescope::ButMeridianClick()
{
    PageTele.setTabVisible(PageTele.indexOf(&TabMeridian), true);
    PageTele.setCurrentWidget(&TabMeridian);
}

// One button starts and stops. It sets no caption itself: the text follows from the engine's state
// in ShowMeridianState. The false marks a start that is not automatic.
void TFormGUITelescope::ButMerStartClick()
{
    if (engine_.MeridianMonitorOn())
        engine_.StopMeridianMonitor();
    else
        engine_.CheckMeridianSetup(false);
}

// Shared by the time edit, both check boxes and the method buttons, so a change to one of them
// stores all four options from the controls as they stand.
void TFormGUITelescope::EdMerTimeChange()
{
    if (loading_) return;
    const int32_t minutes = EdMerTime.GetIntValue();
    // Options are stored only while the user has this page in front. A change made by code with
    // the page hidden updates the label below but leaves the stored options alone.
    if (isVisible() && PageTele.currentWidget() == &TabMeridian) {
        TTelescopeOptions& options = GlobalOptions.Telescope;
        options.MeridianTime = minutes;
        options.MeridianWaitExpo = CBMerWaitExpo.Checked();
        options.MeridianCenter = CBMerCenter.Checked();
        options.MeridianMethodGoto = RBMerMethodGoto.isChecked();
    }
    LabAtMer.SetText(minutes == 0 ? "(at meridian)" : minutes < 0 ? "(before meridian)" : "(after meridian)");
}

// Asks the engine for the present side and opens the manual panel with it. 0 is East, 1 is West,
// and other values are shown as Unknown.
void TFormGUITelescope::ButMerManCheckClick()
{
    if (!engine_.IsConnected()) return;
    const int32_t side = engine_.MeridianManualCheck();
    // The button for the side the telescope is already on is disabled. With side 0 only West can
    // be pressed; with an unknown side both can.
    ButMerManEast.setEnabled(side != 0);
    ButMerManWest.setEnabled(side != 1);
    LabMerPos.SetText(side == 0 ? "East" : side == 1 ? "West" : "Unknown");
    LabMerLook.SetText(side == 0 ? "(Looking West)" : side == 1 ? "(Looking East)" : "");
    // The place is copied again on each opening, so the panel covers the options box wherever that
    // now stands.
    GBMerManual.setGeometry(GBMerOptions.geometry());
    GBMerManual.show();
    GBMerOptions.hide();
}

// Serves both side buttons and tells them apart by the sender: West gives 1, anything else gives 0
// for East. These are the same codes that ButMerManCheckClick reads.
void TFormGUITelescope::ButMerManEastClick(vcl::TComponent* sender)
{
    if (!engine_.IsConnected()) return;
    const int32_t side = sender == &ButMerManWest ? 1 : 0;
    // The panel closes only when the engine reports success; otherwise it stays open for another
    // try.
    if (engine_.MeridianManualSide(side)) ButMerManCloseClick();
}

void TFormGUITelescope::ButMerManGotoClick()
{
    if (!engine_.IsConnected()) return;
    // As with the side buttons, a refused or failed move leaves the panel and the typed value in
    // place.
    if (engine_.MeridianManualGoto(EdMerGoto.GetIntValue())) ButMerManCloseClick();
}

void TFormGUITelescope::ButMerManCloseClick()
{
    GBMerOptions.show();
    GBMerManual.hide();
}

// The window owns the timer and the engine does the work of each tick, which may in turn call back
// into ShowMeridianState.
void TFormGUITelescope::TimerMeridianTimer()
{
    engine_.TimerMeridianTimer();
}

bool TFormGUITelescope::CheckMeridianSetup(bool automatic)
{
    return engine_.CheckMeridianSetup(automatic);
}

void TFormGUITelescope::StopMeridianMonitor()
{
    engine_.StopMeridianMonitor();
}

bool TFormGUITelescope::MeridianMonitorOn()
{
    return engine_.MeridianMonitorOn();
}

bool TFormGUITelescope::MeridianFlipBusy()
{
    return engine_.MeridianFlipBusy();
}

bool TFormGUITelescope::SetSideOfPier(int32_t side)
{
    return engine_.SetSideOfPier(side);
}

} // namespace ov
