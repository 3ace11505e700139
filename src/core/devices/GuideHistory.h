#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// The guide errors of one guide window: the newest 10,000 samples of RA and
// Dec error (pixels) with their time (seconds since the history was cleared),
// the graphs' scale and how far the time graphs are scrolled back. Owned by
// each guide window; large, so keep it in the window, not on the stack.
struct TGuideHistory
{
    static constexpr int32_t MaxSamples = 10000;

    double Scale = 1.0;
    int32_t StartTick = 0;
    int32_t Count = 0;
    // Newest samples the time graphs skip (0 = live).
    int32_t ScrollBack = 0;
    std::array<float, MaxSamples + 1> RA{};
    std::array<float, MaxSamples + 1> Dec{};
    std::array<float, MaxSamples + 1> Time{};
};

// Scale 1, no samples, live.
void ResetGuideGraphScale(TGuideHistory& history);
// No samples, live, every array zeroed, the clock starting at StartTick.
void InitGuideHistory(TGuideHistory& history, int32_t startTick);
// A full history drops its oldest sample first. Time = (Tick - StartTick) /
// 1000, the difference taken in 32 bits so it survives the tick's wrap.
void AddGuideHistory(TGuideHistory& history, double raError, double decError, int32_t tick);
// Up (Direction > 0) or down by 0.05 within 0.1..5.
double StepGraphScale(double scale, int32_t direction);
// Mean |RA| and mean |Dec|; 0 and 0 without samples.
void GuideHistoryAverages(const TGuideHistory& history, double& ra, double& dec);
// The guide log: a title line, two empty lines, then "%5.2f %5.2f   %5.2f"
// of RA, Dec and time for each sample, oldest first.
std::vector<std::string> GuideHistoryToText(const TGuideHistory& history);

} // namespace ov
