/*
 * Sharpens by adding back the difference between an image and its Gaussian blur, at one chosen
 * width or at four fixed ones. Both filters go plane by plane, build the result in the destination
 * while the source stays intact for reading, and finish with MaskBlend. That last step must come
 * after all arithmetic, since it restores the source outside the selection.
 */
#include "imaging/UnsharpMask.h"

#include "base/image/PlaneRuns.h"
#include "base/image/PlaneSelection.h"
#include "base/image/TAImage.h"
#include "imaging/GaussFilter.h"
#include "imaging/OperationFrame.h"
#include "vcl/EOrvetica.h"

namespace ov {

namespace {

// Blur widths, each double the one before; the index pairs with weights[].
constexpr double kScales[4] = {0.9, 1.8, 3.6, 7.2};

} // namespace

void UnsharpMaskFilter(TAImage& dest, const TAImage* source, double sigma, double coefficient,
                       double adaptive)
{
    const TRunSource from(dest, source);
    const bool fourLane = UseFourLanes(dest);
    const float k = static_cast<float>(1.0 - adaptive);
    const float c = static_cast<float>(coefficient);
    RunPlanesAtOnce(dest, from.Image(), [&](TBWImage& d, const TBWImage& s, const TPlaneRun& run) {
        if (!d.SameSize(s)) return;
        // The blur goes straight into the destination plane, which serves as its own work buffer
        // and is overwritten with the sharpened values below.
        GaussFilterBW(d, &s, sigma, fourLane, run.Threads);
        const TBWImage::TElementRange range = d.MaskPixelRange();
        if (range.First <= range.Last) {
            float* blurred = d.Data + range.First;
            const float* sharp = s.Data + range.First;
            ForEachRunWith(range.Last - range.First + 1, run.Threads, [&](int64_t first, int64_t n) {
                MapRunPairs(blurred + first, sharp + first, n, [k, c](float blur, float v) {
                    const float diff = v - blur;
                    // With c = 0.5 and k = 0.25, a blur of 100 turns 110 into 115, but 90 only
                    // into 88.75.
                    return v + c * SelectBits(diff < 0.0f, diff * k, diff);
                });
            });
        }
        // Needed for correctness too: pixels outside the mask range still hold the bare blur at
        // this point.
        d.MaskBlend(s);
    });
}

void MultiscaleHighpassFilter(TAImage& dest, const TAImage* source, double weight1, double weight2,
                              double weight3, double weight4)
{
    const TRunSource from(dest, source);
    const TAImage& src = from.Image();
    TAImage blurred;
    blurred.SetSizeRaw(src.Width(), src.Height(), src.IsColor());
    if (blurred.OutOfMemory) throw EOrvetica("Out of memory");
    const bool fourLane = UseFourLanes(dest);
    const float weights[4] = {static_cast<float>(weight1), static_cast<float>(weight2),
                              static_cast<float>(weight3), static_cast<float>(weight4)};
    RunPlanesAtOnce(dest, src, [&](TBWImage& d, const TBWImage& s, const TPlaneRun& run) {
        if (!d.SameSize(s)) return;
        // Each plane has its own blur buffer, because planes may run at the same time.
        TBWImage& t = *PlaneOfCode(blurred, run.Plane);
        s.CopyDataTo(d);
        for (int scale = 0; scale < 4; ++scale) {
            const float w = weights[scale];
            if (w == 0.0f) continue;
            // The blur starts from the source and not from the running sum, so the four bands are
            // independent of one another.
            GaussFilterBW(t, &s, kScales[scale], fourLane, run.Threads);
            ForEachRunWith(d.Count, run.Threads, [&](int64_t first, int64_t n) {
                float* p = d.Data + first;
                const float* sp = s.Data + first;
                const float* tp = t.Data + first;
                for (int64_t i = 0; i < n; ++i)
                    p[i] = p[i] + (sp[i] - tp[i]) * w;
            });
        }
        d.MaskBlend(s);
    });
}

} // namespace ov
