#pragma once

#include <cstdint>

namespace ov {

// What the statistics window shows of an image, a rectangle or the
// selection: for colour the luminance L = 0.30 red + 0.59 green + 0.11 blue
// (in float), with the extreme channel values beside it. Positions come from
// pixel indexes (x = index mod width, y = index div width); of equal extremes
// the first in row order stays.
struct TImageStats
{
    double Sum = 0.0;
    // Population standard deviation.
    double Sigma = 0.0;
    uint32_t Count = 0;
    int32_t MinX = 0;
    int32_t MinY = 0;
    int32_t MaxX = 0;
    int32_t MaxY = 0;
    float MinValue = 0.0f;
    float MaxValue = 0.0f;
    // Over every channel value of a colour image; MinValue, MaxValue for mono.
    float MinAll = 0.0f;
    float MaxAll = 0.0f;
};

// MinX, MinY, MaxX, MaxY from pixel indexes.
void StatsSetMinMaxPos(TImageStats& out, int64_t minIndex, int64_t maxIndex, int32_t width);
// Sigma = sqrt(SumSq / N - Sum^2 / N^2), stored and returned; rounding that
// makes the difference negative gives 0.
double StatsSetSigma(TImageStats& out, double sumSq, double sum, double n);

} // namespace ov
