/*
 * Works the Sequence page of the camera window on a simulated camera: a paused and resumed
 * sequence, mouse and key input, the calls a script makes, and the dither panel with the options
 * it stores. init() makes a new window and recorder for every test and sets the manual timers on
 * one clock. Connect() and RunWhile() are the shared steps, the first to get a connected camera
 * and the second to let simulated time run until a state ends. The test that lets frames finish
 * also needs a main window, since each frame opens in an image window.
 */
#include "gui/support/GuiTestMain.h"

#include "app/commands/TOVMaster.h"
#include "app/mainwindow/MainForm.h"
#include "base/options/TOVOptions.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUIOptions.h"
#include "devicewindows/fGUISeq.h"
#include "platform/Clock.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QTabBar>
#include <QtTest>

#include <memory>

using namespace ov;

namespace {

// QtTest runs the private slots as tests; the helpers stand in the plain private part so that they
// are not run as tests themselves.
class TestFormGUIMainSequence : public QObject
{
    Q_OBJECT

    TFormGUIMain* form_ = nullptr;

    // The camera is connected by the time Click() returns, so no timer tick is needed before the
    // check.
    void Connect()
    {
        form_->ButSetupCCD.Click();
        QVERIFY(form_->CameraConnected());
    }
    // Ticks in steps of 150 ms as long as busy() holds, for at most 400 steps or 60 s of timer
    // time. Reaching the limit raises no failure here, so the caller has to check the state it
    // waited for. A condition that has already ended costs no tick.
    void RunWhile(const std::function<bool()>& busy)
    {
        for (int32_t i = 0; i < 400 && busy(); ++i)
            vcl::AdvanceTimers(150);
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ResetSimuCCDs(21);
        // The old recorder can be replaced because cleanup() has already taken it out of the
        // services.
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
        platform::SetClock(&clock_);
        vcl::SetManualTimers(&clock_);
        GlobalOptions.Camera.MultiThreadedCCD = false;
        GlobalOptions.Camera.MultiThreadedGUD = false;
        InstallFormGUIMain();
        FormGUIMainMaker()();
        form_ = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        QVERIFY(form_ != nullptr);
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

    void theSequencePageRunsASequenceWithThePauseButton()
    {
        // The frames need image windows.
        QTemporaryDir config;
        qputenv("ORVETICA_CONFIG_DIR", config.path().toUtf8());
        GlobalOptions.InitRuntime();
        InitializeCommands();
        // Declared after the temporary directory, so it is destroyed before that directory is
        // removed, and before cleanup() deletes the camera window.
        std::unique_ptr<TMainForm> main(vcl::CreateForm<TMainForm>());
        main->Show();
        main->ShowCameraControl();
        QVERIFY(FormGUIMain() == form_);
        Connect();
        form_->CBTime.SetText("1");
        form_->EdSeqMin.setValue(1);
        // Both ends count: 1 to 3 makes three frames, which the status line below shows as 1/3.
        form_->EdSeqMax.setValue(3);
        // The page decides what the start button does, so it is chosen before the click; on this
        // page the button starts a sequence.
        form_->PGMain.SetActivePageIndex(TFormGUIMain::kPageSequence);
        QCOMPARE(form_->ButStart.Text(), QStringLiteral("START SEQ"));
        form_->ButStart.Click();
        QVERIFY(form_->Engine().Sequence.IsActive());
        // The sequence is active straight after the click, but the caption follows only with the
        // next tick.
        vcl::AdvanceTimers(150);
        QCOMPARE(form_->ButStart.Text(), QStringLiteral("STOP"));
        // Once the frame exposes, the sequence gauge shows the time left
        // beside the exposure gauge, which spans the rest of the row.
        vcl::AdvanceTimers(150);
        QVERIFY(form_->GaugeSeq.isVisible() && form_->GaugeExpo.isVisible());
        QVERIFY(!form_->GaugeSeq.geometry().intersects(form_->GaugeExpo.geometry()));
        QCOMPARE(form_->GaugeExpo.geometry().right(), form_->PanelButExpo.geometry().right());
        bool seconds = false;
        // toInt() clears the flag if the caption holds anything but a number. The flag is read
        // last, after the call on the left of && has set it.
        QVERIFY(form_->GaugeSeq.CaptionText.toInt(&seconds) > 0 && seconds);
        QVERIFY(form_->ButSeqPause.isVisible());
        // The button ends 5 pixels before the pause button.
        QCOMPARE(form_->ButStart.geometry().right() + 1 + 5, form_->ButSeqPause.x());
        form_->ButSeqPause.Click();
        QVERIFY(form_->Engine().Sequence.Paused);
        QVERIFY(form_->PanPause.isVisible());
        QVERIFY(form_->ButSeqPause.isChecked());
        // Pausing does not break off the running frame. It is exposed to its end, and one more
        // tick brings the status text.
        RunWhile([this] { return form_->MainCamera().ExposureState() != TACamera::ExpIdle; });
        vcl::AdvanceTimers(150);
        QCOMPARE(form_->StatusLab1.Text(), QStringLiteral("Sequence paused ... 1/3"));
        form_->ResumeSequence();
        QVERIFY(!form_->PanPause.isVisible());
        // The remaining frames run to the end, after which the pause button disappears and the
        // start button reaches to 5 pixels before CBTime.
        RunWhile([this] { return form_->Engine().Sequence.IsActive(); });
        QVERIFY(!form_->Engine().Sequence.IsActive());
        QVERIFY(!form_->ButSeqPause.isVisible());
        QCOMPARE(form_->ButStart.Text(), QStringLiteral("START SEQ"));
        QCOMPARE(form_->ButStart.geometry().right() + 1 + 5, form_->CBTime.x());
    }

    // The Sequence page takes the mouse as the window shows it: the tab, a
    // tick box and a number field each get the click meant for them.
    void theSequencePageTakesClicks()
    {
        // Mouse and key events go through the real widget tree here, so the window has to be shown
        // and exposed first.
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_));
        QTabBar* tabs = form_->PGMain.tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(TFormGUIMain::kPageSequence).center());
        QCOMPARE(form_->PGMain.currentIndex(), int(TFormGUIMain::kPageSequence));
        // The widget a click at Where on Control lands on, as the window
        // hands it down, and the point there.
        const auto clickOn = [this](QWidget& control, QPoint where) -> QWidget* {
            const QPoint inWindow = control.mapTo(form_, where);
            // childAt() gives the visible child at that point, so a control lying over the wanted
            // one is returned in its place and the caller's comparison fails.
            QWidget* target = form_->childAt(inWindow);
            if (target == nullptr) return nullptr;
            QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(form_, inWindow));
            return target;
        };
        QVERIFY(!form_->CBAutosave.Checked());
        QCOMPARE(clickOn(form_->CBAutosave, QPoint(6, form_->CBAutosave.height() / 2)),
                 static_cast<QWidget*>(&form_->CBAutosave));
        QVERIFY(form_->CBAutosave.Checked());
        QVERIFY(form_->EdSeqFile.isEnabled());

        QWidget* field = clickOn(form_->EdSeqMax, QPoint(10, form_->EdSeqMax.height() / 2));
        // The click lands on a widget inside the number field, not on the field itself, so the
        // test asks for an ancestor and not for equality.
        QVERIFY(field != nullptr && form_->EdSeqMax.isAncestorOf(field));
        QVERIFY(form_->EdSeqMax.hasFocus());
        // Ctrl+A selects the old text so that the 3 replaces it instead of being added to it, and
        // Tab leaves the field before the value is read.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, "3");
        QTest::keyClick(field, Qt::Key_Tab);
        QCOMPARE(form_->EdSeqMax.value(), 3);
    }

    void aScriptStartsAndStopsASequence()
    {
        std::string message;
        // Without a camera the call returns false and leaves the reason in the message; no page or
        // button is needed.
        QVERIFY(!form_->StartSequence(message));
        QCOMPARE(QString::fromStdString(message), QStringLiteral("Camera not connected"));
        Connect();
        form_->CBTime.SetText("1");
        QVERIFY(form_->StartSequence(message));
        // StartSequence() has turned to the Sequence page itself, as the test never chose it.
        QCOMPARE(form_->PGMain.ActivePageIndex(), int(TFormGUIMain::kPageSequence));
        form_->StopSequence(true);
        QVERIFY(!form_->Engine().Sequence.IsActive());
        QCOMPARE(form_->StatusLab1.Text(), QStringLiteral("Sequence stopped"));
    }

    void theDitherPanelStoresItsModeAndSummary()
    {
        QCOMPARE(form_->ButDither.Text(), QStringLiteral("..."));
        form_->PGMain.SetActivePageIndex(TFormGUIMain::kPageSequence);
        form_->ButDither.Click();
        QVERIFY(form_->GBDither.isVisible());
        QVERIFY(!form_->BevelSeq.isVisible());
        form_->CBDitherMode.SetItemIndex(2);
        // Mode 2 changes the label and shows the RA and Dec edits in place of the X and Y ones.
        form_->CBDitherModeChange();
        QCOMPARE(form_->LabDither.Text(), QStringLiteral("Pulse in ms (RA, Dec) for one pixel"));
        QVERIFY(form_->EdDitherRA.isVisible());
        QVERIFY(!form_->EdDitherX.isVisible());
        form_->EdDitherPeriod.setValue(4);
        form_->ButDitherOK.Click();
        QVERIFY(!form_->GBDither.isVisible());
        QVERIFY(form_->CBDitherGuide.Checked());
        // OK turns mode 2 into the two blind options and leaves the PHD mode off. The button sums
        // this up as B/4, with 4 for the period.
        QVERIFY(GlobalOptions.Guide.DitherModeBlind && GlobalOptions.Guide.DitherBlind);
        QVERIFY(!GlobalOptions.Guide.DitherModePHD);
        QCOMPARE(form_->ButDither.Text(), QStringLiteral("B/4"));
        // Mode 0 without the spiral frees the two size edits.
        form_->ButDither.Click();
        form_->CBDitherMode.SetItemIndex(0);
        form_->CBDitherModeChange();
        form_->CBDitherSpiral.SetChecked(false);
        form_->CBDitherSpiralClick();
        QVERIFY(form_->EdDitherX.isEnabled());
        form_->EdDitherX.setValue(3);
        form_->EdDitherY.setValue(1);
        form_->ButDitherOK.Click();
        // X is 3, Y is 1 and the period is still the 4 from the first round, which gives 31/4.
        QCOMPARE(form_->ButDither.Text(), QStringLiteral("31/4"));
        // Either PHD flag brings both back with mode 1.
        GlobalOptions.Guide.DitherPHD = true;
        GlobalOptions.Guide.DitherModePHD = false;
        // Loading also writes to the options: the mode flag cleared above is true again
        // afterwards.
        form_->LoadDitherSettings();
        QCOMPARE(form_->CBDitherMode.ItemIndex(), 1);
        QVERIFY(GlobalOptions.Guide.DitherModePHD);
    }

private:
    // One clock object serves all the tests of the class, while init() replaces the recorder each
    // time.
    platform::TManualClock clock_{400000};
    std::unique_ptr<vcl::TRecordingUiServices> ui_;
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestFormGUIMainSequence)
#include "tst_FormGUIMainSequence.moc"
