// The Homeyer wheel's pulse train of filter 1 at the timing the window's
// "Calibration" button measures on this machine: the high and low times of
// its 100 pulses, taken where the RTS line is switched (a lines fake that
// stamps each switch on the steady clock), beside the 550 us and 150 us the
// servo expects. The counters high_ratio and low_ratio are measured / wanted;
// the goal is 1 +- 0.1.
#include "devices/THomeyerFW.h"
#include "platform/SerialDevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <pty.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Stamps every RTS switch; DTR and the status are not looked at.
class TStampingLines final : public ov::platform::ISerialLines
{
public:
    struct TSwitch
    {
        std::chrono::steady_clock::time_point At;
        bool On = false;
    };
    std::vector<TSwitch> Switches;

    bool SetDtr(int, bool) override { return true; }
    bool SetRts(int, bool on) override
    {
        Switches.push_back({std::chrono::steady_clock::now(), on});
        return true;
    }
    bool ModemStatus(int, uint32_t& status) override
    {
        status = 0;
        return true;
    }
};

struct TPulsePty
{
    int Master = -1;
    int Slave = -1;
    std::string Path;
    TPulsePty()
    {
        char name[256] = {};
        if (openpty(&Master, &Slave, name, nullptr, nullptr) == 0) Path = name;
    }
    ~TPulsePty()
    {
        if (Master >= 0) close(Master);
        if (Slave >= 0) close(Slave);
    }
};

double MedianMicroseconds(std::vector<double>& values)
{
    if (values.empty()) return 0.0;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

void BM_HomeyerPulseTrainFilter1(benchmark::State& state)
{
    static const int32_t timing = ov::CalibrateLoopUnit();
    TPulsePty pty;
    if (pty.Path.empty()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    ov::SerialPortResolver() = [&pty](int32_t) { return pty.Path; };
    TStampingLines lines;
    ov::platform::SetSerialLines(&lines);
    ov::THomeyerFW wheel;
    wheel.Parameter = timing;
    wheel.PortNumber = 1;
    std::vector<double> highs;
    std::vector<double> lows;
    for (auto _ : state) {
        lines.Switches.clear();
        benchmark::DoNotOptimize(wheel.GotoFilter(1, true));
        // The port's open raises RTS first; the train's switches follow.
        const auto& s = lines.Switches;
        for (size_t i = 1; i + 1 < s.size(); ++i) {
            const double us = std::chrono::duration<double, std::micro>(s[i + 1].At - s[i].At).count();
            if (s[i].On && !s[i + 1].On) highs.push_back(us);
            if (!s[i].On && s[i + 1].On) lows.push_back(us);
        }
    }
    ov::platform::SetSerialLines(nullptr);
    ov::SerialPortResolver() = nullptr;
    const double high = MedianMicroseconds(highs);
    const double low = MedianMicroseconds(lows);
    state.counters["timing"] = timing;
    state.counters["high_us"] = high;
    state.counters["low_us"] = low;
    state.counters["high_ratio"] = high / ov::THomeyerFW::PulseWidth(1);
    state.counters["low_ratio"] = low / ov::THomeyerFW::kLowMicroseconds;
}
BENCHMARK(BM_HomeyerPulseTrainFilter1)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
