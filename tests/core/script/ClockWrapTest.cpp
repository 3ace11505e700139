// Observatory computers run for months: the timers and time-outs on the
// program's millisecond clock go on working when the machine's uptime passes
// 2^32 ms (49.7 days), where the 32-bit tick count wraps.
#include "ScriptHarness.h"

#include "base/geometry/PositionalAstronomy.h"
#include "base/options/TOVOptions.h"
#include "core/support/RecordingTargetRunnerHost.h"
#include "devices/MasterSlave.h"
#include "devices/TATargetList.h"
#include "devices/TFocuser.h"
#include "devices/TGlobalFocuser.h"
#include "devices/TSimuCCD.h"
#include "devices/TelescopeSimulator.h"
#include "devices/WaitTimer.h"
#include "devicewindows/ScriptEvents.h"
#include "devicewindows/THeadlessObservatory.h"
#include "devicewindows/TTargetRunner.h"
#include "script/TScriptRunControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ov::test {
namespace clock_wrap_test {

constexpr uint64_t kWrapMs = uint64_t{1} << 32;
constexpr uint32_t kStepMs = 100;

// The script window as the run control sees it: the error boxes it showed.
class TBoxRecordingView : public IScriptRunView
{
public:
    std::string Source;
    std::vector<std::string> Boxes;
    bool LoopDue = false;

    std::string SourceText() override { return Source; }
    void RunStateChanged() override {}
    void ShowScriptError(const std::string& text) override { Boxes.push_back(text); }
    void ScheduleRunLoop() override { LoopDue = true; }
    void ShowRunningLine(int32_t) override {}
    void RunScriptByName(const std::string&) override {}
    void WakeForEvents() override {}
};

// A script standing in its wait for a filter wheel that never stops.
struct TWheelWait
{
    explicit TWheelWait(TRecordedOutput& output) : Control(View, output)
    {
        Control.Probes = {};
        Control.Probes.WheelIdle = [] { return false; };
        View.Source = "test.state(6)\nprint \"never\"";
        Control.PressRun(true);
        Settle();
    }
    void Settle()
    {
        while (View.LoopDue) {
            View.LoopDue = false;
            Control.RunLoop();
        }
        Control.DispatchEvents();
    }
    TBoxRecordingView View;
    TScriptRunControl Control;
};

// A target run whose own autoguider never finds its guide star.
struct TGuideWait
{
    explicit TGuideWait(platform::TManualClock& clock) : Host(clock)
    {
        List.AddTarget("A", "", 1.0, 10.0, false);
        Runner.Settings.AutoguideIndex = 1;
        Host.GuideState = "Calibrating";
    }
    bool Failed() const
    {
        const std::vector<std::string>& lines = Runner.LogLines();
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("Autoguide failed for: A") != std::string::npos;
        });
    }
    TRecordingTargetRunnerHost Host;
    TATargetList List;
    TTargetRunner Runner{List, Host};
};

// The headless observatory on the mount simulator, connected.
std::shared_ptr<THeadlessObservatory> ConnectedObservatory()
{
    auto observatory = std::make_shared<THeadlessObservatory>();
    observatory->Telescope.Connect();
    EXPECT_TRUE(observatory->Telescope.IsConnected());
    return observatory;
}

// A Julian date at which the mount's flip position stands six hours east of
// the meridian: the monitor counts down and never starts a flip.
double SixHoursEastOf(const TTelescopeControl& scope)
{
    constexpr double jd = TRecordingTargetRunnerHost::kJd0;
    constexpr double siderealDay = 0.99726957;
    const double ha = HourAngleDeg(scope.FlipRA * 15.0, GlobalOptions.Observatory.Lon, jd);
    return jd + (-90.0 - ha) / 360.0 * siderealDay;
}

// Something armed LeadMs before the wrap; Arm gives the check polled
// after each step of the clock, which says whether it has happened.
struct TWrapCase
{
    const char* What;
    uint32_t LeadMs;
    // It happens no sooner than Earliest and no later than Latest
    // milliseconds after it was armed.
    uint32_t EarliestMs;
    uint32_t LatestMs;
    std::function<std::function<bool()>(TScriptRunner&)> Arm;
};

class ClockWrap : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        ResetSimuCCDs(1);
        GlobalOptions.Telescope.ShowSimulator = false;
        GlobalOptions.Observatory.Lat = 50.0;
        GlobalOptions.Observatory.Lon = 0.0;
        TelSimuRandom() = [] { return 0.5; };
    }
    void TearDown() override
    {
        ReleaseTelescopeSimulatorWindow();
        TelSimuRandom() = {};
        ResetSimuCCDs(0);
        ResetGlobalOptions();
    }

    // Arms the case and steps the clock until it happens: the milliseconds
    // from arming, none when not within its LatestMs.
    std::optional<uint32_t> HappensAt(const TWrapCase& c)
    {
        const std::function<bool()> happened = c.Arm(runner_);
        for (uint32_t elapsed = 0; elapsed <= c.LatestMs; elapsed += kStepMs) {
            if (happened()) return elapsed;
            runner_.Clock.AdvanceMs(kStepMs);
        }
        return std::nullopt;
    }

    TScriptRunner runner_; // the program clock, the boxes and the script built-ins
};

TEST_F(ClockWrap, TimersAndTimeOutsGoOnAcrossTheWrapOfThe32BitTickCount)
{
    const TWrapCase cases[] = {
        {"the headless mount's slew ends (simulator and status timers)", 1000, 1001, 120000,
         [](TScriptRunner&) -> std::function<bool()> {
             auto observatory = ConnectedObservatory();
             double ra = 0.0;
             double dec = 0.0;
             EXPECT_TRUE(observatory->Telescope.ReadRaDec(ra, dec));
             EXPECT_TRUE(observatory->Telescope.GotoRaDec(ra < 12.0 ? ra + 3.0 : ra - 3.0, 30.0));
             return [observatory] {
                 observatory->Tick();
                 return !observatory->Telescope.IsSlewing();
             };
         }},
        {"the headless meridian monitor keeps ticking", 1000, 3000, 3000,
         [](TScriptRunner&) -> std::function<bool()> {
             auto observatory = ConnectedObservatory();
             TTelescopeControl& scope = observatory->Telescope.Engine;
             EXPECT_TRUE(scope.ReadFlipPosition());
             scope.UtcNowJulian = [&scope] { return SixHoursEastOf(scope); };
             scope.MeridianTimerOn = true;
             return [observatory, &scope] {
                 observatory->Tick();
                 return scope.MeridianTag >= 4;
             };
         }},
        {"a master stops waiting for a slave gone quiet", 1000, 2001, 2100,
         [](TScriptRunner&) -> std::function<bool()> {
             auto session = std::make_shared<TMasterSlave>();
             BecomeMasterSession(*session);
             StampSlaveMessage(*session);
             return [session] { return MasterWaitExpired(*session); };
         }},
        {"a slave stops waiting for a master gone quiet", 1000, 2001, 2100,
         [](TScriptRunner&) -> std::function<bool()> {
             auto session = std::make_shared<TMasterSlave>();
             BecomeSlaveSession(*session);
             StampMasterMessage(*session);
             return [session] { return SlaveWaitExpired(*session); };
         }},
        {"a script's wait for the filter wheel fails after a minute", 1000, 60001, 60100,
         [](TScriptRunner& r) -> std::function<bool()> {
             auto wait = std::make_shared<TWheelWait>(r.Output);
             EXPECT_EQ(wait->Control.State(), kScriptStateWaitsWheel);
             return [wait] {
                 wait->Control.Tick();
                 wait->Settle();
                 return wait->View.Boxes == std::vector<std::string>{"Filter wheel not responding"};
             };
         }},
        {"a focuser that cannot be asked is lost after its silence", 1000, TGlobalFocuser::SilentMs + 1,
         TGlobalFocuser::SilentMs + kStepMs,
         [](TScriptRunner&) -> std::function<bool()> {
             auto focuser = std::make_shared<TGlobalFocuser>(1);
             EXPECT_TRUE(focuser->Connect(0, true, true));
             focuser->Focuser()->MovingUnknown = true;
             return [focuser] {
                 focuser->IsMoving();
                 return focuser->Silent();
             };
         }},
        {"a target run gives up an autoguider that does not start guiding", 5000,
         static_cast<uint32_t>(TTargetRunner::kGuideTimeoutMs),
         static_cast<uint32_t>(TTargetRunner::kGuideTimeoutMs) + 5000,
         [](TScriptRunner& r) -> std::function<bool()> {
             auto run = std::make_shared<TGuideWait>(r.Clock);
             EXPECT_TRUE(run->Runner.Start());
             return [run] {
                 run->Runner.Tick();
                 return run->Failed();
             };
         }},
        {"a sequence's pause ends at its end, not at the wrap", 1000, 2000, 2000,
         [](TScriptRunner&) -> std::function<bool()> {
             auto pause = std::make_shared<TWaitTimer>();
             StartWaitTimer(*pause, 2.0);
             return [pause] { return WaitTimerDue(*pause); };
         }},
    };
    for (const TWrapCase& c : cases) {
        runner_.Clock.SetMs(static_cast<uint32_t>(kWrapMs - c.LeadMs));
        const std::optional<uint32_t> at = HappensAt(c);
        ReleaseTelescopeSimulatorWindow();
        if (!at) {
            ADD_FAILURE() << c.What << ": not within " << c.LatestMs << " ms";
            continue;
        }
        EXPECT_GE(*at, c.EarliestMs) << c.What;
        // What was armed before the wrap happened after it.
        EXPECT_GT(*at, c.LeadMs) << c.What;
    }
}

} // namespace clock_wrap_test
} // namespace ov::test
