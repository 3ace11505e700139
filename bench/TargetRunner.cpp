// The target runner's wait for queued targets beside ERFA in the same run:
// - one tick of the runner while 2,000 targets wait to rise: the scan for a
//   pending target, the altitude of every queued target and the status line;
// - ERFA's sidereal time (eraGmst82) and eraHd2ae over the same positions at
//   the same date, the bare conversion the tick cannot do with less.
// Rates are targets per second.

#include "base/options/TOVOptions.h"
#include "devices/TATargetList.h"
#include "devicewindows/TTargetRunner.h"

#include <benchmark/benchmark.h>

#if defined(ORVETICA_BENCH_ERFA)
#include <erfa.h>
#endif

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t kTargets = 2000;
// A Julian date. The host returns it for the runner and eraGmst82 gets it as the first half of its
// two-part date, so both sides work at the same instant.
constexpr double kBenchDate = 2460500.25;
constexpr double kLatitude = 48.2;
// Degrees, positive to the east, because the ERFA loop adds it to the Greenwich sidereal time.
constexpr double kLongitude = 16.4;

// A host whose devices are all there and idle: the tick measured is the
// runner's own work.
class TBenchHost : public ov::ITargetRunnerHost
{
public:
    bool CameraConnected() override { return true; }
    bool CameraBusy() override { return false; }
    bool GuideCameraConnected() override { return true; }
    bool AutosaveOn() override { return true; }
    void SetAutosaveName(const std::string&) override {}
    void ShowSequencer() override {}
    bool StartSequence(std::string&) override { return true; }
    bool SequenceActive() override { return false; }
    void StopSequence(bool) override {}
    void PauseSequence(bool) override {}
    void StartCentering(double, double) override {}
    double ExposureProgress() override { return 0.0; }
    bool LoadSequence(const std::string&) override { return true; }
    bool SequenceEmpty() override { return false; }
    bool SequenceUsesWheel() override { return false; }
    bool SequenceUsesFocuser() override { return false; }
    bool WheelConnected() override { return true; }
    bool FocuserConnected() override { return true; }
    bool TelescopeConnected() override { return true; }
    bool GotoRaDec(double, double) override { return true; }
    bool ResolveTarget(const std::string&, double&, double&) override { return false; }
    bool IsSlewing() override { return false; }
    void StopGoto() override {}
    bool AutofocusWindowOpen() override { return false; }
    bool CenterWindowOpen() override { return false; }
    bool AutocenterSucceeded() override { return true; }
    bool StartOwnAutoguide() override { return false; }
    std::string OwnAutoguideState() override { return "Stopped"; }
    void WaitForGuideStar(double) override {}
    void StopOwnAutoguide() override {}
    int32_t PHD2Guide(double, double, double) override { return 0; }
    // Sets stopped to true and returns the negation, so the call yields false together with a
    // stopped state.
    bool PHD2State(bool& stopped) override { return !(stopped = true); }
    int32_t PHD2StopCapture() override { return 1; }
    bool OrbitsLoaded() override { return true; }
    bool LoadOrbits(const std::string&) override { return true; }
    // The clock stands still, as do the date and the local time below, so no tick sees time pass
    // and each one meets the same conditions.
    double MsClock() override { return 0.0; }
    double JulianDate() override { return kBenchDate; }
    double LocalTime() override { return 46000.5; }
    void ShowWarning(const std::string&, const std::string&) override {}
    void SelectCurrentRow() override {}
    void RepaintList() override {}
};

// Right ascension is in hours and declination in degrees; the ERFA loop has to convert both to
// radians.
struct TBenchPosition
{
    double RaHours, Dec;
};

const std::vector<TBenchPosition>& Positions()
{
    // Drawn once from a fixed seed, so the runner and ERFA see identical targets. The sine of the
    // declination is drawn evenly, not the angle, which spreads the points evenly over the
    // sphere's area. The range -0.6 .. 1 reaches from about -36.9 to +90 degrees.
    static const std::vector<TBenchPosition> positions = [] {
        std::mt19937 random(2000);
        std::uniform_real_distribution<double> ra(0.0, 24.0);
        std::uniform_real_distribution<double> sinDec(-0.6, 1.0);
        std::vector<TBenchPosition> list(kTargets);
        for (TBenchPosition& p : list)
            p = {ra(random), std::asin(sinDec(random)) * 57.29577951308232};
        return list;
    }();
    return positions;
}

void RunnerTickOverQueuedTargets(benchmark::State& state)
{
    // The observing site is a global option, so it is set here to the same latitude and longitude
    // that the ERFA loop uses.
    ov::GlobalOptions.Observatory.Lat = kLatitude;
    ov::GlobalOptions.Observatory.Lon = kLongitude;
    ov::TATargetList list;
    for (int32_t k = 0; k < kTargets; ++k)
        list.AddTarget("T" + std::to_string(k), "", Positions()[k].RaHours, Positions()[k].Dec, false);
    // The host and the list are declared before the runner and so are destroyed after it.
    TBenchHost host;
    ov::TTargetRunner runner(list, host);
    runner.Settings.SkipBelow = true;
    runner.Settings.QueueAscending = true;
    // Above every altitude: the targets stay queued tick after tick.
    runner.Settings.SkipAltitude = 91;
    runner.Start();
    // The items are put into the queued state directly, so that the whole list is waiting from the
    // first tick on.
    for (int32_t k = 0; k < kTargets; ++k)
        list.GetItem(k)->RunState = ov::TATargetItem::RunQueued;
    // One untimed tick brings the runner into its waiting state. The check after it ends the
    // benchmark with an error if the runner is in another state, since the loop would then time
    // different work.
    runner.Tick();
    if (runner.State() != ov::TTargetRunner::StateWaitQueued) {
        state.SkipWithError("the runner does not wait for queued targets");
        return;
    }
    for (auto _ : state) {
        runner.Tick();
        benchmark::DoNotOptimize(runner.StatusText().data());
    }
    state.SetItemsProcessed(state.iterations() * kTargets);
}
BENCHMARK(RunnerTickOverQueuedTargets)->Unit(benchmark::kMicrosecond);

#if defined(ORVETICA_BENCH_ERFA)
void ErfaHd2aeOverTheSamePositions(benchmark::State& state)
{
    // 57.29577951308232 is the number of degrees in a radian; 48.2 degrees becomes about 0.841.
    const double phi = kLatitude / 57.29577951308232;
    for (auto _ : state) {
        // Elevations come in radians and never fall below about -1.571, so the first target always
        // replaces this start value.
        double best = -10.0;
        for (const TBenchPosition& p : Positions()) {
            // Local sidereal time, worked out anew for each target, so its cost is part of the
            // rate per target.
            const double last = eraGmst82(kBenchDate, 0.0) + kLongitude / 57.29577951308232;
            double az = 0.0;
            double el = 0.0;
            // The hour angle is sidereal time minus right ascension, at 15 degrees an hour: 6 h is
            // 90 degrees or 1.571 radians. It is not reduced to one turn, which does no harm
            // because only its sine and cosine matter.
            eraHd2ae(last - p.RaHours * 15.0 / 57.29577951308232, p.Dec / 57.29577951308232, phi, &az, &el);
            best = std::max(best, el);
        }
        // Taking the maximum makes the result depend on each elevation, so no conversion can be
        // optimised away.
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations() * kTargets);
}
BENCHMARK(ErfaHd2aeOverTheSamePositions)->Unit(benchmark::kMicrosecond);
#endif

} // namespace
