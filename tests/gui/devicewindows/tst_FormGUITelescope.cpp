/*
 * Drives the telescope control window through its widgets and compares its labels, caption and
 * buttons with the state of the mount behind it. That mount is either the built-in simulator or a
 * fake Alpaca server that can hold back chosen answers. init() sets up the recording UI services,
 * the manual clock and timers, a fixed random source and a small catalogue before it makes the
 * window, and cleanup() deletes the window before it removes those hooks. Window timers are moved
 * by vcl::AdvanceTimers, while waits for the Alpaca server run in real time, so the cases that
 * stall the server use both.
 */
#include "gui/support/GuiTestMain.h"

#include "gui/support/EventLoopWatch.h"

#include "app/dialogs/fPref.h"
#include "atlas/DeepSkyTable.h"
#include "atlas/TNGCIC.h"
#include "base/SexagesimalTexts.h"
#include "base/options/TOVOptions.h"
#include "core/devices/FakeAlpacaServer.h"
#include "devices/AscomDriver.h"
#include "devices/DevicePoll.h"
#include "devices/DevicePollDelivery.h"
#include "devices/LongCallWindow.h"
#include "devices/TTelescope.h"
#include "devices/TelescopeSimulator.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUITelescope.h"
#include "platform/Clock.h"
#include "platform/MessageBus.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <map>
#include <memory>

using namespace ov;

namespace {

// The OpenNGC catalogue with the IC block the reader expects and M 51.
QByteArray TelescopeTestCatalogue()
{
    // The last eleven columns, shared by both kinds of row. It starts with the semicolon that
    // closes V-Mag, so 8.71 lands in J-Mag, "Sb" in Hubble and -300 in RadVel; a changed header
    // must keep this count.
    const QByteArray tail = ";8.71;7.93;7.52;;Sb;;;;-300;-0.001;\n";
    QByteArray text = "Name;Type;RA;Dec;Const;MajAx;MinAx;PosAng;B-Mag;V-Mag;J-Mag;H-Mag;K-Mag;SurfBr;"
                      "Hubble;Pax;Pm-RA;Pm-Dec;RadVel;Redshift;Cstar U-Mag\n";
    // The number is padded to four digits, so the block runs from IC0001 to IC1001. All these rows
    // share one position; only their names differ.
    for (int n = 1; n <= 1001; ++n)
        text += QString("IC%1;G;00:10:00.00;+10:00:00.0;And;1.00;0.50;45;14.00;13.00")
                    .arg(n, 4, 10, QChar('0'))
                    .toLatin1() +
                tail;
    // The five semicolons after "And" and the one that opens the tail leave the sizes, the angle
    // and the B and V magnitudes empty. The position is what the slew case checks: 13:29:52.70 is
    // 202.4696 degrees, and 42.9 arc seconds show as 43.
    text += "NGC5194;G;13:29:52.70;+47:11:42.9;And;;;;;" + tail;
    return text;
}

class TestFormGUITelescope : public QObject
{
    Q_OBJECT

    TFormGUITelescope* form_ = nullptr;
    // One folder serves all cases of the run, so a file that one case puts there is still there
    // for the next. Only the OpenNGC file is written anew by init().
    QTemporaryDir folder_;

    // Connects the window by its button to an Alpaca mount at 5.5 h, +45
    // that can slew, track and park.
    void ConnectAlpaca(test::TFakeAlpacaServer& server)
    {
        // The capabilities and values must stand before the click on Connect, because the connect
        // itself reads the position that the last line compares.
        server.SetCapabilities({"CanSlew", "CanSlewAsync", "CanPark", "CanSetTracking"});
        server.SetValue("RightAscension", "5.5");
        server.SetValue("Declination", "45");
        server.SetValue("Slewing", "false");
        GlobalOptions.Telescope.AscomName = server.ProgId();
        // The change handler is called by hand after the index is set, here and in the other cases
        // that switch the protocol and look at its effect.
        form_->CBProtocolA.SetItemIndex(6);
        form_->CBProtocolAChange();
        form_->CBAscomChooser.SetChecked(false);
        QTest::mouseClick(&form_->ButConnect, Qt::LeftButton);
        // A failed check in this helper marks the case as failed but returns only from the helper;
        // the calling case runs on.
        QVERIFY(form_->IsConnected());
        // The server speaks hours and RADecToText takes degrees, so 5.5 h goes in as 82.5 degrees.
        QCOMPARE(form_->LabEQ.Text(), QString::fromStdString(RADecToText(5.5 * 15.0, 45.0)));
    }

    // The writes of Tracking := Value the server saw.
    static int32_t TrackingWrites(const test::TFakeAlpacaServer& server, const std::string& value)
    {
        // A request counts only when its whole parameter map equals the one entry Tracking=value;
        // one more parameter in the map would leave it out. Member names are lower case in the
        // recorded requests, although SetValue and SetFault are given "Tracking".
        int32_t writes = 0;
        for (const test::TFakeAlpacaServer::TRequest& request : server.Requests())
            writes += request.Method == "PUT" && request.Member == "tracking" &&
                              request.Params == std::map<std::string, std::string>{{"Tracking", value}}
                          ? 1
                          : 0;
        return writes;
    }

    // Empties the field and then sends real key strokes, so that the window's own handling of
    // typed text looks up the object, as it would for a user.
    void TypeObject(const QString& text)
    {
        form_->CBObject.lineEdit()->clear();
        QTest::keyClicks(form_->CBObject.lineEdit(), text);
    }

private slots:
    // Runs before each case. Options, clock, timers and random source come first because the
    // window is created on top of them; the catalogue must be on disk before a case types an
    // object name.
    void init()
    {
        ResetGlobalOptions();
        vcl::SetUiServices(&ui_);
        platform::SetClock(&clock_);
        vcl::SetManualTimers(&clock_);
        // A constant in place of random numbers makes the simulator's behaviour the same in every
        // run.
        TelSimuRandom() = [] { return 0.5; };
        QVERIFY(folder_.isValid());
        QVERIFY(QDir(folder_.path()).mkpath("Catalog/OpenNGC"));
        QFile catalogue(folder_.path() + "/Catalog/OpenNGC/NGC.csv");
        // WriteOnly truncates an existing file and creates an absent one, so the catalogue is
        // whole again even after the case that removes it.
        QVERIFY(catalogue.open(QIODevice::WriteOnly));
        catalogue.write(TelescopeTestCatalogue());
        catalogue.close();
        // The trailing slash is part of the value: the folder from QTemporaryDir comes without
        // one.
        GlobalOptions.ProgramFolder = folder_.path().toStdString() + "/";
        GlobalOptions.Telescope.ShowSimulator = false;
        form_ = vcl::CreateForm<TFormGUITelescope>();
        form_->Show();
        QVERIFY(FormGUITelescope() == form_);
    }
    // Undoes init() and whatever hooks a case installed. The window goes first, while the clock,
    // timers and UI services it was made with are still set. The poll poster and the long-call
    // wait are cleared here because several cases install them and none takes them out itself.
    void cleanup()
    {
        // form_ may already be null, as after the camera window case; deleting null does nothing.
        delete form_;
        form_ = nullptr;
        QVERIFY(FormGUITelescope() == nullptr);
        ReleaseTelescopeSimulatorWindow();
        TelSimuRandom() = {};
        SetDevicePollPoster({});
        SetLongCallWait({});
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
    }

    void theSetupPageOffersBothProtocolLists()
    {
        // A new window has a capital C in "Control", whereas the caption it returns to after a
        // slew or a command is "Telescope control". The two texts are not interchangeable in these
        // checks.
        QCOMPARE(form_->windowTitle(), QStringLiteral("Telescope Control"));
        QCOMPARE(form_->PageTele.currentWidget(), &form_->TSSetup);
        QCOMPARE(form_->CBProtocolA.ItemCount(), 20);
        QCOMPARE(form_->CBProtocolB.ItemCount(), 16);
        // The trailing blank belongs to the list entry and must stay in the comparison.
        QCOMPARE(form_->CBProtocolB.Item(3), QStringLiteral("SIMULATOR "));
        QCOMPARE(form_->CBComA.ItemCount(), 19);
        QCOMPARE(form_->CBComB.ItemCount(), 16);
        QCOMPARE(form_->CBProtocolA.ItemIndex(), 2);
        // With entry 2 selected the COM port list is disabled; selecting entry 3 further down
        // enables it and brings up the LX200 group.
        QVERIFY(!form_->CBComA.isEnabled());
        QVERIFY(form_->CBShowSimulator.isVisibleTo(form_));
        QVERIFY(!form_->ButDisconnect.isEnabled());
        QVERIFY(!form_->ButGo.isEnabled());
        QCOMPARE(form_->PageTele.isTabVisible(form_->PageTele.indexOf(&form_->TSAO)), false);
        QCOMPARE(form_->CBObject.Text(), QStringLiteral("18 53.7  +33 06"));
        form_->CBProtocolA.SetItemIndex(3);
        form_->CBProtocolAChange();
        QVERIFY(form_->CBComA.isEnabled());
        QVERIFY(form_->GBLX200.isVisibleTo(form_));
        QVERIFY(!form_->GBOther.isVisibleTo(form_));
    }

    void theNexstarModelListNamesTheFourFormatsAndRestoresEach()
    {
        const QStringList models = {"32 bit, CGE-Nexstar GPS", "16 bit, Nexstar i", "16 bit raw, Nexstar",
                                    "32 bit SynScan compatible"};
        // The count is checked first, so an extra entry at the end of the list fails as well as a
        // wrong text.
        QCOMPARE(form_->CBCGEModel.ItemCount(), int(models.size()));
        for (int i = 0; i < models.size(); ++i)
            QCOMPARE(form_->CBCGEModel.Item(i), models[i]);
        // The stored model comes back in a new window, the SynScan one included.
        for (int32_t model = 0; model < 4; ++model) {
            // The option is set when the old window is gone and before the new one exists, so the
            // index can only come from the stored model. form_ always points to the latest window,
            // which cleanup() deletes.
            delete form_;
            GlobalOptions.Telescope.CGEModel = model;
            form_ = vcl::CreateForm<TFormGUITelescope>();
            form_->Show();
            QCOMPARE(form_->CBCGEModel.ItemIndex(), model);
            QCOMPARE(form_->CBCGEModel.Text(), models[model]);
        }
    }

    void setupOfTheSiteOpensTheObservatoryPageOfTheOptions()
    {
        // The options dialog has to exist before the button is clicked, since the hook recognises
        // it by its address. The unique_ptr owns it for the length of the case.
        std::unique_ptr<TFormOptions> options(vcl::CreateForm<TFormOptions>(nullptr));
        form_->PageTele.setCurrentWidget(&form_->TSGoto);
        QVERIFY(form_->ButSetupAltAzi.isVisibleTo(form_));
        // The options dialog shows the observatory page; there the site is set.
        QWidget* shownPage = nullptr;
        // The hook plays the user while the dialog is modal: it notes the page on show, sets a
        // latitude and closes with OK. Other modal forms are passed over.
        vcl::SetModalHook([&](vcl::TForm& shown) {
            if (&shown != options.get()) return;
            shownPage = options->PCOptions.currentWidget();
            GlobalOptions.Observatory.Lat = 48.5;
            options->SetModalResult(vcl::mrOk);
        });
        form_->ButSetupAltAzi.Click();
        // The hook holds references to locals of this case, so it must be removed before they go
        // out of scope.
        vcl::SetModalHook(nullptr);
        // This count is absolute, while ui_ keeps its boxes from case to case. A case placed
        // before this one that leaves a box behind would break it; the target list case further
        // down compares with a count taken beforehand instead.
        QCOMPARE(ui_.Boxes.size(), size_t{1});
        QCOMPARE(ui_.Boxes[0].Caption, std::string("Altazimuth"));
        QCOMPARE(shownPage, &options->TabObservatory);
        // The button is offered only until the site is set; the latitude written by the hook makes
        // it disappear.
        QVERIFY(!form_->ButSetupAltAzi.isVisibleTo(form_));
    }

    void aSimulatorSlewToM51EndsWithTheIdleCaption()
    {
        // Entry 2 for the main mount and entry 3, the simulator, for the second one; the engine
        // then treats the guide mount as the main one, which GuideIsMain confirms.
        form_->CBProtocolA.SetItemIndex(2);
        form_->CBProtocolB.SetItemIndex(3);
        form_->ButConnect.Click();
        QVERIFY(form_->IsConnected());
        QVERIFY(form_->Engine().GuideIsMain());
        QVERIFY(form_->ButGo.isEnabled());
        QVERIFY(!form_->ButConnect.isEnabled());

        form_->PageTele.setCurrentWidget(&form_->TSGoto);
        TypeObject("M 51");
        QVERIFY(form_->Engine().ObjectValid);
        QCOMPARE(form_->Engine().ObjectName, std::string("M 51"));
        QCOMPARE(form_->LabGotoEQ.Text(), QStringLiteral("13 29 52.7  +47 11 43"));
        form_->ButGo.Click();
        // The seconds are compared by their first digit only, so the caption may round 52.7 either
        // way.
        QVERIFY(form_->windowTitle().startsWith(QStringLiteral("Slewing to  13 29 5")));
        QVERIFY(form_->windowTitle().endsWith(QStringLiteral(" ...")));
        QCOMPARE(form_->Engine().LastGotoName, std::string("M 51"));
        QCOMPARE(form_->CBObject.Item(0), QStringLiteral("M 51"));

        TTelescopeSimulator* simulator = TelescopeSimulatorWindow();
        QVERIFY(simulator != nullptr);
        // Each round moves the manual clock by 200 ms and then runs the simulator's motion step by
        // hand. The limit of 2000 rounds, 400 s of manual time, makes a slew that never ends fail
        // at the check below instead of hanging the run.
        for (int32_t i = 0; i < 2000 && form_->Engine().IsSlewing(); ++i) {
            vcl::AdvanceTimers(200);
            simulator->TimerGotoTimer();
        }
        QVERIFY(!form_->Engine().IsSlewing());
        QCOMPARE(form_->windowTitle(), QStringLiteral("Telescope control"));
        QCOMPARE(form_->LabEQ.Text(), QStringLiteral("13 29 52.7  +47 11 43"));
        double ra = 0, dec = 0;
        QVERIFY(form_->ReadRaDec(ra, dec));
        // ReadRaDec gives hours: 13.49797 h times 15 is 202.4696 degrees. The tolerance of 0.001
        // degrees is 3.6 arc seconds.
        QVERIFY(std::abs(ra * 15.0 - 202.4696) < 1e-3);
    }

    // Connected by a click, the window shows where the simulator points
    // straight away, and follows it on the status timer with no slew under
    // way, whatever page is shown.
    void thePositionShowsFromTheConnectOn()
    {
        QTest::mouseClick(&form_->ButConnect, Qt::LeftButton);
        QVERIFY(form_->IsConnected());
        QCOMPARE(form_->PageTele.currentWidget(), &form_->TSSetup);
        // Reads the mount directly, past the label, and formats the answer as the label does. A
        // failed read yields a text that no position can equal, so the comparison fails visibly.
        const auto mountText = [this] {
            double ra = 0, dec = 0;
            if (!form_->Engine().Main()->ReadRaDec(ra, dec)) return QStringLiteral("no position");
            return QString::fromStdString(RADecToText(ra * 15.0, dec));
        };
        // Guards the next check: with a mount at zero, a label that was merely filled with zeros
        // would pass too.
        QVERIFY(mountText() != QString::fromStdString(RADecToText(0.0, 0.0)));
        QCOMPARE(form_->LabEQ.Text(), mountText());

        // The mount is moved by hand: the next status pass shows it.
        TTelescopeSimulator* simulator = TelescopeSimulatorWindow();
        QVERIFY(simulator != nullptr);
        // The position is in hours: 3.937 h is 3 h 56.22 min, or 03 56 13.2, hence the prefix
        // checked below.
        simulator->PositionRa = 3.937;
        simulator->PositionDec = 5.152;
        // 1300 ms of manual time is enough for one status pass to fall due; the other cases use
        // the same step for the same purpose.
        vcl::AdvanceTimers(1300);
        QVERIFY(!form_->Engine().IsSlewing());
        QCOMPARE(form_->LabEQ.Text(), mountText());
        QVERIFY(form_->LabEQ.Text().startsWith(QStringLiteral("03 56 13")));
    }

    // The status pass of a mount that takes 4 s to answer leaves the window
    // answering: the pass returns at once, clicks and timers go on while the
    // read hangs, and the position shows when it comes.
    void aSilentAlpacaMountLeavesTheWindowAnswering()
    {
        // Must be in place before the status pass, so that a late answer can get from the poll
        // back to the window.
        InstallDevicePollDelivery();
        test::TFakeAlpacaServer server;
        ConnectAlpaca(server);
        const QString before = form_->LabEQ.Text();
        // The fault is set only after the connect, which does its own read of the right ascension
        // and has to succeed at once.
        server.StallMs = 4000;
        server.SetValue("RightAscension", "7.25");
        server.SetFault("RightAscension", test::TFakeAlpacaServer::TFault::Stall);
        test::TEventLoopWatch watch;
        vcl::AdvanceTimers(1300);
        // The old text directly after the pass shows that the pass came back without waiting for
        // the stalled read.
        QCOMPARE(form_->LabEQ.Text(), before);

        QTabBar* tabs = form_->PageTele.tabBar();
        // A real click on the tab, made while the read still hangs, shows that input is handled in
        // the meantime.
        QTest::mouseClick(tabs, Qt::LeftButton, {},
                          tabs->tabRect(form_->PageTele.indexOf(&form_->TSGoto)).center());
        QCOMPARE(form_->PageTele.currentWidget(), &form_->TSGoto);
        // Later passes ask nothing of a mount that has not answered yet.
        vcl::AdvanceTimers(1300);
        // This waits in real time with the event loop running, up to 10 s against a stall of 4 s.
        // 7.25 h is 108.75 degrees.
        QTRY_COMPARE_WITH_TIMEOUT(form_->LabEQ.Text(), QString::fromStdString(RADecToText(7.25 * 15.0, 45.0)),
                                  10000);
        const auto stalls = server.Stalls();
        // Two passes have fallen due but only one request was held, so the second pass did not
        // queue another read behind the first.
        QCOMPARE(stalls.size(), size_t(1));
        const QString still = watch.StoodStillThrough(stalls);
        QVERIFY2(still.isEmpty(), qPrintable(still));
        int32_t reads = 0;
        for (const test::TFakeAlpacaServer::TRequest& request : server.Requests())
            reads += request.Member == "rightascension" ? 1 : 0;
        // The connect's read and the one pass's.
        QCOMPARE(reads, 2);
    }

    // A read the mount answers only after 4 s, on each path that reads it
    // while the window is up: the event loop never stands still for it, and
    // what the mount told shows when it comes.
    void aHangingReadHoldsNoWindow_data()
    {
        // "path" selects the way through the window and "member" the Alpaca property that hangs.
        // Both rows of the panel take the same path, so a new property of that panel needs only a
        // new row.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("member");
        QTest::newRow("Alt/Az labels of the Move page") << "altaz"
                                                        << "Azimuth";
        QTest::newRow("Park & Tracking panel opened") << "track"
                                                      << "Tracking";
        QTest::newRow("Park & Tracking panel, park state") << "track"
                                                           << "AtPark";
    }
    void aHangingReadHoldsNoWindow()
    {
        QFETCH(QString, path);
        QFETCH(QString, member);
        InstallDevicePollDelivery();
        test::TFakeAlpacaServer server;
        server.SetValue("Azimuth", "123.5");
        server.SetValue("Altitude", "42.25");
        server.SetValue("Tracking", "true");
        server.SetValue("AtPark", "false");
        server.SetValue("AtHome", "false");
        ConnectAlpaca(server);
        server.StallMs = 4000;
        // Only the member of the current row stalls; the others answer at once with the values set
        // above.
        server.SetFault(member.toStdString(), test::TFakeAlpacaServer::TFault::Stall);
        test::TEventLoopWatch watch;
        if (path == "altaz") {
            QTest::mouseClick(&form_->ButOtherOptions, Qt::LeftButton);
            QTest::mouseClick(&form_->RBAltazRead, Qt::LeftButton);
            QTest::mouseClick(&form_->ButOptionsClose, Qt::LeftButton);
            // The labels are read only if this option is on, so the case makes sure that the
            // clicks on the options panel really stored it.
            QVERIFY(GlobalOptions.Telescope.ReadAziAlt);
            QTabBar* tabs = form_->PageTele.tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {},
                              tabs->tabRect(form_->PageTele.indexOf(&form_->TSMove)).center());
            QCOMPARE(form_->PageTele.currentWidget(), &form_->TSMove);
            vcl::AdvanceTimers(1300);
            QTRY_COMPARE_WITH_TIMEOUT(form_->LabAZ.Text(), QString::fromStdString(AzAltText(123.5, 42.25)),
                                      10000);
        } else {
            QTest::mouseClick(&form_->ButParkAndTracking, Qt::LeftButton);
            // The buttons are there as soon as the panel opens, while the state labels appear only
            // with the mount's answer, hence the timed wait for LabTracking.
            QVERIFY(form_->ButPark.isVisible());
            QTRY_VERIFY_WITH_TIMEOUT(form_->LabTracking.isVisible(), 10000);
            QCOMPARE(form_->LabTracking.Text(), QStringLiteral("Tracking"));
            QCOMPARE(form_->LabAtPark.Text(), QStringLiteral("NOT parked"));
            QCOMPARE(form_->LabAtHome.Text(), QStringLiteral("NOT at home"));
        }
        const auto stalls = server.Stalls();
        // Without a held request the watch would have nothing to judge and the case would pass
        // without testing anything.
        QVERIFY(!stalls.empty());
        const QString still = watch.StoodStillThrough(stalls);
        QVERIFY2(still.isEmpty(), qPrintable(still));
    }

    // The Park & Tracking panel's tracking switch reaches an Alpaca mount
    // once; the caption tells the write under way and goes back to the
    // window's name when the mount took it.
    void theTrackingSwitchReachesTheMountOnce()
    {
        InstallDevicePollDelivery();
        test::TFakeAlpacaServer server;
        server.SetValue("Tracking", "true");
        server.SetValue("AtPark", "false");
        server.SetValue("AtHome", "false");
        ConnectAlpaca(server);
        QTest::mouseClick(&form_->ButParkAndTracking, Qt::LeftButton);
        QVERIFY(form_->ButTrackOff.isVisible());
        // Drops the traffic of the connect and of opening the panel, so the counts below cover
        // only what the click causes.
        server.ClearRequests();
        QTest::mouseClick(&form_->ButTrackOff, Qt::LeftButton);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Sending command ..."));
        QTRY_COMPARE_WITH_TIMEOUT(TrackingWrites(server, "False"), 1, 5000);
        // The lambda is called anew on each try, and each call moves the manual timers by one
        // second. The wait itself runs the event loop but not those timers, and the caption needs
        // both to go back.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                vcl::AdvanceTimers(1000);
                return form_->windowTitle() == QStringLiteral("Telescope control");
            }(),
            5000);
        // Counted again after the timer passes, to show that none of them repeated the write.
        QCOMPARE(TrackingWrites(server, "False"), 1);
    }

    // A mount silent past the time-out on the tracking switch: the click
    // returns at once, the caption tells the write under way while the
    // window goes on answering, then "ERROR"; the switch was sent once. (A
    // click that waited for the mount would stand the loop still for the
    // whole 10 s time-out.)
    void aTrackingSwitchGettingNoAnswerHoldsNoWindow()
    {
        InstallDevicePollDelivery();
        InstallLongCallWait();
        test::TFakeAlpacaServer server;
        server.SetValue("Tracking", "false");
        server.SetValue("AtPark", "false");
        server.SetValue("AtHome", "false");
        ConnectAlpaca(server);
        QTest::mouseClick(&form_->ButParkAndTracking, Qt::LeftButton);
        QVERIFY(form_->ButTrackOn.isVisible());
        // The panel's own read of Tracking has to be finished here. The fault set below applies to
        // the same member and would otherwise catch that read instead of the write.
        QTRY_VERIFY_WITH_TIMEOUT(form_->LabTracking.isVisible(), 5000);
        // Longer than the 10 s time-out, so the call gives up before the server answers; the 15 s
        // wait below leaves room for that.
        server.StallMs = 12000;
        server.SetFault("Tracking", test::TFakeAlpacaServer::TFault::Stall);
        server.ClearRequests();
        test::TEventLoopWatch watch;
        QTest::mouseClick(&form_->ButTrackOn, Qt::LeftButton);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Sending command ..."));
        QTRY_COMPARE_WITH_TIMEOUT(form_->windowTitle(), QStringLiteral("ERROR"), 15000);
        QCOMPARE(server.Stalls().size(), size_t(1));
        const QString still = watch.StoodStillThrough(server.Stalls(), std::chrono::milliseconds(5000));
        QVERIFY2(still.isEmpty(), qPrintable(still));
        QCOMPARE(TrackingWrites(server, "True"), 1);
        // A command that fails by time-out does not end the connection.
        QVERIFY(form_->IsConnected());
    }

    // Counts the PUT requests for one member, whatever their parameters. The name has to be given
    // in lower case, as the server records it.
    static int32_t Puts(const test::TFakeAlpacaServer& server, const std::string& member)
    {
        int32_t puts = 0;
        for (const test::TFakeAlpacaServer::TRequest& request : server.Requests())
            puts += request.Method == "PUT" && request.Member == member ? 1 : 0;
        return puts;
    }

    // A GOTO (its target writes and the slew) and an unpark of a mount that
    // takes 1.2 s for each: the clicks wait for the mount while the event
    // loop goes on through each of the mount's answers, and each command
    // reaches the mount once.
    void aSlowMountsGotoAndUnparkHoldNoWindow()
    {
        InstallDevicePollDelivery();
        InstallLongCallWait();
        test::TFakeAlpacaServer server;
        server.SetValue("Tracking", "true");
        server.SetValue("AtPark", "true");
        server.SetValue("AtHome", "false");
        ConnectAlpaca(server);
        QTabBar* tabs = form_->PageTele.tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {},
                          tabs->tabRect(form_->PageTele.indexOf(&form_->TSGoto)).center());
        TypeObject("M 51");
        QVERIFY(form_->ButGo.isEnabled());
        // Four stalled calls of 1.2 s add up to about 4.8 s, which the event loop has to get
        // through without standing still.
        server.StallMs = 1200;
        for (const char* member :
             {"TargetRightAscension", "TargetDeclination", "SlewToTargetAsync", "Unpark"})
            server.SetFault(member, test::TFakeAlpacaServer::TFault::Stall);
        server.ClearRequests();
        test::TEventLoopWatch watch;
        QTest::mouseClick(&form_->ButGo, Qt::LeftButton);
        // Checked without a timed wait: the click returns only when the target writes and the slew
        // command have been answered.
        QVERIFY(form_->Engine().IsSlewing());
        QCOMPARE(Puts(server, "slewtotargetasync"), 1);
        QTest::mouseClick(tabs, Qt::LeftButton, {},
                          tabs->tabRect(form_->PageTele.indexOf(&form_->TSSetup)).center());
        QTest::mouseClick(&form_->ButParkAndTracking, Qt::LeftButton);
        QVERIFY(form_->ButUnpark.isVisible());
        QTest::mouseClick(&form_->ButUnpark, Qt::LeftButton);
        QCOMPARE(Puts(server, "unpark"), 1);
        std::vector<std::string> held;
        for (const test::TFakeAlpacaServer::TStall& stall : server.Stalls())
            held.push_back(stall.Member);
        // Sorted because the check is about which calls were held, each one once, and not about
        // their order.
        std::sort(held.begin(), held.end());
        QCOMPARE(held, (std::vector<std::string>{"slewtotargetasync", "targetdeclination",
                                                 "targetrightascension", "unpark"}));
        const QString still = watch.StoodStillThrough(server.Stalls());
        QVERIFY2(still.isEmpty(), qPrintable(still));
        QCOMPARE(Puts(server, "targetrightascension"), 1);
        // The slew goes through the two target properties and SlewToTargetAsync, so the variant
        // with coordinates must not be sent in addition.
        QCOMPARE(Puts(server, "slewtocoordinates"), 0);
    }

    // A park the mount never answers shows the Device window; its Stop,
    // clicked, ends the call while the mount still holds it, and the window
    // tells the failure.
    void theDeviceWindowsStopEndsAParkThatGetsNoAnswer()
    {
        InstallLongCallWait();
        test::TFakeAlpacaServer server;
        ConnectAlpaca(server);
        // Far longer than the case should last, so that only the Stop button can end the call in
        // good time.
        server.StallMs = 60000;
        server.SetFault("Park", test::TFakeAlpacaServer::TFault::Stall);
        QTest::mouseClick(&form_->ButParkAndTracking, Qt::LeftButton);
        QVERIFY(form_->ButPark.isVisible());

        // Stop, clicked once the Device window stands and the mount holds
        // the park.
        QString state;
        bool stopped = false;
        // The click on Park does not return until the call is over, so Stop has to be pressed from
        // a timer that fires inside that wait. It is a plain QTimer, which runs in real time and
        // does not depend on the manual clock. It is declared after the variables it captures and
        // is therefore destroyed before them.
        QTimer stopper;
        stopper.setInterval(20);
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            // An empty stall list means that the park has not reached the server yet; stopping
            // then would not test a call that the mount holds.
            if (stopped || server.Stalls().empty()) return;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(widget);
                if (dialog == nullptr || !dialog->isVisible() || dialog->windowTitle() != "Device") continue;
                if (const auto* label = dialog->findChild<QLabel*>()) state = label->text();
                for (QPushButton* button : dialog->findChildren<QPushButton*>())
                    if (button->text() == "Stop" && !stopped) {
                        // Set before the click, because the click can run events and bring the
                        // timer in again.
                        stopped = true;
                        QTest::mouseClick(button, Qt::LeftButton);
                    }
            }
        });
        stopper.start();
        QTest::mouseClick(&form_->ButPark, Qt::LeftButton);
        QCOMPARE(state, QStringLiteral("Parking ..."));
        QVERIFY(stopped);
        QCOMPARE(server.Stalls().size(), size_t(1));
        // The server still owes its answer, so it was Stop that ended the call and not a late
        // reply.
        QVERIFY(!server.Stalls()[0].Answered());
        QCOMPARE(form_->windowTitle(), QStringLiteral("ERROR"));
        QVERIFY(form_->IsConnected());
        bool deviceWindowLeft = false;
        for (QWidget* widget : QApplication::topLevelWidgets())
            deviceWindowLeft = deviceWindowLeft || (widget->isVisible() && widget->windowTitle() == "Device");
        QVERIFY(!deviceWindowLeft);
    }

    // M31 comes from the program's own NGC table when the OpenNGC download
    // is absent: the GOTO field takes it and the slew ends on it.
    void aGotoToM31WithTheProgramsTable()
    {
        QVERIFY(QFile::remove(folder_.path() + "/Catalog/OpenNGC/NGC.csv"));
        QVERIFY(QFile::copy(QStringLiteral(ORVETICA_TEST_DATA "/../../resources/atlas/orvetic6.dat"),
                            folder_.path() + "/orvetic6.dat"));
        // Both catalogue holders are reset after the files are exchanged and before a name is
        // typed, so that the lookup does not use tables loaded by an earlier case.
        ResetNGCInstance();
        ResetDeepSkyTable();
        QTest::mouseClick(&form_->ButConnect, Qt::LeftButton);
        QVERIFY(form_->IsConnected());
        QTabBar* tabs = form_->PageTele.tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {},
                          tabs->tabRect(form_->PageTele.indexOf(&form_->TSGoto)).center());
        QCOMPARE(form_->PageTele.currentWidget(), &form_->TSGoto);
        TypeObject("M31");
        QVERIFY(form_->Engine().ObjectValid);
        // The prefix admits any value from 40 to 49 seconds, so the case does not depend on the
        // last digit in the table. The declination check below leaves the minutes open from 10 to
        // 19 in the same way.
        QVERIFY(form_->LabGotoEQ.Text().startsWith(QStringLiteral("00 42 4")));
        // Counted before the click, so that the comparison after it proves the GOTO raised no
        // message box.
        const size_t boxes = ui_.Boxes.size();
        QTest::mouseClick(&form_->ButGo, Qt::LeftButton);
        QCOMPARE(ui_.Boxes.size(), boxes);
        QVERIFY(form_->Engine().IsSlewing());
        TTelescopeSimulator* simulator = TelescopeSimulatorWindow();
        QVERIFY(simulator != nullptr);
        for (int32_t i = 0; i < 2000 && form_->Engine().IsSlewing(); ++i) {
            vcl::AdvanceTimers(200);
            simulator->TimerGotoTimer();
        }
        QVERIFY(!form_->Engine().IsSlewing());
        QVERIFY2(form_->LabEQ.Text().startsWith(QStringLiteral("00 42 4")), qPrintable(form_->LabEQ.Text()));
        QVERIFY2(form_->LabEQ.Text().contains(QStringLiteral("+41 1")), qPrintable(form_->LabEQ.Text()));
    }

    void theSyncGroupClosesWhenTheMountGoesAway()
    {
        form_->ButConnect.Click();
        form_->PageTele.setCurrentWidget(&form_->TSGoto);
        TypeObject("12 00 +10");
        form_->ButSyncMode.Click();
        QVERIFY(form_->GBSync.isVisibleTo(form_));
        QVERIFY(form_->ButSyncObject.isEnabled());
        // The sync button carries the typed text itself, so the user sees what the mount would be
        // synchronised on.
        QCOMPARE(form_->ButSyncObject.Text(), QStringLiteral("12 00 +10"));
        form_->ButDisconnect.Click();
        QVERIFY(!form_->IsConnected());
        // Disconnecting while the sync group is open has to close it and bring the GOTO group
        // back, although its own button was not used.
        QVERIFY(!form_->GBSync.isVisibleTo(form_));
        QVERIFY(form_->GBGoto.isVisibleTo(form_));
        QVERIFY(!form_->ButGo.isEnabled());
        QCOMPARE(form_->windowTitle(), QStringLiteral("Telescope control"));
    }

    void aHostileTargetListOpenedFromTheGotoPageNamesItsLine()
    {
        QFile list(folder_.path() + "/hostile.txt");
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("// night\r\n\"M 31\" 00 42 44.3 +41 16 09\r\n\"Bad\" -1e308 -1e308 -1e308  -1 -1 -1\r\n");
        list.close();
        QTabBar* tabs = form_->PageTele.tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {},
                          tabs->tabRect(form_->PageTele.indexOf(&form_->TSGoto)).center());
        QVERIFY(form_->ButGotoOpen.isVisible());
        // Earlier cases of this window leave their boxes and beeps behind.
        const size_t boxes = ui_.Boxes.size();
        const size_t dialogs = ui_.FileDialogs.size();
        const int32_t beeps = ui_.Beeps;
        ui_.FileAnswers.clear();
        // The answer the recorder gives to the next file dialog. The list is emptied first so that
        // a leftover answer cannot be taken instead.
        ui_.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{list.fileName().toStdString()}});
        QTest::mouseClick(&form_->ButGotoOpen, Qt::LeftButton);
        QCOMPARE(ui_.FileDialogs.size(), dialogs + 1);
        QCOMPARE(ui_.Boxes.size(), boxes + 1);
        QCOMPARE(ui_.Boxes.back().Caption, std::string("Target list"));
        QCOMPARE(ui_.Boxes.back().Text,
                 std::string("Cannot read line 3:\r\"Bad\" -1e308 -1e308 -1e308  -1 -1 -1"));
        QCOMPARE(ui_.Beeps, beeps);
        // The target read before the bad line stays in the list.
        QCOMPARE(form_->LBTargets.ItemCount(), 1);
    }

    void ctrlEnterAddsTheObjectAndTheListTakesItBack()
    {
        form_->PageTele.setCurrentWidget(&form_->TSGoto);
        TypeObject("12 00 +10");
        QTest::keyClick(form_->CBObject.lineEdit(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(form_->Engine().TargetList.Count(), 1);
        // An object typed as bare coordinates gets a running name; the first one is Ob001.
        QCOMPARE(form_->Engine().TargetList.GetItem(0)->Name, std::string("Ob001"));
        QCOMPARE(form_->CBObject.Text(), QString());
        QCOMPARE(form_->LBTargets.ItemCount(), 1);

        form_->LBTargets.SetItemIndex(0);
        // The click handler is called by hand after the row is selected. It puts name and position
        // back into the field, now with seconds: "12 00" returns as "12 00 00".
        form_->LBTargetsClick();
        QVERIFY(form_->CBObject.Text().startsWith(QStringLiteral("Ob001  |  12 00 00")));
        QVERIFY(form_->Engine().ObjectValid);
        QCOMPARE(form_->Engine().ObjectName, std::string("Ob001"));

        // The running target's row is tinted green.
        form_->Engine().TargetList.SetCurrent(form_->Engine().TargetList.GetItem(0));
        // The selection is taken away so that its highlight does not cover the tint.
        form_->LBTargets.SetItemIndex(-1);
        const QRect row = form_->LBTargets.visualItemRect(form_->LBTargets.item(0));
        // The pixel is taken four from the right edge at half height, away from the start of the
        // text. Green must lead red and blue by more than 40, which leaves the exact shade open.
        const QColor tint =
            form_->LBTargets.viewport()->grab().toImage().pixelColor(row.right() - 4, row.center().y());
        QVERIFY2(tint.green() > tint.red() + 40 && tint.green() > tint.blue() + 40, qPrintable(tint.name()));
        form_->Engine().TargetList.SetCurrent(nullptr);
        form_->LBTargets.SetItemIndex(0);

        // Called by hand to bring the menu entries up to date for the selected row, as opening the
        // menu would.
        form_->PMListPopup();
        QVERIFY(form_->MenuDelete1.Enabled());
        QVERIFY(form_->MenuCreateScript1.Enabled());
        QVERIFY(form_->ButGotoSeq.isEnabled());
        QTest::keyClick(&form_->LBTargets, Qt::Key_Delete);
        QCOMPARE(form_->Engine().TargetList.Count(), 0);
        QCOMPARE(form_->LBTargets.ItemCount(), 0);
    }

    void everyGenericMessageIsAnswered170()
    {
        for (const int32_t code : {11, 2, 0}) {
            // The broadcast returns one answer per receiver. A size of one shows that this window
            // alone listens, and the three codes show that the answer does not depend on the code.
            const std::vector<int32_t> answers = platform::BroadcastMessage("OV_GENERIC", code, 0);
            QCOMPARE(answers.size(), size_t(1));
            QCOMPARE(answers[0], 170);
        }
    }

    void theCameraWindowMakesItAndShowsItFromItsTelescopeButton()
    {
        // The window from init() has to go, so that the one found below can only be the camera
        // window's own. With form_ null, cleanup() has nothing left to delete.
        delete form_;
        form_ = nullptr;
        GlobalOptions.Camera.MultiThreadedCCD = false;
        GlobalOptions.Camera.MultiThreadedGUD = false;
        InstallFormGUIMain();
        FormGUIMainMaker()();
        auto* camera = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        QVERIFY(camera != nullptr);
        TFormGUITelescope* telescope = camera->Telescope();
        QVERIFY(telescope != nullptr);
        QVERIFY(FormGUITelescope() == telescope);
        // The camera window makes the telescope window hidden; only its button shows it.
        QVERIFY(!telescope->isVisible());
        QVERIFY(camera->ButTel.isEnabled());
        camera->ButTel.Click();
        QVERIFY(telescope->isVisible());
        QVERIFY(telescope->Placed);
        QCOMPARE(telescope->CBProtocolA.Item(0), QStringLiteral("Camera 1 relays"));
        // Deleting the camera window takes the telescope window with it, as the last check
        // confirms. The maker is cleared so that later cases cannot create a camera window through
        // it.
        delete camera;
        FormGUIMainMaker() = nullptr;
        QVERIFY(FormGUITelescope() == nullptr);
    }

private:
    // The clock starts at 300000 once and is not set back between cases, so a case may rely on
    // elapsed time only, not on a fixed reading.
    platform::TManualClock clock_{300000};
    vcl::TRecordingUiServices ui_;
};

} // namespace

// Provides the program's entry point for this class. The moc file has to be included after it
// because a class with Q_OBJECT is defined in this source file and not in a header.
ORVETICA_GUI_TEST_MAIN(TestFormGUITelescope)
#include "tst_FormGUITelescope.moc"
