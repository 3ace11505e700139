/*
 * Drives the rotator window through its own buttons and compares what it shows with what the
 * rotator behind it holds or was asked. Model 0 takes its angle from SimuCamera().FieldAngle and
 * its results are checked straight after the call; model 1 talks to a fake Alpaca server, whose
 * answers arrive later through the event loop and are waited for. init() opens the window from the
 * camera window's menu, and cleanup() closes it and resets the polling hooks. Position polls run
 * when a test advances the timers, and they need a connected rotator and the control page in
 * front.
 */
#include "gui/support/GuiTestMain.h"

#include "gui/support/CameraWindowFixture.h"
#include "gui/support/EventLoopWatch.h"

#include "core/devices/FakeAlpacaServer.h"

#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "devices/AscomDriver.h"
#include "devices/DevicePoll.h"
#include "devices/DevicePollDelivery.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TDeviceDriver.h"
#include "devices/TGlobalRotator.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUIRotator.h"
#include "platform/Clock.h"
#include "vcl/ControlColors.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QtTest>

using namespace ov;

namespace {

// QtTest runs init() before and cleanup() after every test function, and again for every data row.
// A slot whose name ends in _data fills the rows for the test of the same name, which picks them
// up with QFETCH.
class TestFormGUIRotator : public QObject
{
    Q_OBJECT

    test::TCameraWindowFixture fixture_;
    // Must stay declared after fixture_, because members are initialised in declaration order and
    // this reference binds to a part of it.
    vcl::TRecordingUiServices& ui_ = fixture_.Ui;
    // A reference to the fixture's pointer, not a copy of it, so it follows whatever camera window
    // the fixture holds for the current test.
    TFormGUIMain*& camera_ = fixture_.Camera;
    // Not owned: init() looks the window up afresh and cleanup() clears the pointer once the
    // window is gone.
    TFormGUIRotator* form_ = nullptr;

    // Connects to the simulated rotator. A failing QVERIFY in this or the other helpers returns
    // from the helper alone, so the calling test still runs its next lines.
    void Connect()
    {
        form_->CBModel.SetItemIndex(0);
        // Called by hand after setting the index, so that the window has taken over the model
        // before the button is clicked.
        form_->CBModelChange();
        form_->ButConnect.Click();
        QVERIFY(GlobalRotator()->IsConnected());
    }
    void ShowControlPage() { form_->PCDevice.setCurrentWidget(&form_->TSDevice); }
    // Connects the window by its button to the server's rotator, at 100.5
    // degrees, on the control page.
    void ConnectAlpaca(test::TFakeAlpacaServer& server)
    {
        // The server needs its values before the connect, since the window may read them from then
        // on; a later poll shows this angle as "100.5".
        server.SetValue("Position", "100.5");
        server.SetValue("IsMoving", "false");
        GlobalOptions.Rotator.AscomName = server.ProgId(0, "rotator");
        form_->CBModel.SetItemIndex(1);
        form_->CBModelChange();
        // With the chooser off, the connect goes straight to the driver name stored above. That
        // name therefore has to be in the options first.
        form_->CBAscomChooser.SetChecked(false);
        QTest::mouseClick(&form_->ButConnect, Qt::LeftButton);
        QVERIFY(GlobalRotator()->IsConnected());
        // Without this page in front the poll timer reads nothing, and tests waiting for an angle
        // would run into their time-out.
        ShowControlPage();
    }
    // Clicks the command: "move" to 30 degrees, "soft sync" or "hard sync"
    // to 45 degrees.
    void ClickCommand(const QString& command)
    {
        if (command == "move") {
            form_->EdPos.SetValue(30);
            QTest::mouseClick(&form_->ButMove, Qt::LeftButton);
            return;
        }
        // The first click merely swaps the position group for the sync group. The command goes out
        // with ButSyncOK, after the kind of sync and the angle are set.
        QTest::mouseClick(&form_->ButSync, Qt::LeftButton);
        QVERIFY(form_->GBSync.isVisibleTo(form_));
        QTest::mouseClick(command == "soft sync" ? &form_->RBSoft : &form_->RBHard, Qt::LeftButton);
        form_->EdSync.SetValue(45);
        QTest::mouseClick(&form_->ButSyncOK, Qt::LeftButton);
    }
    // Counts the logged requests for one member. The comparison is exact, case included, so
    // callers pass the lower-case form, such as "moveabsolute".
    static int32_t Requests(const test::TFakeAlpacaServer& server, const QString& member)
    {
        int32_t requests = 0;
        for (const test::TFakeAlpacaServer::TRequest& request : server.Requests())
            requests += request.Member == member.toStdString() ? 1 : 0;
        return requests;
    }

private slots:
    void init()
    {
        // The fixture comes first because the menu click below needs its camera window. The check
        // after it shows that no rotator window is left over from an earlier test.
        fixture_.Init();
        QVERIFY(FormGUIRotator() == nullptr);
        camera_->MenuRotator1Click();
        form_ = FormGUIRotator();
        QVERIFY(form_ != nullptr);
    }
    void cleanup()
    {
        // These two settings are global to the process. Left in place, the shortened time-out of
        // one test would also rule the tests after it.
        SetDevicePollPoster({});
        SetDeviceAlpacaTimeouts({});
        fixture_.Cleanup();
        form_ = nullptr;
        QVERIFY(FormGUIRotator() == nullptr);
    }

    void opensBesideTheCameraWindowOnItsSetupPage()
    {
        QCOMPARE(form_->windowTitle(), QStringLiteral("Rotator"));
        QVERIFY(form_->isVisible());
        QCOMPARE(form_->pos(), camera_->pos() + QPoint(60, 70));
        QCOMPARE(form_->PCDevice.currentWidget(), &form_->TSSetup);
        QCOMPARE(form_->PCDevice.tabText(0), QStringLiteral("Control"));
        QVERIFY(!form_->ButSync.isEnabled());
        QVERIFY(!form_->ButMove.isEnabled());
        QVERIFY(!form_->ButDisconnect.isEnabled());
        // The poll timer rests until a connect, so the label keeps its start text "000.0" in the
        // disabled colour.
        QVERIFY(!form_->TimerRotator.Enabled());
        QCOMPARE(form_->LabPos.Text(), QStringLiteral("000.0"));
        QCOMPARE(vcl::ControlFontColor(form_->LabPos), GrayTextColor());

        // The ASCOM controls belong to the ASCOM model; the group names the
        // stored driver while the chooser is skipped.
        QVERIFY(!form_->CBAscomChooser.isVisibleTo(form_));
        GlobalOptions.Rotator.AscomName = "Alpaca.rotator.0@127.0.0.1:11111";
        form_->CBModel.SetItemIndex(1);
        form_->CBModelChange();
        QVERIFY(form_->CBAscomChooser.isVisibleTo(form_));
        QVERIFY(form_->ButAscomProps.isVisibleTo(form_));
        QCOMPARE(form_->GBHardware.Text(), QStringLiteral("Options"));
        form_->CBAscomChooser.SetChecked(false);
        // The caption is built as "Options - ", the stored name and a closing blank; the blank
        // belongs to the expected text.
        QCOMPARE(form_->GBHardware.Text(), QStringLiteral("Options - Alpaca.rotator.0@127.0.0.1:11111 "));
        form_->CBModel.SetItemIndex(0);
        form_->CBModelChange();
        QCOMPARE(form_->GBHardware.Text(), QStringLiteral("Options"));
        // With the name cleared there is nothing to add, so the caption stays plain although the
        // ASCOM model is selected and the chooser is still off.
        GlobalOptions.Rotator.AscomName.clear();
        form_->CBModel.SetItemIndex(1);
        form_->CBModelChange();
        QCOMPARE(form_->GBHardware.Text(), QStringLiteral("Options"));
    }

    void aConnectStoresTheModelAndPollsOnlyOnTheControlPage()
    {
        form_->CBReverse.SetChecked(true);
        // Starts at a value other than the model's index 0, so that the 0 found after Connect()
        // must have been written by the connect.
        GlobalOptions.Rotator.Protocol = 1;
        SimuCamera().FieldAngle = 30.0;
        Connect();
        QCOMPARE(GlobalOptions.Rotator.Protocol, 0);
        QVERIFY(GlobalOptions.Rotator.ReverseMovement);
        QVERIFY(!form_->ButConnect.isEnabled());
        QVERIFY(!form_->CBModel.isEnabled());
        QVERIFY(form_->ButDisconnect.isEnabled());
        QVERIFY(form_->ButSync.isEnabled());
        QVERIFY(form_->ButMove.isEnabled());
        QVERIFY(form_->TimerRotator.Enabled());
        QCOMPARE(vcl::ControlFontColor(form_->LabPos), BlueTextColor());

        // The Setup page in front: the timer reads nothing.
        vcl::AdvanceTimers(1500);
        // The timer is enabled and 1.5 s have passed, yet the angle is still the initial 0 and not
        // the simulator's, because the page decides whether a poll reads.
        QCOMPARE(form_->LastAngle(), 0.0);
        ShowControlPage();
        vcl::AdvanceTimers(1500);
        // Reversed movement mirrors the angle: 360 - 30 = 330.
        QCOMPARE(form_->LastAngle(), 330.0);
        QCOMPARE(form_->LabPos.Text(), QStringLiteral("330.0"));

        // Reversal follows the box while connected.
        form_->CBReverse.SetChecked(false);
        // No reversal now, so the label shows the angle itself, rounded to one decimal and padded
        // to three digits: 5.24 gives "005.2", and 123.46 below gives "123.5".
        SimuCamera().FieldAngle = 5.24;
        vcl::AdvanceTimers(1500);
        QCOMPARE(form_->LabPos.Text(), QStringLiteral("005.2"));
        SimuCamera().FieldAngle = 123.46;
        vcl::AdvanceTimers(1500);
        QCOMPARE(form_->LabPos.Text(), QStringLiteral("123.5"));

        form_->ButDisconnect.Click();
        QVERIFY(!GlobalRotator()->IsConnected());
        QVERIFY(form_->ButConnect.isEnabled());
        QVERIFY(!form_->ButMove.isEnabled());
        QVERIFY(!form_->TimerRotator.Enabled());
        QCOMPARE(vcl::ControlFontColor(form_->LabPos), GrayTextColor());
        // This option was true after the connect, so unchecking the box has written it back as
        // well as changing the readings.
        QVERIFY(!GlobalOptions.Rotator.ReverseMovement);
    }

    void theStepButtonsWrapTheTargetAndMoveSendsItUnchanged()
    {
        Connect();
        SimuCamera().FieldAngle = 10.0;
        // Three of the rows cross or touch the 0/360 seam: 355 + 10 = 365 becomes 5, 0 - 1 becomes
        // 359, and 5 - 10 = -5 becomes 355. The 100 + 1 row is the plain case.
        const struct
        {
            double Start;
            vcl::TButton* Button;
            double Expected;
        } steps[] = {{355.0, &form_->ButP10, 5.0},
                     {0.0, &form_->ButM1, 359.0},
                     {100.0, &form_->ButP1, 101.0},
                     {5.0, &form_->ButM10, 355.0}};
        for (const auto& step : steps) {
            form_->EdPos.SetValue(step.Start);
            step.Button->Click();
            QCOMPARE(form_->EdPos.Value(), step.Expected);
            // The step buttons keep the sync field in step with the target field, so both have to
            // hold the wrapped value.
            QCOMPARE(form_->EdSync.Value(), step.Expected);
        }
        // Stepping changes the target alone; the rotator stays at 10 until Move is clicked.
        QCOMPARE(SimuCamera().FieldAngle, 10.0);

        // A value entered directly does not pass through the step buttons' wrapping. After the
        // move the simulator stands at 400 - 360 = 40.
        form_->EdPos.SetValue(400.0);
        form_->ButMove.Click();
        QCOMPARE(SimuCamera().FieldAngle, 40.0);
    }

    void softAndHardSync()
    {
        Connect();
        ShowControlPage();
        SimuCamera().FieldAngle = 30.0;
        form_->ButSync.Click();
        QVERIFY(form_->GBSync.isVisibleTo(form_));
        QVERIFY(!form_->GBPosition.isVisibleTo(form_));
        // Move is off for the whole sync, and the checks below make sure that a refresh from
        // elsewhere does not bring it back.
        QVERIFY(!form_->ButMove.isEnabled());
        // No image window: nothing to read.
        QVERIFY(!form_->ButSyncImage.isEnabled());

        // Software: the driver keeps its angle, later readings are sky angles.
        form_->EdSync.SetValue(100.0);
        QVERIFY(form_->RBSoft.isChecked());
        const uint32_t before = platform::TickCount();
        form_->ButSyncOK.Click();
        // The click itself takes exactly 200 ms of the platform clock. The difference is unsigned,
        // so it holds even if the tick counter wraps in between.
        QCOMPARE(platform::TickCount() - before, 200u);
        QVERIFY(form_->GBPosition.isVisibleTo(form_));
        QVERIFY(!form_->GBSync.isVisibleTo(form_));
        QVERIFY(form_->ButMove.isEnabled());
        // The sync keeps an offset of 100 - 30 = 70 in software: the simulator stays at 30 and the
        // next reading shows 30 + 70 = 100.
        QCOMPARE(SimuCamera().FieldAngle, 30.0);
        vcl::AdvanceTimers(1500);
        QCOMPARE(form_->LabPos.Text(), QStringLiteral("100.0"));

        // Hardware: the device takes the angle and the offset goes.
        form_->ButSync.Click();
        form_->RBHard.setChecked(true);
        form_->EdSync.SetValue(50.0);
        form_->ButSyncOK.Click();
        // Now the simulator itself holds 50. Had the offset of 70 survived, the label below would
        // read 120 instead of 050.0.
        QCOMPARE(SimuCamera().FieldAngle, 50.0);
        vcl::AdvanceTimers(1500);
        QCOMPARE(form_->LabPos.Text(), QStringLiteral("050.0"));

        // Cancel changes nothing. A script's refresh during the sync leaves
        // Move off.
        form_->ButSync.Click();
        form_->UpdateControls();
        QVERIFY(!form_->ButMove.isEnabled());
        // Gives Cancel something to get wrong: if it acted like OK, the hardware sync still
        // selected would set the simulator to 10 instead of leaving it at 50.
        form_->EdSync.SetValue(10.0);
        form_->ButSyncCancel.Click();
        QVERIFY(form_->GBPosition.isVisibleTo(form_));
        QCOMPARE(SimuCamera().FieldAngle, 50.0);

        // The rotator lost during a sync: ending it leaves Move off.
        form_->ButSync.Click();
        // Disconnects behind the window's back; UpdateControls() is what lets the window notice
        // before the sync is cancelled.
        GlobalRotator()->Disconnect();
        form_->UpdateControls();
        form_->ButSyncCancel.Click();
        QVERIFY(!form_->ButMove.isEnabled());

        form_->Close();
        // Hardware was chosen for the second sync and not changed since, so the closed window must
        // have left that choice in the options.
        QVERIFY(GlobalOptions.Rotator.SyncHardware);
    }

    // Columns are the command for ClickCommand(), the server member whose requests are counted,
    // and the word LabCommand puts before its state. A soft sync sends no sync to the rotator; it
    // reads the position, hence its member.
    void alpacaCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("shown");
        QTest::newRow("move") << "move"
                              << "moveabsolute"
                              << "Move";
        QTest::newRow("soft sync") << "soft sync"
                                   << "position"
                                   << "Sync";
        QTest::newRow("hard sync") << "hard sync"
                                   << "sync"
                                   << "Sync";
    }

    // A rotator that answers: the command reaches it once, its end shows,
    // and a sync shows the angle synced to.
    void alpacaCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, member);
        QFETCH(QString, shown);
        InstallDevicePollDelivery();
        test::TFakeAlpacaServer server;
        ConnectAlpaca(server);
        // Drops the requests made while connecting. The timers are not advanced afterwards, so the
        // single position request expected for a soft sync is the sync's own.
        server.ClearRequests();
        // Gives the read-back after a hard sync the new angle. For a soft sync the server keeps
        // telling 100.5, and the window reaches 045.0 through its own offset of -55.5.
        if (command == "hard sync") server.SetValue("Position", "45");
        ClickCommand(command);
        QTRY_COMPARE_WITH_TIMEOUT(form_->LabCommand.Text(), shown + ": OK", 5000);
        QCOMPARE(Requests(server, member), 1);
        if (command != "move") QCOMPARE(form_->LabPos.Text(), QStringLiteral("045.0"));
        QVERIFY(form_->GBPosition.isVisibleTo(form_));
    }

    void anAlpacaCommandGettingNoAnswerHoldsNoWindow_data() { alpacaCommands_data(); }

    // A rotator silent past the time-out (shortened to 2 s, still past what
    // the window may stand still): the click returns at once, the window
    // shows the command under way and goes on answering, then shows it
    // failed; the command was sent once.
    void anAlpacaCommandGettingNoAnswerHoldsNoWindow()
    {
        QFETCH(QString, command);
        QFETCH(QString, member);
        QFETCH(QString, shown);
        InstallDevicePollDelivery();
        TAlpacaTimeouts timeouts;
        // Has to be shorter than the server's 4 s stall below, so that the time-out ends the
        // command and not a late answer.
        timeouts.MemberMs = 2000;
        SetDeviceAlpacaTimeouts(timeouts);
        test::TFakeAlpacaServer server;
        ConnectAlpaca(server);
        server.StallMs = 4000;
        // Set after connecting, and for this one member, so that the connect goes through
        // normally.
        server.SetFault(member.toStdString(), test::TFakeAlpacaServer::TFault::Stall);
        server.ClearRequests();
        // Started before the click, so that time spent inside the click handler is measured too.
        test::TEventLoopWatch watch;
        ClickCommand(command);
        // Read without waiting: had the click blocked until the time-out, the label would already
        // show the error.
        QCOMPARE(form_->LabCommand.Text(), shown + " ...");
        QTRY_COMPARE_WITH_TIMEOUT(form_->LabCommand.Text(), shown + ": Error", 10000);
        QVERIFY(!server.Stalls().empty());
        // The limit of 1 s is half the time-out, so a window held up for the whole command is
        // caught while short pauses pass.
        const QString still = watch.StoodStillThrough(server.Stalls(), std::chrono::milliseconds(1000));
        QVERIFY2(still.isEmpty(), qPrintable(still));
        QCOMPARE(Requests(server, member), 1);
    }

    void aPositionReadGettingNoAnswerShowsNoAnswer_data()
    {
        QTest::addColumn<bool>("goodReadFirst");
        QTest::newRow("failing at first") << false;
        QTest::newRow("failing after a good read") << true;
    }

    // A position read the rotator answers with an error shows "no answer",
    // never an angle (0, or the last one read) the rotator is not at; the
    // next answer shows its angle again.
    void aPositionReadGettingNoAnswerShowsNoAnswer()
    {
        QFETCH(bool, goodReadFirst);
        InstallDevicePollDelivery();
        test::TFakeAlpacaServer server;
        ConnectAlpaca(server);
        if (goodReadFirst) {
            vcl::AdvanceTimers(1500);
            QTRY_COMPARE_WITH_TIMEOUT(form_->LabPos.Text(), QStringLiteral("100.5"), 5000);
        }
        // At 10 degrees, but it cannot tell.
        server.SetValue("Position", "10");
        // Hides the new position of 10. As it differs from the earlier 100.5, the "010.0" at the
        // end can come from nothing but a fresh read.
        server.SetFault("Position", test::TFakeAlpacaServer::TFault::ErrorNumber);
        vcl::AdvanceTimers(1500);
        QTRY_COMPARE_WITH_TIMEOUT(form_->LabPos.Text(), QStringLiteral("no answer"), 5000);
        QCOMPARE(vcl::ControlFontColor(form_->LabPos), GrayTextColor());
        // Whole in the figures' place, in whatever font the window has.
        QVERIFY(QFontMetrics(form_->LabPos.font()).horizontalAdvance(form_->LabPos.Text()) <=
                form_->LabPos.contentsRect().width());
        server.SetFault("Position", test::TFakeAlpacaServer::TFault::None);
        vcl::AdvanceTimers(1500);
        QTRY_COMPARE_WITH_TIMEOUT(form_->LabPos.Text(), QStringLiteral("010.0"), 5000);
        QCOMPARE(vcl::ControlFontColor(form_->LabPos), BlueTextColor());
    }

    void aSyncWhoseAngleIsNotToldShowsNoAnswer_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QString>("ended");
        // A soft sync needs the current angle to work out its offset, so a failed read fails the
        // sync. A hard sync the rotator accepted still ends as OK when just the read-back fails.
        QTest::newRow("soft sync") << "soft sync" << QStringList{"position"} << "Sync: Error";
        QTest::newRow("hard sync, its read-back failing")
            << "hard sync" << QStringList{"position"} << "Sync: OK";
        QTest::newRow("hard sync, all failing")
            << "hard sync" << QStringList{"sync", "position"} << "Sync: Error";
    }

    // A sync the window sent whose angle the rotator then did not tell shows
    // "no answer" in the disabled colour, as a failed read does, never the
    // last angle in the normal colour; the next angle told shows again.
    void aSyncWhoseAngleIsNotToldShowsNoAnswer()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, failing);
        QFETCH(QString, ended);
        InstallDevicePollDelivery();
        test::TFakeAlpacaServer server;
        ConnectAlpaca(server);
        // Puts a good angle on the label first; otherwise the check for a stale angle would have
        // nothing to find.
        vcl::AdvanceTimers(1500);
        QTRY_COMPARE_WITH_TIMEOUT(form_->LabPos.Text(), QStringLiteral("100.5"), 5000);
        QCOMPARE(vcl::ControlFontColor(form_->LabPos), BlueTextColor());
        for (const QString& member : failing)
            server.SetFault(member.toStdString(), test::TFakeAlpacaServer::TFault::DeviceError);
        ClickCommand(command);
        QTRY_COMPARE_WITH_TIMEOUT(form_->LabCommand.Text(), ended, 5000);
        // Checked without a further wait, so the label must have changed by the time the command
        // shows its end.
        QCOMPARE(form_->LabPos.Text(), QStringLiteral("no answer"));
        QCOMPARE(vcl::ControlFontColor(form_->LabPos), GrayTextColor());
        QVERIFY(form_->GBPosition.isVisibleTo(form_));

        for (const QString& member : failing)
            server.SetFault(member.toStdString(), test::TFakeAlpacaServer::TFault::None);
        vcl::AdvanceTimers(1500);
        // Back to the server's unchanged 100.5. A failed soft sync that had still stored an offset
        // would show 045.0 here.
        QTRY_COMPARE_WITH_TIMEOUT(form_->LabPos.Text(), QStringLiteral("100.5"), 5000);
        QCOMPARE(vcl::ControlFontColor(form_->LabPos), BlueTextColor());
    }

    void theCameraWindowRemembersWhereItWas()
    {
        GlobalOptions.Camera.RememberWindowsDevices = true;
        form_->move(form_->pos() + QPoint(15, 25));
        // Read back rather than computed, because the window system may place a window differently
        // from what was asked.
        const QPoint at = form_->pos();
        camera_->SaveWindowPositions();
        QCOMPARE(GlobalOptions.Rotator.WindowX, at.x());
        QCOMPARE(GlobalOptions.Rotator.WindowY, at.y());
    }
};

} // namespace

// The test class is defined in a .cpp file and uses Q_OBJECT, so the generated .moc has to be
// included at the end for it to link.
ORVETICA_GUI_TEST_MAIN(TestFormGUIRotator)
#include "tst_FormGUIRotator.moc"
