/*
 * Exercises the camera window's individual controls: exposure steps, binning, subframe,
 * temperature, options dialog and filter list. A test acts on a control and then checks how the
 * change spreads to the status line, the engine's panel values, the sequencer or the global
 * options. Values that reach the engine through the timer are read only after a tick has been
 * advanced. Modal dialogs are answered by a hook and message boxes by a recording service, so
 * nothing waits for a user.
 */
#include "gui/support/GuiTestMain.h"

#include "base/options/TOVOptions.h"
#include "devices/MasterSlave.h"
#include "devices/SequenceSteps.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/TFilterWheelControl.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUIOptions.h"
#include "devicewindows/fGUISeq.h"
#include "devicewindows/fGUIWheel.h"
#include "platform/Clock.h"
#include "vcl/ControlColors.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QtTest>

#include <memory>

using namespace ov;

namespace {

class TestFormGUIMainControls : public QObject
{
    Q_OBJECT

    TFormGUIMain* form_ = nullptr;

    // Connects the main camera alone. The guide camera stays unconnected, which the options dialog
    // test relies on.
    void Connect()
    {
        form_->ButSetupCCD.Click();
        QVERIFY(form_->CameraConnected());
    }
    // The binning button acts by the half that is pressed, so the press needs a position, which
    // click() cannot give. The point lies at a quarter or three quarters of the width: for a
    // button 80 pixels wide, x is 20 or 60, well away from the middle.
    static void PressHalf(QPushButton& button, bool right)
    {
        const QPoint at(right ? button.width() * 3 / 4 : button.width() / 4, button.height() / 2);
        QTest::mousePress(&button, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&button, Qt::LeftButton, {}, at);
    }

private slots:
    // A fresh recorder is made for each test, so box counts start at zero; the temperature test
    // counts on exactly one box after its first warning.
    void init()
    {
        ResetGlobalOptions();
        ResetSimuCCDs(11);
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
        // The hook is removed first because it may hold a reference to a local variable of the
        // test that has just ended.
        vcl::SetModalHook(nullptr);
        delete form_;
        form_ = nullptr;
        // The options dialog belongs to the camera window and must be gone with it, without being
        // deleted here.
        QVERIFY(FormGUIOptions() == nullptr);
        FormGUIMainMaker() = nullptr;
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetSimuCCDs(0);
        ResetGlobalOptions();
    }

    // Before a connection the exposure and binning buttons are disabled, yet they already have
    // their captions and steps. The tags fit steps in milliseconds: ButExpo6 has 100 and adds 0.1
    // s in the next test, so -10000 stands for ten seconds less.
    void theControlsBeforeAConnection()
    {
        QVERIFY(!form_->ButExpo4.isEnabled());
        QVERIFY(!form_->ButBinning.isEnabled());
        QCOMPARE(form_->ButBinning.Text(), QStringLiteral("1 x 1"));
        QCOMPARE(form_->ButExpo1.Tag, -10000);
        QCOMPARE(form_->ButExpo6.Tag, 100);
        QCOMPARE(form_->EdSubframe.Text(), QStringLiteral("100%"));
        QVERIFY(form_->ButOptions.isEnabled());
        QVERIFY(form_->Options() != nullptr);
        QVERIFY(form_->RBTempSingle.isChecked());
        QCOMPARE(form_->EdTS1.GetValue(), 15.0);
        QCOMPARE(form_->EdTS4.GetValue(), -15.0);
        QVERIFY(!form_->ButRampStop.isEnabled());
    }

    // The press itself makes the first step, from 3 to 4, and repeats begin only after a delay. A
    // mouse press and release are sent separately here, since click() would give no time in
    // between.
    void aHeldStepButtonRepeatsUntilLetGo()
    {
        Connect();
        form_->CBTime.SetText("3.0");
        QTest::mousePress(&form_->ButExpo4, Qt::LeftButton);
        QCOMPARE(form_->CBTime.Text(), QStringLiteral("4"));
        vcl::AdvanceTimers(600);
        QCOMPARE(form_->CBTime.Text(), QStringLiteral("4"));
        // The button has now been held for 2000 ms. Taking off the 700 ms delay leaves 1300 ms,
        // enough for about 8 ticks of 150 ms, so 4 + 8 = 12; the range accepts one step either
        // way.
        vcl::AdvanceTimers(1400);
        const double held = form_->ExposureTime();
        // After 700 ms, once per 150 ms tick.
        QVERIFY2(held >= 11.0 && held <= 13.0, qPrintable(form_->CBTime.Text()));
        QTest::mouseRelease(&form_->ButExpo4, Qt::LeftButton);
        vcl::AdvanceTimers(1500);
        QCOMPARE(form_->ExposureTime(), held);

        form_->CBTime.SetText("0.5");
        // The time stops at 0 and does not go negative.
        form_->ButExpo3.click();
        QCOMPARE(form_->CBTime.Text(), QStringLiteral("0"));
        form_->ButExpo6.click();
        QCOMPARE(form_->CBTime.Text(), QStringLiteral("0.1"));
        // No number: 10 seconds.
        form_->CBTime.SetText("ten");
        // The unreadable text counts as 10, and the step of 1 makes it 11.
        form_->ButExpo4.click();
        QCOMPARE(form_->CBTime.Text(), QStringLiteral("11"));
    }

    // The right half goes one mode forward, the left half one back. One step forward and two back
    // end at entry 0, so the list does not wrap around. An index beyond the end, such as 99, is
    // brought down to the last entry.
    void theBinningButtonStepsThroughTheModes()
    {
        Connect();
        const int32_t count = form_->CBBinning.ItemCount();
        QVERIFY(count >= 2);
        QCOMPARE(form_->CBBinning.ItemIndex(), 0);
        PressHalf(form_->ButBinning, true);
        QCOMPARE(form_->CBBinning.ItemIndex(), 1);
        const std::string name = form_->CBBinning.Item(1).toStdString();
        QCOMPARE(form_->StatusLab1.Text().toStdString(), "Binning: " + name);
        QCOMPARE(form_->ButBinning.Text().toStdString(), BinningButtonText(name));
        PressHalf(form_->ButBinning, false);
        PressHalf(form_->ButBinning, false);
        QCOMPARE(form_->CBBinning.ItemIndex(), 0);
        form_->SetBinningIndex(99, true);
        QCOMPARE(form_->CBBinning.ItemIndex(), count - 1);
        // The sequencer's rows got the same names.
        QCOMPARE(form_->Sequencer()->CBB[0]->ItemCount(), count);
        QCOMPARE(form_->Sequencer()->CBB[0]->Item(1).toStdString(), name);
    }

    // Without a connection there is no binning choice to save, so SaveBinnings must leave the
    // stored indices alone instead of overwriting them. After the connection the stored index 1 is
    // selected, and a later choice of 0 is what gets saved.
    void theRememberedBinningIsChosenAtConnection()
    {
        GlobalOptions.Camera.RememberBinningCCD = true;
        GlobalOptions.Camera.LastBinning = 1;
        GlobalOptions.Camera.LastBinningFocusCCD = 1;
        // Closing before any connection keeps what was remembered.
        form_->SaveBinnings();
        QCOMPARE(GlobalOptions.Camera.LastBinning, 1);
        QCOMPARE(GlobalOptions.Camera.LastBinningFocusCCD, 1);
        Connect();
        QCOMPARE(form_->CBBinning.ItemIndex(), 1);
        form_->CBBinning.SetItemIndex(0);
        form_->SaveBinnings();
        QCOMPARE(GlobalOptions.Camera.LastBinning, 0);
    }

    // The handler tells a script from a user by its sender: null means use the subframe now, while
    // a real click passes the button and may also store it. The stored width therefore stays at
    // 100 after the first call and becomes 50 after the second.
    void aSubframeIsStoredOnlyWithSaveSettingsAndASender()
    {
        form_->ButSubShow.Click();
        QVERIFY(!form_->GBSubFrame.isHidden());
        form_->EdSubW.SetValue(50);
        form_->EdSubH.SetValue(40);
        form_->EdSubX.SetValue(10);
        form_->EdSubY.SetValue(20);
        // A script: used, not stored.
        form_->CBSubSave.SetChecked(true);
        form_->ButSubOKClick(nullptr);
        QVERIFY(form_->GBSubFrame.isHidden());
        QCOMPARE(form_->EdSubframe.Text(), QStringLiteral("50x40 %"));
        QVERIFY(GlobalOptions.Camera.SubFrameActive);
        QCOMPARE(GlobalOptions.Camera.SubFrameW, 100.0);
        // The engine's panel values are filled in on a timer tick, so one tick has to pass before
        // they show the new subframe.
        vcl::AdvanceTimers(150);
        QCOMPARE(form_->Engine().Panel.SubW, 50.0);
        QCOMPARE(form_->Engine().Panel.SubY, 20.0);
        // The button: stored.
        form_->ButSubOK.Click();
        QCOMPARE(GlobalOptions.Camera.SubFrameW, 50.0);
        QCOMPARE(GlobalOptions.Camera.SubFrameY, 20.0);
        // The whole frame is never active, whatever "Save settings" says.
        form_->ButSubFull.Click();
        QCOMPARE(form_->StatusLab1.Text(), QStringLiteral("OK"));
        form_->ButSubOK.Click();
        QCOMPARE(form_->EdSubframe.Text(), QStringLiteral("100%"));
        QVERIFY(!GlobalOptions.Camera.SubFrameActive);
        // Without a selection or an earlier one, nothing changes.
        form_->ButSubSel.Click();
        QCOMPARE(form_->StatusLab1.Text(), QStringLiteral("No rectangle selected on the image"));
        QCOMPARE(form_->EdSubW.GetValue(), 100.0);
    }

    void aStoredSubframeComesBackWithTheWindow()
    {
        // The stored subframe is read while the window is built, so the one from init is deleted
        // and a second made after the options are set. form_ is pointed at the new window, which
        // cleanup then deletes.
        delete form_;
        GlobalOptions.Camera.SubFrameActive = true;
        GlobalOptions.Camera.SubFrameW = 50.0;
        GlobalOptions.Camera.SubFrameH = 50.0;
        GlobalOptions.Camera.SubFrameX = 25.0;
        FormGUIMainMaker()();
        form_ = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        QCOMPARE(form_->EdSubframe.Text(), QStringLiteral("50x50 %"));
        QVERIFY(form_->CBSubSave.Checked());
        QCOMPARE(form_->EdSubX.GetValue(), 25.0);
        Connect();
        QCOMPARE(form_->StatusLab1.Text(), QStringLiteral("Connected. [Subframe]"));
    }

    // Only the input beside the chosen radio button is enabled, and the single and ramp panels
    // replace each other. Sending needs a connection: without one there is a warning, with one a
    // confirmation, which the recorder accepts, as the new status shows.
    void theTemperaturePage()
    {
        form_->RBTS2.click();
        QVERIFY(form_->EdTS2.isEnabled());
        QVERIFY(!form_->EdTS1.isEnabled());
        QVERIFY(!form_->LabTS1.isEnabled());
        form_->RBTempRamp.click();
        QVERIFY(!form_->PanelTempRamp.isHidden());
        QVERIFY(form_->PanelTempSingle.isHidden());
        form_->RBTRamp2.click();
        QVERIFY(form_->EdMinuRamp2.isEnabled());
        QVERIFY(!form_->EdTRamp1.isEnabled());

        // Not connected: the warning.
        form_->ButTempSendSingle.Click();
        QCOMPARE(ui_->Boxes.size(), size_t(1));
        QCOMPARE(ui_->Boxes[0].Text, std::string("Camera is not connected."));

        Connect();
        form_->ButTempSendSingle.Click();
        QCOMPARE(ui_->Boxes.back().Caption, std::string("Please confirm"));
        // The two escaped bytes are the degree sign in UTF-8.
        QCOMPARE(form_->StatusLab1.Text(), QString::fromUtf8("Setpoint = 5.0\xC2\xB0"));

        // While a ramp runs, Stop is the one button of the three left enabled, so a single set
        // point cannot interfere. The gauge moves to 1 at the start, which shows that the ramp is
        // running, and returns to 0 on Stop.
        form_->ButRampStart.Click();
        QVERIFY(ui_->Boxes.back().Caption.find(" ramp. Please confirm") != std::string::npos);
        QVERIFY(form_->ButRampStop.isEnabled());
        QVERIFY(!form_->ButRampStart.isEnabled());
        QVERIFY(!form_->ButTempSendSingle.isEnabled());
        QCOMPARE(form_->GaRamp.Progress(), 1);
        form_->show();
        vcl::AdvanceTimers(150);
        QVERIFY(form_->StatusLab1.Text().startsWith(QStringLiteral("Setpoint = ")));
        form_->ButRampStop.Click();
        QVERIFY(!form_->ButRampStop.isEnabled());
        QVERIFY(form_->ButRampStart.isEnabled());
        QCOMPARE(form_->GaRamp.Progress(), 0);

        // The saved indices count from zero, so the second set point, the second ramp and the ramp
        // mode are each stored as 1.
        form_->SaveOptions();
        QCOMPARE(GlobalOptions.Camera.TempMode, 1);
        QCOMPARE(GlobalOptions.Camera.TempSingleIndex, 1);
        QCOMPARE(GlobalOptions.Camera.TempRampIndex, 1);
    }

    // A new time is appended at the end of the list, so its index equals the old item count. The
    // second start uses the same time and must not add it twice.
    void aStartRemembersItsExposureTime()
    {
        Connect();
        form_->CBTime.SetText("2.5");
        const int32_t before = form_->CBTime.ItemCount();
        form_->ButStart.Click();
        QCOMPARE(form_->CBTime.ItemCount(), before + 1);
        QCOMPARE(form_->CBTime.Item(before), QStringLiteral("2.5"));
        // The camera has to be idle before the next click, since a click during an exposure would
        // stop it and not start one.
        for (int32_t i = 0; i < 100 && form_->MainCamera().ExposureState() != TACamera::ExpIdle; ++i)
            vcl::AdvanceTimers(150);
        form_->ButStart.Click();
        QCOMPARE(form_->CBTime.ItemCount(), before + 1);
    }

    void theOptionsDialogSetsTheSessionRole()
    {
        Connect();
        bool shown = false;
        // The hook runs while the dialog is modal and plays the user: it picks a role and presses
        // OK. The flag shows that the hook was really called, as its checks would otherwise be
        // skipped unnoticed.
        vcl::SetModalHook([&shown](vcl::TForm& form) {
            auto* options = dynamic_cast<TFormGUIOptions*>(&form);
            QVERIFY(options != nullptr);
            QVERIFY(options->CameraConnected);
            QVERIFY(!options->GuiderConnected);
            QVERIFY(!options->FocusLive);
            shown = true;
            options->RBSy2.click();
            options->ButOk.Click();
        });
        form_->ButOptions.Click();
        QVERIFY(shown);
        QVERIFY(IsMasterSession(form_->Session));
        QCOMPARE(form_->PGMain.tabText(TFormGUIMain::kPageSequence), QStringLiteral("Master"));
        QCOMPARE(form_->LabSetupCCD.Text(), QStringLiteral("Master"));
        // The second hook replaces the first and chooses the other role, so the captions must
        // change back and not just be set once.
        vcl::SetModalHook([](vcl::TForm& form) {
            auto* options = dynamic_cast<TFormGUIOptions*>(&form);
            options->RBSy1.click();
            options->ButOk.Click();
        });
        form_->ButOptions.Click();
        QVERIFY(!IsMasterSession(form_->Session));
        QCOMPARE(form_->PGMain.tabText(TFormGUIMain::kPageSequence), QStringLiteral("Sequence"));
        QCOMPARE(form_->LabSetupCCD.Text(), QStringLiteral("Main camera"));
    }

    // Follows the list through the wheel's states: unconnected, connected, moved from outside,
    // moved from this window, failed and disconnected. Entry 0 is a heading, so with 5 filters
    // there are 6 entries and entry n is filter n.
    void theFilterListFollowsTheWheel()
    {
        QCOMPARE(form_->CBFilter.ItemCount(), 1);
        QCOMPARE(form_->CBFilter.Item(0), QStringLiteral("Not connected"));
        QVERIFY(!form_->CBFilter.isEnabled());
        QVERIFY(!form_->ButFilterGo.isEnabled());
        QVERIFY(form_->StatusLabW.isHidden());
        QCOMPARE(vcl::ControlColor(form_->CBFilter, vcl::clWindow), vcl::clBtnFace);

        TFilterWheelControl& wheel = form_->Wheel()->Engine();
        wheel.Model = FilterWheelModelSimulator;
        wheel.FiltersUsed = 5;
        // With a move time of zero the test can read the new position straight after a move,
        // without advancing the clock.
        wheel.MoveTime = 0.0;
        QVERIFY(wheel.Connect(false));
        QCOMPARE(form_->CBFilter.ItemCount(), 6);
        QCOMPARE(form_->CBFilter.Item(0), QStringLiteral("Select Filter ..."));
        QCOMPARE(form_->CBFilter.Item(2).toStdString(), wheel.FilterName(2));
        QCOMPARE(form_->CBFilter.ItemIndex(), 0);
        QVERIFY(form_->CBFilter.isEnabled());
        QVERIFY(!form_->StatusLabW.isHidden());
        QCOMPARE(form_->StatusLabW.Text(), QString());
        QCOMPARE(vcl::ControlColor(form_->CBFilter, vcl::clBtnFace), vcl::clWindow);

        // A move through the wheel window: its number and letter.
        wheel.GotoFilter(3);
        QCOMPARE(form_->CBFilter.ItemIndex(), 3);
        QCOMPARE(form_->StatusLabW.Text().toStdString(), FrameTypeLetter(wheel.FilterLetter(3)));

        // Choosing on the Settings page, then Move.
        form_->PGMain.SetActivePageIndex(TFormGUIMain::kPageSettings);
        // setCurrentIndex does not send activated, which Qt keeps for choices made by the user, so
        // the signal is emitted by hand. Until Move is clicked the wheel has not turned, and the
        // caption and the glyph's green mark the choice as pending.
        form_->CBFilter.setCurrentIndex(2);
        emit form_->CBFilter.activated(2);
        QCOMPARE(form_->ButFilterGo.Text(), QStringLiteral("Move !"));
        // The glyph's middle third in the gradient's middle colour.
        const auto glyphCentre = [this] {
            // The mask drops the top byte, so that only the colour is compared.
            return form_->ButFilterGo.Bitmap().Pixels32FromBottom(8)[8] & 0xFFFFFFu;
        };
        QCOMPARE(glyphCentre(), 0x00A000u);
        form_->ButFilterGo.Click();
        QCOMPARE(wheel.KnownFilter, 2);
        QCOMPARE(form_->ButFilterGo.Text(), QStringLiteral("Move  "));
        QCOMPARE(glyphCentre(), 0x808080u);
        QCOMPARE(form_->StatusLabW.Text().toStdString(), FrameTypeLetter(wheel.FilterLetter(2)));
        // The cursor changes at least twice during the move, and the last change must bring back
        // the default one.
        QVERIFY(ui_->Cursors.size() >= 2);
        QCOMPARE(int(ui_->Cursors.back()), int(vcl::TCursorKind::Default));

        // Entry 0 moves nothing.
        form_->CBFilter.SetItemIndex(0);
        form_->ButFilterGo.Click();
        QCOMPARE(wheel.KnownFilter, 2);

        // A failed move.
        form_->WheelEvent(TFilterWheelControl::kMoveFailed);
        QCOMPARE(form_->CBFilter.ItemIndex(), 0);
        QCOMPARE(form_->StatusLabW.Text(), QStringLiteral("E"));
        QCOMPARE(form_->StatusLab2.Text(), QStringLiteral("ERROR"));

        // The frame's header names the filter in place.
        vcl::AdvanceTimers(150);
        QCOMPARE(form_->Engine().Panel.FilterName, wheel.CurrentFilterName());

        wheel.Disconnect();
        QCOMPARE(form_->CBFilter.Item(0), QStringLiteral("Not connected"));
        QVERIFY(form_->StatusLabW.isHidden());
        QVERIFY(!form_->ButFilterGo.isEnabled());
    }

private:
    // The clock is kept for the whole run and continues from test to test, so the tests depend on
    // elapsed time and not on its absolute value.
    platform::TManualClock clock_{300000};
    std::unique_ptr<vcl::TRecordingUiServices> ui_;
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestFormGUIMainControls)
#include "tst_FormGUIMainControls.moc"
