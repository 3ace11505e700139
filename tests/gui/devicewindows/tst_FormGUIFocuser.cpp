/*
 * Drives the two focuser windows as a person would, through buttons, menus, edits and timer ticks,
 * and checks what they show, store and send. A test opens a window from the camera window,
 * connects it to the simulator or to a fake Alpaca server, advances the timers by hand and
 * compares labels, enabled states, GlobalOptions and the requests the server logged. The windows,
 * GlobalOptions and the focusers behind GlobalFocuser are global, so the fixture sets up before a
 * test and cleanup takes down after it. Tests with a stalling server also watch that the event
 * loop kept running.
 */
#include "gui/support/GuiTestMain.h"

#include "gui/support/CameraWindowFixture.h"
#include "gui/support/EventLoopWatch.h"
#include "gui/support/ModalTestSupport.h"

#include "core/devices/FakeAlpacaServer.h"

#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "devices/AscomDriver.h"
#include "devices/DevicePoll.h"
#include "devices/DevicePollDelivery.h"
#include "devices/LongCallWindow.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TFocuser.h"
#include "devices/TGlobalFocuser.h"
#include "devicewindows/TAskText.h"
#include "devicewindows/fGUIAutofocus.h"
#include "devicewindows/fGUIFocuser.h"
#include "devicewindows/fGUIMain.h"
#include "tools/ToolWindowMaker.h"
#include "vcl/ControlColors.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QtTest>

#include <algorithm>

using namespace ov;

namespace {

class TestFormGUIFocuser : public QObject
{
    Q_OBJECT

    test::TCameraWindowFixture fixture_;
    // The two references bind to members of fixture_, so fixture_ has to stay declared above them.
    vcl::TRecordingUiServices& ui_ = fixture_.Ui;
    // A reference to the pointer, not a copy of it: it follows whatever camera window the fixture
    // holds in the current test.
    TFormGUIMain*& camera_ = fixture_.Camera;

    // Goes through the camera window's button, so the same call opens the window the first time
    // and shows it again after a close. It has to return a reference, and QVERIFY can leave only a
    // void function, so a missing window ends the whole run with qFatal.
    TFormGUIFocuser& Open1()
    {
        camera_->ButFoc.Click();
        TFormGUIFocuser* form = FormGUIFocuser();
        if (!form) qFatal("no focuser window");
        return *form;
    }
    // The second focuser has a menu item in place of a button; otherwise this works as Open1 does.
    // The form derives from TFormGUIFocuser, which lets the helpers below take either window.
    TFormGUIFocuser2& Open2()
    {
        camera_->MenuFocuser21.Click();
        TFormGUIFocuser2* form = FormGUIFocuser2();
        if (!form) qFatal("no focuser 2 window");
        return *form;
    }
    // Model 0 is the simulator and needs no server. A failed QVERIFY here returns from this helper
    // alone: the test is marked as failed, but its body goes on after the call.
    static void ConnectSimulator(TFormGUIFocuser& form)
    {
        form.CBModel.SetItemIndex(0);
        form.ButConnect.Click();
        QVERIFY(form.Control().Connected());
    }
    // Focuser 1 as an ASCOM focuser of the fake server, the chooser skipped.
    static void ServeFocuser(test::TFakeAlpacaServer& server, TFormGUIFocuser& form)
    {
        // The values have to be in place before the click on Connect, because the connect itself
        // reads some of them, MaxStep and Absolute among them.
        server.SetValue("MaxStep", "50000");
        server.SetValue("Absolute", "true");
        server.SetValue("Position", "5000");
        server.SetValue("IsMoving", "false");
        server.SetValue("Temperature", "12.0");
        server.SetValue("TempCompAvailable", "true");
        server.SetValue("TempComp", "false");
        GlobalOptions.Focuser.AscomName = server.ProgId(0, "focuser");
        // Model 2 is the ASCOM entry; the connect stores it as Protocol 2. With the chooser box
        // unticked the name set above is used as it stands.
        form.CBModel.SetItemIndex(2);
        form.CBAscomChooser.SetChecked(false);
        form.ButConnect.Click();
        QVERIFY(form.Control().Connected());
    }
    static QStringList LogLines(const TFormGUIFocuser& form) { return form.MemoLog.Lines(); }

private slots:
    void init() { fixture_.Init(); }
    // Qt Test runs this after a failed test too, so the poll poster and the long-call wait that
    // some tests install are emptied here and not at the end of those tests. The last two checks
    // make sure that no focuser window outlives its test and carries its state into the next one.
    void cleanup()
    {
        SetDevicePollPoster({});
        SetLongCallWait({});
        fixture_.Cleanup();
        // Deleting a null pointer does nothing, so this also holds for the tests that never asked
        // for the presets prompt.
        delete AskText();
        QVERIFY(FormGUIFocuser() == nullptr);
        QVERIFY(FormGUIFocuser2() == nullptr);
    }

    // Covers the state before any connect: place, title, front page, greyed controls, and which
    // controls each of the two windows leaves out. It ends with closing, showing again and saving
    // the positions.
    void bothOpenBesideTheCameraWindowOnTheirSetupPage()
    {
        QVERIFY(camera_->ButFoc.isEnabled());
        QVERIFY(camera_->MenuFocuser21.Enabled());
        TFormGUIFocuser& form = Open1();
        QCOMPARE(form.windowTitle(), QStringLiteral("Focuser"));
        QVERIFY(form.isVisible());
        QCOMPARE(form.pos(), camera_->pos() + QPoint(70, 80));
        QCOMPARE(form.PCFocuser.currentWidget(), &form.TSSetup);
        QCOMPARE(form.PCFocuser.tabText(0), QStringLiteral("Control"));
        QCOMPARE(form.PCFocuser.tabText(1), QStringLiteral("Compensation"));
        QVERIFY(form.ButConnect.isEnabled());
        QVERIFY(form.CBModel.isEnabled());
        // The element type is spelled out because the addresses have different pointer types, from
        // which a bare braced list could not deduce one.
        for (QWidget* control : std::initializer_list<QWidget*>{
                 &form.ButDisconnect, &form.ButMove, &form.ButPlus1, &form.ButMinus3, &form.ButPresets,
                 &form.ButAutofocus, &form.CBAutoBacklash})
            QVERIFY(!control->isEnabled());
        QVERIFY(!form.TimerFocuser.Enabled());
        // Without a focuser the step edits have the colour of the form; after a connect they turn
        // to clWindow, as the timer test checks.
        QCOMPARE(vcl::ControlColor(form.EdStep1), vcl::clBtnFace);
        QCOMPARE(form.LabPos.Text(), QStringLiteral("0"));
        QCOMPARE(vcl::ControlFontColor(form.LabPos), GrayTextColor());
        QCOMPARE(form.LabTemp.Text(), QStringLiteral("+0.0\u00b0"));
        QVERIFY(form.EdStep1.ButtonsHidden());
        QCOMPARE(form.GBAutofocus.Text(), QStringLiteral("Autofocus"));
        // isVisibleTo looks at the hidden flags between the control and the form, so the answer
        // does not depend on the form itself being on the screen.
        QVERIFY(form.ButAutofocus.isVisibleTo(&form));
        QVERIFY(form.CBAutoStart.isVisibleTo(&form));
        // The ASCOM controls go with the ASCOM model.
        QVERIFY(!form.CBAscomChooser.isVisibleTo(&form));
        QVERIFY(!form.ButAscomProps.isVisibleTo(&form));
        // The change handler is called by hand after the index is set, so the check does not rest
        // on SetItemIndex raising it.
        form.CBModel.SetItemIndex(2);
        form.CBModelChange();
        QVERIFY(form.CBAscomChooser.isVisibleTo(&form));
        QVERIFY(form.ButAscomProps.isVisibleTo(&form));
        form.CBModel.SetItemIndex(1);
        form.CBModelChange();
        QVERIFY(!form.ButAscomProps.isVisibleTo(&form));

        TFormGUIFocuser2& second = Open2();
        // The cast brings both pointers to the base type, and the check shows that the second
        // window is an object of its own and not the first one shown again.
        QVERIFY(static_cast<TFormGUIFocuser*>(&second) != &form);
        QCOMPARE(second.windowTitle(), QStringLiteral("Focuser (2)"));
        QCOMPARE(second.pos(), camera_->pos() + QPoint(80, 90));
        QCOMPARE(second.GBAutofocus.Text(), QStringLiteral("Autofocus (subframe, for the guide camera)"));
        // Window 2 drops the autofocus button and the auto start box, but keeps the backlash and
        // invert boxes, which have their own options for focuser 2.
        QVERIFY(!second.ButAutofocus.isVisibleTo(&second));
        QVERIFY(!second.CBAutoStart.isVisibleTo(&second));
        QVERIFY(second.CBAutoBacklash.isVisibleTo(&second));
        QVERIFY(second.CBAutoInvertStep.isVisibleTo(&second));

        // A closed window is only hidden, and shown again where it was.
        form.move(form.pos() + QPoint(15, 5));
        // Read back after the move and before the close, so the later compare is with the place
        // the window really got.
        const QPoint moved = form.pos();
        form.Close();
        QVERIFY(!form.isVisible());
        QCOMPARE(FormGUIFocuser(), &form);
        Open1();
        QCOMPARE(form.pos(), moved);
        // The option is set first, as the save is expected to store device window positions with
        // it on. One coordinate is checked per window, which shows that each is written to its own
        // options.
        GlobalOptions.Camera.RememberWindowsDevices = true;
        camera_->SaveWindowPositions();
        QCOMPARE(GlobalOptions.Focuser.WindowX, moved.x());
        QCOMPARE(GlobalOptions.Focuser2.WindowY, second.y());
    }

    // Model 1 can be chosen but not connected here: the click ends in one message box, the focuser
    // stays disconnected and Connect stays enabled for another choice.
    void theLX200FocuserIsLeftToTheFocusWindow()
    {
        TFormGUIFocuser& form = Open1();
        form.CBModel.SetItemIndex(1);
        form.ButConnect.Click();
        QCOMPARE(ui_.Boxes.size(), size_t(1));
        QCOMPARE(ui_.Boxes[0].Caption, std::string("Focuser"));
        QCOMPARE(ui_.Boxes[0].Text,
                 std::string("Control for the LX200 analogic focuser is available in the Focus Window."));
        QVERIFY(!GlobalFocuser(1)->IsConnected());
        QVERIFY(form.ButConnect.isEnabled());
        // The refused choice is not stored: Protocol reads 0, not the 1 of the chosen entry.
        QCOMPARE(GlobalOptions.Focuser.Protocol, 0);
    }

    // Follows one session on the simulator from connect to disconnect. The connect and the
    // disconnect both write the edits to GlobalOptions, and in between a tick asks the focuser
    // just for what the page in front shows.
    void theTimerReadsOnlyThePageShownAndTheButtonsMoveTheFocuser()
    {
        TFormGUIFocuser& form = Open1();
        form.EdStep2.SetValue(250);
        // Set to something other than the simulator's 0, so that the 0 read after the connect must
        // have been written by it.
        GlobalOptions.Focuser.Protocol = 2;
        ConnectSimulator(form);
        QCOMPARE(GlobalOptions.Focuser.Protocol, 0);
        QCOMPARE(GlobalOptions.Focuser.Step2, 250);
        QVERIFY(!form.ButConnect.isEnabled());
        QVERIFY(!form.CBModel.isEnabled());
        QVERIFY(form.ButDisconnect.isEnabled());
        QVERIFY(form.ButMove.isEnabled());
        QVERIFY(form.ButPresets.isEnabled());
        QVERIFY(form.TimerFocuser.Enabled());
        QCOMPARE(vcl::ControlColor(form.EdStepMove), vcl::clWindow);

        // Setup in front: neither position nor temperature is read.
        vcl::AdvanceTimers(2000);
        // Both are still at their starting values after 2 s of ticks. The simulator stands at
        // 10000, so a position read would have shown here.
        QCOMPARE(form.Control().LastPosition, 0);
        QCOMPARE(form.Control().LastTemperature, 0.0);
        QCOMPARE(form.LabPos.Text(), QStringLiteral("0"));

        form.PCFocuser.setCurrentWidget(&form.TSControl);
        vcl::AdvanceTimers(500);
        QCOMPARE(form.LabPos.Text(), QStringLiteral("10000"));
        QCOMPARE(vcl::ControlFontColor(form.LabPos), BlueTextColor());
        // The Control page in front brings the position but still no temperature; that belongs to
        // the Compensation page.
        QCOMPARE(form.Control().LastTemperature, 0.0);

        // Button 2 takes the 250 typed before the connect: 10000 + 250 = 10250. The timers are
        // then advanced far enough for the simulated move to end and a tick to show it.
        form.ButPlus2.Click();
        vcl::AdvanceTimers(2000);
        QCOMPARE(form.LabPos.Text(), QStringLiteral("10250"));
        // The third step is 1000 here, left as the window opened with it: 10250 - 1000 = 9250.
        form.ButMinus3.Click();
        vcl::AdvanceTimers(3000);
        QCOMPARE(form.LabPos.Text(), QStringLiteral("9250"));
        // A step of 0 beeps and moves nothing.
        form.EdStep1.SetValue(0);
        const int32_t beeps = ui_.Beeps;
        form.ButMinus1.Click();
        QCOMPARE(ui_.Beeps, beeps + 1);
        // Unlike the step buttons, Move takes an absolute target, so the label ends at 8000 itself
        // and not at a sum.
        form.EdStepMove.SetValue(8000);
        form.ButMove.Click();
        vcl::AdvanceTimers(4000);
        QCOMPARE(form.LabPos.Text(), QStringLiteral("8000"));

        form.ButDisconnect.Click();
        QVERIFY(!GlobalFocuser(1)->IsConnected());
        QVERIFY(form.ButConnect.isEnabled());
        QVERIFY(!form.ButMove.isEnabled());
        QVERIFY(!form.TimerFocuser.Enabled());
        QCOMPARE(vcl::ControlFontColor(form.LabPos), GrayTextColor());
        // Neither value was in the edits at the connect, so they can have reached the options only
        // later; the disconnect has stored them by now.
        QCOMPARE(GlobalOptions.Focuser.StepMove, 8000);
        QCOMPARE(GlobalOptions.Focuser.Step1, 0);
        // Moves are ignored without a focuser.
        form.ButMove.Click();
        form.ButPlus1.Click();
        // EdStep1 still holds 0, which beeped while connected. An unchanged count shows that the
        // click was dropped before the step was looked at.
        QCOMPARE(ui_.Beeps, beeps + 1);
    }

    void aFocuserConnectedElsewhereShowsAsConnected()
    {
        // Connects focuser 2 to the simulator before its window exists, so the window has to take
        // its state from the focuser when it opens and not from its own Connect button.
        QVERIFY(GlobalFocuser(2)->Connect(0, true, true));
        TFormGUIFocuser2& form = Open2();
        QVERIFY(form.ButDisconnect.isEnabled());
        QVERIFY(form.TimerFocuser.Enabled());
        form.PCFocuser.setCurrentWidget(&form.TSControl);
        vcl::AdvanceTimers(500);
        QCOMPARE(form.LabPos.Text(), QStringLiteral("10000"));
        // Focuser 2 writes in the reddish information colour.
        QCOMPARE(vcl::ControlFontColor(form.LabPos), RedTextColor());
        QVERIFY(!GlobalFocuser(1)->IsConnected());
    }

    // Presets are kept as one string with "`|" between the lines. A line becomes a menu caption as
    // it is, and its leading number goes to the Move edit when the item is chosen.
    void presetsFillTheMoveEditAndAreConfiguredThroughThePrompt()
    {
        TFormGUIFocuser& form = Open1();
        ConnectSimulator(form);
        vcl::TMenuItem* items[] = {&form.MenuPreset1, &form.MenuPreset2, &form.MenuPreset3,
                                   &form.MenuPreset4, &form.MenuPreset5, &form.MenuPreset6};
        const char* defaults[] = {"3692  Red filter", "3697  Green filter", "3704  Blue filter",
                                  "3610  Clear", "5000  Mid range"};
        for (int32_t i = 0; i < 5; ++i) {
            QCOMPARE(items[i]->Caption(), QString::fromUtf8(defaults[i]));
            QVERIFY(items[i]->Visible());
        }
        // There are six menu items and five defaults; an item without a line is hidden.
        QVERIFY(!form.MenuPreset6.Visible());
        form.MenuPreset2.Click();
        QCOMPARE(form.EdStepMove.GetIntValue(), 3697);
        // The focuser waits for " Move".
        form.PCFocuser.setCurrentWidget(&form.TSControl);
        vcl::AdvanceTimers(500);
        QCOMPARE(form.LabPos.Text(), QStringLiteral("10000"));

        // Two lines are too few: OK waits, the template is offered.
        QString caption;
        bool okWithTwo = true;
        bool templateOffered = false;
        // The answer is set up before the click because the prompt is modal: the lambda runs
        // inside MenuConfigure1.Click() and hands its findings out through the captured locals,
        // which are checked after the click returns.
        test::AnswerModals([&](vcl::TForm& shown) {
            // The cast to a reference throws if some other dialog comes up, so a wrong prompt
            // cannot pass unnoticed.
            auto& ask = dynamic_cast<TAskText&>(shown);
            caption = ask.windowTitle();
            ask.Memo1.SetText(QStringLiteral("1000 A\n2000 B"));
            okWithTwo = ask.ButOK.isEnabled();
            templateOffered = ask.ButTemplate.isVisibleTo(&ask);
            ask.Memo1.SetText(QStringLiteral("1000 A\n2000 B\n12,6 C"));
            ask.ButOK.Click();
        });
        form.MenuConfigure1.Click();
        QCOMPARE(caption, QStringLiteral("Focuser presets"));
        QVERIFY(!okWithTwo);
        QVERIFY(templateOffered);
        QCOMPARE(GlobalOptions.Focuser.Presets, std::string("1000 A`|2000 B`|12,6 C"));
        QCOMPARE(form.MenuPreset3.Caption(), QStringLiteral("12,6 C"));
        for (vcl::TMenuItem* hidden : {&form.MenuPreset4, &form.MenuPreset5, &form.MenuPreset6})
            QVERIFY(!hidden->Visible());
        // The number may have a decimal comma and is rounded: "12,6 C" gives 12.6, which becomes
        // 13 in the edit.
        form.MenuPreset3.Click();
        QCOMPARE(form.EdStepMove.GetIntValue(), 13);

        // The template fills in the defaults; a cancel keeps what is there.
        QString memo;
        test::AnswerModals([&](vcl::TForm& shown) {
            auto& ask = dynamic_cast<TAskText&>(shown);
            // Emptied first, so that the text read back can come from the template alone.
            ask.Memo1.SetText(QString());
            ask.ButTemplate.Click();
            memo = ask.Memo1.Text();
            ask.ButCa.Click();
        });
        form.MenuConfigure1.Click();
        QCOMPARE(
            memo,
            QStringLiteral(
                "3692  Red filter\n3697  Green filter\n3704  Blue filter\n3610  Clear\n5000  Mid range"));
        QCOMPARE(GlobalOptions.Focuser.Presets, std::string("1000 A`|2000 B`|12,6 C"));

        TFormGUIFocuser2& second = Open2();
        test::AnswerModals([&](vcl::TForm& shown) { caption = shown.windowTitle(); });
        second.MenuConfigure1.Click();
        QCOMPARE(caption, QStringLiteral("Focuser 2 presets"));
        // The lambda refers to a local of this test, so the hook is taken away before that local
        // goes out of scope.
        vcl::SetModalHook(nullptr);
    }

    // A focuser that takes 4 s to tell its position leaves the window
    // answering: the tick returns at once, timers go on while the read
    // hangs, the position shows when it comes, and the ticks meanwhile
    // ask nothing more of it.
    void aSilentAscomFocuserLeavesTheWindowAnswering()
    {
        // With the delivery installed a reading comes back through the event loop, so the label
        // changes some time after the tick. That is why the checks on it use QTRY_COMPARE.
        InstallDevicePollDelivery();
        test::TFakeAlpacaServer server;
        TFormGUIFocuser& form = Open1();
        ServeFocuser(server, form);
        form.PCFocuser.setCurrentWidget(&form.TSControl);
        vcl::AdvanceTimers(500);
        QTRY_COMPARE(form.LabPos.Text(), QStringLiteral("5000"));

        server.StallMs = 4000;
        server.SetValue("Position", "6200");
        server.SetFault("Position", test::TFakeAlpacaServer::TFault::Stall);
        // Drops the reads made so far, so that the count below starts with the stalled one.
        server.ClearRequests();
        test::TEventLoopWatch watch;
        vcl::AdvanceTimers(500);
        // The first tick has returned with the read still out, so the old position must still
        // stand.
        QCOMPARE(form.LabPos.Text(), QStringLiteral("5000"));
        vcl::AdvanceTimers(500);
        vcl::AdvanceTimers(500);
        // The stall alone takes 4 s, which would leave little room within the 5 s that
        // QTRY_COMPARE waits by default.
        QTRY_COMPARE_WITH_TIMEOUT(form.LabPos.Text(), QStringLiteral("6200"), 10000);
        int32_t reads = 0;
        for (const test::TFakeAlpacaServer::TRequest& request : server.Requests())
            reads += request.Member == "position" ? 1 : 0;
        // Three ticks fell into the stall and one read went out: a tick that finds a read pending
        // does not queue another.
        QCOMPARE(reads, 1);
        QCOMPARE(server.Stalls().size(), size_t(1));
        // The watch returns a text that is empty when the loop kept running through the stalls;
        // otherwise the text serves as the failure message.
        const QString still = watch.StoodStillThrough(server.Stalls());
        QVERIFY2(still.isEmpty(), qPrintable(still));
    }

    // The "+" step of a focuser that takes 1.2 s to tell its position and
    // as long to take the move: the click waits for it while the event loop
    // goes on through each answer, and the move goes once.
    void aStepOfASlowFocuserHoldsNoWindow()
    {
        // Both are needed: the delivery for polled readings, and the wait for calls that a click
        // makes and has to see finished.
        InstallDevicePollDelivery();
        InstallLongCallWait();
        test::TFakeAlpacaServer server;
        TFormGUIFocuser& form = Open1();
        ServeFocuser(server, form);
        server.StallMs = 1200;
        server.SetFault("Position", test::TFakeAlpacaServer::TFault::Stall);
        server.SetFault("Move", test::TFakeAlpacaServer::TFault::Stall);
        server.ClearRequests();
        test::TEventLoopWatch watch;
        QTest::mouseClick(&form.ButPlus1, Qt::LeftButton);
        // Counted straight after the click without any waiting, so the click must not return
        // before the move has been sent.
        int32_t moves = 0;
        for (const test::TFakeAlpacaServer::TRequest& request : server.Requests())
            moves += request.Method == "PUT" && request.Member == "move" ? 1 : 0;
        QCOMPARE(moves, 1);
        const auto stalls = server.Stalls();
        // Checks that the move and, below, the position read really stalled. Without a stall the
        // event loop check at the end would prove nothing.
        QVERIFY(std::any_of(stalls.begin(), stalls.end(), [](const test::TFakeAlpacaServer::TStall& stall) {
            return stall.Member == "move";
        }));
        QVERIFY(std::any_of(stalls.begin(), stalls.end(), [](const test::TFakeAlpacaServer::TStall& stall) {
            return stall.Member == "position";
        }));
        const QString still = watch.StoodStillThrough(stalls);
        QVERIFY2(still.isEmpty(), qPrintable(still));
    }

    // A position read that fails is shown as one, never as a position; the
    // next answer shows again.
    void aFailedPositionReadIsShownAsNoAnswer()
    {
        InstallDevicePollDelivery();
        test::TFakeAlpacaServer server;
        TFormGUIFocuser& form = Open1();
        ServeFocuser(server, form);
        form.PCFocuser.setCurrentWidget(&form.TSControl);
        vcl::AdvanceTimers(500);
        QTRY_COMPARE(form.LabPos.Text(), QStringLiteral("5000"));
        server.SetFault("Position", test::TFakeAlpacaServer::TFault::Http500);
        vcl::AdvanceTimers(500);
        QTRY_COMPARE(form.LabPos.Text(), QStringLiteral("no answer"));
        QCOMPARE(vcl::ControlFontColor(form.LabPos), GrayTextColor());
        // The message is longer than a usual position, so this makes sure that it fits the label
        // and is not cut off.
        QVERIFY(QFontMetrics(form.LabPos.font()).horizontalAdvance(form.LabPos.Text()) <=
                form.LabPos.contentsRect().width());
        server.SetFault("Position", test::TFakeAlpacaServer::TFault::None);
        vcl::AdvanceTimers(500);
        QTRY_COMPARE(form.LabPos.Text(), QStringLiteral("5000"));
    }

    // A focuser that answers one of its connect's reads only after 4 s: the
    // Device window stands meanwhile and the event loop never stands still,
    // and the connect ends with what the focuser told.
    void aConnectWhoseReadHangsHoldsNoWindow_data()
    {
        // Each row names one property that the connect reads; the test stalls that property alone.
        QTest::addColumn<QString>("member");
        QTest::newRow("MaxStep") << "MaxStep";
        QTest::newRow("Absolute") << "Absolute";
    }
    void aConnectWhoseReadHangsHoldsNoWindow()
    {
        QFETCH(QString, member);
        InstallLongCallWait();
        test::TFakeAlpacaServer server;
        server.StallMs = 4000;
        // The fault has to be set before ServeFocuser, because that helper clicks Connect and the
        // stalled read happens within the click.
        server.SetFault(member.toStdString(), test::TFakeAlpacaServer::TFault::Stall);
        TFormGUIFocuser& form = Open1();
        test::TEventLoopWatch watch;
        ServeFocuser(server, form);
        // One stall means that the connect asked for the property once and did not repeat the call
        // while it hung.
        QCOMPARE(server.Stalls().size(), size_t(1));
        const QString still = watch.StoodStillThrough(server.Stalls());
        QVERIFY2(still.isEmpty(), qPrintable(still));
        const auto* focuser = dynamic_cast<const TAscomFocuser*>(GlobalFocuser(1)->Focuser());
        QVERIFY(focuser != nullptr);
        // The late answer must be the one that counts: 50000 and true are what the server was
        // given, so the connect did not go on with substitutes.
        QCOMPARE(focuser->MaxStep, 50000);
        QVERIFY(focuser->Absolute);
    }

    // The step buttons move from the position read, worked out past the
    // 32-bit range and clamped to 0..MaxStep: a step past either end goes to
    // that end (a wrapped sum once sent the focuser to 0), with no box.
    void aStepPastTheFocusersRangeGoesToTheEnd_data()
    {
        QTest::addColumn<QString>("maxStep");
        QTest::addColumn<QString>("position");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("sent");
        // 2147483600 + 300 = 2147483900, which is past the largest 32-bit value 2147483647, so the
        // target becomes MaxStep. The next row adds 47 and lands on that value exactly.
        QTest::newRow("past the 32-bit top") << "2147483647"
                                             << "2147483600" << 300 << true << "2147483647";
        QTest::newRow("to the 32-bit top") << "2147483647"
                                           << "2147483600" << 47 << true << "2147483647";
        // The remaining rows come in pairs, one step over the end and exactly on it: 49900 + 101 =
        // 50001 is held at 50000 and 49900 + 100 needs no clamping; 100 - 101 = -1 is held at 0
        // and 100 - 100 is 0 already.
        QTest::newRow("past MaxStep") << "50000"
                                      << "49900" << 101 << true << "50000";
        QTest::newRow("to MaxStep") << "50000"
                                    << "49900" << 100 << true << "50000";
        QTest::newRow("below 0") << "50000"
                                 << "100" << 101 << false << "0";
        QTest::newRow("to 0") << "50000"
                              << "100" << 100 << false << "0";
    }
    void aStepPastTheFocusersRangeGoesToTheEnd()
    {
        QFETCH(QString, maxStep);
        QFETCH(QString, position);
        QFETCH(int, step);
        QFETCH(bool, up);
        QFETCH(QString, sent);
        test::TFakeAlpacaServer server;
        TFormGUIFocuser& form = Open1();
        // The values are set here and not by ServeFocuser, which would put its own 50000 and 5000
        // over the MaxStep and Position of the row.
        server.SetValue("Absolute", "true");
        server.SetValue("IsMoving", "false");
        server.SetValue("Temperature", "12.0");
        server.SetValue("TempCompAvailable", "false");
        server.SetValue("MaxStep", maxStep.toStdString());
        server.SetValue("Position", position.toStdString());
        GlobalOptions.Focuser.AscomName = server.ProgId(0, "focuser");
        form.CBModel.SetItemIndex(2);
        form.CBAscomChooser.SetChecked(false);
        QTest::mouseClick(&form.ButConnect, Qt::LeftButton);
        QVERIFY(form.Control().Connected());
        form.PCFocuser.setCurrentWidget(&form.TSControl);
        form.EdStep1.SetValue(step);
        ui_.Boxes.clear();
        server.ClearRequests();
        QTest::mouseClick(up ? &form.ButPlus1 : &form.ButMinus1, Qt::LeftButton);
        // The positions of all moves are strung together, so no move gives an empty text and a
        // second move a longer one; either fails the compare.
        std::string moves;
        for (const test::TFakeAlpacaServer::TRequest& request : server.Requests())
            if (request.Method == "PUT" && request.Member == "move") moves += request.Params.at("Position");
        QVERIFY(ui_.Boxes.empty());
        QCOMPARE(QString::fromStdString(moves), sent);
        // The server is a local of this test, so the window lets go of the focuser while the
        // server still exists.
        QTest::mouseClick(&form.ButDisconnect, Qt::LeftButton);
    }

    // Runs through both kinds of temperature compensation in one session: the driver's own,
    // switched by a request to the server, and the software one, which works out moves from the
    // temperature and logs them. Each step builds on the state left by the one before, so the
    // order matters.
    void theCompensationPageOnAnAscomFocuser()
    {
        test::TFakeAlpacaServer server;
        TFormGUIFocuser& form = Open1();
        ServeFocuser(server, form);
        QCOMPARE(GlobalOptions.Focuser.Protocol, 2);
        QVERIFY(!GlobalOptions.Focuser.AscomChooser);
        form.PCFocuser.setCurrentWidget(&form.TSCompensation);
        QVERIFY(form.GBAscom.isVisibleTo(&form));
        QVERIFY(!form.GBSoftware.isVisibleTo(&form));
        vcl::AdvanceTimers(500);
        QCOMPARE(form.LabTemp.Text(), QStringLiteral("+12.0\u00b0"));
        QCOMPARE(vcl::ControlFontColor(form.LabTemp), BlueTextColor());

        // The hardware compensation the driver offers.
        QVERIFY(form.ButAscomStart.isEnabled());
        QVERIFY(!form.ButAscomStop.isEnabled());
        form.ButAscomStart.Click();
        // The click sends the switch to the driver at once; the buttons then swap without waiting
        // for a tick.
        QVERIFY(server.Log().find("PUT tempcomp TempComp=True") != std::string::npos);
        QVERIFY(!form.ButAscomStart.isEnabled());
        QVERIFY(form.ButAscomStop.isEnabled());
        form.ButAscomStop.Click();
        QVERIFY(form.ButAscomStart.isEnabled());
        QVERIFY(!form.ButAscomStop.isEnabled());

        // The software kind: its group in the same place, the choice kept.
        form.RBSoftware.click();
        QVERIFY(form.GBSoftware.isVisibleTo(&form));
        QVERIFY(!form.GBAscom.isVisibleTo(&form));
        QCOMPARE(form.GBSoftware.geometry(), form.GBAscom.geometry());
        QVERIFY(GlobalOptions.Focuser.TempCompSoftware);
        QVERIFY(form.ButSoftwareStart.isEnabled());
        QVERIFY(!form.ButSoftwareStop.isEnabled());
        QVERIFY(!form.MemoLog.isEnabled());

        form.ButSoftwareStart.Click();
        QVERIFY(GlobalFocuser(1)->SoftwareTempComp());
        QVERIFY(!form.ButSoftwareStart.isEnabled());
        QVERIFY(form.ButSoftwareStop.isEnabled());
        QVERIFY(form.MemoLog.isEnabled());
        QCOMPARE(LogLines(form).size(), 1);
        QVERIFY(LogLines(form)[0].endsWith(QStringLiteral("  +12.0\u00b0  Start")));
        // A colon at index 2 means that the log line begins with a time whose hour has two digits.
        QCOMPARE(LogLines(form)[0].indexOf(':'), 2);

        // 0.6 degree warmer at 40.5 steps a degree: 24 steps out. (The
        // camera window's timer runs the checks only with a camera.)
        server.SetValue("Temperature", "12.6");
        server.ClearRequests();
        vcl::AdvanceTimers(31000);
        // The check is called by hand, and the timers are moved on 31 s before it. 0.6 * 40.5 =
        // 24.3 is cut to 24 steps, and 5000 + 24 gives the 5024 sent to the server.
        GlobalFocuser(1)->SoftwareTempCompTick();
        QCOMPARE(LogLines(form).size(), 2);
        QVERIFY(LogLines(form)[1].endsWith(QStringLiteral("  +12.6\u00b0  Move +24")));
        QVERIFY(server.Log().find("PUT move Position=5024") != std::string::npos);
        // 0.03 degree more gives a step and no move.
        server.SetValue("Temperature", "12.6226");
        vcl::AdvanceTimers(31000);
        GlobalFocuser(1)->SoftwareTempCompTick();
        // Counted from the start at 12.0, 0.6226 * 40.5 is about 25.2, so 25 steps against the 24
        // already made. The one step left is under the threshold, so the count and the log stay as
        // they were.
        QCOMPARE(GlobalFocuser(1)->LastCompensationSteps, 24);
        QCOMPARE(LogLines(form).size(), 2);

        // A script's switch redraws the buttons on the next tick.
        GlobalFocuser(1)->SetSoftwareTempComp(false);
        // The switch goes past the window, which looks at this flag on its next tick. Until then
        // the buttons show the old state, as the check before the timer advance confirms.
        GlobalFocuser(1)->Refresh = true;
        QVERIFY(form.ButSoftwareStop.isEnabled());
        vcl::AdvanceTimers(500);
        QVERIFY(!form.ButSoftwareStop.isEnabled());
        QVERIFY(form.ButSoftwareStart.isEnabled());

        // No temperature: a grey dash, and the software compensation cannot
        // start.
        server.SetValue("Temperature", "99");
        vcl::AdvanceTimers(1000);
        QCOMPARE(form.LabTemp.Text(), QStringLiteral("-"));
        QCOMPARE(vcl::ControlFontColor(form.LabTemp), GrayTextColor());
        const int32_t beeps = ui_.Beeps;
        form.ButSoftwareStart.Click();
        QCOMPARE(ui_.Beeps, beeps + 1);
        QVERIFY(!GlobalFocuser(1)->SoftwareTempComp());

        // A slope that is no number reads 2; the threshold is kept as typed.
        form.EdSlope.SetText(QStringLiteral("abc"));
        // The edit stores while typing, without a button or a disconnect, as long as its page is
        // in front.
        QCOMPARE(GlobalOptions.Focuser.TempCompSlope, 2.0);
        form.EdThreshold.SetValue(0.8);
        QCOMPARE(GlobalOptions.Focuser.TempCompThreshold, 0.8);
        // Off the page the edits store nothing.
        form.PCFocuser.setCurrentWidget(&form.TSSetup);
        form.EdThreshold.SetValue(1.5);
        QCOMPARE(GlobalOptions.Focuser.TempCompThreshold, 0.8);
        form.ButDisconnect.Click();
        QVERIFY(!form.ButSoftwareStart.isEnabled());
        QVERIFY(!form.ButAscomStart.isEnabled());
        // The 1.5 typed off the page was held back until now; the disconnect stores the edits
        // whichever page is in front.
        QCOMPARE(GlobalOptions.Focuser.TempCompThreshold, 1.5);
    }

    // Runs a full-frame autofocus with the driver's temperature compensation off and then on, and
    // compares the exact writes to it. Whatever state the run found must be there again once the
    // autofocus window is closed.
    void theFullFrameAutofocusLeavesAnIdleCompensationOff()
    {
        test::TFakeAlpacaServer server;
        TFormGUIFocuser& form = Open1();
        ServeFocuser(server, form);
        camera_->ButSetupCCD.Click();
        QVERIFY(camera_->MainCamera().CameraOK());
        // A short exposure and few positions keep the two runs brief.
        GlobalOptions.Autofocus.Exposure = 0.1;
        GlobalOptions.Autofocus.Positions = 5;
        InstallFormGUIAutofocus();
        camera_->ShowAutofocus();
        TFormGUIAutofocus* autofocus = FormGUIAutofocusWindow();
        QVERIFY(autofocus != nullptr);
        // The engine calls this while it waits. Each call moves the simulated timers on by 10 ms
        // and handles the Qt events, without which the run would not get ahead.
        autofocus->Engine().ProcessMessages = [] {
            vcl::AdvanceTimers(10);
            QCoreApplication::processEvents();
        };
        struct TCase
        {
            const char* TempComp;
            const char* Writes;
        };
        // Offered but off: never written; on: off for the run, on again when
        // the window closes.
        const TCase cases[] = {
            {"false", ""},
            {"true", "PUT tempcomp TempComp=False\nPUT tempcomp TempComp=True\n"},
        };
        for (const TCase& c : cases) {
            server.SetValue("TempComp", c.TempComp);
            // Cleared once the starting state is set and before the run, so the list holds what
            // the run and the close wrote, in order.
            server.ClearRequests();
            camera_->ShowAutofocus();
            // Returns when the run has ended, so the last log line can be checked directly
            // afterwards.
            camera_->RunAutofocus(true);
            QCOMPARE(autofocus->Engine().Log.back(), std::string("Autofocus complete"));
            autofocus->Close();
            std::string writes;
            for (const test::TFakeAlpacaServer::TRequest& request : server.Requests())
                if (request.Method == "PUT" && request.Member == "tempcomp")
                    writes += "PUT tempcomp TempComp=" + request.Params.at("TempComp") + "\n";
            QCOMPARE(writes, std::string(c.Writes));
            QCOMPARE(GlobalFocuser(1)->GetTempComp(), std::string(c.TempComp) == "true");
        }
        delete autofocus;
        // The maker is emptied along with the window, so that later tests find neither.
        ToolWindowMaker<IFormGUIAutofocus>() = {};
        form.ButDisconnect.Click();
    }

    void theAutofocusBoxesAreStoredWhenThePersonTicksThem()
    {
        TFormGUIFocuser2& form = Open2();
        ConnectSimulator(form);
        form.activateWindow();
        // Keyboard focus works only in an active window, and activation is up to the window
        // system, so the test waits for it before it moves the focus.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Puts the focus on a button, so that the first box is certain not to have it when it is
        // set from code.
        form.ButDisconnect.setFocus();
        // Set from code, without the focus: nothing stored.
        form.CBAutoInvertStep.SetChecked(true);
        QVERIFY(!GlobalOptions.Focuser2.AutoFocusInvertStep);
        form.CBAutoBacklash.setFocus();
        form.CBAutoBacklash.SetChecked(false);
        QVERIFY(!GlobalOptions.Focuser2.AutoFocusBacklash);
        // Focuser 1 has an option of the same name; it is still true, so the tick in window 2 went
        // to focuser 2 alone.
        QVERIFY(GlobalOptions.Focuser.AutoFocusBacklash);
    }
};

} // namespace

// Supplies the program's main for this class. The moc output is included below it because a
// Q_OBJECT class defined in a source file needs its meta-object code in the same translation unit.
ORVETICA_GUI_TEST_MAIN(TestFormGUIFocuser)
#include "tst_FormGUIFocuser.moc"
