/*
 * Reduces a left-right mirrored copy in the main plane, then lifts low pixels to a floor per Bayer
 * phase. Both passes work in place, and their order matters: the floors are measured on the values
 * the first pass left.
 */
#include "imaging/MirrorGhostFilter.h"

#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"

#include <algorithm>
#include <vector>

namespace ov {

namespace {

constexpr int32_t kMinSetting = -20;
constexpr int32_t kMaxSetting = 10;
constexpr int32_t kGhostGrid = 32;
constexpr size_t kGhostMaxSamples = 40000;
constexpr double kFloorQuantile = 0.002;

void RemoveGhost(TBWImage& p, float b)
{
    const int32_t w = p.Width;
    const float keep = 1.0f - b;
    for (int32_t i = 0; i < p.Height; ++i) {
        for (int32_t j = 0; j < w; ++j) {
            // With w = 100, column 0 reads columns 95 and 96; from column 96 on, c is negative and
            // the read is mirrored.
            const int32_t c = w - j - 5;
            const double g = static_cast<double>(p.GetPixelMirrored(c, i)) + p.GetPixelMirrored(c + 1, i) +
                             p.GetPixelMirrored(c, i - 1) + p.GetPixelMirrored(c + 1, i - 1);
            float* v = p.PixelPtr(j, i);
            *v = static_cast<float>(*v * keep + g * b * 0.25);
        }
    }
}

// The floor of the phase whose first pixel is (Px, Py); false without samples.
bool PhaseLevel(const TBWImage& p, int32_t px, int32_t py, std::vector<float>& samples, float& level)
{
    samples.clear();
    // The grid step is even, so every sample stays in the phase of its start.
    for (int32_t y = kGhostGrid + py; y < p.Height - kGhostGrid && samples.size() < kGhostMaxSamples;
         y += kGhostGrid) {
        for (int32_t x = kGhostGrid + px; x <= p.Width - kGhostGrid && samples.size() < kGhostMaxSamples;
             x += kGhostGrid)
            samples.push_back(p.GetPixelFast(x, y));
    }
    if (samples.empty()) return false;
    std::sort(samples.begin(), samples.end());
    // With 40000 samples this is index 80, the 81st smallest; below 500 samples it is the minimum.
    level = samples[static_cast<size_t>(samples.size() * kFloorQuantile)];
    return true;
}

void RaiseToPhaseFloors(TBWImage& p)
{
    std::vector<float> samples;
    for (int32_t py = 0; py < 2; ++py) {
        for (int32_t px = 0; px < 2; ++px) {
            float level = 0.0f;
            // The phases share no pixels, so raising one leaves the samples of the next unchanged.
            if (!PhaseLevel(p, px, py, samples, level)) continue;
            for (int32_t i = 0; i < p.Height / 2; ++i) {
                float* row = p.PixelPtr(px, 2 * i + py);
                for (int32_t j = 0; j < p.Width / 2; ++j)
                    row[2 * j] = std::max(row[2 * j], level);
            }
        }
    }
}

} // namespace

void MirrorGhostFilter(TAImage& image, int32_t x)
{
    if (x < kMinSetting || x > kMaxSetting) return;
    TBWImage& p = *image.Main;
    if (!p.IsAllocated()) return;
    // Below -7 the weight is negative: X = -20 gives -0.013, which scales the pixel by 1.013 and
    // subtracts the mirrored part.
    RemoveGhost(p, static_cast<float>(x / 1000.0 + 0.007));
    RaiseToPhaseFloors(p);
}

} // namespace ov
