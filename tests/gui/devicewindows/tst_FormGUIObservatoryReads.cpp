/*
 * Runs the rotator, cover, switch, safety monitor and weather windows against a fake Alpaca server
 * and checks that a slow or silent device never holds up the event loop. Tests install the poll
 * delivery, fill the server's values and connect a window through ConnectWindow, or ConnectCover
 * for the flat panel. Those that stall an already connected device arm the fault, clear the
 * request list and start the loop watch only after the first reading has shown, so that the counts
 * belong to the step under test. Timer turns are made by hand, while the server answers in real
 * time, so results are awaited with the QTRY macros. The poll poster and the Alpaca time-outs are
 * global settings that cleanup has to put back.
 */
#include "gui/support/GuiTestMain.h"

#include "gui/support/CameraWindowFixture.h"
#include "gui/support/EventLoopWatch.h"

#include "core/devices/FakeAlpacaServer.h"

#include "base/NumberTexts.h"
#include "base/options/TOVOptions.h"
#include "devices/AscomDriver.h"
#include "devices/DevicePoll.h"
#include "devices/DevicePollDelivery.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TDeviceDriver.h"
#include "devices/TGlobalRotator.h"
#include "devices/TGlobalSafetyMonitor.h"
#include "devices/TGlobalSwitch.h"
#include "devices/TGlobalWeather.h"
#include "devicewindows/ObservatoryTexts.h"
#include "devicewindows/fGUICover.h"
#include "devicewindows/fGUIDevice.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUIRotator.h"
#include "devicewindows/fGUISafety.h"
#include "devicewindows/fGUISwitch.h"
#include "devicewindows/fGUIWeather.h"
#include "vcl/TTimer.h"

#include <QtTest>

#include <string>

using namespace ov;

namespace {

// The timer reads of the rotator, switch box, cover, safety monitor and
// weather station windows on an Alpaca device that stops answering, and the
// flat panel's commands.
class TestFormGUIObservatoryReads : public QObject
{
    Q_OBJECT

    test::TCameraWindowFixture fixture_;
    // A reference to the fixture's pointer itself, not a copy, so it follows the pointer when the
    // fixture changes it. It must stay declared after fixture_, because members are initialised in
    // that order.
    TFormGUIMain*& camera_ = fixture_.Camera;

    // The window of Device, open and connected by its button to the
    // server's device of that type, on its device page.
    TFormGUIDevice& ConnectWindow(const QString& device, test::TFakeAlpacaServer& server)
    {
        // Each branch fills the options before the menu click, so the window finds the server's
        // device and the read interval in place when it opens.
        TFormGUIDevice* form = nullptr;
        if (device == "rotator") {
            GlobalOptions.Rotator.AscomName = server.ProgId(0, "rotator");
            camera_->MenuRotator1Click();
            form = FormGUIRotator();
        } else if (device == "cover") {
            GlobalOptions.Cover.AscomName = server.ProgId(0, "covercalibrator");
            GlobalOptions.Cover.ReadActive = true;
            GlobalOptions.Cover.ReadEvery = 1.0;
            camera_->MenuCover1Click();
            form = FormGUICover();
        } else if (device == "switch") {
            GlobalOptions.Switch.AscomName = server.ProgId(0, "switch");
            GlobalOptions.Switch.ReadActive = true;
            GlobalOptions.Switch.ReadEvery = 1.0;
            camera_->MenuSwitches1Click();
            form = FormGUISwitch1();
        } else if (device == "safety") {
            GlobalOptions.SafetyMonitor.AscomName = server.ProgId(0, "safetymonitor");
            GlobalOptions.SafetyMonitor.ReadEvery = 1;
            camera_->MenuSafety1Click();
            form = FormGUISafety();
        } else {
            // Weather takes all names not matched above, so a further device needs its own branch
            // before this one.
            GlobalOptions.Weather.AscomName = server.ProgId(0, "observingconditions");
            GlobalOptions.Weather.ReadEvery = 1;
            camera_->MenuWeather1Click();
            form = FormGUIWeather();
        }
        // QVERIFY cannot be used here, since it returns without a value and this method returns a
        // reference; qFatal ends the program instead.
        if (form == nullptr) qFatal("no %s window", qPrintable(device));
        // The change handler is called directly after the index is set, so the window has taken up
        // the chosen driver before ButConnect is clicked.
        form->CBModel.SetItemIndex(1);
        form->CBModelChange();
        form->CBAscomChooser.SetChecked(false);
        form->ButConnect.Click();
        form->PCDevice.setCurrentWidget(&form->TSDevice);
        return *form;
    }
    // The label the window shows Device's reading in.
    static const vcl::TLabel& Shown(const QString& device)
    {
        // The windows are looked up anew at each call and not tested for null, so Device's window
        // must be open, as it is after ConnectWindow. The switch window is read at its first
        // label, which fits the single switch the test gives the server.
        if (device == "rotator") return FormGUIRotator()->LabPos;
        if (device == "cover") return FormGUICover()->LabCover;
        if (device == "switch") return *FormGUISwitch1()->LabVs[0];
        if (device == "safety") return FormGUISafety()->LabSafe;
        return FormGUIWeather()->LabTemp;
    }

    // The flat panel window on an Alpaca panel with a calibrator and a
    // closed cover, its controls working; the button of Command and the
    // label that tells its end.
    struct TCoverCommand
    {
        // Both pointers lead into the cover window and own nothing; they hold only while that
        // window is open.
        vcl::TButton* Button = nullptr;
        const vcl::TLabel* Label = nullptr;
    };
    // The server's states are set before the connect, because the window reads them then and
    // decides from them which buttons work.
    TCoverCommand ConnectCover(test::TFakeAlpacaServer& server, const QString& command)
    {
        server.SetValue("CalibratorState", "3");
        server.SetValue("CoverState", "1");
        server.SetValue("MaxBrightness", "255");
        server.SetValue("Brightness", "0");
        // Shown as a share of one: 37 becomes BrightnessText(0.37), the text that the "calibrator
        // on" row expects.
        GlobalOptions.Cover.Value1 = 37;
        // The cast holds because ConnectWindow returns FormGUICover() for "cover".
        auto& form = static_cast<TFormGUICover&>(ConnectWindow("cover", server));
        // The names must match the "command" column of coverCommands_data. The three cover
        // commands report in LabCover, the two calibrator commands in LabSet.
        const std::pair<const char*, TCoverCommand> commands[] = {
            {"open", {&form.ButCoverOpen, &form.LabCover}},
            {"close", {&form.ButCoverClose, &form.LabCover}},
            {"halt", {&form.ButCoverStop, &form.LabCover}},
            {"calibrator on", {&form.ButSet1, &form.LabSet}},
            {"calibrator off", {&form.ButSetOff, &form.LabSet}}};
        for (const auto& [name, found] : commands)
            if (command == QLatin1String(name)) return found;
        qFatal("no command %s", qPrintable(command));
        // Only a formal return value: qFatal has ended the program before this.
        return {};
    }
    // Counts the PUT requests for one member since the last ClearRequests. The names are compared
    // exactly, and the server's record has them in lower case, so callers pass "opencover" and not
    // "OpenCover".
    static int32_t Puts(const test::TFakeAlpacaServer& server, const QString& member)
    {
        int32_t puts = 0;
        for (const test::TFakeAlpacaServer::TRequest& request : server.Requests())
            puts += request.Method == "PUT" && request.Member == member.toStdString() ? 1 : 0;
        return puts;
    }

private slots:
    void init() { fixture_.Init(); }
    void cleanup()
    {
        // Runs after a failed test too, so a shortened time-out, such as the 2000 ms of the silent
        // panel, does not carry over into the next test.
        SetDevicePollPoster({});
        SetDeviceAlpacaTimeouts({});
        fixture_.Cleanup();
        // The accessors must be null again once the fixture has closed its windows; otherwise the
        // next test would start with a window left from this one.
        QVERIFY(FormGUIRotator() == nullptr);
        QVERIFY(FormGUISafety() == nullptr);
        QVERIFY(FormGUIWeather() == nullptr);
        QVERIFY(FormGUISwitch1() == nullptr);
        QVERIFY(FormGUICover() == nullptr);
    }

    // The device answers the window's reading only after 4 s: the timer's
    // turn returns at once, the event loop never stands still, the answer
    // shows when it comes, and the turns meanwhile ask nothing more.
    void aReadingThatHangsHoldsNoWindow_data()
    {
        // "first" and "second" are raw server values, "firstText" and "secondText" what the label
        // makes of them: IsSafe "false" must read "NOT SAFE". The two values differ in each row,
        // so a label that was not refreshed is noticed.
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("firstText");
        QTest::addColumn<QString>("secondText");
        QTest::newRow("rotator position") << "rotator"
                                          << "Position"
                                          << "100.5"
                                          << "200.5"
                                          << "100.5"
                                          << "200.5";
        // The expected texts come from CoverText, so this row checks that the state arrives, not
        // how it is worded.
        QTest::newRow("cover state") << "cover"
                                     << "CoverState"
                                     << "1"
                                     << "3" << QString::fromStdString(CoverText(1))
                                     << QString::fromStdString(CoverText(3));
        QTest::newRow("switch box") << "switch"
                                    << "GetSwitch"
                                    << "true"
                                    << "false"
                                    << "ON"
                                    << "OFF";
        QTest::newRow("safety monitor") << "safety"
                                        << "IsSafe"
                                        << "true"
                                        << "false"
                                        << "Safe"
                                        << "NOT SAFE";
        QTest::newRow("weather temperature") << "weather"
                                             << "Temperature"
                                             << "12.5"
                                             << "-3.5" << QString::fromStdString(AltitudeText(12.5, true))
                                             << QString::fromStdString(AltitudeText(-3.5, true));
    }
    // Works in two stages: a normal reading first, to prove that the window reads at all, then the
    // same member stalled with a new value.
    void aReadingThatHangsHoldsNoWindow()
    {
        QFETCH(QString, device);
        QFETCH(QString, member);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, firstText);
        QFETCH(QString, secondText);
        InstallDevicePollDelivery();
        test::TFakeAlpacaServer server;
        // These values serve several devices at once; a row's window asks only for its own, and
        // the value under test is set after them.
        server.SetValue("IsMoving", "false");
        server.SetValue("MaxSwitch", "1");
        server.SetValue("CalibratorState", "0");
        server.SetValue(member.toStdString(), first.toStdString());
        ConnectWindow(device, server);
        // Moves the timers on by hand; the answer still travels in real time, hence the wait of up
        // to 5 s on the next line.
        vcl::AdvanceTimers(1500);
        QTRY_COMPARE_WITH_TIMEOUT(Shown(device).Text(), firstText, 5000);

        // Armed only now, since a stall set earlier would already catch the reading whose text was
        // just awaited.
        server.StallMs = 4000;
        server.SetValue(member.toStdString(), second.toStdString());
        server.SetFault(member.toStdString(), test::TFakeAlpacaServer::TFault::Stall);
        server.ClearRequests();
        test::TEventLoopWatch watch;
        // The three turns follow one another without a pause, so all of them fall into the 4000 ms
        // in which the first request is still open.
        for (int turn = 0; turn < 3; ++turn)
            vcl::AdvanceTimers(1500);
        // A turn that had waited for the answer would already show the second text here.
        QCOMPARE(Shown(device).Text(), firstText);
        QTRY_COMPARE_WITH_TIMEOUT(Shown(device).Text(), secondText, 10000);
        QCOMPARE(server.Stalls().size(), size_t(1));
        // The watch gives back an empty text when the loop kept running through the stall;
        // otherwise the text says what went wrong and becomes the failure message.
        const QString still = watch.StoodStillThrough(server.Stalls());
        QVERIFY2(still.isEmpty(), qPrintable(still));
        // The names in the table are in mixed case, so they are lowered for the comparison. No
        // turn is made after the answer, so exactly one read is left: the turns that met an open
        // request added none.
        int32_t reads = 0;
        for (const test::TFakeAlpacaServer::TRequest& request : server.Requests())
            reads += request.Member == member.toLower().toStdString() ? 1 : 0;
        QCOMPARE(reads, 1);
    }

    void coverCommands_data()
    {
        // Serves two tests: "done" is read only by coverCommands, "underWay" only by the test of
        // the silent panel.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("underWay");
        QTest::addColumn<QString>("done");
        // "done" is the label once the panel has taken the command. For open and close that is
        // "Moving ...", not a cover that has arrived.
        QTest::newRow("open") << "open"
                              << "opencover"
                              << "Opening ..."
                              << "Moving ...";
        QTest::newRow("close") << "close"
                               << "closecover"
                               << "Closing ..."
                               << "Moving ...";
        QTest::newRow("halt") << "halt"
                              << "haltcover"
                              << "Stopping ..."
                              << "STOP";
        QTest::newRow("calibrator on") << "calibrator on"
                                       << "calibratoron"
                                       << "Setting ..." << QString::fromStdString(BrightnessText(0.37));
        QTest::newRow("calibrator off") << "calibrator off"
                                        << "calibratoroff"
                                        << "Setting ..."
                                        << "OFF";
    }

    // A panel that answers: the command reaches it once and its end shows.
    void coverCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, member);
        QFETCH(QString, done);
        InstallDevicePollDelivery();
        test::TFakeAlpacaServer server;
        const TCoverCommand target = ConnectCover(server, command);
        // A click on a disabled button has no effect, and the button is enabled only after the
        // panel's states have come in.
        QTRY_VERIFY_WITH_TIMEOUT(target.Button->isEnabled(), 5000);
        // The connect's own reading has shown.
        QTRY_COMPARE_WITH_TIMEOUT(FormGUICover()->LabCover.Text(), QString::fromStdString(CoverText(1)),
                                  5000);
        // Cleared after both waits, so the list holds what the click sends and the connect's
        // reading is no longer due to write into the same label.
        server.ClearRequests();
        QTest::mouseClick(target.Button, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(target.Label->Text(), done, 5000);
        QCOMPARE(Puts(server, member), 1);
    }

    // Shares the rows, so a command added there is tested with an answering and with a silent
    // panel.
    void aCoverCommandGettingNoAnswerHoldsNoWindow_data() { coverCommands_data(); }

    // A panel silent past the time-out (shortened to 2 s, still past what
    // the window may stand still): the click returns at once, the window
    // shows the command under way and goes on answering, then shows it
    // failed; the command was sent once.
    void aCoverCommandGettingNoAnswerHoldsNoWindow()
    {
        QFETCH(QString, command);
        QFETCH(QString, member);
        QFETCH(QString, underWay);
        InstallDevicePollDelivery();
        TAlpacaTimeouts timeouts;
        // Shorter than the 4000 ms stall, so the time-out comes first and the label must end at
        // "Error". It is set before the connect, so it is in force from the first request.
        timeouts.MemberMs = 2000;
        SetDeviceAlpacaTimeouts(timeouts);
        test::TFakeAlpacaServer server;
        const TCoverCommand target = ConnectCover(server, command);
        QTRY_VERIFY_WITH_TIMEOUT(target.Button->isEnabled(), 5000);
        // The connect's own reading has shown.
        QTRY_COMPARE_WITH_TIMEOUT(FormGUICover()->LabCover.Text(), QString::fromStdString(CoverText(1)),
                                  5000);
        server.StallMs = 4000;
        server.SetFault(member.toStdString(), test::TFakeAlpacaServer::TFault::Stall);
        server.ClearRequests();
        test::TEventLoopWatch watch;
        QTest::mouseClick(target.Button, Qt::LeftButton);
        // Compared without waiting: the text has to be set within the click itself, before any
        // answer or time-out.
        QCOMPARE(target.Label->Text(), underWay);
        QTRY_COMPARE_WITH_TIMEOUT(target.Label->Text(), QStringLiteral("Error"), 10000);
        QCOMPARE(server.Stalls().size(), size_t(1));
        // The limit of 1000 ms lies below the time-out of 2000 ms, so a click that waited for the
        // time-out would be caught.
        const QString still = watch.StoodStillThrough(server.Stalls(), std::chrono::milliseconds(1000));
        QVERIFY2(still.isEmpty(), qPrintable(still));
        // One PUT even after the time-out: a command that got no answer must not be sent again.
        QCOMPARE(Puts(server, member), 1);
    }

    // A panel that answers its states only after 4 s: the connect returns at
    // once, and the controls the states allow work once they came.
    void aPanelThatTellsItsStatesLateHoldsNoWindow()
    {
        InstallDevicePollDelivery();
        test::TFakeAlpacaServer server;
        server.StallMs = 4000;
        // Armed before the connect, unlike in the other tests, because here the connect's own
        // reading is the one to stall.
        server.SetFault("CalibratorState", test::TFakeAlpacaServer::TFault::Stall);
        const TCoverCommand target = ConnectCover(server, "open");
        // Taken as soon as the connect returns. Had the connect waited for the panel, the stall
        // would have ended before this moment and the comparison with End below would fail.
        const auto connected = std::chrono::steady_clock::now();
        // Even the open button stays off while only the calibrator's state is outstanding.
        QVERIFY(!target.Button->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(target.Button->isEnabled(), 10000);
        // The connect had returned before the panel answered.
        QCOMPARE(server.Stalls().size(), size_t(1));
        QVERIFY(server.Stalls()[0].End > connected);
        QVERIFY(FormGUICover()->ButSet1.isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(target.Label->Text(), QString::fromStdString(CoverText(1)), 5000);
    }
};

} // namespace

// The class has Q_OBJECT in a .cpp file, so the .moc file must be included here, after the class.
ORVETICA_GUI_TEST_MAIN(TestFormGUIObservatoryReads)
#include "tst_FormGUIObservatoryReads.moc"
