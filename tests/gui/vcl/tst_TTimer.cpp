/*
 * Checks TTimer against a manual clock, so that ticks depend on AdvanceTimers and not on real
 * time. Advancing moves the clock through the due times in order, and a handler that reads the
 * clock sees the moment its tick fell due. The tests cover the order of ticks, what restarts a
 * period, handlers that change or free timers, and ticks forced by FireTimer.
 */
#include "gui/support/GuiTestMain.h"

#include "platform/Clock.h"
#include "vcl/TForm.h"
#include "vcl/TTimer.h"

#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using namespace ov;
using namespace ov::vcl;

class TestTimer : public QObject
{
    Q_OBJECT

    platform::TManualClock clock_{1000};

private slots:
    void init()
    {
        // Earlier tests have moved the clock. Setting it back to 1000 lets the expected times be
        // written as fixed numbers.
        clock_.SetMs(1000);
        SetManualTimers(&clock_);
    }
    void cleanup() { SetManualTimers(nullptr); }

    void ticksFallDueInTimeOrder()
    {
        std::vector<std::string> log;
        TTimer fast, slow;
        fast.SetInterval(30);
        slow.SetInterval(50);
        fast.OnTimer = [&](TComponent* sender) {
            QCOMPARE(sender, &fast);
            log.push_back("fast@" + std::to_string(clock_.Ms()));
        };
        slow.OnTimer = [&](TComponent*) { log.push_back("slow@" + std::to_string(clock_.Ms())); };
        // One short of the first tick at 1030. The clock still moves on, to 1029, and the next
        // advance of 121 ends at 1150.
        AdvanceTimers(29);
        QVERIFY(log.empty());
        QCOMPARE(clock_.Ms(), 1029u);
        AdvanceTimers(121);
        // At 150 both are due: the one created first goes first.
        const std::vector<std::string> expected = {"fast@1030", "slow@1050", "fast@1060", "fast@1090",
                                                   "slow@1100", "fast@1120", "fast@1150", "slow@1150"};
        QCOMPARE(log, expected);
        QCOMPARE(clock_.Ms(), 1150u);
    }

    void settingEnabledOrIntervalStartsThePeriodAnew()
    {
        int ticks = 0;
        TTimer timer;
        QCOMPARE(timer.Interval(), 1000u);
        QVERIFY(timer.Enabled());
        timer.OnTimer = [&](TComponent*) { ++ticks; };
        AdvanceTimers(900);
        // Setting the same interval again also restarts the period. 1800 have passed after the
        // second advance, but only 900 since the restart, so nothing ticks.
        timer.SetInterval(1000);
        AdvanceTimers(900);
        QCOMPARE(ticks, 0);
        timer.SetEnabled(false);
        AdvanceTimers(5000);
        QCOMPARE(ticks, 0);
        timer.SetEnabled(true);
        AdvanceTimers(1000);
        QCOMPARE(ticks, 1);
        // An interval of 0 stops the timer without a call to SetEnabled.
        timer.SetInterval(0);
        QVERIFY(!timer.Running());
        AdvanceTimers(5000);
        QCOMPARE(ticks, 1);
    }

    void handlersMayStopStartAndFreeTimers()
    {
        std::vector<std::string> log;
        auto oneShot = std::make_unique<TTimer>();
        TTimer other;
        oneShot->SetInterval(10);
        other.SetEnabled(false);
        other.SetInterval(25);
        oneShot->OnTimer = [&](TComponent*) {
            log.push_back("shot@" + std::to_string(clock_.Ms()));
            other.SetEnabled(true);
            // Comes last because it destroys the timer that holds this handler.
            oneShot.reset();
        };
        other.OnTimer = [&](TComponent*) {
            log.push_back("other@" + std::to_string(clock_.Ms()));
            other.SetEnabled(false);
        };
        AdvanceTimers(100);
        // The other timer is enabled during the tick at 1010, so its 25 count from there and it
        // fires at 1035, within the same advance.
        const std::vector<std::string> expected = {"shot@1010", "other@1035"};
        QCOMPARE(log, expected);
    }

    void fireTimerTicksOnlyRunningTimers()
    {
        int ticks = 0;
        TTimer timer;
        timer.SetInterval(100);
        timer.OnTimer = [&](TComponent*) { ++ticks; };
        AdvanceTimers(60);
        QVERIFY(FireTimer(timer));
        QCOMPARE(ticks, 1);
        // The period starts anew at the forced tick.
        AdvanceTimers(99);
        // The forced tick came 60 into the period. Without a restart the next would be due after
        // 40 more; with it, after a full 100.
        QCOMPARE(ticks, 1);
        AdvanceTimers(1);
        QCOMPARE(ticks, 2);
        timer.SetEnabled(false);
        // A stopped timer is not ticked, and the result false tells the caller so.
        QVERIFY(!FireTimer(timer));
        QCOMPARE(ticks, 2);
    }

    void timersAreComponentsOfTheirForm()
    {
        TForm form;
        TTimer timer(&form);
        timer.Tag = 7;
        QCOMPARE(timer.Owner(), &form);
        QCOMPARE(form.Components().size(), size_t{1});
        QCOMPARE(form.Components().front(), &timer);
    }
};

ORVETICA_GUI_TEST_MAIN(TestTimer)
#include "tst_TTimer.moc"
