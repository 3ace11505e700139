/*
 * Drives the guide window through its real buttons and engine, on a simulated guider camera and a
 * simulated mount. OpenWindows builds the camera, telescope and guide windows and must succeed
 * before a test touches form_. RunFrames then advances the manual clock and calls the engine's
 * Tick itself, so frames arrive without real waiting. A calibration blocks inside a button click,
 * and its waits get their ticks through the ProcessMessages hook that OpenWindows installs. The
 * clock, the UI services and the options are program-wide, so init sets them and cleanup puts them
 * back after the windows are gone.
 */
#include "gui/support/GuiTestMain.h"

#include "base/options/TOVOptions.h"
#include "devices/DitherGenerator.h"
#include "devices/TSimuCCD.h"
#include "devices/TelescopeSimulator.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUISubGuide.h"
#include "devicewindows/fGUITelescope.h"
#include "platform/Clock.h"
#include "platform/MessageBus.h"
#include "tools/ToolWindowMaker.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QPointer>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace ov;

namespace tst_form_gui_sub_guide {

// The guide window opened on a subframe of the camera window's guider
// simulator, the telescope window on the mount simulator, everything in
// virtual time: the camera window's tick is played by the test.
class TestFormGUISubGuide : public QObject
{
    Q_OBJECT

    vcl::TRecordingUiServices ui_;
    platform::TManualClock clock_{200000};
    TFormGUIMain* camera_ = nullptr;
    TFormGUITelescope* telescope_ = nullptr;
    QPointer<TFormGUISubGuide> form_;

    // The windows, and the guide window on a 64 x 64 subframe in the
    // middle of the guider. False when something did not come up.
    static bool Fail(int32_t step)
    {
        // The number tells which stage of OpenWindows gave up, since the caller's QVERIFY shows
        // just a false result.
        qWarning("open failed at %d", step);
        return false;
    }
    // With connectMount false the telescope window exists but stays unconnected, which is what the
    // refusal test needs. The stages depend on each other: the cameras are set up before the guide
    // window is made, and a first full frame must find a star before the subframe can be placed.
    bool OpenWindows(bool connectMount)
    {
        InstallFormGUIMain();
        InstallFormGUISubGuide();
        FormGUIMainMaker()();
        camera_ = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        if (camera_ == nullptr) return Fail(1);
        camera_->ButSetupCCD.Click();
        camera_->ButSetupGUD.Click();
        telescope_ = dynamic_cast<TFormGUITelescope*>(FormGUITelescope());
        if (!camera_->GuideCamera().CameraOK() || telescope_ == nullptr) return Fail(2);
        if (connectMount) {
            telescope_->CBProtocolA.SetItemIndex(2);
            telescope_->ButConnect.Click();
            if (!telescope_->IsConnected()) return Fail(3);
        }
        TToolWindowMaker<IFormGUISubGuide>& maker = ToolWindowMaker<IFormGUISubGuide>();
        IFormGUISubGuide* window = maker.Create();
        form_ = FormGUISubGuideWindow();
        // The maker hands out the engine interface, while the tests work on the form around it;
        // comparing the addresses proves that both belong to the same window.
        if (window == nullptr || form_ == nullptr || &form_->Engine() != window) return Fail(4);
        const double w = TSimuCCD::GuiderWidth;
        const double h = TSimuCCD::GuiderHeight;
        // Origin and size are passed as fractions of the sensor, so 0, 0, 1, 1 is the full frame.
        window->SetCameraMode(TSimuCCD::GuiderWidth, TSimuCCD::GuiderHeight, 0.0, 0.0, 1.0, 1.0, 2, nullptr);
        maker.Show(*window);
        if (!form_->isVisible() || !GuideWindowOpen()) return Fail(5);
        // The calibration's waits let the camera window's tick run.
        form_->Engine().ProcessMessages = [this] {
            // The check on form_ matters because a wait can still pump events after the window has
            // been freed; QPointer turns null by itself then.
            if (form_) form_->Engine().Tick();
            QCoreApplication::processEvents();
        };
        // Around the brightest star of a full frame.
        if (!RunFrames(1)) return Fail(6);
        // Subtracting 32 centres the 64 pixel box on the star, and the clamp keeps the box on the
        // sensor. A star at x = 10 would give -22, which becomes 0, so the star then sits 10
        // pixels from the left edge instead of in the middle.
        const double x = std::clamp(form_->Engine().StarX - 32.0, 0.0, w - 64.0);
        const double y = std::clamp(form_->Engine().StarY - 32.0, 0.0, h - 64.0);
        window->SetCameraMode(TSimuCCD::GuiderWidth, TSimuCCD::GuiderHeight, x / w, y / h, 64.0 / w, 64.0 / h,
                              2, nullptr);
        form_->Engine().FormResize();
        return RunFrames(1);
    }
    // Needs an open form_. Each frame is allowed 60 ticks of 200 ms, so 12 s of virtual time; two
    // frames get 120 ticks. The loop stops as soon as the count is reached and returns false if
    // the ticks run out first.
    bool RunFrames(int32_t n)
    {
        TSubGuideEngine& engine = form_->Engine();
        // The target is relative, because FrameCount already holds the frames of earlier calls.
        const int32_t target = engine.FrameCount + n;
        for (int32_t tick = 0; tick < 60 * n && engine.FrameCount < target; ++tick) {
            clock_.AdvanceMs(200);
            engine.Tick();
        }
        return engine.FrameCount >= target;
    }
    // Also runs after an OpenWindows that failed halfway, so each pointer may be null here.
    // Closing the form leaves its deletion pending; sending the DeferredDelete events carries it
    // out at once. If that freed the form, form_ is null and the delete after it does nothing.
    void CloseWindows()
    {
        if (form_) {
            form_->Close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        delete form_.data();
        delete camera_;
        FormGUIMainMaker() = nullptr;
        camera_ = nullptr;
        telescope_ = nullptr;
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ResetSimuCCDs(11);
        vcl::SetUiServices(&ui_);
        platform::SetClock(&clock_);
        vcl::SetManualTimers(&clock_);
        // A constant in place of random numbers makes the simulated mount behave the same in each
        // run.
        TelSimuRandom() = [] { return 0.5; };
        GlobalOptions.Telescope.ShowSimulator = false;
        GlobalOptions.Camera.MultiThreadedCCD = false;
        GlobalOptions.Camera.MultiThreadedGUD = false;
        ui_.Boxes.clear();
    }
    void cleanup()
    {
        // The windows go first, while the clock, the manual timers and the UI services they may
        // still use are in place.
        CloseWindows();
        QVERIFY(FormGUISubGuideWindow() == nullptr);
        QVERIFY(!GuideWindowOpen());
        ToolWindowMaker<IFormGUISubGuide>() = {};
        TFormGUITelescope::CalibrateBumpsSlot() = {};
        ReleaseTelescopeSimulatorWindow();
        TelSimuRandom() = {};
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetSimuCCDs(0);
        ResetGlobalOptions();
    }

    void showsTheFrameInAWholeMultipleAndMarksTheStar()
    {
        QVERIFY(OpenWindows(true));
        QCOMPARE(form_->windowTitle(), QStringLiteral("Guide Window"));
        TSubGuideEngine& engine = form_->Engine();
        QCOMPARE(engine.Frame.Width(), 64);
        const QRect box = form_->ImageBox();
        QVERIFY(box.width() >= 64);
        // The box may be 64, 128 or 192 pixels wide, but not 100: a frame pixel has to cover a
        // whole number of screen pixels.
        QCOMPARE(box.width() % 64, 0);
        QCOMPARE(box.width(), box.height());
        QVERIFY(form_->ButTelescope.isChecked());
        QCOMPARE(form_->ButTelescope.text(), QStringLiteral("Connected"));
        QVERIFY(form_->CbEnableX.isEnabled());

        form_->ButMark.Click();
        QVERIFY(engine.StarMarked());
        QVERIFY(form_->CbEnableX.Checked());
        QVERIFY(RunFrames(2));
        QVERIFY(form_->LabRA.Text().startsWith("RA "));
        // "RA " alone is three characters, so a longer text proves that a value follows it.
        QVERIFY(form_->LabRA.Text().size() > 3);
        // "Enable" takes the axes off again.
        form_->CBEnable.click();
        QVERIFY(!engine.AxisRA);
        QVERIFY(!form_->CbEnableX.Checked());
    }

    void answersDitherRequestsWith170()
    {
        QVERIFY(OpenWindows(true));
        form_->ButMark.Click();
        const double x = form_->Engine().LockX;
        const double y = form_->Engine().LockY;
        // Set by hand instead of guiding until the star settles; the 0 checked at the end then
        // shows that the request restarted the settling.
        form_->Engine().Settled = TSubGuideEngine::kSettled;
        const std::vector<int32_t> answers =
            platform::DeliverMessageHere("OV_GENERIC", 1, PackDitherParam(3, 3, true));
        // The telescope window answers too.
        QVERIFY(std::find(answers.begin(), answers.end(), 170) != answers.end());
        // The distance is above zero when either axis moved, so the test does not depend on the
        // direction of the dither.
        QVERIFY(std::hypot(form_->Engine().LockX - x, form_->Engine().LockY - y) > 0.0);
        QCOMPARE(form_->Engine().Settled, 0);
    }

    void theCalibrationWantsAConnectedTelescope()
    {
        QVERIFY(OpenWindows(false));
        form_->ButCalibrate.Click();
        QVERIFY(form_->PanCalibrate.isVisible());
        form_->ButCalOK.Click();
        QVERIFY(!form_->PanCalibrate.isVisible());
        // init empties the list, so exactly one box also proves that opening the windows raised
        // none.
        QCOMPARE(ui_.Boxes.size(), size_t{1});
        QCOMPARE(ui_.Boxes[0].Caption, std::string("Calibration"));
        QCOMPARE(ui_.Boxes[0].Text, std::string("Telescope is not connected"));
    }

    // Closing the window while it calibrates (its waits let the close
    // through) ends the calibration at its next wait; the window is freed
    // only after that.
    void closingDuringTheCalibrationEndsItThenFreesTheWindow()
    {
        QVERIFY(OpenWindows(true));
        GlobalOptions.Guide.CalibrationPulseMilliSec = 1000;
        TSubGuideEngine& engine = form_->Engine();
        int32_t pumps = 0;
        bool stillThere = false;
        // Replaces the hook of OpenWindows with one that counts the waits and closes the window in
        // the 30th. From the 31st on stillThere is overwritten at each wait, so it ends with what
        // the last wait saw.
        engine.ProcessMessages = [this, &pumps, &stillThere] {
            if (!form_) return;
            form_->Engine().Tick();
            if (++pumps == 30) form_->Close();
            if (pumps > 30) stillThere = form_ && form_->Engine().Calibrating;
            QCoreApplication::processEvents();
        };
        form_->ButCalibrate.Click();
        form_->ButCalOK.Click();
        // At least 30 waits prove that the close fell inside the calibration; fewer than 60 prove
        // that it ended soon afterwards instead of running on.
        QVERIFY(pumps >= 30);
        QVERIFY(pumps < 60);
        QVERIFY(!stillThere);
        QVERIFY(!GuideWindowOpen());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form_.isNull());
        QVERIFY(FormGUISubGuide() == nullptr);
    }

    // The telescope window's "Calibrate Bumps" calibrates in the shown guide
    // window and writes the second setup.
    void calibrateBumpsWritesTheSecondSetup()
    {
        QVERIFY(OpenWindows(true));
        GlobalOptions.Guide.CalibrationPulseMilliSec = 1500;
        GlobalOptions.Guide.CalibrateOnlyRA = true;
        // Both setups start from the same made-up 1.23, so the checks below can tell the one that
        // was written from the one left alone.
        GlobalOptions.Guide.SetCalRA(1.23, false);
        GlobalOptions.Guide.SetCalRA(1.23, true);
        telescope_->ButCalibrateBumps.Click();
        // The click returns after the calibration has finished, so the results can be read without
        // further ticks.
        QVERIFY(!telescope_->Engine().BumpCalibrating);
        QVERIFY(form_->windowTitle().startsWith("Calibration  =  "));
        QCOMPARE(GlobalOptions.Guide.CalRA(false), 1.23);
        QVERIFY(std::fabs(GlobalOptions.Guide.CalRA(true) - GlobalOptions.Debug.TelescopeSpeedX) < 1.0);
    }

    void calibratesTheSimulatedMount()
    {
        QVERIFY(OpenWindows(true));
        GlobalOptions.Guide.CalibrationPulseMilliSec = 1500;
        GlobalOptions.Guide.SetCalRA(1.23, false);
        form_->ButCalibrate.Click();
        form_->ButCalOK.Click();
        QVERIFY(form_->windowTitle().startsWith("Calibration  =  "));
        // The measured rate has to come within 1.0 of the speed the simulator is set to; the
        // starting 1.23 stands for a value that was never replaced.
        QVERIFY(std::fabs(GlobalOptions.Guide.CalRA(false) - GlobalOptions.Debug.TelescopeSpeedX) < 1.0);
        QCOMPARE(form_->LabStatus.Text(), QStringLiteral("Ready"));
        QVERIFY(!form_->Engine().StarMarked());
    }
};

} // namespace tst_form_gui_sub_guide

using tst_form_gui_sub_guide::TestFormGUISubGuide;
// The macro stands outside the namespace and takes the bare class name, which the using line above
// provides. The moc file has to be included because the Q_OBJECT class is declared in this source
// file.
ORVETICA_GUI_TEST_MAIN(TestFormGUISubGuide)
#include "tst_FormGUISubGuide.moc"
