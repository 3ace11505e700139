/*
 * Runs the autoguide window's calibration and master dark from start to end on simulated devices
 * and compares the measured rates with those of the simulated mount. OpenWindows brings up camera,
 * telescope and autoguide windows in that order and replaces the engine's ProcessMessages with a
 * pump that also ticks the exposure timer. Because the engine calls this pump while it waits, a
 * button click can return with the whole calibration done. A calibration requested by message
 * starts later, from the event loop, so those tests process events until the window closes.
 * CloseWindows runs from cleanup, even after a failed check.
 */
#include "core/support/RecordingScriptWindow.h"
#include "gui/support/GuiTestMain.h"

#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "devices/GuideTexts.h"
#include "devices/TSimuCCD.h"
#include "devices/TelescopeSimulator.h"
#include "devicewindows/IFormScript.h"
#include "devicewindows/ScriptEvents.h"
#include "devicewindows/fGUIAutoguide.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUITelescope.h"
#include "platform/Clock.h"
#include "tools/ToolWindowMaker.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QtTest>

#include <cmath>
#include <string>
#include <vector>

using namespace ov;

namespace {

// The autoguide window's calibration and master dark, driven from its
// buttons, from the calibration message and from the telescope window's
// "Calibrate Bumps", on the camera window's guider simulator and the
// simulated mount.
class TestFormGUIAutoguideCalibrate : public QObject
{
    Q_OBJECT

    vcl::TRecordingUiServices ui_;
    platform::TManualClock clock_{200000};
    // CloseWindows deletes the camera and autoguide windows, but only forgets the telescope
    // window.
    TFormGUIMain* camera_ = nullptr;
    TFormGUITelescope* telescope_ = nullptr;
    TFormGUIAutoguide* form_ = nullptr;

    // The camera window with its guide camera, the telescope window on the
    // mount simulator, and the autoguide window shown.
    // False when a window or the simulators did not come up.
    bool OpenWindows(bool connectMount)
    {
        InstallFormGUIMain();
        InstallFormGUIAutoguide();
        FormGUIMainMaker()();
        camera_ = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        // An early return leaves the remaining pointers null, which CloseWindows can cope with.
        if (camera_ == nullptr) return false;
        camera_->ButSetupCCD.Click();
        camera_->ButSetupGUD.Click();
        telescope_ = dynamic_cast<TFormGUITelescope*>(FormGUITelescope());
        if (!camera_->GuideCamera().CameraOK() || telescope_ == nullptr) return false;
        // Without the mount the same windows serve the tests for a missing telescope and for dark
        // frames.
        if (connectMount) {
            telescope_->CBProtocolA.SetItemIndex(2);
            telescope_->ButConnect.Click();
            if (!telescope_->IsConnected()) return false;
        }
        camera_->ShowAutoguide();
        form_ = FormGUIAutoguideWindow();
        if (form_ == nullptr || !form_->isVisible()) return false;
        // The waits pump the messages; the manual clock's timers tick only
        // when told, so the camera timer is ticked on the way.
        form_->Engine().ProcessMessages = [this] {
            // The pump reads the clock but does not advance it. At a clock of 200000 with
            // nextTick_ at 0 it fires at once, and then not again until one timer period has
            // passed.
            if (clock_.MsClock() >= nextTick_) {
                // The next time is set before the timer fires, so a pump called from within the
                // timer's handler does not fire it again at the same clock reading.
                nextTick_ = clock_.MsClock() + TAutoguideEngine::kTimerMs;
                vcl::FireTimer(form_->TimerExpo);
            }
            QCoreApplication::processEvents();
        };
        return true;
    }
    void CloseWindows()
    {
        // The autoguide window goes before the camera window that opened it. It needs the null
        // test because Close is called on it, while deleting a null pointer does nothing.
        if (form_) {
            form_->Close();
            delete form_;
        }
        delete camera_;
        FormGUIMainMaker() = nullptr;
        form_ = nullptr;
        camera_ = nullptr;
        telescope_ = nullptr;
    }

    // Qt Test runs all the tests on one object, so neither this nor the clock starts afresh. Both
    // only move forward, which leaves them comparable; a test's first tick comes at most one
    // period late.
    double nextTick_ = 0.0;

private slots:
    void init()
    {
        ResetGlobalOptions();
        ResetSimuCCDs(11);
        vcl::SetUiServices(&ui_);
        platform::SetClock(&clock_);
        vcl::SetManualTimers(&clock_);
        TelSimuRandom() = [] { return 0.5; };
        GlobalOptions.Telescope.ShowSimulator = false;
        GlobalOptions.Camera.MultiThreadedCCD = false;
        GlobalOptions.Camera.MultiThreadedGUD = false;
        // One long pulse a step keeps the calibration short.
        GlobalOptions.Guide.CalibrationPulseMilliSec = 3000;
        // The recorder outlives each test, and the tests count boxes from zero.
        ui_.Boxes.clear();
    }
    void cleanup()
    {
        // Closing here and not in the tests means that a test which stopped at a failed check
        // leaves no windows behind.
        CloseWindows();
        QVERIFY(FormGUIAutoguideWindow() == nullptr);
        ToolWindowMaker<IFormGUIAutoguide>() = {};
        // The slot is static and would otherwise carry its handler into the next test.
        TFormGUITelescope::CalibrateBumpsSlot() = {};
        ReleaseTelescopeSimulatorWindow();
        TelSimuRandom() = {};
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetSimuCCDs(0);
        ResetGlobalOptions();
    }

    void theCalibrationButtonWantsAConnectedTelescope()
    {
        QVERIFY(OpenWindows(false));
        QCOMPARE(form_->ButCalibration.Text(), QStringLiteral("Calibration"));
        form_->ButCalibration.Click();
        QCOMPARE(ui_.Boxes.size(), size_t{1});
        QCOMPARE(ui_.Boxes[0].Caption, std::string("Telescope"));
        QCOMPARE(ui_.Boxes[0].Text, std::string("Telescope is not connected"));
        QCOMPARE(form_->Engine().State, int32_t{IFormGUIAutoguide::RunStopped});
        // An empty log shows that the request was refused before the calibration wrote its first
        // line.
        QVERIFY(form_->Engine().Log.empty());
    }

    void theCalibrationButtonCalibratesAndShowsTheResult()
    {
        QVERIFY(OpenWindows(true));
        // Away from the simulator's 4.5 and from the options' default, so
        // that a rate left unwritten shows.
        GlobalOptions.Guide.SetCalRA(1.23, false);
        // The last argument chooses the setup: false is the one for guiding, true the second one,
        // used for bumps.
        GlobalOptions.Guide.SetCalDE(2.34, false);
        GlobalOptions.Guide.SetCalAngle(45.0, false);
        // A running test exposure keeps the button from starting anything.
        form_->ButTest.Click();
        form_->ButCalibration.Click();
        // The state is still that of the test exposure, so the calibration click was ignored.
        QCOMPARE(form_->Engine().State, int32_t{IFormGUIAutoguide::RunExposure});
        form_->ButStop.Click();

        form_->ButCalibration.Click();
        TAutoguideEngine& engine = form_->Engine();
        // The click has returned, and the calibration is already over, because its waits ran on
        // the pump from OpenWindows.
        QVERIFY(engine.CalibrationOk);
        QCOMPARE(engine.State, int32_t{IFormGUIAutoguide::RunStopped});
        const TGuideOptions& guide = GlobalOptions.Guide;
        // The simulated mount at angle 0 and 4.5 pixels per second.
        QVERIFY(std::fabs(guide.CalAngle(false)) <= 1.0);
        // The rates may lie from 4.39 to 4.61. The 1.23 and 2.34 set above are far outside, as is
        // the angle of 45 against a limit of 1.
        QVERIFY(std::fabs(guide.CalRA(false) - 4.5) <= 0.11);
        QVERIFY(std::fabs(guide.CalDE(false) - 4.5) <= 0.11);
        const QString result = QString::fromStdString("CAL = " + CalibrationText(guide, 1));
        QCOMPARE(form_->LabStatus.Text(), result);
        QVERIFY(form_->MemoLog.Text().contains(result));
        QVERIFY(form_->MemoLog.Text().contains("CAL OK"));
        // The settings summary shows the new calibration.
        std::vector<std::string> lines;
        // The summary is compared line by line with a text built from the options as they are now,
        // so a summary left from before the calibration fails.
        GuideSettingsText(guide, lines);
        for (const std::string& line : lines)
            QVERIFY2(form_->MemoSettings.Text().contains(QString::fromStdString(line)), line.c_str());
        QVERIFY(form_->isVisible());
        QVERIFY(ui_.Boxes.empty());
    }

    void theMessageCalibratesAndClosesTheWindow()
    {
        QVERIFY(OpenWindows(true));
        GlobalOptions.Guide.CalibrateOnlyRA = true;
        form_->RequestCalibration();
        // The request only sets the state and returns. The work starts from the event loop, hence
        // the loop below.
        QCOMPARE(form_->Engine().State, int32_t{IFormGUIAutoguide::RunCalibrating});
        // The window closing itself ends the loop; after 100 passes the checks below fail instead
        // of the test hanging.
        for (int32_t pass = 0; pass < 100 && form_->isVisible(); ++pass)
            QCoreApplication::processEvents();
        QVERIFY(!form_->isVisible());
        QVERIFY(!AutoguideWindowOpen());
        QVERIFY(form_->Engine().CalibrationOk);
        QCOMPARE(form_->Engine().Log.front(), std::string("Calibration only in RA"));
    }

    void closingDuringTheMessagesCalibrationTellsAWaitingScriptOnce()
    {
        QVERIFY(OpenWindows(true));
        test::TRecordingScriptWindow script;
        // The script has to be in this waiting state to be told that the guider is ready.
        script.State = kScriptStateWaitsGuider;
        // The old pump is copied, because the next statement replaces the function it came from.
        const auto pump = form_->Engine().ProcessMessages;
        form_->Engine().ProcessMessages = [this, pump] {
            // Closed by the person once the first exposure is on its way.
            if (form_->isVisible() && !form_->Engine().Log.empty()) form_->Close();
            // The old pump still runs after Close, so timer ticks and events go on while the
            // calibration winds down.
            pump();
        };
        form_->RequestCalibration();
        for (int32_t pass = 0; pass < 100 && form_->isVisible(); ++pass)
            QCoreApplication::processEvents();
        QVERIFY(!form_->isVisible());
        QVERIFY(!form_->Engine().CalibrationOk);
        QCOMPARE(form_->Engine().Log.back(), std::string("Calibration stopped"));
        // Comparing the whole list catches both a script that was not told and one that was told
        // twice.
        QCOMPARE(script.Events, std::vector<int32_t>{seGuiderReady});
    }

    void calibrateBumpsFillsTheBumpSetup()
    {
        QVERIFY(OpenWindows(true));
        // The two setups start with different rates, so that it shows which of them the
        // calibration wrote.
        GlobalOptions.Guide.SetCalRA(1.0, true);
        GlobalOptions.Guide.SetCalRA(1.23, false);
        telescope_->ShowBumpOptions();
        // The field shows the old rate first; the check after the calibration then proves that it
        // was refreshed.
        QCOMPARE(telescope_->EdX2.GetValue(), 1.0);
        telescope_->ButCalibrateBumps.Click();
        QVERIFY(!telescope_->Engine().BumpCalibrating);
        QVERIFY(form_->Engine().CalibrationOk);
        QCOMPARE(form_->Engine().Log.front(), std::string("Calibration for Bumps"));
        // Setup 2 changed, and the telescope window shows it.
        const double rate = GlobalOptions.Guide.CalRA(true);
        // The bump rate is measured on the same simulated mount, so it too must come out near 4.5.
        QVERIFY(std::fabs(rate - 4.5) <= 0.11);
        QCOMPARE(telescope_->EdX2.GetValue(), rate);
        QCOMPARE(GlobalOptions.Guide.CalRA(false), 1.23);
    }

    void createBuildsTheMasterDarkInMemory()
    {
        // Dark frames need the guide camera but no mount.
        QVERIFY(OpenWindows(false));
        QVERIFY(!form_->ButShowDark.isEnabled());
        form_->PageControl.setCurrentWidget(&form_->TSDark);
        form_->DarkSourceClick(true);
        // Memory was chosen as the source, but it holds no dark yet, so the option stays off. It
        // turns on once Create has built one.
        QVERIFY(!GlobalOptions.GuideFF.DarkInMemory);
        form_->EdDarkExpo.SetValue(0.5);
        form_->EdDarkCount.SetValue(2.0);
        QCOMPARE(GlobalOptions.GuideFF.DarkExpo, 0.5);
        // The field works with a double, the option holds a whole number.
        QCOMPARE(GlobalOptions.GuideFF.DarkCount, 2);
        form_->ButDarkCreate.Click();
        TAutoguideEngine& engine = form_->Engine();
        // The click returns with the average finished, as its waits use the same pump.
        QVERIFY(engine.HasDark());
        QVERIFY(engine.Dark->HasSize(TSimuCCD::GuiderWidth, TSimuCCD::GuiderHeight));
        QCOMPARE(form_->LabStatus.Text(), QStringLiteral("Average of 2 dark frames"));
        QCOMPARE(form_->GaugeDark.Progress(), 0);
        QVERIFY(form_->ButShowDark.isEnabled());
        QVERIFY(form_->CBDarkMemory.Checked());
        QVERIFY(!form_->CBDarkDisk.Checked());
        QVERIFY(GlobalOptions.GuideFF.DarkInMemory);
        // The next frames use it.
        form_->ButTest.Click();
        // Up to 400 passes of 10 ms give the test exposure 4 seconds of simulated time. The pump
        // does not move the clock, so it is advanced here.
        for (int32_t pass = 0; pass < 400 && engine.State != IFormGUIAutoguide::RunStopped; ++pass) {
            clock_.AdvanceMs(10);
            engine.ProcessMessages();
        }
        QCOMPARE(engine.Log.back(), std::string("Dark frame:  Scaled"));
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestFormGUIAutoguideCalibrate)
#include "tst_FormGUIAutoguideCalibrate.moc"
