/*
 * Makes the camera window on simulated devices and checks two things: that the observatory facades
 * come and go with it, and that its timer drives software temperature compensation of a focuser.
 * Every test gets a new window from init(), with manual timers on one hand-driven clock, so
 * simulated time moves only when a test advances it. cleanup() deletes the window before it takes
 * the timers, clock and services away.
 */
#include "gui/support/GuiTestMain.h"

#include "base/options/TOVOptions.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TGlobalFocuser.h"
#include "devices/TGlobalRotator.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/fGUIMain.h"
#include "platform/Clock.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QtTest>

using namespace ov;

namespace {

// The observatory's facades as the camera window makes, ticks and frees them.
class TestFormGUIMainFacades : public QObject
{
    Q_OBJECT

    TFormGUIMain* form_ = nullptr;
    vcl::TRecordingUiServices ui_;
    platform::TManualClock clock_{200000};

private slots:
    void init()
    {
        ResetGlobalOptions();
        ResetSimuCCDs(7);
        ResetObservatoryFacades();
        vcl::SetUiServices(&ui_);
        platform::SetClock(&clock_);
        vcl::SetManualTimers(&clock_);
        GlobalOptions.Camera.MultiThreadedCCD = false;
        GlobalOptions.Camera.MultiThreadedGUD = false;
        InstallFormGUIMain();
        FormGUIMainMaker()();
        // The cast gives null when the global is empty or holds another type; the failing check in
        // init() then makes QtTest skip the test.
        form_ = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        QVERIFY(form_ != nullptr);
    }
    void cleanup()
    {
        // A test that has deleted the window itself leaves nullptr here, on which delete does
        // nothing.
        delete form_;
        form_ = nullptr;
        FormGUIMainMaker() = nullptr;
        ResetObservatoryFacades();
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetSimuCCDs(0);
        ResetGlobalOptions();
    }

    void theFacadesLiveAsLongAsTheWindow()
    {
        QVERIFY(ObservatoryFacadesExist());
        QVERIFY(GlobalFocuser(1) != nullptr);
        QVERIFY(GlobalFocuser(2) != nullptr);
        QVERIFY(GlobalRotator() != nullptr);
        QVERIFY(GlobalFocuser(1)->Connect(0, true, true));
        QVERIFY(GlobalRotator()->Connect(0, true, true));
        GlobalFocuser(1)->GotoAbsolute(15000);
        // The move gets 20 s of clock time, and the position is read before the camera's focus
        // factor is checked.
        clock_.AdvanceMs(20000);
        GlobalFocuser(1)->GetPosition();
        QVERIFY(SimuCamera().FocusFactor < 1.0);

        delete form_;
        form_ = nullptr;
        QVERIFY(!ObservatoryFacadesExist());
        QVERIFY(GlobalFocuser(1) == nullptr);
        QVERIFY(GlobalRotator() == nullptr);
        // The focuser simulator was disconnected as its facade went.
        QCOMPARE(SimuCamera().FocusFactor.load(), 1.0);
    }

    void theTimerCompensatesAConnectedFocuser()
    {
        form_->ButSetupCCD.Click();
        QVERIFY(form_->CameraConnected());
        GlobalOptions.Focuser2.TempCompSlope = 100.0;
        GlobalOptions.Debug.FocuserTemperature = 12.0;
        TGlobalFocuser& focuser = *GlobalFocuser(2);
        QVERIFY(focuser.Connect(0, true, true));
        focuser.SetSoftwareTempComp(true);
        // The rise from 12 to 15 is 3 degrees, which at a slope of 100 makes 300 steps; the checks
        // accept 3 percent either way, 291 to 309. The 12 has to be in place before compensation
        // is switched on, as it is the starting point.
        GlobalOptions.Debug.FocuserTemperature = 15.0;
        vcl::AdvanceTimers(30150);
        QVERIFY(focuser.LastCompensationSteps >= 291);
        QVERIFY(focuser.LastCompensationSteps <= 309);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestFormGUIMainFacades)
#include "tst_FormGUIMainFacades.moc"
