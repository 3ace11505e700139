/*
 * Limits a filter's effect to the selection: the filter writes the whole result, then the blend
 * mixes the unfiltered pixels back in by mask weight. The mask's bounds become a range of rows and
 * then of elements, so a small selection costs little. A colour image repeats this for each plane,
 * which looks up its own mask. The last two methods carry values between mask and main plane.
 */
#include "base/FloatMoves.h"
#include "base/NumericHelpers.h"
#include "base/image/PlaneRuns.h"
#include "base/image/TAImage.h"
#include "base/image/TAMask.h"
#include "base/image/TBWImage.h"

#include <algorithm>
#include <cstring>

namespace ov {

namespace {

// Result[i] = result[i] * m + unfiltered[i] * (1 - m) for N elements.
void BlendRun(float* result, const float* unfiltered, const uint16_t* mask, int64_t n)
{
    int64_t i = 0;
    for (; i + kRunBlock <= n; i += kRunBlock) {
        // Working on local copies of fixed length rules out overlap between the three pointers,
        // which lets the compiler use vector instructions; the loop after it handles the remaining
        // elements.
        float r[kRunBlock], u[kRunBlock];
        uint16_t m[kRunBlock];
        std::memcpy(r, result + i, sizeof r);
        std::memcpy(u, unfiltered + i, sizeof u);
        std::memcpy(m, mask + i, sizeof m);
        for (int j = 0; j < kRunBlock; ++j)
            r[j] = MaskMix(r[j], u[j], m[j]);
        std::memcpy(result + i, r, sizeof r);
    }
    for (; i < n; ++i)
        result[i] = MaskMix(result[i], unfiltered[i], mask[i]);
}

} // namespace

TAMask* TBWImage::ActiveMask() const
{
    return HasActiveMask() ? Mask : nullptr;
}

// Bounds are inclusive on all sides. Without an active mask they span the whole plane, so callers
// need no separate case. With one, the call may refresh the mask's bounds although the plane is
// const.
TMaskRect TBWImage::MaskBounds() const
{
    TAMask* mask = ActiveMask();
    if (mask == nullptr) return TMaskRect{0, 0, Width - 1, Height - 1};
    // Stale bounds would make a filter skip rows the selection reaches.
    mask->EnsureBounds();
    return mask->Bounds;
}

TBWImage::TRowRange TBWImage::MaskRowRange() const
{
    const TMaskRect bounds = MaskBounds();
    return {bounds.Top, bounds.Bottom};
}

TBWImage::TElementRange TBWImage::MaskPixelRange() const
{
    if (!HasActiveMask()) return {0, static_cast<int64_t>(Count) - 1};
    const TRowRange rows = MaskRowRange();
    const int64_t w = Width;
    // Covers full rows, whatever the selection's left and right edges: rows 10 to 19 at width 100
    // give elements 1000 to 1999. Both ends are inclusive.
    return {rows.First * w, rows.Last * w + w - 1};
}

// Expects the filtered pixels in this plane and the earlier ones in unfiltered. marginRows widens
// the range for filters that wrote beyond the selected rows. Rows outside the range get the
// unfiltered pixels with copyOutside and otherwise keep what they hold, so a filter that wrote
// them must pass true or a large enough margin.
void TBWImage::MaskBlendRows(const TBWImage& unfiltered, int32_t marginRows, bool copyOutside)
{
    const TAMask* mask = ActiveMask();
    if (mask == nullptr || !SameSize(unfiltered) || Count == 0) return;
    const TElementRange range = MaskPixelRange();
    const int64_t margin = static_cast<int64_t>(marginRows) * Width;
    const int64_t end = static_cast<int64_t>(Count) - 1;
    // A margin of every row blends the whole plane, also for an empty
    // selection, whose first row lies so far beyond the plane that no margin
    // would reach back to it: nothing selected, nothing filtered.
    const bool wholePlane = marginRows >= Height;
    // Only an empty selection gets here, as its first row lies beyond its last.
    if (!wholePlane && range.First - margin > range.Last + margin) {
        if (copyOutside) CopyFloats(Data, unfiltered.Data, Count);
        return;
    }
    // At width 100, rows 10 to 19 with a margin of 2 become elements 800 to 2199. Clamping keeps
    // the margin from running past the plane.
    const int64_t first = wholePlane ? 0 : std::clamp<int64_t>(range.First - margin, 0, end);
    const int64_t last = wholePlane ? end : std::clamp<int64_t>(range.Last + margin, 0, end);
    float* result = Data + first;
    const float* source = unfiltered.Data + first;
    const uint16_t* weights = mask->Data() + first;
    ForEachRun(last - first + 1, IsLargeForThreads(),
               [=](int64_t from, int64_t n) { BlendRun(result + from, source + from, weights + from, n); });
    if (!copyOutside) return;
    // Restores the elements before and after the blended range; either part may have length zero.
    CopyFloats(Data, unfiltered.Data, first);
    CopyFloats(Data + last + 1, unfiltered.Data + last + 1, end - last);
}

void TBWImage::MaskBlend(const TBWImage& unfiltered)
{
    MaskBlendRows(unfiltered, kMaskBlendAllRows, false);
}

void TAImage::MaskBlendRows(const TAImage& unfiltered, int32_t marginRows, bool copyOutside)
{
    Main->MaskBlendRows(*unfiltered.Main, marginRows, copyOutside);
    if (!IsColor()) return;
    Red->MaskBlendRows(unfiltered.RedPlane(), marginRows, copyOutside);
    Blue->MaskBlendRows(unfiltered.BluePlane(), marginRows, copyOutside);
}

void TAImage::MaskBlend(const TAImage& unfiltered)
{
    MaskBlendRows(unfiltered, TBWImage::kMaskBlendAllRows, false);
}

void TAImage::MaskToPlane(const TAMask& m)
{
    // A mask of another size, or one without memory, leaves the plane unchanged.
    if (m.Width() != Width() || m.Height() != Height() || !m.IsAllocated()) return;
    const uint16_t* values = m.Data();
    float* pixels = Main->Data;
    for (int64_t i = 0; i < PixelCount(); ++i)
        pixels[i] = values[i];
}

void TAImage::PlaneToMask(const TAImage& source)
{
    if (!SameSize(source, false) || !Mask.IsAllocated()) return;
    const float* pixels = source.Main->Data;
    const int64_t n = source.PixelCount();
    float max = -1e25f;
    for (int64_t i = 0; i < n; ++i)
        max = std::max(max, pixels[i]);
    // A maximum of at most 255 is taken as 8-bit data and stretched to the mask's full range, 255
    // * 257 = 65535; anything brighter is used unscaled. The choice rests on the whole plane, so
    // one pixel of 300 switches all others to scale 1.
    const double scale = max > 255.0f ? 1.0 : 257.0;
    uint16_t* values = Mask.Data();
    for (int64_t i = 0; i < n; ++i)
        values[i] = static_cast<uint16_t>(ClampRound(pixels[i] * scale, 0.0, 65535.0));
    // The values were written directly, so the next user of the bounds has to compute them afresh.
    Mask.BoundsValid = false;
}

} // namespace ov
