#pragma once

#include "platform/Processor.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

// What the benchmark programs share: the multithreading switch for one
// benchmark, and the memcpy of a plane's bytes that every rate is set beside.

// Sets the multithreading switch for one benchmark and restores it.
class TThreadSwitch
{
public:
    explicit TThreadSwitch(bool on) : old_(ov::platform::GetPermitMT()) { ov::platform::SetPermitMT(on); }
    ~TThreadSwitch() { ov::platform::SetPermitMT(old_); }
    TThreadSwitch(const TThreadSwitch&) = delete;
    TThreadSwitch& operator=(const TThreadSwitch&) = delete;

private:
    bool old_;
};

// Copies Count floats once per iteration; bytes processed are the bytes
// copied.
inline void MemcpyFloats(benchmark::State& state, int64_t count)
{
    std::vector<float> source(static_cast<size_t>(count), 1.0f);
    std::vector<float> target(source.size());
    const size_t bytes = source.size() * sizeof(float);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
