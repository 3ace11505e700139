#include "gui/support/GuiTestMain.h"

#include "core/support/FakeTelescopeWindow.h"
#include "core/support/RecordingScriptWindow.h"

#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/ScriptEvents.h"
#include "devicewindows/fGUICenter.h"
#include "devicewindows/fGUIMain.h"
#include "platform/Clock.h"
#include "tools/ToolWindowMaker.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QMouseEvent>
#include <QtTest>

#include <memory>
#include <vector>

using namespace ov;

namespace {

class TestFormGUICenter : public QObject
{
    Q_OBJECT

    vcl::TRecordingUiServices ui_;
    platform::TManualClock clock_{300000};
    // Made by MakeCameraWindow and dropped by Release; the tests that use only the centring window
    // leave it empty.
    std::unique_ptr<test::TFakeTelescopeWindow> mount_;

    // The window as the camera window makes it.
    TFormGUICenter* MakeWindow()
    {
        // Cleanup empties the maker, so each test installs it again. A second call within a test
        // is harmless, since Create gives back the window that exists.
        InstallFormGUICenter();
        IFormGUICenter* made = ToolWindowMaker<IFormGUICenter>().Create();
        return made ? FormGUICenterWindow() : nullptr;
    }
    // The camera window with the camera simulator connected (direct mode).
    // Without Connect no camera is connected. The telescope window it makes
    // gives way to a recording one.
    TFormGUIMain* MakeCameraWindow(bool connect = true)
    {
        InstallFormGUIMain();
        InstallFormGUICenter();
        FormGUIMainMaker()();
        auto* camera = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        if (camera == nullptr) return nullptr;
        // The click connects the simulated camera; leaving it out gives the test for a missing
        // one.
        if (connect) camera->ButSetupCCD.Click();
        // The fake must come after the camera window, which makes a telescope window of its own
        // that this one has to replace.
        mount_ = std::make_unique<test::TFakeTelescopeWindow>();
        mount_->Ra = 6.0;
        mount_->Dec = 10.0;
        return camera;
    }
    // The run's pump as the event loop gives it, with the manual timers, and
    // a solver that finds the mount 0.5 degrees north of the frame's centre.
    static void PrepareRuns(TFormGUICenter& form)
    {
        // Each call moves the clock by 10 ms, so a wait inside a run comes to its end without real
        // time passing.
        form.Engine().ProcessMessages = [] {
            vcl::AdvanceTimers(10);
            QCoreApplication::processEvents();
        };
        // The image and the scale play no part. For an expected declination of 30 the solver
        // reports 29.5, so the mount has to aim at 30.5 to bring the target to the centre.
        form.Engine().Solve = [](TAImage&, double ra, double dec, double, int32_t, double& cRa,
                                 double& cDec) {
            cRa = ra;
            cDec = dec - 0.5;
            return true;
        };
    }
    void Release(TFormGUICenter* form, TFormGUIMain* camera)
    {
        // The fake mount goes first, then the centring window, and the camera window that opened
        // it last.
        mount_.reset();
        delete form;
        delete camera;
        FormGUIMainMaker() = nullptr;
        // The global links to the camera and telescope are reset too, so the next test does not
        // meet those of deleted windows.
        ResetObservatoryFacades();
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ResetSimuCCDs(17);
        vcl::SetUiServices(&ui_);
        platform::SetClock(&clock_);
        vcl::SetManualTimers(&clock_);
        GlobalOptions.Camera.MultiThreadedCCD = false;
        GlobalOptions.Camera.MultiThreadedGUD = false;
        ui_.Boxes.clear();
    }
    void cleanup()
    {
        QVERIFY(FormGUICenterWindow() == nullptr);
        QVERIFY(FormGUICenter() == nullptr);
        ToolWindowMaker<IFormGUICenter>() = {};
        // The switch is global and a test may stop while it is on, so it is turned off here.
        ImageWindowSource() = false;
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetSimuCCDs(0);
        ResetGlobalOptions();
    }

    void theWindowIsTheCentreWindowWhileShown()
    {
        TFormGUICenter* form = MakeWindow();
        QVERIFY(form != nullptr);
        QCOMPARE(form->windowTitle(), QStringLiteral("Center"));
        QVERIFY(FormGUICenter() == &form->Engine());
        // One window, kept between uses.
        QVERIFY(ToolWindowMaker<IFormGUICenter>().Create() == &form->Engine());
        QVERIFY(!CenterWindowOpen());
        // Success is set by hand as if left from an earlier run. Once the window is shown, it must
        // read as false again.
        form->Engine().RunSucceeded = true;
        form->Show();
        QVERIFY(CenterWindowOpen());
        QVERIFY(!AutocenterSucceeded());
        QVERIFY(form->ButStart.isEnabled());
        QVERIFY(!form->ButStop.isEnabled());
        form->Engine().TargetRa = 4.0;
        // StartAuto only arms a timer, so the window can still be closed before the run begins.
        form->Engine().StartAuto();
        QVERIFY(form->TimerAutoStart.Enabled());
        form->ButClose.Click();
        QVERIFY(!CenterWindowOpen());
        QVERIFY(!form->TimerAutoStart.Enabled());
        // Closing also forgets the target: -1 stands for no target, so the 4.0 cannot slip into
        // the next use.
        QCOMPARE(form->Engine().TargetRa, -1.0);
        delete form;
    }

    void theControlsComeFromTheOptionsAndGoBackOnSave()
    {
        // This refers to the global options themselves, so the checks below see what the window
        // writes.
        TAutocenterOptions& options = GlobalOptions.Autocenter;
        options.Exposure = 4.5;
        options.BinningIndex = 3;
        options.ExtraBinning = true;
        options.AutoClose = true;
        options.AutoCloseTime = 7.0;
        options.SyncTelescope = true;
        options.WaitTelescope = false;
        // The controls are filled when the window is made, so the options had to be set before.
        TFormGUICenter* form = MakeWindow();
        QCOMPARE(form->EdTime.GetValue(), 4.5);
        QCOMPARE(form->CBBinning.ItemIndex(), 3);
        // The list counts from 0, so entry 3 is the binning of 4.
        QCOMPARE(form->CBBinning.Item(3), QStringLiteral("4 x 4"));
        QVERIFY(form->CBBinSoft.Checked());
        QVERIFY(form->CBAutoclose.Checked());
        QVERIFY(form->EdAutoclose.isEnabled());
        QCOMPARE(form->EdAutoclose.GetIntValue(), 7);
        QVERIFY(form->CBSyncTele.Checked());
        QVERIFY(!form->CBWaitTele.Checked());
        // The test did not set this option; the tick comes from the defaults.
        QVERIFY(form->CBVerify.Checked());
        form->CBAutoclose.SetChecked(false);
        // The time field follows the box at once, without saving.
        QVERIFY(!form->EdAutoclose.isEnabled());
        form->EdTime.SetValue(2.0);
        form->CBBinning.SetItemIndex(1);
        // Not yet in the options: only "Save options" writes them.
        QCOMPARE(options.Exposure, 4.5);
        form->ButSaveOptions.Click();
        QCOMPARE(options.Exposure, 2.0);
        QCOMPARE(options.BinningIndex, 1);
        QVERIFY(!options.AutoClose);
        QCOMPARE(form->Engine().Log.back(), std::string("Options saved"));
        delete form;

        // A stored index outside the list is ignored.
        options.BinningIndex = 17;
        // A new window is needed, as the stored index is read when the window is made.
        form = MakeWindow();
        QCOMPARE(form->CBBinning.ItemIndex(), 1);
        delete form;
    }

    void shiftCtrlOnTheExposureLabelTogglesTheImageSource()
    {
        TFormGUICenter* form = MakeWindow();
        form->Show();
        // Shift alone must do nothing; only Shift and Ctrl together switch the source.
        QTest::mouseClick(&form->LabTime, Qt::LeftButton, Qt::ShiftModifier);
        QVERIFY(!ImageWindowSource());
        QTest::mouseClick(&form->LabTime, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
        QVERIFY(ImageWindowSource());
        // The title of stars marks that images now come from the image window.
        QCOMPARE(form->windowTitle(), QStringLiteral("*****"));
        QTest::mouseClick(&form->LabTime, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
        QVERIFY(!ImageWindowSource());
        QCOMPARE(form->windowTitle(), QStringLiteral("Center"));
        form->Close();
        delete form;
    }

    void theKeysZoomOnlyWhileThePanelHasTheFocus()
    {
        TFormGUICenter* form = MakeWindow();
        form->Show();
        // Keyboard focus takes effect only in the active window, so the window is activated before
        // any field gets the focus.
        QApplication::setActiveWindow(form);
        form->EdTime.setFocus();
        QTest::keyClick(&form->EdTime, Qt::Key_PageUp);
        // The same key that stretches from the panel does nothing here, because the exposure field
        // has the focus.
        QCOMPARE(form->Engine().Stretch, 0.0);
        form->ImgPanel.PBox->setFocus();
        QTest::keyClick(form->ImgPanel.PBox, Qt::Key_R);
        // R shows the image at its actual size, which is zoom 0, and ends the automatic fit; F
        // brings the fit back.
        QVERIFY(!form->Autozoom());
        QCOMPARE(form->ImgPanel.GetZoom(), 0);
        QTest::keyClick(form->ImgPanel.PBox, Qt::Key_F);
        QVERIFY(form->Autozoom());
        QTest::keyClick(form->ImgPanel.PBox, Qt::Key_PageUp);
        QCOMPARE(form->Engine().Stretch, 0.125);
        QTest::keyClick(form->ImgPanel.PBox, Qt::Key_PageDown);
        QTest::keyClick(form->ImgPanel.PBox, Qt::Key_PageDown);
        // One step up and two down: 0.125 - 0.25 = -0.125. The stretch may go below zero.
        QCOMPARE(form->Engine().Stretch, -0.125);
        form->Close();
        delete form;
    }

    void pageKeysActAsOneWheelNotch()
    {
        TFormGUICenter* form = MakeWindow();
        form->Show();
        QApplication::setActiveWindow(form);
        form->ImgPanel.PBox->setFocus();
        QTest::keyClick(form->ImgPanel.PBox, Qt::Key_R);
        // The zoom at actual size is the base against which the page keys are measured.
        const int32_t actual = form->ImgPanel.GetZoom();
        // Where the wheel zooms, so do the page keys.
        GlobalOptions.WheelZoomMode = true;
        QTest::keyClick(form->ImgPanel.PBox, Qt::Key_PageUp);
        QVERIFY(form->ImgPanel.GetZoom() > actual);
        QCOMPARE(form->Engine().Stretch, 0.0);
        QTest::keyClick(form->ImgPanel.PBox, Qt::Key_PageDown);
        // One step down undoes one step up exactly.
        QCOMPARE(form->ImgPanel.GetZoom(), actual);
        // With Shift the wheel of this mode stretches.
        QTest::keyClick(form->ImgPanel.PBox, Qt::Key_PageUp, Qt::ShiftModifier);
        QCOMPARE(form->Engine().Stretch, 0.125);
        // The zoom has not moved, so with Shift the key did the stretch and nothing else.
        QCOMPARE(form->ImgPanel.GetZoom(), actual);
        form->Close();
        delete form;
    }

    void stopDuringTheAutomaticCloseKeepsTheWindow()
    {
        TFormGUIMain* camera = MakeCameraWindow();
        QVERIFY(camera != nullptr);
        QVERIFY(camera->MainCamera().CameraOK());
        // These options are set before StartCentering makes the window, which reads them at that
        // moment.
        GlobalOptions.Autocenter.AutoClose = true;
        GlobalOptions.Autocenter.AutoCloseTime = 1.0;
        // The first argument is false for a request by hand. Exposure and binning are 1, and the
        // target is RA 5, declination 30.
        camera->StartCentering(false, 1.0, 1, 5.0, 30.0);
        TFormGUICenter* form = FormGUICenterWindow();
        QVERIFY(form != nullptr);
        QVERIFY(form->isVisible());
        // The window did not exist before the request. A manual request waits for START, so there
        // is still time to set the pump and the solver.
        PrepareRuns(*form);
        // A manual request waits for START.
        QVERIFY(!form->TimerAutoStart.Enabled());
        QCOMPARE(form->EdTime.GetValue(), 1.0);
        // Without verification the run ends after its first correction, which is why exactly one
        // slew is expected.
        form->CBVerify.SetChecked(false);
        // The click returns when the run is over, because its waits go through the pump set by
        // PrepareRuns.
        form->ButStart.Click();
        TCenterEngine& engine = form->Engine();
        QCOMPARE(engine.Log.back(), std::string("OK"));
        QVERIFY(AutocenterSucceeded());
        QCOMPARE(mount_->Slews.size(), size_t(1));
        QCOMPARE(mount_->Slews[0].first, 5.0);
        // The wanted 30 plus the solver's error of 0.5 gives 30.5; RA has no error and stays at 5.
        QCOMPARE(mount_->Slews[0].second, 30.5);
        QVERIFY(form->TimerAutoClose.Enabled());
        // The run is over, but STOP stays enabled during the countdown, since it now cancels the
        // closing.
        QVERIFY(form->ButStop.isEnabled());
        QVERIFY(form->ButStart.isEnabled());
        vcl::AdvanceTimers(400);
        // The gauge counts the elapsed milliseconds of the countdown, 400 out of 1000.
        QCOMPARE(form->GaugeLog.Progress(), 400);
        form->ButStop.Click();
        QVERIFY(!form->TimerAutoClose.Enabled());
        QVERIFY(!form->ButStop.isEnabled());
        QCOMPARE(form->GaugeLog.Progress(), 0);
        // Three times the countdown passes, so a timer that was still running would have closed
        // the window.
        vcl::AdvanceTimers(3000);
        QVERIFY(form->isVisible());
        QVERIFY(CenterWindowOpen());

        // Without STOP the countdown closes it.
        form->ButStart.Click();
        QVERIFY(form->TimerAutoClose.Enabled());
        // AutoCloseTime is in seconds: 1.0 means that the window closes after 1000 ms.
        vcl::AdvanceTimers(1000);
        QVERIFY(!form->isVisible());
        QVERIFY(!CenterWindowOpen());
        Release(form, camera);
    }

    void anAutomaticRequestRunsClosesAndReleasesTheScript()
    {
        test::TRecordingScriptWindow script;
        // The script has to be waiting for the centring to be told of its end.
        script.State = kScriptStateWaitsAutocenter;
        TFormGUIMain* camera = MakeCameraWindow();
        QVERIFY(camera != nullptr);
        // The window exists before the request, so the run's pump can be set.
        InstallFormGUICenter();
        ToolWindowMaker<IFormGUICenter>().Create();
        TFormGUICenter* form = FormGUICenterWindow();
        QVERIFY(form != nullptr);
        // An automatic request starts by itself, so pump and solver must be in place before it is
        // made.
        PrepareRuns(*form);
        // A negative target means that the mount's own position is to be used.
        camera->StartCentering(true, 1.0, 2, -1.0, -1.0);
        QVERIFY(form->isVisible());
        QCOMPARE(form->EdTime.GetValue(), 1.0);
        // Binning 2 was requested, which is entry 1 of a list that counts from 0.
        QCOMPARE(form->CBBinning.ItemIndex(), 1);
        // A second request while the window is open is refused.
        camera->StartCentering(true, 3.0, 1, -1.0, -1.0);
        // The refused request asked for an exposure of 3; the field still shows the first
        // request's 1.
        QCOMPARE(form->EdTime.GetValue(), 1.0);
        vcl::AdvanceTimers(200);
        // After 200 ms the start timer has not fired, so nothing is logged yet.
        QVERIFY(form->Engine().Log.empty());
        // The start falls within these next 200 ms. The whole run then takes place inside this
        // call, as its pump advances the timers itself.
        vcl::AdvanceTimers(200);
        TCenterEngine& engine = form->Engine();
        QCOMPARE(engine.Log.back(), std::string("OK"));
        // The mount's own position, corrected.
        QCOMPARE(mount_->Slews.size(), size_t(1));
        QCOMPARE(mount_->Slews[0].first, 6.0);
        // The mount stands at declination 10 and the solver finds 9.5, so the correction goes to
        // 10.5.
        QCOMPARE(mount_->Slews[0].second, 10.5);
        QVERIFY(form->TimerScriptClose.Enabled());
        QCOMPARE(form->TimerScriptClose.Interval(), 500u);
        // The script hears nothing while the window is still open; the event comes with the
        // closing 500 ms later.
        QVERIFY(script.Events.empty());
        vcl::AdvanceTimers(500);
        QVERIFY(!form->isVisible());
        QVERIFY(!CenterWindowOpen());
        // Success must outlast the closing, so that a script can ask for it after its event.
        QVERIFY(AutocenterSucceeded());
        QCOMPARE(script.Events, (std::vector<int32_t>{seCenteringDone}));
        Release(form, camera);
    }

    void anAutomaticRequestWithoutACameraClosesAtOnce()
    {
        test::TRecordingScriptWindow script;
        script.State = kScriptStateWaitsAutocenter;
        TFormGUIMain* camera = MakeCameraWindow(false);
        QVERIFY(camera != nullptr);
        // The target does not matter here, because the run ends at the check for the camera.
        camera->StartCentering(true, -1.0, -1, 2.0, 40.0);
        TFormGUICenter* form = FormGUICenterWindow();
        QVERIFY(form != nullptr);
        // These 400 ms cover the delay of the automatic start. The window closes within them,
        // without the extra 500 ms of a successful run.
        vcl::AdvanceTimers(400);
        // The whole text is compared, so no further step may have logged anything.
        QCOMPARE(form->MemoLog.toPlainText(), QStringLiteral("Camera not connected\n"));
        QVERIFY(!form->isVisible());
        QVERIFY(!CenterWindowOpen());
        // The script gets its event after a failed run as well; otherwise it would go on waiting.
        QCOMPARE(script.Events, (std::vector<int32_t>{seCenteringDone}));
        Release(form, camera);
    }
};

} // namespace

// The moc output is included after this line because the Q_OBJECT class is defined in this source
// file and not in a header.
ORVETICA_GUI_TEST_MAIN(TestFormGUICenter)
#include "tst_FormGUICenter.moc"
