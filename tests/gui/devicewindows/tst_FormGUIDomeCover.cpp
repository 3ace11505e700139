/*
 * Drives the dome and flat panel windows by their controls, against the simulators and against a
 * fake Alpaca server that can delay, refuse or fail single members. A test opens a window from the
 * camera window's menu, connects, moves the manual timers on to trigger the periodic reads, and
 * compares the labels with what the device told. Where the poll delivery is installed, answers
 * arrive after the call has returned, so these tests wait with the QTRY macros, while the others
 * compare at once. The tests with slow answers also count the requests and check that the event
 * loop kept running meanwhile.
 */
#include "gui/support/GuiTestMain.h"

#include "gui/support/CameraWindowFixture.h"
#include "gui/support/EventLoopWatch.h"

#include "core/devices/FakeAlpacaServer.h"
#include "devices/AscomDriver.h"
#include "devices/DevicePoll.h"
#include "devices/DevicePollDelivery.h"
#include "devices/LongCallWindow.h"
#include "devices/TDeviceDriver.h"

#include "base/options/TOVOptions.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TGlobalCover.h"
#include "devices/TGlobalDome.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/fGUICover.h"
#include "devicewindows/fGUIDome.h"
#include "devicewindows/fGUIMain.h"
#include "platform/Clock.h"
#include "vcl/ControlColors.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QtTest>

using namespace ov;

namespace {

// The dome and flat panel windows on their simulators and on the fake
// Alpaca server.
class TestFormGUIDomeCover : public QObject
{
    Q_OBJECT

    test::TCameraWindowFixture fixture_;
    // Both references are bound to fixture_, which therefore has to be declared before them.
    vcl::TRecordingUiServices& ui_ = fixture_.Ui;
    // Refers to the fixture's pointer itself: a test that deletes the window and sets this to null
    // clears the fixture's pointer too, so no dangling one is left for Cleanup.
    TFormGUIMain*& camera_ = fixture_.Camera;

    // Opens the window by the menu's handler and takes it from the global accessor, unchecked. The
    // camera window must be open.
    TFormGUIDome& OpenDome()
    {
        camera_->MenuDome1Click();
        return *FormGUIDome();
    }
    TFormGUICover& OpenCover()
    {
        camera_->MenuCover1Click();
        return *FormGUICover();
    }
    // The index is set from code, so the change handler is called by hand to bring the window's
    // controls in line with the new model.
    static void SelectModel(TFormGUIDevice& form, int32_t model)
    {
        form.CBModel.SetItemIndex(model);
        form.CBModelChange();
    }
    // The window on an Alpaca dome of Server, connected by a click; its
    // shutter open, not slaved, not home, not parked.
    TFormGUIDome& ConnectAlpacaDome(test::TFakeAlpacaServer& server)
    {
        // Only the first entry names std::pair; it fixes the element type for the plain braces
        // after it.
        for (const auto& [member, value] : {std::pair{"ShutterStatus", "0"},
                                            {"Azimuth", "123.45"},
                                            {"Slaved", "false"},
                                            {"AtHome", "false"},
                                            {"AtPark", "false"},
                                            {"Slewing", "false"}})
            server.SetValue(member, value);
        // Device 0 of type dome on this server. The name has to be in the options before the
        // connection, as it is what gets connected when no chooser is asked.
        GlobalOptions.Dome.AscomName = server.ProgId(0, "dome");
        TFormGUIDome& form = OpenDome();
        // Model 3 is the entry that offers the chooser box. With the box unticked, Connect uses
        // the stored name instead of asking for a driver.
        SelectModel(form, 3);
        form.CBAscomChooser.SetChecked(false);
        QTest::mouseClick(&form.ButConnect, Qt::LeftButton);
        return form;
    }
    // Clicks the dome window's button of a command (the panel's opened
    // first, as the user would).
    static void ClickDomeCommand(TFormGUIDome& form, const QString& button)
    {
        const std::pair<const char*, vcl::TButton*> buttons[] = {
            {"Open", &form.ButShutterOpen},   {"Close", &form.ButShutterClose},
            {"Slaved ON", &form.ButSlavedON}, {"Slaved OFF", &form.ButSlavedOFF},
            {"Home", &form.ButHome},          {"Park", &form.ButPark}};
        for (const auto& [name, target] : buttons) {
            if (button != QLatin1String(name)) continue;
            // The parent tells which buttons sit on the panel. The panel closes after each of its
            // commands, so it is opened anew for each click on one of them.
            if (target->parentWidget() == &form.PanelOVControl)
                QTest::mouseClick(&form.ButOrveticaControl, Qt::LeftButton);
            QTest::mouseClick(target, Qt::LeftButton);
            return;
        }
        // Leaves only this helper: the calling test is marked as failed but runs on to its next
        // check.
        QFAIL(qPrintable("no button " + button));
    }
    // Counts the commands sent to a member. Reads of the same member are left out by the method,
    // which matters for "slaved", both read and set. Requests carry the member in lower case, so
    // "park" must be asked for even where the fault was set on "Park".
    static int32_t Puts(const test::TFakeAlpacaServer& server, const std::string& member)
    {
        int32_t puts = 0;
        for (const test::TFakeAlpacaServer::TRequest& request : server.Requests())
            puts += request.Method == "PUT" && request.Member == member ? 1 : 0;
        return puts;
    }

private slots:
    void init() { fixture_.Init(); }
    void cleanup()
    {
        // A test may have installed its own poll delivery, long-call wait or time-outs. These
        // settings outlive the test, so they are put back to their defaults before the windows go.
        SetDevicePollPoster({});
        SetLongCallWait({});
        SetDeviceAlpacaTimeouts({});
        fixture_.Cleanup();
        // Taking down the camera window must take the dome and flat panel windows with it, or the
        // next test would find an old one.
        QVERIFY(FormGUIDome() == nullptr);
        QVERIFY(FormGUICover() == nullptr);
    }

    void theDomeModelsShowTheirAscomControls()
    {
        TFormGUIDome& form = OpenDome();
        QCOMPARE(form.windowTitle(), QStringLiteral("Dome"));
        QCOMPARE(form.CBModel.ItemCount(), 4);
        const struct
        {
            int32_t Model;
            bool Chooser;
            bool Properties;
        } models[] = {{0, false, false}, {1, false, true}, {2, false, true}, {3, true, true}};
        for (const auto& m : models) {
            SelectModel(form, m.Model);
            // isVisibleTo asks whether the control would show if the form did, so the answer does
            // not depend on the form being on screen.
            QCOMPARE(form.CBAscomChooser.isVisibleTo(&form), m.Chooser);
            QCOMPARE(form.ButAscomProps.isVisibleTo(&form), m.Properties);
        }
        // Nothing is connected yet, so the commands are out of reach and the state is drawn grey.
        QVERIFY(!form.ButOrveticaControl.isEnabled());
        QCOMPARE(vcl::ControlFontColor(form.LabShutter), vcl::TColor(0x888888));
    }

    void theSimulatedDomeIsReadAndCommanded()
    {
        TFormGUIDome& form = OpenDome();
        form.ButConnect.Click();
        QVERIFY(GlobalDome()->IsConnected());
        // This test installs no poll delivery, so the first state is already in the labels when
        // the click returns.
        QCOMPARE(form.LabShutter.Text(), QStringLiteral("Open"));
        QCOMPARE(form.LabAzimuth.Text(), QStringLiteral("+0.0\u00b0"));
        QCOMPARE(form.LabHomed.Text(), QStringLiteral("YES"));
        // The simulator tells no slaving state at first; the label turns to YES once Slaved ON was
        // sent below.
        QCOMPARE(form.LabSlaved.Text(), QStringLiteral("-"));
        QVERIFY(form.ButOrveticaControl.isEnabled());
        QVERIFY(!form.ButAscomControl.isEnabled());
        QCOMPARE(vcl::ControlFontColor(form.LabShutter), vcl::clWindowText);

        form.ButShutterClose.Click();
        QCOMPARE(form.LabShutter.Text(), QStringLiteral("Closing .."));
        // Read every 1.5 s while shown: the shutter has closed after 3.3 s.
        vcl::AdvanceTimers(4000);
        QCOMPARE(form.LabShutter.Text(), QStringLiteral("Closed"));

        // The panel's commands close it after they ran.
        form.ButOrveticaControl.Click();
        QVERIFY(!form.PanelOVControl.isHidden());
        form.ButSlavedON.Click();
        QCOMPARE(form.LabSlaved.Text(), QStringLiteral("YES"));
        QVERIFY(form.PanelOVControl.isHidden());
        form.ButOrveticaControl.Click();
        form.ButPark.Click();
        QVERIFY(!form.LabMoving.isHidden());
        QVERIFY(form.PanelOVControl.isHidden());

        // Disconnected while the park still moves the dome. The moving label has to go now, since
        // with the timer off no later read would take it down.
        form.ButDisconnect.Click();
        QVERIFY(form.LabMoving.isHidden());
        QVERIFY(!form.TimerDome.Enabled());
    }

    void aHubNameNeverStaysStoredAndOtherDrivesConnectWithoutTheChooser()
    {
        TFormGUIDome& form = OpenDome();
        // Model 1 with the chooser unticked and no name stored: there is nothing to connect to.
        // The attempt keeps the chosen protocol, leaves the name empty and ticks the chooser
        // again, so that the next attempt asks.
        SelectModel(form, 1);
        form.CBAscomChooser.SetChecked(false);
        form.ButConnect.Click();
        QVERIFY(!GlobalDome()->IsConnected());
        QCOMPARE(GlobalOptions.Dome.Protocol, 1);
        QVERIFY(GlobalOptions.Dome.AscomName.empty());
        QVERIFY(form.CBAscomChooser.Checked());

        test::TFakeAlpacaServer server;
        server.SetValue("ShutterStatus", "4");
        server.SetValue("Azimuth", "123.45");
        server.SetValue("AtHome", "false");
        server.SetValue("AtPark", "true");
        server.SetValue("Slewing", "false");
        // No Slaved: the driver does not implement it.
        GlobalOptions.Dome.AscomName = server.ProgId(0, "dome");
        SelectModel(form, 3);
        form.CBAscomChooser.SetChecked(false);
        // The blank at the end belongs to the caption.
        QCOMPARE(form.GBHardware.Text(),
                 QString::fromStdString("Options - " + server.ProgId(0, "dome") + " "));
        form.ButConnect.Click();
        QVERIFY(GlobalDome()->IsConnected());
        QCOMPARE(GlobalOptions.Dome.AscomName, server.ProgId(0, "dome"));
        QVERIFY(form.ButAscomControl.isEnabled());
        // Shutter state 4, an error, reads "-" in the disabled colour.
        QCOMPARE(form.LabShutter.Text(), QStringLiteral("-"));
        QCOMPARE(vcl::ControlFontColor(form.LabShutter), vcl::clGrayText);
        // One decimal with a sign. The double nearest to 123.45 lies slightly above it, so it
        // rounds up to 123.5.
        QCOMPARE(form.LabAzimuth.Text(), QStringLiteral("+123.5\u00b0"));
        QCOMPARE(form.LabParked.Text(), QStringLiteral("YES"));
        // A member the driver does not have reads "-", not NO.
        QCOMPARE(form.LabSlaved.Text(), QStringLiteral("-"));
        form.ButDisconnect.Click();
    }

    // A dome that takes 4 s to tell its azimuth leaves the window answering:
    // the timer's read returns at once, timers go on while it hangs, the
    // state shows when it comes, and the reads meanwhile ask nothing more.
    void aSilentAscomDomeLeavesTheWindowAnswering()
    {
        // From here on a read only starts the question, and its answer reaches the window later.
        // Hence the waiting comparison after the connection.
        InstallDevicePollDelivery();
        test::TFakeAlpacaServer server;
        server.SetValue("ShutterStatus", "0");
        server.SetValue("Azimuth", "123.45");
        server.SetValue("Slaved", "false");
        server.SetValue("AtHome", "false");
        server.SetValue("AtPark", "false");
        server.SetValue("Slewing", "false");
        GlobalOptions.Dome.AscomName = server.ProgId(0, "dome");
        TFormGUIDome& form = OpenDome();
        SelectModel(form, 3);
        form.CBAscomChooser.SetChecked(false);
        form.ButConnect.Click();
        QVERIFY(GlobalDome()->IsConnected());
        QTRY_COMPARE(form.LabAzimuth.Text(), QStringLiteral("+123.5\u00b0"));
        QCOMPARE(form.LabShutter.Text(), QStringLiteral("Open"));

        // The delay is set up only after the first state has been shown, so the connection and the
        // first read are quick and a later read is the one that hangs.
        server.StallMs = 4000;
        server.SetValue("Azimuth", "200");
        server.SetFault("Azimuth", test::TFakeAlpacaServer::TFault::Stall);
        // Forgets the requests made so far, so that the count below starts with the hanging read.
        server.ClearRequests();
        test::TEventLoopWatch watch;
        vcl::AdvanceTimers(6000);
        // The old azimuth is still there, which shows that the timers came back without waiting
        // for the answer. The next 6 s of timer time bring more ticks while the first question is
        // still open.
        QCOMPARE(form.LabAzimuth.Text(), QStringLiteral("+123.5\u00b0"));
        vcl::AdvanceTimers(6000);
        // The timers run on manual time, but the server's 4 s are real, so the limit of 10 s
        // leaves room for them.
        QTRY_COMPARE_WITH_TIMEOUT(form.LabAzimuth.Text(), QStringLiteral("+200.0\u00b0"), 10000);
        int32_t reads = 0;
        for (const test::TFakeAlpacaServer::TRequest& request : server.Requests())
            reads += request.Member == "azimuth" ? 1 : 0;
        // 12 s of timer time led to one question: a tick that finds a read still under way sends
        // no other.
        QCOMPARE(reads, 1);
        QCOMPARE(server.Stalls().size(), size_t(1));
        // Compares the watch's record of the event loop with the times the server held a request.
        // An empty text means that the loop kept running; otherwise the text becomes the failure
        // message.
        const QString still = watch.StoodStillThrough(server.Stalls());
        QVERIFY2(still.isEmpty(), qPrintable(still));
        form.ButDisconnect.Click();
    }

    // A dome that answers everything only after 2 s: its connect stands
    // behind the Device window, the window then asks the dome nothing on the
    // GUI thread, the event loop never stands still, and the dome's state
    // shows once it answered.
    void aConnectToADomeThatHangsHoldsNoWindow()
    {
        InstallDevicePollDelivery();
        // Needed besides the poll delivery because here the connection itself is slow, not only a
        // read after it.
        InstallLongCallWait();
        test::TFakeAlpacaServer server;
        server.SetValue("Connected", "true");
        server.SetValue("ShutterStatus", "0");
        server.SetValue("Azimuth", "123.45");
        server.SetValue("Slaved", "false");
        server.SetValue("AtHome", "false");
        server.SetValue("AtPark", "false");
        server.SetValue("Slewing", "false");
        server.StallMs = 2000;
        server.SetFault("Connected", test::TFakeAlpacaServer::TFault::Stall);
        GlobalOptions.Dome.AscomName = server.ProgId(0, "dome");
        TFormGUIDome& form = OpenDome();
        SelectModel(form, 3);
        form.CBAscomChooser.SetChecked(false);
        // Started before the click, so that the time spent connecting is watched too.
        test::TEventLoopWatch watch;
        form.ButConnect.Click();
        // The click returns with the connection made, while the dome's state may still be on its
        // way, which is why the labels are waited for.
        QVERIFY(form.ButDisconnect.isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(form.LabAzimuth.Text(), QStringLiteral("+123.5\u00b0"), 10000);
        QCOMPARE(form.LabShutter.Text(), QStringLiteral("Open"));
        // Makes sure that the server did hold a request; without one the check of the event loop
        // would have nothing to judge.
        QVERIFY(!server.Stalls().empty());
        const QString still = watch.StoodStillThrough(server.Stalls());
        QVERIFY2(still.isEmpty(), qPrintable(still));
        form.ButDisconnect.Click();
    }

    // Each row gives the button as ClickDomeCommand knows it, the Alpaca member that must receive
    // the PUT, and the name the window shows for the command. Slaved ON and Slaved OFF go to the
    // same member and differ only in the name shown.
    void domeCommands_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("shown");
        QTest::newRow("open shutter") << "Open"
                                      << "openshutter"
                                      << "Open shutter";
        QTest::newRow("close shutter") << "Close"
                                       << "closeshutter"
                                       << "Close shutter";
        QTest::newRow("slaved on") << "Slaved ON"
                                   << "slaved"
                                   << "Slaved ON";
        QTest::newRow("slaved off") << "Slaved OFF"
                                    << "slaved"
                                    << "Slaved OFF";
        QTest::newRow("home") << "Home"
                              << "findhome"
                              << "Home";
        QTest::newRow("park") << "Park"
                              << "park"
                              << "Park";
    }

    // A dome that answers: each command reaches it once and the window
    // tells it went well.
    void domeCommands()
    {
        QFETCH(QString, button);
        QFETCH(QString, member);
        QFETCH(QString, shown);
        InstallDevicePollDelivery();
        test::TFakeAlpacaServer server;
        TFormGUIDome& form = ConnectAlpacaDome(server);
        QVERIFY(GlobalDome()->IsConnected());
        // Drops the requests of the connection, so that only those made after the click are
        // counted.
        server.ClearRequests();
        ClickDomeCommand(form, button);
        QTRY_COMPARE_WITH_TIMEOUT(form.LabCommand.Text(), shown + ": OK", 5000);
        // Checked after the OK has arrived, so a command sent twice by then would be counted as 2.
        QCOMPARE(Puts(server, member.toStdString()), 1);
        QVERIFY(form.PanelOVControl.isHidden());
        form.ButDisconnect.Click();
    }

    void aDomeCommandGettingNoAnswerHoldsNoWindow_data()
    {
        // Slaved OFF sends what Slaved ON does.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("shown");
        QTest::newRow("open shutter") << "Open"
                                      << "openshutter"
                                      << "Open shutter";
        QTest::newRow("close shutter") << "Close"
                                       << "closeshutter"
                                       << "Close shutter";
        QTest::newRow("slaved on") << "Slaved ON"
                                   << "slaved"
                                   << "Slaved ON";
        QTest::newRow("home") << "Home"
                              << "findhome"
                              << "Home";
        QTest::newRow("park") << "Park"
                              << "park"
                              << "Park";
    }

    // A dome silent past the time-out (shortened to 2 s, still past what the
    // window may stand still; a park or a search for home: that finally
    // refuses): the click returns at once, the window shows the command
    // under way and goes on answering, then shows it failed; the command was
    // sent once.
    void aDomeCommandGettingNoAnswerHoldsNoWindow()
    {
        QFETCH(QString, button);
        QFETCH(QString, member);
        QFETCH(QString, shown);
        InstallDevicePollDelivery();
        InstallLongCallWait();
        TAlpacaTimeouts timeouts;
        // The client gives up after 2 s, but the server holds the request for 3 s, so a command
        // under this time-out fails before any answer can come.
        timeouts.MemberMs = 2000;
        SetDeviceAlpacaTimeouts(timeouts);
        test::TFakeAlpacaServer server;
        TFormGUIDome& form = ConnectAlpacaDome(server);
        QVERIFY(GlobalDome()->IsConnected());
        server.StallMs = 3000;
        // Set only after the connection, which therefore runs undisturbed. The error that ends the
        // stall is for commands that wait longer than the member time-out: they fail by the dome's
        // refusal.
        server.SetFault(member.toStdString(), test::TFakeAlpacaServer::TFault::StallThenError);
        server.ClearRequests();
        test::TEventLoopWatch watch;
        ClickDomeCommand(form, button);
        // Compared without waiting: the text with the dots must be there when the click returns,
        // which it could not be if the click had waited for the dome.
        QCOMPARE(form.LabCommand.Text(), shown + " ...");
        QTRY_COMPARE_WITH_TIMEOUT(form.LabCommand.Text(), shown + ": Error", 10000);
        QVERIFY(!server.Stalls().empty());
        // Allows the loop pauses of up to 1 s. That is half the time-out, so a GUI thread that
        // waited the whole 2 s out would still be noticed.
        const QString still = watch.StoodStillThrough(server.Stalls(), std::chrono::milliseconds(1000));
        QVERIFY2(still.isEmpty(), qPrintable(still));
        // A command without an answer is not sent again by itself; the dome may have carried it
        // out all the same.
        QCOMPARE(Puts(server, member.toStdString()), 1);
    }

    // A second command while a park is in flight is not sent, and the
    // window says why instead of dropping it unseen.
    void aSecondDomeCommandWhileOneIsInFlightIsRefusedAsBusy()
    {
        InstallDevicePollDelivery();
        test::TFakeAlpacaServer server;
        TFormGUIDome& form = ConnectAlpacaDome(server);
        QVERIFY(GlobalDome()->IsConnected());
        // Far longer than the test takes, so the park stays unanswered throughout.
        server.StallMs = 60000;
        server.SetFault("Park", test::TFakeAlpacaServer::TFault::Stall);
        ClickDomeCommand(form, "Park");
        // The park must have reached the server before the second click, so that this click surely
        // meets a command in flight.
        QTRY_COMPARE_WITH_TIMEOUT(Puts(server, "park"), 1, 5000);
        ClickDomeCommand(form, "Open");
        // The refusal is decided in the window and shows at once. The text names both the refused
        // command and the one that holds it up.
        QCOMPARE(form.LabCommand.Text(), QStringLiteral("Open shutter: busy, Park under way"));
        QCOMPARE(Puts(server, "openshutter"), 0);
        // The windows are taken down here and not left to cleanup, because the server is a local
        // variable and would be gone by then, with the park still open.
        form.Close();
        delete camera_;
        // Keeps cleanup from meeting the deleted window, as this is the fixture's own pointer.
        camera_ = nullptr;
    }

    // Closing the window leaves a park in flight; the window then goes
    // (the program ends) without waiting for the dome's answer.
    void aWindowWithACommandInFlightGoesAtOnce()
    {
        InstallDevicePollDelivery();
        test::TFakeAlpacaServer server;
        TFormGUIDome& form = ConnectAlpacaDome(server);
        QVERIFY(GlobalDome()->IsConnected());
        server.StallMs = 60000;
        server.SetFault("Park", test::TFakeAlpacaServer::TFault::Stall);
        ClickDomeCommand(form, "Park");
        QCOMPARE(form.LabCommand.Text(), QStringLiteral("Park ..."));
        // Waits until the server holds the park, since closing earlier could miss the case under
        // test.
        QTRY_COMPARE_WITH_TIMEOUT(server.Stalls().size(), size_t(1), 5000);
        form.Close();
        QVERIFY(!form.isVisible());
        // Has to return while the server's 60 s are still running. Had it waited for the dome, the
        // stall would be marked as answered in the check below.
        delete camera_;
        camera_ = nullptr;
        QVERIFY(FormGUIDome() == nullptr);
        // Gone while the dome still held the park.
        QVERIFY(!server.Stalls()[0].Answered());
        QCOMPARE(Puts(server, "park"), 1);
    }

    void theDomeShowsWhetherItSlewsOnlyAsItTold_data()
    {
        QTest::addColumn<QString>("slewing");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("moving");
        // The fault travels through the table as an int, a type QTest columns take without
        // registration, and is cast back where it is set.
        const int none = static_cast<int>(test::TFakeAlpacaServer::TFault::None);
        QTest::newRow("slewing") << "true" << none << "moving ...";
        QTest::newRow("stopped") << "false" << none << "";
        // The value under the fault is "false", the same as for a stopped dome. The expected
        // "moving ?" thus shows that a failed read is kept apart from an answer of not slewing;
        // the next row does the same for an HTTP error.
        QTest::newRow("refused") << "false" << static_cast<int>(test::TFakeAlpacaServer::TFault::ErrorNumber)
                                 << "moving ?";
        QTest::newRow("failing") << "false" << static_cast<int>(test::TFakeAlpacaServer::TFault::Http500)
                                 << "moving ?";
    }

    // "moving ..." while the dome slews, nothing once it told it stopped,
    // and "moving ?" in the disabled colour when it could not tell: a dome
    // that was not read is never shown standing still.
    void theDomeShowsWhetherItSlewsOnlyAsItTold()
    {
        QFETCH(QString, slewing);
        QFETCH(int, fault);
        QFETCH(QString, moving);
        InstallDevicePollDelivery();
        test::TFakeAlpacaServer server;
        TFormGUIDome& form = ConnectAlpacaDome(server);
        QVERIFY(GlobalDome()->IsConnected());
        // The first state has to be shown before the values change, so that the comparison below
        // sees the next read and not this one.
        QTRY_COMPARE(form.LabAzimuth.Text(), QStringLiteral("+123.5\u00b0"));
        QVERIFY(form.LabMoving.isHidden());

        // The next read tells the new azimuth with the slewing state.
        server.SetValue("Azimuth", "200");
        // The new azimuth serves as a marker: once the label shows 200, the read that carried the
        // slewing state has arrived. Without it a hidden moving label could just as well be left
        // over from the first read.
        server.SetValue("Slewing", slewing.toStdString());
        server.SetFault("Slewing", static_cast<test::TFakeAlpacaServer::TFault>(fault));
        vcl::AdvanceTimers(2000);
        QTRY_COMPARE_WITH_TIMEOUT(form.LabAzimuth.Text(), QStringLiteral("+200.0\u00b0"), 5000);
        // An empty expected text stands for a hidden label, so its text and colour are checked
        // only in the other cases.
        QCOMPARE(form.LabMoving.isHidden(), moving.isEmpty());
        if (!moving.isEmpty()) {
            QCOMPARE(form.LabMoving.Text(), moving);
            QCOMPARE(vcl::ControlFontColor(form.LabMoving),
                     moving == "moving ?" ? vcl::clGrayText : vcl::clWindowText);
        }
        form.ButDisconnect.Click();
    }

    // An azimuth the dome did not tell shows "no answer" in the disabled
    // colour, never 0 or the last one read; the next answer shows again.
    void anAzimuthReadGettingNoAnswerShowsNoAnswer()
    {
        InstallDevicePollDelivery();
        test::TFakeAlpacaServer server;
        TFormGUIDome& form = ConnectAlpacaDome(server);
        QTRY_COMPARE(form.LabAzimuth.Text(), QStringLiteral("+123.5\u00b0"));
        // The member keeps its value but is answered with an error, so neither the stored 123.45
        // nor a 0 may appear.
        server.SetFault("Azimuth", test::TFakeAlpacaServer::TFault::ErrorNumber);
        vcl::AdvanceTimers(2000);
        QTRY_COMPARE_WITH_TIMEOUT(form.LabAzimuth.Text(), QStringLiteral("no answer"), 5000);
        QCOMPARE(vcl::ControlFontColor(form.LabAzimuth), vcl::clGrayText);
        server.SetFault("Azimuth", test::TFakeAlpacaServer::TFault::None);
        // A different value from before, so that the label can only show it after a new successful
        // read.
        server.SetValue("Azimuth", "200");
        vcl::AdvanceTimers(2000);
        QTRY_COMPARE_WITH_TIMEOUT(form.LabAzimuth.Text(), QStringLiteral("+200.0\u00b0"), 5000);
        QCOMPARE(vcl::ControlFontColor(form.LabAzimuth), vcl::clWindowText);
        form.ButDisconnect.Click();
    }

    void theReadPeriodsGoByHalfSeconds()
    {
        // 0.2 s lies below what either window allows. Each raises it to its own lower limit: 1.0 s
        // for the dome and 0.5 s for the flat panel.
        GlobalOptions.Dome.ReadEvery = 0.2;
        GlobalOptions.Cover.ReadEvery = 0.2;
        TFormGUIDome& dome = OpenDome();
        TFormGUICover& cover = OpenCover();
        QCOMPARE(dome.EdPoll.MinValue, 1.0);
        QCOMPARE(dome.EdPoll.Value(), 1.0);
        QCOMPARE(cover.EdPoll.MinValue, 0.5);
        QCOMPARE(cover.EdPoll.Value(), 0.5);
        for (TNumEdit* edit : {&dome.EdPoll, &cover.EdPoll}) {
            QCOMPARE(edit->MaxValue, 5.0);
            QCOMPARE(edit->Increment, 0.5);
            // Steps of half a second need an edit that keeps fractions.
            QVERIFY(!edit->AlwaysInteger);
        }
        QCOMPARE(cover.CBPoll.Text(), QStringLiteral("Read every"));
        QCOMPARE(cover.LabPollUnit.Text(), QStringLiteral("s"));
    }

    // The preset is typed and shown in percent, but the device is told a fraction: 37 becomes 0.37
    // and 100 becomes 1.0. The rows with 0 separate a preset of nothing from the Off button.
    void aPresetShowsTheBrightnessItSet_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("brightness");
        QTest::newRow("first at 0") << 1 << "0"
                                    << "0 %" << 0.0;
        QTest::newRow("second at 0") << 2 << "0"
                                     << "0 %" << 0.0;
        QTest::newRow("first at 37") << 1 << "37"
                                     << "37 %" << 0.37;
        QTest::newRow("second at 100") << 2 << "100"
                                       << "100 %" << 1.0;
    }

    // "Set" shows the preset it set, 0 included: "OFF" is what the Off
    // button sets.
    void aPresetShowsTheBrightnessItSet()
    {
        QFETCH(int, preset);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(double, brightness);
        TFormGUICover& form = OpenCover();
        form.ButConnect.Click();
        TNumEdit& edit = preset == 2 ? form.EdSet2 : form.EdSet1;
        vcl::TButton& set = preset == 2 ? form.ButSet2 : form.ButSet1;
        // Real mouse and key events, so that the number takes the way a typed one does. The click
        // near the left edge gives the edit the focus, and Ctrl+A selects the old number so that
        // the typed one replaces it.
        QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(6, edit.height() / 2));
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&edit, typed);
        QTest::mouseClick(&set, Qt::LeftButton);
        QCOMPARE(form.LabSet.Text(), shown);
        // Starts outside the range, so that a call that left it untouched could not pass for a
        // brightness of 0.
        double now = -1.0;
        QVERIFY(GlobalCover()->GetBrightness(now));
        // QCOMPARE allows doubles a tiny relative error, which covers a percentage divided by 100.
        // Against 0 only an exact 0 passes.
        QCOMPARE(now, brightness);
        QTest::mouseClick(&form.ButSetOff, Qt::LeftButton);
        QCOMPARE(form.LabSet.Text(), QStringLiteral("OFF"));
    }

    void theFlatPanelSetsItsLightAndFollowsTheCover()
    {
        // Set before the window opens, as the first preset takes its number from here.
        GlobalOptions.Cover.Value1 = 37;
        TFormGUICover& form = OpenCover();
        QCOMPARE(form.windowTitle(), QStringLiteral("Flat panel"));
        QVERIFY(!form.ButSet1.isEnabled());
        form.ButConnect.Click();
        QVERIFY(form.ButSet1.isEnabled());
        QVERIFY(form.ButCoverOpen.isEnabled());
        QCOMPARE(form.LabSet.Text(), QStringLiteral("OFF"));
        // The cover's position is not known until it has been moved, although its buttons already
        // work.
        QCOMPARE(form.LabCover.Text(), QStringLiteral("Unknown"));

        form.ButSet1.Click();
        QCOMPARE(form.LabSet.Text(), QStringLiteral("37 %"));
        double brightness = 0;
        QVERIFY(GlobalCover()->GetBrightness(brightness));
        QCOMPARE(brightness, 0.37);
        form.ButSetOff.Click();
        QCOMPARE(form.LabSet.Text(), QStringLiteral("OFF"));

        // Unpolled, an opening cover is read each second until it stops.
        QVERIFY(!form.TimerCover.Enabled());
        form.ButCoverOpen.Click();
        QCOMPARE(form.LabCover.Text(), QStringLiteral("Moving ..."));
        QVERIFY(form.TimerCover.Enabled());
        QCOMPARE(form.TimerCover.Interval(), 1000u);
        // Two steps frame the end of the movement: still moving after 5 s, open after 7 s.
        vcl::AdvanceTimers(5000);
        QCOMPARE(form.LabCover.Text(), QStringLiteral("Moving ..."));
        vcl::AdvanceTimers(2000);
        QCOMPARE(form.LabCover.Text(), QStringLiteral("Open"));
        // With polling off, the timer ran only to follow the movement and stops once a read finds
        // the cover at rest.
        QVERIFY(!form.TimerCover.Enabled());

        // Closed while the cover moves: the following stops, and a polled
        // window shown again reads on.
        form.ButCoverClose.Click();
        QVERIFY(form.TimerCover.Enabled());
        form.Close();
        QVERIFY(!form.isVisible());
        // The timer gets one more interval after the window was closed; by then it must have
        // stopped, although the cover was still moving.
        vcl::AdvanceTimers(1000);
        QVERIFY(!form.TimerCover.Enabled());
        form.show();
        // Halts the cover between its end positions, which is why a later read gives neither Open
        // nor Closed.
        form.ButCoverStop.Click();
        QCOMPARE(form.LabCover.Text(), QStringLiteral("STOP"));

        // Polled: read every EdPoll seconds while shown.
        form.EdPoll.SetValue(2.5);
        form.CBPoll.SetChecked(true);
        // Called by hand after the box was set from code, so that the timer takes up the new
        // period: 2.5 s give an interval of 2500 ms.
        form.CBPollClick(false);
        QCOMPARE(form.TimerCover.Interval(), 2500u);
        QCOMPARE(vcl::ControlColor(form.EdPoll), vcl::clWindow);
        // A text the window does not use itself. When "Unknown" replaces it, the timer's read must
        // have written the label.
        form.LabCover.SetText("x");
        vcl::AdvanceTimers(2500);
        QCOMPARE(form.LabCover.Text(), QStringLiteral("Unknown"));

        form.ButDisconnect.Click();
        QVERIFY(!form.ButSet1.isEnabled());
        QVERIFY(!form.TimerCover.Enabled());
        // Disconnecting leaves the preset as it was, and the ticked polling box has reached the
        // options.
        QCOMPARE(GlobalOptions.Cover.Value1, 37.0);
        QVERIFY(GlobalOptions.Cover.ReadActive);
    }

    void aPanelWithoutCalibratorOrCoverKeepsTheirControlsDisabled()
    {
        test::TFakeAlpacaServer server;
        // Calibrator state 0 means that the panel has no light, cover state 3 that there is a
        // cover and it is open. So the brightness buttons stay disabled while the cover's buttons
        // work.
        server.SetValue("CalibratorState", "0");
        server.SetValue("CoverState", "3");
        server.SetValue("MaxBrightness", "255");
        GlobalOptions.Cover.AscomName = server.ProgId(0, "covercalibrator");
        TFormGUICover& form = OpenCover();
        // For the flat panel the entry that takes a driver name is index 1, not 3 as for the dome.
        SelectModel(form, 1);
        form.CBAscomChooser.SetChecked(false);
        form.ButConnect.Click();
        QVERIFY(GlobalCover()->IsConnected());
        QVERIFY(!form.ButSet1.isEnabled());
        QVERIFY(form.ButCoverOpen.isEnabled());
        QCOMPARE(form.LabCover.Text(), QStringLiteral("Open"));
        form.ButDisconnect.Click();

        // The reverse case: a light that is ready and no cover. The values change between two
        // connections, so the second one has to ask the device again and may not keep what it
        // learned from the first.
        server.SetValue("CalibratorState", "3");
        server.SetValue("CoverState", "0");
        form.ButConnect.Click();
        QVERIFY(form.ButSet1.isEnabled());
        QVERIFY(!form.ButCoverOpen.isEnabled());
        form.ButDisconnect.Click();
    }
};

} // namespace

// Runs the private slots as tests. A slot whose name ends in _data is not run by itself but fills
// the table for the test of the same name.
ORVETICA_GUI_TEST_MAIN(TestFormGUIDomeCover)
#include "tst_FormGUIDomeCover.moc"
