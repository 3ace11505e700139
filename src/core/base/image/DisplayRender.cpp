/*
 * Turns display levels into table scales and draws colour images in blocks on up to two threads.
 * DisplayScale4095 fixes the scale, and DrawBMP32PrepareThread hands out block numbers, with
 * RenderColorVector picking the kernel for each block.
 */
#include "base/image/DisplayRender.h"

#include "base/ParallelFor.h"
#include "base/display/TRowJob.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

constexpr double kMaxScale = 9e9;
constexpr float kTopIndexLimit = 4095.5f;
constexpr float kShrink = 0.999999f;
// A thousand shrinks lower the scale by about 0.1 percent in total, which bounds the loop.
constexpr int32_t kMaxShrinks = 1000;

} // namespace

TDisplayScale DisplayScale4095(float black, float& white)
{
    // White is a reference, so the caller sees the raised level. Black and white both at 1000
    // leave a gap of about 0.001 and a scale of about 4.2 million.
    const double least = black + (std::fabs(static_cast<double>(black)) + std::fabs(white)) * 5e-7 + 5e-7;
    if (white < least) white = static_cast<float>(least);
    double scale = 4095.0;
    if (white > black) scale = std::fmin(4095.0 / (static_cast<double>(white) - black), kMaxScale);
    TDisplayScale s{static_cast<float>(scale), static_cast<float>(scale * 255.0 / 4095.0)};
    // The renderers compute in float: the test must too.
    for (int32_t i = 0; i < kMaxShrinks && (white - black) * s.Scale >= kTopIndexLimit; ++i) {
        s.Scale *= kShrink;
        s.Scale255 *= kShrink;
    }
    return s;
}

void RenderColorVector(TRowJob& job, int32_t paletteKind, int32_t curveKind)
{
    if (paletteKind == 1)
        job.RenderRGBPair();
    else if (paletteKind >= 2)
        job.RenderLuminancePalettePair();
    else if (curveKind == 0 && RowJobDirect())
        job.RenderRGBSse2();
    else
        job.RenderRGBSse();
}

void DrawBMP32PrepareThread(const TRowJob& job, int32_t paletteKind, int32_t curveKind)
{
    TSyncCounter counter(std::min(ThreadCount(), 2));
    TSyncCounter::ParCall(counter, [&] {
        for (int64_t k = counter.NextIndex(); k * kRenderBlockPixels < job.Total; k = counter.NextIndex()) {
            // Each block gets its own copy, since both threads read job at the same time and
            // PrepareChunk changes what it is called on.
            TRowJob block = job;
            block.PrepareChunk(static_cast<int32_t>(k * kRenderBlockPixels), kRenderBlockPixels);
            RenderColorVector(block, paletteKind, curveKind);
        }
    });
}

} // namespace ov
