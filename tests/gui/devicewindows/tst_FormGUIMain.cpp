/*
 * Drives the real camera control window against simulated cameras, with a hand-moved clock and
 * recorded user-interface calls in place of real ones. A test clicks controls, advances the manual
 * timers so that the window's tick handler runs, and then reads captions, engine state or the
 * delivered image. Time moves only when a test advances it, so a wait costs no real time. The
 * window, global options, clock and services are process-wide, so init sets them up before the
 * window exists and cleanup takes them down once it is gone.
 */
#include "gui/support/GuiTestMain.h"

#include "app/commands/TOVMaster.h"
#include "app/mainwindow/MainForm.h"
#include "base/fits/TFitsStrings.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUISeq.h"
#include "documents/DocumentResolution.h"
#include "documents/IMainChild.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "platform/MessageBus.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QtTest>

#include <algorithm>
#include <vector>

using namespace ov;

namespace {

// Qt Test calls init before and cleanup after each test slot, on one instance of this class.
// RunUntilIdle is not a slot, so it is never run as a test.
class TestFormGUIMain : public QObject
{
    Q_OBJECT

    TFormGUIMain* form_ = nullptr;

    // Ticks the window's timer until the main camera is idle again.
    void RunUntilIdle()
    {
        // The limit of 100 ticks of 150 ms is 15 s of simulated time. Reaching it raises no
        // failure here, so a caller that depends on idle has to check the state or a caption
        // afterwards.
        for (int32_t i = 0; i < 100 && form_->MainCamera().ExposureState() != TACamera::ExpIdle; ++i)
            vcl::AdvanceTimers(150);
    }

private slots:
    // The options are reset and the services installed before the maker runs, because the window
    // takes its first values from them. Both threading options are off; the tests move an exposure
    // on through timer ticks alone.
    void init()
    {
        ResetGlobalOptions();
        ResetSimuCCDs(7);
        vcl::SetUiServices(&ui_);
        platform::SetClock(&clock_);
        vcl::SetManualTimers(&clock_);
        GlobalOptions.Camera.MultiThreadedCCD = false;
        GlobalOptions.Camera.MultiThreadedGUD = false;
        InstallFormGUIMain();
        FormGUIMainMaker()();
        form_ = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        QVERIFY(form_ != nullptr);
    }
    // The window goes first, while the clock, timers and services it was built on are still
    // installed. Deleting it must also clear the global that FormGUIMain() returns, or the next
    // test would find a dangling window.
    void cleanup()
    {
        delete form_;
        form_ = nullptr;
        QVERIFY(FormGUIMain() == nullptr);
        FormGUIMainMaker() = nullptr;
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetSimuCCDs(0);
        ResetGlobalOptions();
    }

    // Checks the window as the maker leaves it: already visible although no test code shows it,
    // and with the start and guider setup buttons disabled until a main camera is connected.
    void theDefaults()
    {
        QVERIFY(form_->isVisible());
        QVERIFY(form_->windowTitle().startsWith(QStringLiteral("Camera control")));
        QCOMPARE(form_->PGMain.ActivePageIndex(), TFormGUIMain::kPageSetup);
        QCOMPARE(form_->CBTime.Text(), QStringLiteral("3.0"));
        QCOMPARE(form_->CBTime.ItemCount(), 7);
        QCOMPARE(form_->CBTime.Item(6), QStringLiteral("240"));
        QCOMPARE(form_->EdSeqMin.value(), 1);
        QCOMPARE(form_->EdSeqMax.value(), 5);
        QCOMPARE(form_->EdSeqMax.maximum(), 9999);
        QCOMPARE(form_->EdSeqFile.Text(), QStringLiteral("M31"));
        QCOMPARE(form_->EdSeqSep.Text(), QStringLiteral("_"));
        QCOMPARE(form_->EdSeqSep.maxLength(), 5);
        QVERIFY(form_->CBImaNewWindow.Checked());
        QVERIFY(!form_->ButAutoDark.isEnabled());
        QVERIFY(!form_->ButStart.isEnabled());
        QVERIFY(!form_->ButSetupGUD.isEnabled());
        QCOMPARE(form_->CBDriversCCD.Item(0), QStringLiteral("SIMULATOR"));
        QCOMPARE(form_->Engine().NeededMemoryMB, 150);
        QCOMPARE(form_->EdSeqDir.Text().toStdString(), GlobalOptions.Camera.SequenceDir);
    }

    void theHelpButtonOpensTheCameraPage()
    {
        QVERIFY(form_->ButHelp.isEnabled());
        QTemporaryDir program;
        QVERIFY(QDir(program.path()).mkpath("Help"));
        QFile page(program.filePath("Help/1000.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        // The path of a QTemporaryDir has no trailing slash, so one is added for the program
        // folder.
        GlobalOptions.ProgramFolder = program.path().toStdString() + "/";
        form_->ButHelp.Click();
        QCOMPARE(ui_.OpenedUrls, std::vector<std::string>{program.filePath("Help/1000.html").toStdString()});
        QVERIFY(ui_.Boxes.empty());
    }

    // The first tick writes the clock text. At 600 ms after it another status text is still left
    // alone; at 1200 ms the second has passed and the clock text replaces it.
    void theIdleClockAtMostOnceASecond()
    {
        vcl::AdvanceTimers(150);
        const QString first = form_->StatusLab1.Text();
        QVERIFY2(first.startsWith(QStringLiteral("LT ")), qPrintable(first));
        QVERIFY(first.contains(QStringLiteral(",  UT ")));
        QVERIFY(first.endsWith(QStringLiteral(",  click \"SETUP\" to start.")));
        form_->SetStatus("other", false);
        vcl::AdvanceTimers(600);
        QCOMPARE(form_->StatusLab1.Text(), QStringLiteral("other"));
        vcl::AdvanceTimers(600);
        QVERIFY(form_->StatusLab1.Text().startsWith(QStringLiteral("LT ")));
    }

    void setupWithTheSimulatorInBothLists()
    {
        form_->ButSetupCCD.Click();
        QVERIFY(form_->CameraConnected());
        QCOMPARE(form_->StatusLab1.Text(), QStringLiteral("Connected."));
        QVERIFY(form_->ButStart.isEnabled());
        QVERIFY(form_->ButSetupGUD.isEnabled());
        QVERIFY(form_->CBBinning.ItemCount() > 0);
        QCOMPARE(form_->ButStart.Text(), QStringLiteral("START"));
        // The guider's setup button became usable through the main camera's connection, so the
        // order of the two clicks matters. The guider's note is appended to the first status and
        // does not replace it.
        form_->ButSetupGUD.Click();
        QVERIFY(form_->GuideCamera().CameraOK());
        QCOMPARE(form_->StatusLab1.Text(), QStringLiteral("Connected. [Guider simulator]"));
        // Mode 0 with both lists on the simulator: no driver lock.
        QVERIFY(!form_->Connection().DriverLockNeeded());
        QVERIFY(ui_.Boxes.empty());
    }

    // The one button both starts and stops. A stop turns the caption back to START at once, but
    // the camera may still need ticks to become idle, so the test waits before it starts again.
    // The last exposure is left to end by itself, which must restore the caption too.
    void startStopStart()
    {
        form_->ButSetupCCD.Click();
        form_->CBTime.SetText("1");
        form_->ButStart.Click();
        QCOMPARE(form_->ButStart.Text(), QStringLiteral("STOP"));
        QCOMPARE(form_->StatusLab1.Text(), QStringLiteral("Exposure ... "));
        vcl::AdvanceTimers(300);
        QVERIFY(form_->GaugeExpo.isVisible());
        QVERIFY(!form_->PanelButExpo.isVisible());
        form_->ButStart.Click();
        QCOMPARE(form_->ButStart.Text(), QStringLiteral("START"));
        RunUntilIdle();
        QCOMPARE(int(form_->MainCamera().ExposureState()), int(TACamera::ExpIdle));
        QVERIFY(!form_->GaugeExpo.isVisible());
        form_->ButStart.Click();
        QCOMPARE(form_->ButStart.Text(), QStringLiteral("STOP"));
        RunUntilIdle();
        QCOMPARE(form_->ButStart.Text(), QStringLiteral("START"));
    }

    void theGaugeTellsThePauseThenTheSecondsLeft()
    {
        form_->ButSetupCCD.Click();
        form_->CBTime.SetText("5");
        // Selecting the old text first makes the typed 2 replace it instead of being added to it.
        form_->EDExpoPause.selectAll();
        QTest::keyClicks(&form_->EDExpoPause, "2");
        form_->ButStart.Click();
        vcl::AdvanceTimers(150);
        QVERIFY(form_->GaugeExpo.isVisible());
        QCOMPARE(form_->GaugeExpo.CaptionText, QStringLiteral("Pause"));
        for (const TMyGauge* gauge : {&form_->GaugeExpo, &form_->GaugeSeq})
            QCOMPARE(gauge->BackShade, vcl::TColor(0x202020));
        // A pause of 2 s takes about 14 ticks of 150 ms; the limit of 40 ticks allows 6 s. One
        // more tick then lets the gauge show the exposure, whose caption must be a whole number
        // from 1 to 5.
        for (int32_t i = 0; i < 40 && form_->GaugeExpo.CaptionText == QStringLiteral("Pause"); ++i)
            vcl::AdvanceTimers(150);
        vcl::AdvanceTimers(150);
        bool number = false;
        const int32_t secondsLeft = form_->GaugeExpo.CaptionText.toInt(&number);
        QVERIFY2(number, qPrintable(form_->GaugeExpo.CaptionText));
        QVERIFY(secondsLeft >= 1 && secondsLeft <= 5);
        QVERIFY(form_->GaugeExpo.Progress() < 1000);
        form_->ButStart.Click();
        RunUntilIdle();
        QVERIFY(!form_->GaugeExpo.isVisible());
    }

    void startDeliversAnImageWindow()
    {
        QTemporaryDir config;
        // The variable is set before InitRuntime, so that the runtime is initialised with the
        // temporary folder in place.
        qputenv("ORVETICA_CONFIG_DIR", config.path().toUtf8());
        GlobalOptions.InitRuntime();
        InitializeCommands();
        std::unique_ptr<TMainForm> main(vcl::CreateForm<TMainForm>());
        main->Show();
        main->ShowCameraControl();
        // The main window must take up the camera window that init created and not make a second
        // one, otherwise the clicks below would go to the wrong window.
        QVERIFY(FormGUIMain() == form_);
        form_->ButSetupCCD.Click();
        form_->CBTime.SetText("1");
        form_->EdFitsObject.SetText("M 42");
        form_->ButStart.Click();
        RunUntilIdle();
        QCOMPARE(form_->StatusLab1.Text(), QStringLiteral("OK"));
        QCOMPARE(CountImageWindows(), 1);
        TAstroDocument* document = main->MDIChild(0)->GetDocument();
        QVERIFY(document != nullptr);
        QVERIFY(document->HasView());
        QCOMPARE(int(document->Kind), 1);
        QCOMPARE(document->Image->Header.GetValueText("EXPTIME"), std::string("1"));
        QCOMPARE(document->Image->Header.GetValueText("OBJECT"), std::string("M 42"));
        // The main window, and the image window inside it, are destroyed before the commands are
        // finalised.
        main.reset();
        FinalizeCommands();
    }

    void theSequencerAndTheOtherInstance()
    {
        TFormGUISeq* sequencer = form_->Sequencer();
        QVERIFY(sequencer != nullptr);
        QVERIFY(form_->ButSequencer.isEnabled());
        form_->ButSequencer.Click();
        QVERIFY(sequencer->isVisible());
        // Rows ticked in the sequencer tick the camera window's sequence and
        // set its last frame.
        sequencer->EdN[0]->setValue(7);
        sequencer->CB[0]->SetChecked(true);
        QVERIFY(form_->CBSequencer.Checked());
        QCOMPARE(form_->EdSeqMax.value(), 7);
        form_->EdSeqFile.SetText("NGC 7000");
        QCOMPARE(sequencer->CameraFields().Names.Template, std::string("NGC 7000"));
        QVERIFY(form_->PHD2() != nullptr);
        QVERIFY(!form_->PHD2Client().Connected());

        // The slave's wait message keeps the master's wait alive.
        BecomeMasterSession(form_->Session);
        const std::vector<int32_t> answers = platform::DeliverMessageHere("OV_GENERIC", 12, 12);
        QVERIFY(std::find(answers.begin(), answers.end(), 170) != answers.end());
        QVERIFY(!MasterWaitExpired(form_->Session));
        // Right after the message the wait has not expired; 2001 ms later, with no further
        // message, it has.
        clock_.AdvanceMs(2001);
        QVERIFY(MasterWaitExpired(form_->Session));
    }

private:
    // Neither member is renewed between tests: the time runs on, and recorded boxes stay. A test
    // that expects no boxes therefore also needs the earlier ones to have caused none.
    platform::TManualClock clock_{300000};
    vcl::TRecordingUiServices ui_;
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestFormGUIMain)
#include "tst_FormGUIMain.moc"
