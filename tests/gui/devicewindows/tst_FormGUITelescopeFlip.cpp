// The telescope window's "M. Flip" and "Center" pages offscreen, on the
// mount simulator and manual timers.

#include "gui/support/GuiTestMain.h"

#include "base/TimeUTC.h"
#include "base/geometry/PositionalAstronomy.h"
#include "base/options/TOVOptions.h"
#include "devices/TelescopeSimulator.h"
#include "devicewindows/fGUITelescope.h"
#include "platform/Clock.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QtTest>

using namespace ov;

namespace {

// The site's longitude, used both in the options and in PlaceMount. The two have to agree, or the
// mount would stand at another hour angle than the window works out.
constexpr double kFlipPageLongitude = 5.0;

// Each case gets a fresh window on a fixed site with the pier side set to 1. Cases connect the
// simulator themselves, since some check the window before a connection. Clock and recorder are
// shared by all cases, and init() empties the recorder.
class TestFormGUITelescopeFlip : public QObject
{
    Q_OBJECT

    TFormGUITelescope* form_ = nullptr;
    platform::TManualClock clock_{300000};
    vcl::TRecordingUiServices ui_;

    // Tells whether the page has a visible tab, which is not the same as being the current page.
    bool TabShown(QWidget& page) { return form_->PageTele.isTabVisible(form_->PageTele.indexOf(&page)); }
    void ConnectSimulator()
    {
        form_->CBProtocolA.SetItemIndex(2);
        form_->CBProtocolB.SetItemIndex(3);
        form_->ButConnect.Click();
        QVERIFY(form_->IsConnected());
    }
    // The simulated mount at an hour angle of Seconds, standing still there.
    static void PlaceMount(double seconds)
    {
        TTelescopeSimulator* sim = TelescopeSimulatorWindow();
        QVERIFY(sim != nullptr);
        // The hour angle of right ascension 0 is the local sidereal time, and right ascension is
        // that time minus the hour angle. With seconds = -1200.5 the mount gets a right ascension
        // about 20 minutes ahead of sidereal time and so stands east of the meridian.
        double ra = HourAngleDeg(0.0, kFlipPageLongitude, NowUTCJulian()) / 15.0 - seconds / 3600.0;
        double dec = 30.0;
        // The subtraction can leave the range of a right ascension, for instance just after
        // sidereal time 0, so it is brought back first.
        NormalizeRADec(ra, dec);
        sim->SyncTo(ra, dec);
        // The target is set to the position reached, so that the simulator has no way left to go
        // and does not drive off.
        sim->TargetRa = sim->PositionRa;
        sim->TargetDec = sim->PositionDec;
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        // Boxes and answers of the previous case are dropped, which allows the cases below to
        // compare with absolute counts and to queue answers from an empty list.
        ui_.Boxes.clear();
        ui_.Answers.clear();
        vcl::SetUiServices(&ui_);
        platform::SetClock(&clock_);
        vcl::SetManualTimers(&clock_);
        TelSimuRandom() = [] { return 0.5; };
        GlobalOptions.Telescope.ShowSimulator = false;
        GlobalOptions.Observatory.Lon = kFlipPageLongitude;
        GlobalOptions.Observatory.Lat = 50.0;
        // 1 is the west side of the pier and 0 the east side, as the manual panel case shows.
        // Starting from 1 makes a completed flip visible as 0.
        GlobalOptions.Debug.SideOfPier = 1;
        form_ = vcl::CreateForm<TFormGUITelescope>();
        form_->Show();
    }
    void cleanup()
    {
        delete form_;
        form_ = nullptr;
        ReleaseTelescopeSimulatorWindow();
        TelSimuRandom() = {};
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
    }

    void theFlipPageIsHiddenUntilTheSetupButtonAsksForIt()
    {
        QVERIFY(!TabShown(form_->TabMeridian));
        QVERIFY(TabShown(form_->TSCenter));
        QCOMPARE(form_->PageTele.tabText(0), QStringLiteral("Center"));
        QCOMPARE(form_->LabMeridian.Text(), QStringLiteral("Not active"));
        QCOMPARE(form_->ButMerStart.Text(), QStringLiteral("Start monitoring"));
        ConnectSimulator();
        QVERIFY(form_->ButMeridian.isEnabled());
        form_->ButMeridian.Click();
        QVERIFY(TabShown(form_->TabMeridian));
        QCOMPARE(form_->PageTele.currentWidget(), &form_->TabMeridian);
    }

    void theFlipTimeEditNamesItsSideOfTheMeridianAndIsStoredOnThePage()
    {
        form_->ButMeridian.Click();
        // The sign of the minutes decides the text: negative is before the meridian, positive
        // after it, and zero has a text of its own. The value goes into the options at once,
        // without a separate confirmation.
        const struct
        {
            double Minutes;
            const char* Text;
        } cases[] = {{0, "(at meridian)"}, {-15, "(before meridian)"}, {20, "(after meridian)"}};
        for (const auto& c : cases) {
            form_->EdMerTime.SetValue(c.Minutes);
            QCOMPARE(form_->LabAtMer.Text(), QString(c.Text));
            QCOMPARE(GlobalOptions.Telescope.MeridianTime, c.Minutes);
        }
        form_->RBMerMethodGoto.setChecked(true);
        QVERIFY(GlobalOptions.Telescope.MeridianMethodGoto);
        form_->CBMerCenter.SetChecked(true);
        QVERIFY(GlobalOptions.Telescope.MeridianCenter);
    }

    void startCountsDownOnTheTimerAndStopEndsIt()
    {
        ConnectSimulator();
        form_->ButMeridian.Click();
        // 20 minutes before the meridian, so that monitoring starts but no flip falls due during
        // the case.
        PlaceMount(-1200.5);
        form_->ButMerStart.Click();
        QVERIFY(ui_.Boxes.empty());
        QVERIFY(form_->MeridianMonitorOn());
        QCOMPARE(form_->ButMerStart.Text(), QStringLiteral("STOP"));
        QVERIFY(!form_->EdMerTime.isEnabled());
        vcl::AdvanceTimers(1000);
        // Hour angle and countdown are equal because the flip time stands at the meridian; another
        // flip time would shift the countdown only.
        QCOMPARE(form_->LabMeridian.Text(), QStringLiteral("HA = 00:20:00 East    Timer = 00:20:00"));
        QVERIFY(!form_->MeridianFlipBusy());

        // The same button ends monitoring. Caption, label and the locked time edit all have to
        // return to their state from before the start, and the timer must be off.
        form_->ButMerStart.Click();
        QVERIFY(!form_->MeridianMonitorOn());
        QCOMPARE(form_->ButMerStart.Text(), QStringLiteral("Start monitoring"));
        QCOMPARE(form_->LabMeridian.Text(), QStringLiteral("Not active"));
        QVERIFY(form_->EdMerTime.isEnabled());
        QVERIFY(!form_->TimerMeridian.Enabled());
    }

    void aScriptStartShowsThePageAndTheFlipRunsOnTheTimers()
    {
        ConnectSimulator();
        // A minute past the meridian, so the flip is due as soon as monitoring runs.
        PlaceMount(60.5);
        QVERIFY(form_->CheckMeridianSetup(true));
        QVERIFY(TabShown(form_->TabMeridian));
        form_->PageTele.setCurrentWidget(&form_->TabMeridian);
        // Opened on purpose, so that the closing of the panel by the flip can be seen.
        form_->ButMerManCheck.Click();
        QVERIFY(form_->GBMerManual.isVisibleTo(form_));
        // The flip closes the manual panel when it begins.
        vcl::AdvanceTimers(2000);
        QVERIFY(form_->MeridianFlipBusy());
        QVERIFY(!form_->GBMerManual.isVisibleTo(form_));
        QVERIFY(form_->GBMerOptions.isVisibleTo(form_));
        TTelescopeSimulator* sim = TelescopeSimulatorWindow();
        // The monitor switches itself off when the flip is complete, which ends the loop. The
        // limit of 200 rounds, 40 s of manual time, turns a flip that gets stuck into a failed
        // check.
        for (int32_t i = 0; i < 200 && form_->MeridianMonitorOn(); ++i) {
            vcl::AdvanceTimers(200);
            sim->TimerGotoTimer();
        }
        QVERIFY(!form_->MeridianMonitorOn());
        QCOMPARE(GlobalOptions.Debug.SideOfPier, 0);
        QCOMPARE(form_->LabMeridian.Text(), QStringLiteral("Not active"));
    }

    void theManualPanelShowsTheSideOfPier()
    {
        ConnectSimulator();
        form_->ButMeridian.Click();
        form_->ButMerManCheck.Click();
        QVERIFY(form_->GBMerManual.isVisibleTo(form_));
        QVERIFY(!form_->GBMerOptions.isVisibleTo(form_));
        QCOMPARE(form_->LabMerPos.Text(), QStringLiteral("West"));
        QCOMPARE(form_->LabMerLook.Text(), QStringLiteral("(Looking East)"));
        // Only the button for the other side is enabled, so a flip to the side where the mount
        // already stands cannot be chosen.
        QVERIFY(form_->ButMerManEast.isEnabled());
        QVERIFY(!form_->ButMerManWest.isEnabled());

        // The button asks for confirmation, so the OK has to be queued before the click.
        ui_.Answers.push_back(vcl::IDOK);
        form_->ButMerManEast.Click();
        QCOMPARE(GlobalOptions.Debug.SideOfPier, 0);
        QVERIFY(!form_->GBMerManual.isVisibleTo(form_));
        form_->ButMerManCheck.Click();
        QCOMPARE(form_->LabMerPos.Text(), QStringLiteral("East"));
        QCOMPARE(form_->LabMerLook.Text(), QStringLiteral("(Looking West)"));
        form_->ButMerManClose.Click();
        QVERIFY(form_->GBMerOptions.isVisibleTo(form_));
    }

    void theCenterPageFollowsTheConnectionAndTheMode()
    {
        QVERIFY(!form_->ButCenterPlateOnly.isEnabled());
        QVERIFY(!form_->ButCenterPulse.isEnabled());
        ConnectSimulator();
        QVERIFY(form_->ButCenterPlateOnly.isEnabled());
        QVERIFY(form_->ButCenterPlateWindow.isEnabled());
        QVERIFY(form_->ButCenterGoto.isEnabled());
        QVERIFY(form_->ButCenterPulse.isEnabled());
        form_->CBCenterMode.SetItemIndex(TTelescopeControl::CenterReferenceImage);
        // The mode decides which plate-solve buttons are usable: the reference image allows only
        // the one with the window, and the selected point only the one without it. The handler is
        // called by hand after each change of the index.
        form_->CBCenterModeChange();
        QVERIFY(!form_->ButCenterPlateOnly.isEnabled());
        QVERIFY(form_->ButCenterPlateWindow.isEnabled());
        form_->CBCenterMode.SetItemIndex(TTelescopeControl::CenterSelectedPoint);
        form_->CBCenterModeChange();
        QVERIFY(form_->ButCenterPlateOnly.isEnabled());
        QVERIFY(!form_->ButCenterPlateWindow.isEnabled());
        form_->ButDisconnect.Click();
        QVERIFY(!form_->ButCenterPlateOnly.isEnabled());
        QVERIFY(!form_->ButCenterGoto.isEnabled());
    }

    void theManualCentringAsksForAPointAndTheMemoShowsTheSettings()
    {
        GlobalOptions.PlateSolve.FieldX = 30.0;
        GlobalOptions.PlateSolve.ErrorPercX = 3;
        GlobalOptions.PlateSolve.FlippedMode = 0;
        TelescopeShowCalibration();
        QCOMPARE(form_->MemoCenter.Text(), QStringLiteral("( 30.0 +- 3% )"));

        ConnectSimulator();
        form_->PageTele.setCurrentWidget(&form_->TSCenter);
        form_->ButModeCenterMan.Click();
        QVERIFY(form_->GBCenterManual.isVisibleTo(form_));
        QVERIFY(!form_->PanCenterPlateSolve.isVisibleTo(form_));
        // No point has been selected, so the click ends in a message and not in a movement.
        form_->ButCenterGoto.Click();
        QCOMPARE(ui_.Boxes.size(), size_t(1));
        QCOMPARE(QString::fromStdString(ui_.Boxes[0].Caption), QStringLiteral("Center"));
        QCOMPARE(QString::fromStdString(ui_.Boxes[0].Text), QStringLiteral("Select a point over the image"));
        form_->ButModeCenterPS.Click();
        QVERIFY(form_->PanCenterPlateSolve.isVisibleTo(form_));

        // "Center only" without an image: the steps end in the memo.
        form_->CBCenterMode.SetItemIndex(TTelescopeControl::CenterTelescope);
        form_->ButCenterPlateOnly.Click();
        const QStringList lines = form_->MemoCenter.Lines();
        // At least two lines are needed for the first and the last to be different ones. What
        // stands between them is left open.
        QVERIFY(lines.size() >= 2);
        QCOMPARE(lines.first(), QStringLiteral("Center:"));
        QCOMPARE(lines.last(), QStringLiteral("*** No image found ***"));
    }

    void fewReferenceStarsMarkTheEdit()
    {
        // Only the difference between the background colours at 8 and at 6 is checked, so the
        // colour itself may change without breaking the case.
        form_->EdCenterStars.SetValue(8);
        const QColor warned = form_->EdCenterStars.palette().color(QPalette::Base);
        form_->EdCenterStars.SetValue(6);
        QVERIFY(form_->EdCenterStars.palette().color(QPalette::Base) != warned);
        QCOMPARE(GlobalOptions.Telescope.CenterStars, 6);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestFormGUITelescopeFlip)
#include "tst_FormGUITelescopeFlip.moc"
