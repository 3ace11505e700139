/*
 * Runs the focus window together with the camera window, the camera simulator and the focusers,
 * all in virtual time. A test first opens the camera window and takes a frame, then opens the
 * focus window from there; after that the camera window's timer delivers the frames that the focus
 * engine measures. Nothing moves unless a test advances the timers, so each wait is a counted
 * number of ticks. Main window, camera window and focus window live for one test, while the
 * recorders, the clock and the configuration folder serve the whole run.
 */
#include "gui/support/GuiTestMain.h"

#include "app/commands/TOVMaster.h"
#include "app/mainwindow/MainForm.h"
#include "base/options/TOVOptions.h"
#include "core/devices/FakeAlpacaServer.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TGlobalFocuser.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/IFormGUISubFocus.h"
#include "devicewindows/SubFocusRules.h"
#include "devicewindows/fGUIFocuser.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUISubFocus.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "platform/Speech.h"
#include "tools/ToolWindowMaker.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using namespace ov;

namespace tst_form_gui_sub_focus {

// What the window would say aloud.
std::vector<std::string> gSpoken;

// The factory hands each voice over to its user, so the texts are kept in gSpoken, where a test
// can read them without holding the voice.
class TRecordingVoice : public platform::ISpeechVoice
{
public:
    void Speak(const std::string& text, bool) override { gSpoken.push_back(text); }
};

// The focus window, opened from the camera window on a frame of the camera
// simulator and run by the camera window's timer in virtual time.
class TestFormGUISubFocus : public QObject
{
    Q_OBJECT

    TFormGUIMain* camera_ = nullptr;
    // Owned here, while camera_ is a plain pointer that cleanup deletes. cleanup frees this window
    // first and the camera window after it.
    std::unique_ptr<TMainForm> main_;
    vcl::TRecordingUiServices ui_;
    platform::TManualClock clock_{300000};
    // One folder for all tests of the run, removed with the test object; what one test stores
    // there is still present for the next.
    QTemporaryDir config_;

    // The program's main window, the camera window with its camera connected,
    // and a full frame shown.
    void OpenCameraWithFrame()
    {
        // The two Install calls fill the makers that FormGUIMainMaker() and ToolWindowMaker hold.
        // They must come before the maker is called in this helper and before the focus window is
        // asked for; cleanup empties both makers again.
        InstallFormGUIMain();
        InstallFormGUISubFocus();
        FormGUIMainMaker()();
        // FormGUIMain() gives the interface only; the cast reaches the concrete window, whose
        // buttons and fields the tests use.
        camera_ = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        QVERIFY(camera_ != nullptr);
        main_.reset(vcl::CreateForm<TMainForm>());
        main_->Show();
        main_->ShowCameraControl();
        camera_->ButSetupCCD.Click();
        QVERIFY(camera_->MainCamera().CameraOK());
        camera_->CBTime.SetText("1");
        camera_->ButStart.Click();
        // At most 100 ticks of 150 ms, 15 seconds of virtual time for an exposure set to 1. The
        // limit keeps a stuck exposure from hanging the run, and the document check below then
        // reports it.
        for (int32_t i = 0; i < 100 && camera_->MainCamera().ExposureState() != TACamera::ExpIdle; ++i)
            vcl::AdvanceTimers(150);
        QVERIFY(ActiveDocument() != nullptr);
    }
    // "Focus on brightest" of the camera window.
    TFormGUISubFocus* OpenFocusWindow()
    {
        camera_->ButFocCenBrightest.Click();
        return FormGUISubFocusWindow();
    }
    // Camera-window ticks until the focus window measured Frames frames.
    bool RunFrames(TFormGUISubFocus& form, int32_t frames)
    {
        // The engine's own OnFrame is wrapped: the window's handler runs first, then the frame is
        // counted, so a test reads labels that are already up to date. The lambda refers to local
        // variables, which is why the old handler must be put back before returning.
        int32_t seen = 0;
        const auto previous = form.Engine().OnFrame;
        form.Engine().OnFrame = [&] {
            previous();
            ++seen;
        };
        // Allows 60 ticks of 150 ms for each frame, 9 virtual seconds. Running out gives false,
        // which the tests also use to prove that a closed window gets no more frames.
        for (int32_t i = 0; i < 60 * frames && seen < frames; ++i)
            vcl::AdvanceTimers(150);
        form.Engine().OnFrame = previous;
        return seen >= frames;
    }
    // Compares every third pixel in both directions with the top left one. A single differing
    // sample counts as painted; an evenly coloured or null buffer does not.
    bool BoxIsPainted(TFormGUISubFocus& form)
    {
        const QImage& buffer = form.PanBox.Buffer();
        if (buffer.isNull()) return false;
        const QRgb first = buffer.pixel(0, 0);
        for (int32_t y = 0; y < buffer.height(); y += 3)
            for (int32_t x = 0; x < buffer.width(); x += 3)
                if (buffer.pixel(x, y) != first) return true;
        return false;
    }

private slots:
    void init()
    {
        // Set before the options and commands are initialised, so that they find the temporary
        // folder.
        qputenv("ORVETICA_CONFIG_DIR", config_.path().toUtf8());
        ResetGlobalOptions();
        GlobalOptions.InitRuntime();
        InitializeCommands();
        ResetSimuCCDs(11);
        vcl::SetUiServices(&ui_);
        // Only the boxes are cleared. Beeps keeps counting over the whole run, so the 2 expected
        // in controlPageMovesTheFocuser includes beeps of earlier tests.
        ui_.Boxes.clear();
        platform::SetClock(&clock_);
        // The timers use the same clock object as the program, so AdvanceTimers and the time the
        // code reads stay in step.
        vcl::SetManualTimers(&clock_);
        // With both threaded modes off, the results depend on the ticks of a test and not on how
        // threads are scheduled.
        GlobalOptions.Camera.MultiThreadedCCD = false;
        GlobalOptions.Camera.MultiThreadedGUD = false;
        gSpoken.clear();
        platform::SetSpeechVoiceFactory([] { return std::make_unique<TRecordingVoice>(); });
        // SpeechMode is static and outlives the window, so a test that left it on would make the
        // next one speak.
        TSubFocusEngine::SpeechMode = 0;
    }
    void cleanup()
    {
        main_.reset();
        delete camera_;
        camera_ = nullptr;
        // Nothing here deletes the focus window directly; it has to be gone once the main and
        // camera windows are.
        QVERIFY(FormGUISubFocusWindow() == nullptr);
        QVERIFY(FormGUISubFocus() == nullptr);
        FormGUIMainMaker() = nullptr;
        ToolWindowMaker<IFormGUISubFocus>() = {};
        FinalizeCommands();
        // Voice, timers, clock and UI services are taken away only after the windows, whose
        // destructors may still use them.
        platform::SetSpeechVoiceFactory(nullptr);
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetSimuCCDs(0);
        ResetGlobalOptions();
    }

    void opensFromTheCameraWindowMeasuresAndCloses()
    {
        OpenCameraWithFrame();
        TFormGUISubFocus* form = OpenFocusWindow();
        QVERIFY(form != nullptr);
        QVERIFY(form->isVisible());
        QVERIFY(FocusWindowOpen());
        QCOMPARE(form->windowTitle(), QStringLiteral("Focus Window"));
        // A star of 40 x 40 pixels: focus mode.
        QVERIFY(!form->Engine().CentreMode);
        // isVisibleTo asks whether the panel would show along with the form, so it tests the
        // panel's own state.
        QVERIFY(form->PanelBottom.isVisibleTo(form));
        QVERIFY(!form->ButTelescope.isVisibleTo(form));
        QVERIFY(std::abs(form->Engine().FrameWidth - 40) <= 1);

        QVERIFY(RunFrames(*form, 3));
        // toInt() gives 0 for text that is no number, so this also proves that a whole number is
        // shown.
        QVERIFY(form->LabFocus.Text().toInt() > 0);
        QCOMPARE(form->LabFocus.Text(), QString::fromStdString(form->Engine().FocusText));
        QVERIFY(form->LabX.Text().contains('.'));
        QVERIFY(BoxIsPainted(*form));
        QVERIFY(form->PanBox.width() > 40);

        // Shift+I inverts the display, Shift+B the big fonts.
        QTest::keyClick(form, Qt::Key_I, Qt::ShiftModifier);
        QVERIFY(form->Engine().InvertDisplay);
        QTest::keyClick(form, Qt::Key_B, Qt::ShiftModifier);
        QVERIFY(GlobalOptions.Focuser.VeryBigFonts);
        QTest::keyClick(form, Qt::Key_I, Qt::ShiftModifier);
        QVERIFY(!form->Engine().InvertDisplay);

        // The space bar closes: hidden, not freed; the frames stop.
        QTest::keyClick(form, Qt::Key_Space);
        QVERIFY(!form->isVisible());
        QVERIFY(!FocusWindowOpen());
        // The closed window carries a small w and the open one a capital W, so the title tells the
        // two states apart.
        QCOMPARE(form->windowTitle(), QStringLiteral("Focus window"));
        QVERIFY(!RunFrames(*form, 1));

        // The next start shows the same window again.
        QCOMPARE(OpenFocusWindow(), form);
        // The pointer equals the earlier one: closing only hides the window, so its state carries
        // over to the next start.
        QVERIFY(form->isVisible());
        QCOMPARE(form->windowTitle(), QStringLiteral("Focus Window"));
        QVERIFY(RunFrames(*form, 1));
        // So does Escape.
        QTest::keyClick(form, Qt::Key_Escape);
        QVERIFY(!form->isVisible());
        QVERIFY(ui_.Boxes.empty());
    }

    void liveViewStartsInCentreMode()
    {
        OpenCameraWithFrame();
        camera_->ButFocCenLiveview.Click();
        TFormGUISubFocus* form = FormGUISubFocusWindow();
        QVERIFY(form != nullptr && form->isVisible());
        QVERIFY(form->Engine().CentreMode);
        QVERIFY(form->ButTelescope.isVisibleTo(form));
        QVERIFY(form->ButCross.Down());
        // Centre mode offers the cross and the telescope button in place of the measured numbers.
        QVERIFY(!form->ButNumbers.isEnabled());
        QVERIFY(!form->PanelBottom.isVisibleTo(form));
        QVERIFY(RunFrames(*form, 1));
        // Nothing measured while the side panel is closed.
        QCOMPARE(form->Engine().FocusText, std::string("0"));
        // The menu's focus mode.
        form->MenuFocusMode1Click();
        // Switching to focus mode brings the bottom panel back in the same window, without a new
        // start.
        QVERIFY(form->PanelBottom.isVisibleTo(form));
        QVERIFY(form->MenuFocusMode1->isChecked());
        form->Close();
    }

    void methodMenuBinningAndExposure()
    {
        OpenCameraWithFrame();
        TFormGUISubFocus* form = OpenFocusWindow();
        QVERIFY(form != nullptr);
        QVERIFY(RunFrames(*form, 1));
        form->ButMethodClick();
        QCOMPARE(form->Engine().TickCounter, TSubFocusEngine::kTicksMethodMenu);
        // The click opened the popup menu. It is put away here and the choice is made by calling
        // MethodClick directly.
        form->PMMethod.hide();
        form->MethodClick(5);
        QCOMPARE(form->ButMethod.Text(), QStringLiteral("BahM"));
        QVERIFY(form->PanelBaht.isVisibleTo(form));
        QVERIFY(form->MenuMethod[5]->isChecked());
        QCOMPARE(GlobalOptions.Focuser.MethodIndex, 5);
        form->MethodClick(1);
        // The blanks are part of the button text, so the comparison needs them exactly.
        QCOMPARE(form->ButMethod.Text(), QStringLiteral(" HFD  "));
        QVERIFY(!form->PanelBaht.isVisibleTo(form));

        // Keeps the unbinned width. The menu choice only notes the new binning: the width stays
        // until the next frame arrives and is then width / 2.
        const int32_t width = form->Engine().Display.Width();
        form->MenuBin1x1Click(2);
        QVERIFY(form->MenuBin[1]->isChecked());
        QVERIFY(form->LabExpo.isVisibleTo(form));
        QCOMPARE(form->LabExpo.Text(), QStringLiteral("Software binning 2 x 2"));
        QCOMPARE(form->Engine().Display.Width(), width);
        QVERIFY(RunFrames(*form, 1));
        QCOMPARE(form->Engine().Display.Width(), width / 2);
        // "None" and back to "2 x 2" before a frame: the binning stays.
        form->MenuBin1x1Click(1);
        QVERIFY(form->MenuBin[0]->isChecked());
        // Binning 2 is in force and 1 is waiting for the next frame.
        QCOMPARE(form->Engine().PendingBinning(), 1);
        form->MenuBin1x1Click(2);
        QVERIFY(form->MenuBin[1]->isChecked());
        // Choosing 2 again matches what is in force, so the waiting change is dropped and 0 means
        // that nothing is pending. The frame that follows therefore still has half the width.
        QCOMPARE(form->Engine().PendingBinning(), 0);
        QVERIFY(RunFrames(*form, 1));
        QCOMPARE(form->Engine().Display.Width(), width / 2);

        form->ButInc.Click();
        // The exposure notice takes the place of the binning text, as both use the same label.
        QCOMPARE(form->LabExpo.Text(), QString::fromStdString(form->Engine().Notice));
        QVERIFY(form->LabExpo.Text().startsWith("Exposure time = "));
        form->Close();
    }

    void numbersOverlaySpeaksTheValue()
    {
        OpenCameraWithFrame();
        TFormGUISubFocus* form = OpenFocusWindow();
        QVERIFY(form != nullptr);
        form->ButNumbers.Click();
        QVERIFY(form->ButNumbers.Down());
        // A click in the upper half: the value is spoken.
        form->PanBoxMouseDown(vcl::TShiftState{}, 0);
        QCOMPARE(TSubFocusEngine::SpeechMode, 1);
        QVERIFY(RunFrames(*form, 1));
        QVERIFY(!gSpoken.empty());
        // The expected text goes through the same two functions as the overlay and the speech, so
        // the test holds for whatever value was measured.
        QCOMPARE(gSpoken.back(), SpokenFocusText(FocusOverlayText(form->Engine().FocusText)));
        // Another click: silent.
        form->PanBoxMouseDown(vcl::TShiftState{}, form->PanBox.height() - 1);
        QCOMPARE(TSubFocusEngine::SpeechMode, 0);
        // The number of spoken texts is noted first; a further measured frame must not add to it.
        const size_t spoken = gSpoken.size();
        QVERIFY(RunFrames(*form, 1));
        QCOMPARE(gSpoken.size(), spoken);
        form->Close();
    }

    void sidePanelRunsTheAutofocusOnTheSimulator()
    {
        OpenCameraWithFrame();
        TFormGUISubFocus* form = OpenFocusWindow();
        QVERIFY(form != nullptr);
        const int32_t closed = form->width();
        form->MenuShowFocuser1Click();
        QVERIFY(form->FocuserPanelShown());
        QVERIFY(form->width() > closed);
        QVERIFY(form->MenuShowFocuser1->isChecked());
        QVERIFY(form->Engine().SidePanelOpen);
        // The autofocus cannot start without a connected focuser; the button is enabled after
        // ButConnectClick below.
        QVERIFY(!form->ButAutoStart.isEnabled());

        form->CBModel1.SetItemIndex(0);
        form->ButConnectClick();
        TGlobalFocuser& focuser = *GlobalFocuser(1);
        QVERIFY(focuser.IsConnected());
        QVERIFY(!form->ButConnect.isEnabled());
        QVERIFY(form->ButAutoStart.isEnabled());
        QVERIFY(form->TimerFocuser.Enabled());
        // Starts 400 steps from the 10000 that is checked at the end, which is two trial steps of
        // 200. The 3 virtual seconds after it let the move finish before the run begins.
        focuser.GotoAbsolute(9600);
        vcl::AdvanceTimers(3000);

        form->EdAutoStep.SetValue(200);
        form->EdAutoNTrial.SetValue(7);
        form->EdAutoNExpo.SetValue(2);
        form->ButAutoStartClick();
        QVERIFY(form->Engine().AutoRunning);
        QVERIFY(!form->ButAutoStart.isEnabled());
        QVERIFY(form->ButAutoStop.isEnabled());
        // An upper limit of 3000 ticks, 450 virtual seconds; the loop ends as soon as the engine
        // reports that it has stopped.
        for (int32_t i = 0; i < 3000 && form->Engine().AutoRunning; ++i)
            vcl::AdvanceTimers(150);
        QVERIFY(!form->Engine().AutoRunning);
        QCOMPARE(form->LabStat.Text(), QStringLiteral("Autofocus complete."));
        QVERIFY(form->MemoAuto.Text().contains("<- Best focus"));
        // The tolerance of 100 is half a trial step, so stopping at a neighbouring trial position
        // 200 away would fail.
        QVERIFY(std::abs(focuser.GetPosition() - 10000) <= 100);
        QVERIFY(form->ButAutoStart.isEnabled());

        // Closing the panel gives the window its width back.
        form->MenuShowFocuser1Click();
        QVERIFY(!form->FocuserPanelShown());
        QCOMPARE(form->width(), closed);
        form->Close();
    }

    void controlPageMovesTheFocuser()
    {
        // These options must be set before the window opens, because it fills its controls from
        // them, as the next checks show for the auto-connect box and Step2.
        GlobalOptions.Focuser.ConnectAuto = true;
        GlobalOptions.Focuser.Protocol = 0;
        GlobalOptions.Focuser.Step2 = 250;
        OpenCameraWithFrame();
        TFormGUISubFocus* form = OpenFocusWindow();
        QVERIFY(form != nullptr);
        QVERIFY(form->CBAutoConnect.Checked());
        QCOMPARE(form->EdStep2.Text(), QStringLiteral("250"));
        TGlobalFocuser& focuser = *GlobalFocuser(1);
        // The option alone does not connect anything while the side panel is closed.
        QVERIFY(!focuser.IsConnected());
        // Opening the panel connects the simulator quietly.
        form->MenuShowFocuser1Click();
        QVERIFY(focuser.IsConnected());
        QVERIFY(ui_.Boxes.empty());
        QVERIFY(form->TimerFocuser.Enabled());

        form->PCFocuser.setCurrentWidget(&form->TSControl);
        const int32_t start = focuser.GetPosition();
        // The position label is refreshed by TimerFocuser, so it needs some virtual time before it
        // can be read.
        vcl::AdvanceTimers(500);
        QCOMPARE(form->LabPos.Text(), QString::number(start));
        form->ButPlus2.Click();
        vcl::AdvanceTimers(3000);
        QCOMPARE(focuser.GetPosition(), start + 250);
        form->ButMinus1.Click();
        vcl::AdvanceTimers(3000);
        // The first step size is 10 here: start + 250 - 10 = start + 240.
        QCOMPARE(focuser.GetPosition(), start + 240);
        QCOMPARE(form->LabPos.Text(), QString::number(start + 240));
        // A step of 0 or no number beeps and moves nothing.
        form->EdStep3.SetText("0");
        form->ButPlus3.Click();
        form->EdStep3.SetText("abc");
        form->ButMinus3.Click();
        // One beep for "0" and one for "abc". The wait after it would reveal a move that had been
        // started all the same.
        QCOMPARE(ui_.Beeps, 2);
        vcl::AdvanceTimers(3000);
        QCOMPARE(focuser.GetPosition(), start + 240);

        // Ctrl+Shift+click draws the test pattern, Ctrl+click takes the
        // spectrum method.
        form->PanBoxMouseDown(vcl::TShiftState{vcl::ssCtrl, vcl::ssShift}, 5);
        QVERIFY(form->Engine().TestPattern);
        form->PanBoxMouseDown(vcl::TShiftState{vcl::ssCtrl}, 5);
        QCOMPARE(GlobalOptions.Focuser.MethodIndex, 6);
        QCOMPARE(form->ButMethod.Text(), QStringLiteral("Spe6"));

        form->ButDisconnect.Click();
        QVERIFY(!focuser.IsConnected());
        QVERIFY(form->ButConnect.isEnabled());
        QVERIFY(!form->TimerFocuser.Enabled());
        // Connected elsewhere (a focuser window, a script): the window is told.
        QVERIFY(focuser.Connect(0, true, true));
        // The focuser was connected behind the window's back, so its buttons and timer change only
        // with this call, made through the interface that other windows use.
        FormGUISubFocus()->UpdateFocuserTimer();
        QVERIFY(!form->ButConnect.isEnabled());
        QVERIFY(form->TimerFocuser.Enabled());
        form->Close();
    }

    // The focus window's step buttons share the focuser's rule: a step past
    // either end of the simulator's 0..20000 goes to that end, with no box.
    void aStepPastTheFocusersRangeGoesToTheEnd()
    {
        GlobalOptions.Focuser.ConnectAuto = true;
        GlobalOptions.Focuser.Protocol = 0;
        OpenCameraWithFrame();
        TFormGUISubFocus* form = OpenFocusWindow();
        QVERIFY(form != nullptr);
        form->MenuShowFocuser1Click();
        TGlobalFocuser& focuser = *GlobalFocuser(1);
        QVERIFY(focuser.IsConnected());
        form->PCFocuser.setCurrentWidget(&form->TSControl);
        // The start has to lie above 0, so that a step of 20000 really passes the upper end.
        QVERIFY(focuser.GetPosition() > 0);
        form->EdStep3.SetText("20000");
        QTest::mouseClick(&form->ButPlus3, Qt::LeftButton);
        vcl::AdvanceTimers(60000);
        QCOMPARE(focuser.GetPosition(), 20000);
        // The first click goes from 20000 exactly to 0. The second would lead to -20000 and has to
        // stay at 0, again without a box.
        for (int32_t click = 0; click < 2; ++click) {
            QTest::mouseClick(&form->ButMinus3, Qt::LeftButton);
            vcl::AdvanceTimers(60000);
            QCOMPARE(focuser.GetPosition(), 0);
        }
        QVERIFY(ui_.Boxes.empty());
        form->Close();
    }

    void connectionsHereShowInTheFocuserWindows()
    {
        OpenCameraWithFrame();
        // Both focuser windows are opened first, so that they have to follow connections made
        // later in the focus window.
        camera_->ButFoc.Click();
        camera_->MenuFocuser21.Click();
        TFormGUIFocuser* window1 = FormGUIFocuser();
        TFormGUIFocuser2* window2 = FormGUIFocuser2();
        QVERIFY(window1 != nullptr && window2 != nullptr);
        TFormGUISubFocus* form = OpenFocusWindow();
        QVERIFY(form != nullptr);
        form->MenuShowFocuser1Click();
        QVERIFY(window1->ButConnect.isEnabled());

        form->CBModel1.SetItemIndex(0);
        form->ButConnectClick();
        QVERIFY(GlobalFocuser(1)->IsConnected());
        QVERIFY(!window1->ButConnect.isEnabled());
        QVERIFY(window1->ButDisconnect.isEnabled());
        // Connecting focuser 1 leaves the window of focuser 2 untouched.
        QVERIFY(window2->ButConnect.isEnabled());
        form->ButDisconnectClick();
        QVERIFY(window1->ButConnect.isEnabled());
        QVERIFY(!window1->ButDisconnect.isEnabled());

        // Focuser 2, connected when the panel opens.
        form->RBFoc2.SetChecked(true);
        // This click closes the panel and the one below opens it again. Auto-connect acts on
        // opening, so model and check box are set in between.
        form->MenuShowFocuser1Click();
        form->CBModel2.SetItemIndex(0);
        form->CBAutoConnect.SetChecked(true);
        form->MenuShowFocuser1Click();
        QVERIFY(GlobalFocuser(2)->IsConnected());
        QVERIFY(!window2->ButConnect.isEnabled());
        QVERIFY(window1->ButConnect.isEnabled());
        form->ButDisconnectClick();
        QVERIFY(window2->ButConnect.isEnabled());
        form->Close();
    }

    void hardwareCompensationBackOnBothFocusersAtClose()
    {
        // One server a focuser: each keeps its own compensation state.
        test::TFakeAlpacaServer servers[2];
        // Compensation is available and switched on from the start, so the autofocus has something
        // to suspend and closing has something to restore.
        for (test::TFakeAlpacaServer& server : servers) {
            server.SetValue("MaxStep", "50000");
            server.SetValue("Absolute", "true");
            server.SetValue("Position", "5000");
            server.SetValue("IsMoving", "false");
            server.SetValue("Temperature", "12.0");
            server.SetValue("TempCompAvailable", "true");
            server.SetValue("TempComp", "true");
        }
        OpenCameraWithFrame();
        GlobalOptions.Focuser.AscomName = servers[0].ProgId(0, "focuser");
        GlobalOptions.Focuser.AutoFocusBacklash = false;
        GlobalOptions.Focuser2.AscomName = servers[1].ProgId(0, "focuser");
        GlobalOptions.Focuser2.AutoFocusBacklash = false;
        // Connects through protocol 2 with the device names set just above, which is why the
        // options come first.
        QVERIFY(GlobalFocuser(1)->Connect(2, true, true));
        QVERIFY(GlobalFocuser(2)->Connect(2, true, true));
        TFormGUISubFocus* form = OpenFocusWindow();
        QVERIFY(form != nullptr);
        form->MenuShowFocuser1Click();
        QCOMPARE(form->Engine().FocuserNumber, 1);
        form->ButAutoStartClick();
        QVERIFY(form->Engine().AutoRunning);
        form->ButAutoStopClick();
        // Stopping the run does not switch the compensation back on; the flag of focuser 1 stays
        // set until the window closes.
        QVERIFY(form->Engine().CompensationSuspended[0]);

        form->RBFoc2.SetChecked(true);
        QCOMPARE(form->Engine().FocuserNumber, 2);
        QVERIFY(form->ButAutoStart.isEnabled());
        QVERIFY(form->ButProperties.isEnabled());
        // Empties the log, so that the request found below can only come from this start.
        servers[1].ClearRequests();
        form->ButAutoStartClick();
        QVERIFY(form->Engine().AutoRunning);
        const std::string started = servers[1].Log();
        QVERIFY2(started.find("PUT tempcomp TempComp=False") != std::string::npos, started.c_str());
        // Changing to focuser 2 has not lost the state of focuser 1: the engine keeps one flag for
        // each, index 0 for focuser 1 and 1 for focuser 2.
        QVERIFY(form->Engine().CompensationSuspended[0]);
        QVERIFY(form->Engine().CompensationSuspended[1]);

        // Cleared again, so that TempComp=True in the logs proves a request sent by closing. Both
        // servers must receive it, although focuser 2 alone is selected at that time.
        for (test::TFakeAlpacaServer& server : servers)
            server.ClearRequests();
        form->Close();
        for (test::TFakeAlpacaServer& server : servers) {
            const std::string closed = server.Log();
            QVERIFY2(closed.find("PUT tempcomp TempComp=True") != std::string::npos, closed.c_str());
        }
        QVERIFY(!form->Engine().CompensationSuspended[0]);
        QVERIFY(!form->Engine().CompensationSuspended[1]);
        // The servers are local and end with this function, so the global focusers let go of them
        // first.
        GlobalFocuser(1)->Disconnect();
        GlobalFocuser(2)->Disconnect();
    }
};

} // namespace tst_form_gui_sub_focus

using tst_form_gui_sub_focus::TestFormGUISubFocus;
// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included here,
// after the definition.
ORVETICA_GUI_TEST_MAIN(TestFormGUISubFocus)
#include "tst_FormGUISubFocus.moc"
