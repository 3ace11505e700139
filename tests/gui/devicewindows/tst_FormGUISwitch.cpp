/*
 * Tests the switch windows against two kinds of box: the built-in simulator and a fake Alpaca
 * server whose answers, faults and delays the test chooses. A test normally fills the options
 * through ServeBox, opens the window from the camera window's menu, connects, and then compares
 * the rows with what the server logged. Dialogs are answered by a modal hook, so no test waits for
 * a user. The later tests install the background delivery of device answers; their results come
 * through the event loop and are awaited with QTRY macros, while an event loop watch checks that
 * the window never stood still too long. Hooks and time-outs are program-wide and are reset in
 * cleanup.
 */
#include "gui/support/GuiTestMain.h"

#include "gui/support/CameraWindowFixture.h"
#include "gui/support/EventLoopWatch.h"

#include "core/devices/FakeAlpacaServer.h"

#include "base/options/TOVOptions.h"
#include "devices/AscomDriver.h"
#include "devices/DevicePoll.h"
#include "devices/DevicePollDelivery.h"
#include "devices/LongCallWindow.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TDeviceDriver.h"
#include "devices/TGlobalSwitch.h"
#include "devices/TSimuCCD.h"
#include "devices/TSwitch.h"
#include "devicewindows/TAskStr.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUISwitch.h"
#include "platform/Clock.h"
#include "tools/TAsk1f.h"
#include "vcl/ControlColors.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QtTest>

#include <algorithm>
#include <memory>

using namespace ov;

namespace {

class TestFormGUISwitch : public QObject
{
    Q_OBJECT

    test::TCameraWindowFixture fixture_;
    // References into the fixture, so camera_ follows the pointer when the fixture sets or clears
    // it. They must stay declared after fixture_, because members are initialised in the order of
    // their declaration.
    vcl::TRecordingUiServices& ui_ = fixture_.Ui;
    TFormGUIMain*& camera_ = fixture_.Camera;

    // Options a test wants the window to start with, such as the model or the thresholds, have to
    // be set before this call. The result is dereferenced unchecked, so the menu click must have
    // created the window.
    TFormGUISwitch1& Open1()
    {
        camera_->MenuSwitches1Click();
        return *FormGUISwitch1();
    }
    static vcl::TColor ShapeColor(TFormGUISwitch& form, int32_t row)
    {
        return vcl::ControlColor(*form.Shapes[static_cast<size_t>(row)]);
    }
    static QString ValueText(TFormGUISwitch& form, int32_t row)
    {
        return form.LabVs[static_cast<size_t>(row)]->Text();
    }
    // An ASCOM switch box on the fake server: Count switches from Minimum to
    // Maximum, reading Value.
    static void ServeBox(test::TFakeAlpacaServer& server, int32_t count, const char* minimum,
                         const char* maximum, const char* value)
    {
        // The values carry no switch number, so each row reads the same value until something is
        // written. The name has its own quotes because it is served as a string, while the numbers
        // and truth values are served bare.
        server.SetValue("MaxSwitch", std::to_string(count));
        server.SetValue("MinSwitchValue", minimum);
        server.SetValue("MaxSwitchValue", maximum);
        server.SetValue("GetSwitchValue", value);
        server.SetValue("GetSwitch", "false");
        server.SetValue("CanWrite", "true");
        server.SetValue("GetSwitchName", "\"Dew heater\"");
        // Points the options at this server. A window that is already open does not have to follow
        // them, which is why tests that open it first also choose the model by hand.
        GlobalOptions.Switch.AscomName = server.ProgId(0, "switch");
        GlobalOptions.Switch.Protocol = 1;
        GlobalOptions.Switch.AscomChooser = false;
    }

    // What Action does through the window: "connect" clicks Connect,
    // "set" the first row's On, "name" the first row's name (the dialog
    // answered with OK).
    static void Act(TFormGUISwitch1& form, const QString& action)
    {
        // Sends real mouse events instead of calling Click, so the click takes the same way
        // through the widgets as a user's. Any action other than "connect" and "set" is treated as
        // "name".
        if (action == "connect")
            QTest::mouseClick(&form.ButConnect, Qt::LeftButton);
        else if (action == "set")
            QTest::mouseClick(form.ButOns[0].get(), Qt::LeftButton);
        else
            QTest::mouseClick(form.Labs[0].get(), Qt::LeftButton);
    }
    // Form, connected to the server's box of two switches, read.
    void ConnectAndRead(TFormGUISwitch1& form)
    {
        // Waiting for the second row to show OFF makes sure the first read has come through, so
        // that requests counted afterwards belong to the action under test.
        QTest::mouseClick(&form.ButConnect, Qt::LeftButton);
        QVERIFY(GlobalSwitch(1)->IsConnected());
        QTRY_COMPARE_WITH_TIMEOUT(ValueText(form, 1), QStringLiteral("OFF"), 5000);
    }
    // Compares names exactly, and the requests carry them in lower case: "maxswitch" matches,
    // "MaxSwitch" would count 0. The count starts at the last ClearRequests.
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
        fixture_.Init();
        ResetSimulatedSwitchBanks();
        // The value dialog keeps a memory shared by the whole program; without this, one test's
        // entries could show up in the next.
        TAsk1f::Memory().Clear();
    }
    // Empty values undo whatever a test installed and do no harm where it installed nothing. The
    // modal hook has to go because it refers to local variables of the finished test. The windows
    // are checked after the fixture's cleanup, which is what closes them.
    void cleanup()
    {
        SetDevicePollPoster({});
        SetLongCallWait({});
        SetDeviceAlpacaTimeouts({});
        vcl::SetModalHook(nullptr);
        fixture_.Cleanup();
        QVERIFY(FormGUISwitch1() == nullptr);
        QVERIFY(FormGUISwitch2() == nullptr);
        ResetSimulatedSwitchBanks();
    }

    void theRowsFollowTheActiveCount()
    {
        TFormGUISwitch1& form = Open1();
        QCOMPARE(form.windowTitle(), QStringLiteral("Switches"));
        QCOMPARE(form.pos(), camera_->pos() + QPoint(50, 75));
        // The group's form caption gives way to the device pattern's.
        QCOMPARE(form.GBHardware.Text(), QStringLiteral("Options"));
        QCOMPARE(form.EdCount.GetIntValue(), 8);
        QCOMPARE(form.Labs[3]->Text(), QStringLiteral("NoName3"));
        QVERIFY(!form.Labs[7]->isHidden());
        QVERIFY(form.Labs[8]->isHidden());
        QCOMPARE(ValueText(form, 0), QStringLiteral("?"));
        QCOMPARE(ShapeColor(form, 0), kSwitchUnknownColor);
        const int32_t height = form.height();
        // The distance between two lines of rows, measured from the window itself so that the test
        // holds for any font or style.
        const int32_t pitch = form.Labs[1]->y() - form.Labs[0]->y();

        // Eight switches fit the starting height, and each started pair beyond them adds a line:
        // 12 gives (12 - 8) / 2 = 2, 9 gives half a pair and so 1, and 16 gives 4. Fewer than
        // eight do not shrink the window. The counts go up and down on purpose, each compared with
        // the starting height, so a window that only grew would fail.
        const struct
        {
            int32_t Count;
            int32_t LastShown;
            int32_t ExtraLines;
        } counts[] = {{12, 11, 2}, {9, 8, 1}, {16, 15, 4}, {3, 2, 0}, {1, 0, 0}};
        for (const auto& c : counts) {
            form.EdCount.SetValue(c.Count);
            QVERIFY(!form.Labs[static_cast<size_t>(c.LastShown)]->isHidden());
            // With 16 switches the last row has index 15 and there is no next row to look at.
            if (c.LastShown < 15) QVERIFY(form.ButOns[static_cast<size_t>(c.LastShown + 1)]->isHidden());
            QCOMPARE(form.height(), height + c.ExtraLines * pitch);
        }

        camera_->MenuSwitches2Click();
        TFormGUISwitch2& second = *FormGUISwitch2();
        QCOMPARE(second.windowTitle(), QStringLiteral("Switches (2)"));
        QCOMPARE(second.LabModel.Text(), QStringLiteral("Model (2)"));
        // 15 pixels further right and down than the first window, so the two do not cover each
        // other exactly.
        QCOMPARE(second.pos(), camera_->pos() + QPoint(65, 90));
    }

    // The name means that the rows are read again only when polling is on; the switches themselves
    // can be set throughout.
    void theSimulatorSwitchesAndIsReadOnlyWhenPolled()
    {
        TFormGUISwitch1& form = Open1();
        form.ButConnect.Click();
        TGlobalSwitch& box = *GlobalSwitch(1);
        QVERIFY(box.IsConnected());
        QVERIFY(!form.EdCount.isEnabled());
        QVERIFY(form.ButOns[0]->isEnabled());
        QCOMPARE(form.CountLimit(), 16);
        QCOMPARE(ValueText(form, 2), QStringLiteral("OFF"));
        QCOMPARE(ShapeColor(form, 2), kSwitchOffColor);

        form.ButOns[2]->Click();
        int32_t state = 0;
        // Asks the box directly, so the test sees that the click reached the device and did not
        // merely repaint the row.
        QVERIFY(box.GetSwitch(2, state));
        QCOMPARE(state, 1);
        QCOMPARE(ValueText(form, 2), QStringLiteral("ON"));
        QCOMPARE(ShapeColor(form, 2), kSwitchOnColor);

        // Unticked "Read every": a change behind the window's back stays unseen.
        QVERIFY(!form.TimerSwitch.Enabled());
        // Goes round the window, so the row can learn of it only by reading the box again.
        box.SetSwitch(2, 0);
        vcl::AdvanceTimers(5000);
        QCOMPARE(ValueText(form, 2), QStringLiteral("ON"));
        form.EdPoll.SetValue(1.5);
        form.CBPoll.SetChecked(true);
        QVERIFY(form.TimerSwitch.Enabled());
        // The field holds seconds and the timer milliseconds: 1.5 becomes 1500. Advancing by
        // exactly that much lets it fire once.
        QCOMPARE(form.TimerSwitch.Interval(), 1500u);
        QCOMPARE(vcl::ControlColor(form.EdPoll), vcl::clWindow);
        vcl::AdvanceTimers(1500);
        QCOMPARE(ValueText(form, 2), QStringLiteral("OFF"));

        form.ButDisconnect.Click();
        QVERIFY(!box.IsConnected());
        QVERIFY(form.EdCount.isEnabled());
        QVERIFY(!form.ButOns[0]->isEnabled());
        // Disconnecting stops the timer, but the ticked choice and its interval stay in the
        // options for the next connection.
        QVERIFY(!form.TimerSwitch.Enabled());
        QVERIFY(GlobalOptions.Switch.ReadActive);
        QCOMPARE(GlobalOptions.Switch.ReadEvery, 1.5);
    }

    void anAnalogBoxLimitsTheCountAndColoursByThreshold()
    {
        test::TFakeAlpacaServer server;
        ServeBox(server, 4, "0", "100", "20");
        GlobalOptions.Switch.MultiState = true;
        // One number for each of the 16 rows, in row order: row 0 gets 20.0 and the others 0.0. It
        // is set before the window opens, so that the rows start with it.
        GlobalOptions.Switch.Thresholds = "20.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0";
        TFormGUISwitch1& form = Open1();
        QCOMPARE(form.CBModel.ItemIndex(), 1);
        form.ButConnect.Click();
        QVERIFY(GlobalSwitch(1)->IsConnected());
        QCOMPARE(form.CountLimit(), 4);
        // The count was 8 and is pulled down to the 4 switches the box reports.
        QCOMPARE(form.EdCount.GetIntValue(), 4);
        QVERIFY(form.Labs[4]->isHidden());
        // For an analog range the buttons carry the limits themselves, since they write the
        // maximum and the minimum. The hand cursor marks the value as clickable.
        QCOMPARE(form.ButOns[0]->Text(), QStringLiteral("100"));
        QCOMPARE(form.ButOffs[0]->Text(), QStringLiteral("0"));
        QCOMPARE(form.LabVs[0]->cursor().shape(), Qt::PointingHandCursor);
        // 20 is at the threshold: red; 20.5 above it: green.
        QCOMPARE(ValueText(form, 0), QStringLiteral("20"));
        QCOMPARE(ShapeColor(form, 0), kSwitchOffColor);
        // The same reading of 20 lies above this row's threshold of 0.0, so two rows with equal
        // values differ in colour.
        QCOMPARE(ShapeColor(form, 1), kSwitchOnColor);
        server.SetValue("GetSwitchValue", "20.5");
        form.ReadAll();
        QCOMPARE(ValueText(form, 0), QStringLiteral("20.5"));
        QCOMPARE(ShapeColor(form, 0), kSwitchOnColor);

        // A failed read: unknown.
        server.SetFault("GetSwitchValue", test::TFakeAlpacaServer::TFault::Http500);
        form.ReadAll();
        QCOMPARE(ValueText(form, 0), QStringLiteral("?"));
        QCOMPARE(ShapeColor(form, 0), kSwitchUnknownColor);
        // Lifted before the next click, so that the write below is tested on a box that answers
        // again.
        server.SetFault("GetSwitchValue", test::TFakeAlpacaServer::TFault::None);

        // On writes the maximum.
        server.ClearRequests();
        form.ButOns[1]->Click();
        QVERIFY(server.Log().find("PUT setswitchvalue Id=1 Value=100") != std::string::npos);
        QCOMPARE(ValueText(form, 1), QStringLiteral("100"));

        // After a disconnect every count can be chosen again.
        form.ButDisconnect.Click();
        QCOMPARE(form.CountLimit(), 16);
        // 12 would have been beyond the limit of 4 while the box was connected.
        form.EdCount.SetValue(12);
        QCOMPARE(form.EdCount.GetIntValue(), 12);
    }

    void aZeroToOneRangeStaysBooleanInMultiStateMode()
    {
        test::TFakeAlpacaServer server;
        ServeBox(server, 2, "0", "1", "1");
        GlobalOptions.Switch.MultiState = true;
        TFormGUISwitch1& form = Open1();
        form.ButConnect.Click();
        // The box reports limits of 0 and 1, yet the buttons do not show "1" and "0": such a range
        // counts as a plain on/off switch even with multi-state ticked.
        QCOMPARE(form.ButOns[0]->Text(), QStringLiteral("On"));
        QCOMPARE(form.ButOffs[0]->Text(), QStringLiteral("Off"));
        QCOMPARE(ValueText(form, 0), QStringLiteral("ON"));
        QCOMPARE(form.LabVs[0]->cursor().shape(), Qt::ArrowCursor);
        // Without multi-state any range is boolean.
        form.CBMultiState.setFocus();
        form.CBMultiState.SetChecked(false);
        // A range of 0 to 100 would label the button "100" if multi-state were ticked, as the
        // analog test shows. Still reading "On" proves that the tick box decides.
        server.SetValue("MaxSwitchValue", "100");
        form.ConfigureRows();
        QCOMPARE(form.ButOns[0]->Text(), QStringLiteral("On"));
        form.ButDisconnect.Click();
    }

    void namesAndThresholdsAreAskedAndKept()
    {
        std::unique_ptr<TAskStr> askText(vcl::CreateForm<TAskStr>(nullptr));
        std::unique_ptr<TAsk1f> askValue(vcl::CreateForm<TAsk1f>(nullptr));
        TFormGUISwitch1& form = Open1();
        QString caption;
        // Plays the user for both dialogs: it notes the title, types an answer and presses OK. The
        // title is kept outside, so each check below sees the dialog opened last.
        vcl::SetModalHook([&caption](vcl::TForm& dialog) {
            caption = dialog.windowTitle();
            if (auto* text = dynamic_cast<TAskStr*>(&dialog)) {
                text->Ed1.SetText("Dew heater");
                text->ButOK.Click();
            } else if (auto* value = dynamic_cast<TAsk1f*>(&dialog)) {
                value->Ed1.SetValue(35);
                value->ButOK.Click();
            }
        });
        // Disconnected: the caption names no driver.
        form.LabClick(5);
        QCOMPARE(caption, QStringLiteral("Switch name ?"));
        QCOMPARE(form.Labs[5]->Text(), QStringLiteral("Dew heater"));
        QCOMPARE(GlobalOptions.Switch.GetName(5), std::string("Dew heater"));

        test::TFakeAlpacaServer server;
        ServeBox(server, 4, "0", "100", "30");
        // The window was opened before ServeBox changed the options, so model, chooser and
        // multi-state are set on its controls. The change handler is called explicitly after the
        // index is set.
        form.CBModel.SetItemIndex(1);
        form.CBModelChange();
        form.CBAscomChooser.SetChecked(false);
        form.CBMultiState.SetChecked(true);
        form.ButConnect.Click();
        QVERIFY(GlobalSwitch(1)->IsConnected());
        form.LabClick(1);
        // The name in brackets is the one the box serves. It merely has the same text as the name
        // typed for row 5 above.
        QCOMPARE(caption, QStringLiteral("Switch name ?  [ Dew heater ]"));

        // The right button sets the low threshold: 30 is now red.
        QCOMPARE(ShapeColor(form, 2), kSwitchOnColor);
        // The hook answers 35. The reading of 30 was above the old threshold of 0 and is below the
        // new one, so the colour changes although the box's value did not.
        form.LabVRightClick(2);
        QCOMPARE(caption, QStringLiteral("NoName2 - Low threshold ? (Red)"));
        QCOMPARE(form.Rows[2].Threshold, 35.0);
        // The whole list is stored again, with row 2 as its third number.
        QCOMPARE(GlobalOptions.Switch.Thresholds,
                 std::string("0.0 0.0 35.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0"));
        QCOMPARE(ShapeColor(form, 2), kSwitchOffColor);

        // The left button writes a new value.
        server.ClearRequests();
        // The same dialog answer of 35 is now a value for the box, so it has to appear in the
        // server's log and not among the thresholds.
        form.LabVClick(3);
        QCOMPARE(caption, QStringLiteral("NoName3 ?"));
        QVERIFY(server.Log().find("PUT setswitchvalue Id=3 Value=35") != std::string::npos);
        // Before the server goes.
        form.ButDisconnect.Click();
    }

    void alpacaBoxActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("member");
        QTest::newRow("connect") << "connect"
                                 << "maxswitch";
        // The box used with this table ranges from 0 to 1, so On is sent as "setswitch"; an analog
        // box gets "setswitchvalue" instead.
        QTest::newRow("set") << "set"
                             << "setswitch";
        QTest::newRow("name") << "name"
                              << "getswitchname";
    }

    // A box that answers: its count limits the rows, a switch set reaches
    // it once and shows, the name dialog names the box's own name.
    void alpacaBoxActions()
    {
        QFETCH(QString, action);
        QFETCH(QString, member);
        // From here on answers are delivered through the event loop, so what a click leads to is
        // awaited instead of compared at once.
        InstallDevicePollDelivery();
        test::TFakeAlpacaServer server;
        ServeBox(server, 2, "0", "1", "0");
        QString caption;
        vcl::SetModalHook([&caption](vcl::TForm& dialog) {
            caption = dialog.windowTitle();
            // Cancelling leaves the row's name as it was; the test is about the title alone.
            dialog.SetModalResult(vcl::mrCancel);
        });
        std::unique_ptr<TAskStr> askText(vcl::CreateForm<TAskStr>(nullptr));
        TFormGUISwitch1& form = Open1();
        if (action != "connect") ConnectAndRead(form);
        // Drops the requests made while connecting, so that the single request expected at the end
        // is the action's own.
        server.ClearRequests();
        Act(form, action);
        if (action == "connect") {
            QTRY_COMPARE_WITH_TIMEOUT(form.CountLimit(), 2, 5000);
            QTRY_COMPARE_WITH_TIMEOUT(ValueText(form, 1), QStringLiteral("OFF"), 5000);
            QVERIFY(form.Labs[2]->isHidden());
        } else if (action == "set") {
            QTRY_COMPARE_WITH_TIMEOUT(ValueText(form, 0), QStringLiteral("ON"), 5000);
            QCOMPARE(ShapeColor(form, 0), kSwitchOnColor);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(caption, QStringLiteral("Switch name ?  [ Dew heater ]"), 5000);
        }
        QCOMPARE(Requests(server, member), 1);
        form.ButDisconnect.Click();
    }

    // The low threshold's dialog, whose value is read back once it closes,
    // and the disconnect, on a box that takes 1.2 s for each: the event loop
    // goes on through each answer, and the threshold is kept.
    void aSlowBoxsThresholdReadAndDisconnectHoldNoWindow()
    {
        InstallDevicePollDelivery();
        InstallLongCallWait();
        std::unique_ptr<TAsk1f> askValue(vcl::CreateForm<TAsk1f>(nullptr));
        vcl::SetModalHook([](vcl::TForm& dialog) {
            if (auto* value = dynamic_cast<TAsk1f*>(&dialog)) {
                value->Ed1.SetValue(35);
                value->ButOK.Click();
            }
        });
        test::TFakeAlpacaServer server;
        ServeBox(server, 4, "0", "100", "30");
        TFormGUISwitch1& form = Open1();
        form.CBModel.SetItemIndex(1);
        form.CBModelChange();
        form.CBAscomChooser.SetChecked(false);
        form.CBMultiState.SetChecked(true);
        QTest::mouseClick(&form.ButConnect, Qt::LeftButton);
        QVERIFY(GlobalSwitch(1)->IsConnected());
        // Connecting returns before the box's range has arrived. The row must have become analog
        // first, because the threshold belongs to analog values.
        QTRY_VERIFY_WITH_TIMEOUT(!form.Rows[2].Boolean, 5000);
        // Set after the connection and the range are in, so the delays hit just the read after the
        // dialog and the disconnect.
        server.StallMs = 1200;
        server.SetFault("GetSwitchValue", test::TFakeAlpacaServer::TFault::Stall);
        server.SetFault("Connected", test::TFakeAlpacaServer::TFault::Stall);
        server.ClearRequests();
        // Started here, so that opening the window and connecting do not count as standing still.
        test::TEventLoopWatch watch;
        QTest::mouseClick(form.LabVs[2].get(), Qt::RightButton);
        // Checked without waiting: the typed threshold must be kept when the click returns,
        // however long the box takes over the read that follows.
        QCOMPARE(form.Rows[2].Threshold, 35.0);
        QTest::mouseClick(&form.ButDisconnect, Qt::LeftButton);
        QVERIFY(!GlobalSwitch(1)->IsConnected());
        SetLongCallWait({});
        QVERIFY(Requests(server, "getswitchvalue") >= 1);
        QCOMPARE(Requests(server, "connected"), 1);
        // One copy serves the search and the watch, so both judge the same list and the two
        // iterators belong to one container.
        const auto stalls = server.Stalls();
        // Makes sure the disconnect really met the slow answer; otherwise the watch would have had
        // nothing to judge there.
        QVERIFY(std::any_of(stalls.begin(), stalls.end(), [](const test::TFakeAlpacaServer::TStall& stall) {
            return stall.Member == "connected";
        }));
        const QString still = watch.StoodStillThrough(stalls);
        QVERIFY2(still.isEmpty(), qPrintable(still));
    }

    // Qt Test finds a test's table by the suffix _data, so this forwarding runs the same three
    // actions against the silent box.
    void anAlpacaBoxGettingNoAnswerHoldsNoWindow_data() { alpacaBoxActions_data(); }

    // A box silent past the time-out (shortened to 2 s, still past what the
    // window may stand still): the click returns at once and the window goes
    // on answering; then the count's failure raises its box, the switch
    // shows unknown, the name dialog names the failed read. The box was
    // asked once.
    void anAlpacaBoxGettingNoAnswerHoldsNoWindow()
    {
        QFETCH(QString, action);
        QFETCH(QString, member);
        InstallDevicePollDelivery();
        TAlpacaTimeouts timeouts;
        // Only the time-out for a member is changed; the others keep their defaults. The server
        // stalls for 4000 ms, twice as long, so the client gives up before an answer comes.
        timeouts.MemberMs = 2000;
        SetDeviceAlpacaTimeouts(timeouts);
        test::TFakeAlpacaServer server;
        ServeBox(server, 2, "0", "1", "0");
        QString caption;
        vcl::SetModalHook([&caption](vcl::TForm& dialog) {
            caption = dialog.windowTitle();
            dialog.SetModalResult(vcl::mrCancel);
        });
        std::unique_ptr<TAskStr> askText(vcl::CreateForm<TAskStr>(nullptr));
        TFormGUISwitch1& form = Open1();
        if (action != "connect") ConnectAndRead(form);
        server.StallMs = 4000;
        // Set after ConnectAndRead, so the preparation still gets quick answers. For "connect" it
        // catches the question for the number of switches.
        server.SetFault(member.toStdString(), test::TFakeAlpacaServer::TFault::Stall);
        server.ClearRequests();
        // Taken before the action, so that just the box raised by the failure is counted.
        const size_t boxes = ui_.Boxes.size();
        test::TEventLoopWatch watch;
        Act(form, action);
        if (action == "connect") {
            QVERIFY(GlobalSwitch(1)->IsConnected());
            QTRY_COMPARE_WITH_TIMEOUT(ui_.Boxes.size(), boxes + 1, 10000);
            QVERIFY(QString::fromStdString(ui_.Boxes.back().Text).startsWith("MaxSwitch"));
            // Without an answer the count is unknown, so the limit stays at 16 instead of dropping
            // to the server's 2.
            QCOMPARE(form.CountLimit(), 16);
        } else if (action == "set") {
            // Looked at directly after the click, with no event loop in between: the dots stand
            // for an answer still to come. About 2 s later the time-out turns them into the
            // question mark.
            QCOMPARE(ValueText(form, 0), QStringLiteral("..."));
            QTRY_COMPARE_WITH_TIMEOUT(ValueText(form, 0), QStringLiteral("?"), 10000);
            QCOMPARE(ShapeColor(form, 0), kSwitchUnknownColor);
        } else {
            // The dialog must not open before the name read has ended, so no title may have been
            // noted when the click returns.
            QVERIFY(caption.isEmpty());
            QTRY_COMPARE_WITH_TIMEOUT(caption, QStringLiteral("Switch name ?  [ Error ]"), 10000);
        }
        QCOMPARE(server.Stalls().size(), size_t(1));
        // The limit of 1000 ms is half the time-out, so a click that waited for the box to time
        // out would be caught. The returned text is empty when all went well and otherwise becomes
        // the failure message.
        const QString still = watch.StoodStillThrough(server.Stalls(), std::chrono::milliseconds(1000));
        QVERIFY2(still.isEmpty(), qPrintable(still));
        QCOMPARE(Requests(server, member), 1);
        // The fault is lifted so that the disconnect does not run into the stall as well.
        server.SetFault(member.toStdString(), test::TFakeAlpacaServer::TFault::None);
        form.ButDisconnect.Click();
    }
};

} // namespace

// The class sits in an unnamed namespace, so its name can be used here directly. The moc file
// follows because the class with Q_OBJECT is declared in this source file.
ORVETICA_GUI_TEST_MAIN(TestFormGUISwitch)
#include "tst_FormGUISwitch.moc"
