/*
 * Clicks through the Focus/Guide page of the camera window on simulated cameras, from its loaded
 * settings to the guider frame and the centring panel. init() prepares options, simulators,
 * recorder, clock and timers but no window. Each test calls MakeForm() itself, after it has set
 * the options its window is to load. The last test also puts a main window around the camera
 * window, because the focus buttons there work on image documents.
 */
#include "gui/support/GuiTestMain.h"

#include "app/commands/TOVMaster.h"
#include "app/mainwindow/MainForm.h"
#include "base/options/TOVOptions.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/fGUIMain.h"
#include "documents/DocumentResolution.h"
#include "documents/IMainChild.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QtTest>

using namespace ov;

namespace {

// The Focus/Guide page of the camera window, driven by its buttons.
class TestFormGUIMainFocusGuide : public QObject
{
    Q_OBJECT

    TFormGUIMain* form_ = nullptr;
    vcl::TRecordingUiServices ui_;
    platform::TManualClock clock_{300000};

    // Runs the installed maker and picks the new window up from the global. A test that needs a
    // second window deletes form_ first and calls this again.
    void MakeForm()
    {
        InstallFormGUIMain();
        FormGUIMainMaker()();
        form_ = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        QVERIFY(form_ != nullptr);
    }
    // True only if all seven guide controls are enabled, so a negated check passes as soon as one
    // of them is off.
    bool GuideHalfEnabled() const
    {
        return form_->LabGUD1.isEnabled() && form_->ButFocus2.isEnabled() && form_->ButGuide2S.isEnabled() &&
               form_->ButGuide2F.isEnabled() && form_->EDFocusExpo2.isEnabled() &&
               form_->CBFocusBin2.isEnabled() && form_->CBFocusDark2.isEnabled();
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ResetSimuCCDs(11);
        vcl::SetUiServices(&ui_);
        // The recorder is a member and lives through all the tests, so boxes left by an earlier
        // one would spoil the counts.
        ui_.Boxes.clear();
        platform::SetClock(&clock_);
        vcl::SetManualTimers(&clock_);
        GlobalOptions.Camera.MultiThreadedCCD = false;
        GlobalOptions.Camera.MultiThreadedGUD = false;
    }
    void cleanup()
    {
        delete form_;
        form_ = nullptr;
        FormGUIMainMaker() = nullptr;
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetSimuCCDs(0);
        ResetGlobalOptions();
    }

    void thePageAndItsSettings()
    {
        // The two exposures differ, so a mix-up of the cameras would show in the edits. The
        // subframe of 40.0 arrives in its field as the whole number 40.
        GlobalOptions.Camera.ShortExposureCamera1 = 0.7;
        GlobalOptions.Camera.ShortExposureCamera2 = 1.5;
        GlobalOptions.Camera.CenteringSubframe = 40.0;
        MakeForm();
        QCOMPARE(form_->PGMain.tabText(2), QStringLiteral("Focus/Guide"));
        QCOMPARE(form_->ButFocus1S.Text(), QStringLiteral("Foc/Cen"));
        QCOMPARE(form_->ButGuide2F.Text(), QStringLiteral("FF.Guide"));
        QCOMPARE(form_->CBFocusDark2.Text(), QStringLiteral("Dark frame"));
        QCOMPARE(form_->EDFocusExpo1.Value(), 0.7);
        QCOMPARE(form_->EDFocusExpo2.Value(), 1.5);
        QCOMPARE(form_->EdCenSubframe.value(), 40);
        // isVisibleTo() tells whether the panel would show if its page did, so the window need not
        // be on the screen.
        QVERIFY(!form_->PanelFocCen.isVisibleTo(&form_->TSFocusGuide));
        QVERIFY(!form_->ButFocCenSelected.isEnabled());
        QVERIFY(!GuideHalfEnabled());

        // Scripts set the guide exposure, at most 5 s; it is kept at the end.
        form_->SetFocusExposure(7.0);
        QCOMPARE(form_->EDFocusExpo2.Value(), 5.0);
        // The limited 5.0 is written back, not the 7.0 that was asked for, and it replaces the 1.5
        // loaded at the start.
        form_->SaveOptions();
        QCOMPARE(GlobalOptions.Camera.ShortExposureCamera2, 5.0);
    }

    void theGuideHalfFollowsTheGuideSensor()
    {
        MakeForm();
        form_->ButSetupCCD.Click();
        QVERIFY(form_->CameraConnected());
        // A connected main camera alone does not enable the guide half; with the simulator as
        // reset it stays off.
        QVERIFY(!GuideHalfEnabled());
        delete form_;
        form_ = nullptr;

        // A driver with an integrated guide sensor.
        ResetSimuCCDs(11);
        // Set after the reset and before the new window connects, so that the same click on the
        // setup button now finds the other family.
        SimuCamera().Family = 1;
        MakeForm();
        form_->ButSetupCCD.Click();
        QVERIFY(GuideHalfEnabled());
    }

    void theMainCameraMustBeConnected()
    {
        MakeForm();
        // Each of the two clicks adds one box. The recorder takes them, so no dialog waits for an
        // answer.
        form_->ButFocus1S.Click();
        form_->ButGuide1.Click();
        QCOMPARE(ui_.Boxes.size(), size_t(2));
        QCOMPARE(ui_.Boxes[0].Caption, std::string("Camera"));
        QCOMPARE(ui_.Boxes[0].Text, std::string("Camera is not connected."));
    }

    void guiderFrameThenCentringPanel()
    {
        QTemporaryDir config;
        // The configuration directory is a temporary one, set before InitRuntime() and the
        // commands start; it is removed when the test returns.
        qputenv("ORVETICA_CONFIG_DIR", config.path().toUtf8());
        GlobalOptions.InitRuntime();
        InitializeCommands();
        MakeForm();
        {
            std::unique_ptr<TMainForm> main(vcl::CreateForm<TMainForm>());
            main->Show();
            main->ShowCameraControl();
            // ShowCameraControl() has to take up the window that already exists; otherwise the
            // clicks on form_ would go to a different window from the one shown.
            QVERIFY(FormGUIMain() == form_);
            form_->ButSetupCCD.Click();
            form_->ButSetupGUD.Click();
            QVERIFY(form_->GuideCamera().CameraOK());
            QVERIFY(GuideHalfEnabled());

            // "Focus" of the guide camera without an image: a full guider frame.
            form_->ButFocus2.Click();
            QCOMPARE(CountImageWindows(), 1);
            // The guider frame is the only image window so far, hence index 0.
            TAstroDocument* guider = main->MDIChild(0)->GetDocument();
            QCOMPARE(guider->GetFileName(), std::string("Guider"));
            QCOMPARE(int(guider->Kind), 2);
            QCOMPARE(form_->StatusLab1.Text(), QStringLiteral("Hint: select a rectangle around a star."));

            // For the main camera that frame is the other camera's.
            form_->ButFocus1S.Click();
            QCOMPARE(form_->StatusLab1.Text(), QStringLiteral("Current image is from the other camera."));

            // A main-camera frame without a selection opens the centring panel.
            form_->CBTime.SetText("1");
            form_->ButStart.Click();
            // The exposure moves on only with the timers. The limit of 100 steps of 150 ms, 15 s
            // in all, lets a stuck exposure fail at the checks below instead of looping for ever.
            for (int32_t i = 0; i < 100 && form_->MainCamera().ExposureState() != TACamera::ExpIdle; ++i)
                vcl::AdvanceTimers(150);
            QCOMPARE(CountImageWindows(), 2);
            TAstroDocument* frame = ActiveDocument();
            QVERIFY(frame != nullptr);
            // The active document is now of kind 1, where the guider frame was of kind 2, so the
            // click that gave only a status text before opens the panel.
            QCOMPARE(int(frame->Kind), 1);
            form_->ButFocus1S.Click();
            QVERIFY(form_->PanelFocCen.isVisibleTo(&form_->TSFocusGuide));
            QVERIFY(!form_->ButFocCenSelected.isEnabled());
            // The selection alone enables the button, with no timer tick or further click between.
            frame->SelectRect(10, 40, 10, 40);
            QVERIFY(form_->ButFocCenSelected.isEnabled());
            form_->ButFocCenClose.Click();
            QVERIFY(!form_->PanelFocCen.isVisibleTo(&form_->TSFocusGuide));
            QVERIFY(ui_.Boxes.empty());
            // The main window goes before FinalizeCommands(); the camera window is still there and
            // is left to cleanup().
            main.reset();
        }
        FinalizeCommands();
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestFormGUIMainFocusGuide)
#include "tst_FormGUIMainFocusGuide.moc"
