#pragma once

#include "base/display/TRowJob.h"
#include "vcl/TBitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// What the scalar and the vector kernels of the row renderer share: the cut of
// a job into runs along the bitmap's rows and the one-value conversion.

namespace ov::rowruns {

// Consecutive pixels of one image row.
struct TRun
{
    uint32_t* Dest;
    const float* Red;
    const float* Green;
    const float* Blue;
    int32_t N;
};

// The levels and the table of one channel.
struct TChannel
{
    float Black;
    float White;
    float Scale;
    const uint8_t* Lut;
};

inline constexpr float kTopIndex = TRowJob::kTableSize - 1;

inline TChannel GreenChannel(const TRowJob& job)
{
    return {job.Black, job.White, job.Scale, job.Lut};
}

inline TChannel RedChannel(const TRowJob& job)
{
    return {job.BlackRed, job.WhiteRed, job.ScaleRed, job.Lut + TRowJob::kTableSize};
}

inline TChannel BlueChannel(const TRowJob& job)
{
    return {job.BlackBlue, job.WhiteBlue, job.ScaleBlue, job.Lut + 2 * TRowJob::kTableSize};
}

inline uint32_t DisplayByte(float v, const TChannel& c)
{
    return DisplayByteOf(v, c.Black, c.White, c.Scale, c.Lut);
}

inline float Luminance(float r, float g, float b)
{
    return 0.5f * g + 0.375f * r + 0.125f * b;
}

inline uint32_t PackRGB(uint32_t r, uint32_t g, uint32_t b)
{
    return b + 256u * g + 65536u * r;
}

// A copy of a byte table for the vector kernels, with two more entries: the
// index of a value at or below black reads kBelow (0), one at or above white
// reads kAbove (255). The lanes so choose an index instead of a byte, and the
// table is padded so that a 32-bit gather at the last index stays inside.
// Linear marks the table of the linear curve, entry i >> 4, which the kernels
// compute instead of reading it.
struct TWideTable
{
    static constexpr int32_t kBelow = TRowJob::kTableSize;
    static constexpr int32_t kAbove = TRowJob::kTableSize + 1;

    explicit TWideTable(const uint8_t* lut)
    {
        std::memcpy(T, lut, TRowJob::kTableSize);
        std::memset(T + TRowJob::kTableSize, 0, sizeof(T) - TRowJob::kTableSize);
        T[kAbove] = 255;
        Linear = true;
        for (int32_t i = 0; i < TRowJob::kTableSize && Linear; ++i)
            Linear = T[i] == (i >> 4);
    }

    alignas(64) uint8_t T[TRowJob::kTableSize + 64];
    bool Linear;
};

// The vector forms with AVX2, for processors that have it (TRowJobAvx2.cpp).
void MonoGreyAvx2(TRowJob& job);
void MonoPaletteAvx2(TRowJob& job);
void RGBAvx2(TRowJob& job, uint32_t flip);
void LuminancePaletteAvx2(TRowJob& job);
void RGBBalancedAvx2(TRowJob& job);

// Calls F(run) for each row piece of the job's pixels, first to last.
template <class F> void ForEachRun(const TRowJob& job, F&& f)
{
    const int32_t width = job.DestBase->Width();
    const int64_t end = static_cast<int64_t>(job.Start) + job.Count;
    for (int64_t i = job.Start; i < end;) {
        const int32_t y = static_cast<int32_t>(i / width);
        const int32_t x = static_cast<int32_t>(i % width);
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(width - x, end - i));
        const int64_t offset = i - job.Start;
        f(TRun{job.DestBase->Pixels32FromBottom(y) + x, job.Red ? job.Red + offset : nullptr,
               job.Green + offset, job.Blue ? job.Blue + offset : nullptr, n});
        i += n;
    }
}

} // namespace ov::rowruns
