/*
 * Convolves planes with a sparse list of weighted offsets. The builders call Start, then Append
 * for each weight that is not 0, which fills in element offsets for one plane width and tracks how
 * far the items reach. TInterior uses that reach to separate pixels that can be read directly
 * through a pointer from those near an edge that need mirrored reads. ConvItemsFilterBW runs
 * KernelItemsRow on row workers, divides by the weight sum and blends through the mask once all
 * rows are done.
 */
#include "imaging/KernelItems.h"

#include "base/image/TAImage.h"
#include "imaging/OperationFrame.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include <xmmintrin.h>

namespace ov {

namespace {

// Pixels at least this far from every edge are read through the offsets
// (farther for lists that reach farther).
constexpr int32_t kInteriorMargin = 20;

// Items beyond kMaxItems are dropped without a signal, and so do not count towards Reach either.
void Append(KernelItems& list, int32_t width, int32_t dx, int32_t dy, float w)
{
    if (list.Count >= KernelItems::kMaxItems) return;
    // On a plane 100 wide the item (-2, 3) gets the offset 298.
    list.Items[list.Count++] = {static_cast<int16_t>(dx), static_cast<int16_t>(dy), dy * width + dx, w};
    // Must cover every stored item: TInterior takes its margin from it, and too small a value
    // would let pointer reads leave the plane.
    list.Reach = std::max({list.Reach, std::abs(dx), std::abs(dy)});
}

// Old entries stay in Items; Count alone tells which are valid.
void Start(KernelItems& list, int32_t width)
{
    list.Count = 0;
    list.Width = width;
    list.Reach = 0;
}

// The interior of Source for List: pixels whose items all lie inside.
struct TInterior
{
    int32_t Lo, HiX, HiY;
    bool Offsets;
    TInterior(const TBWImage& source, const KernelItems& list)
    {
        // Width 100 with reach 7 gives the interior columns 20 to 79, with reach 25 the columns 25
        // to 74. A side under 41 pixels leaves HiX or HiY below Lo, so the whole plane is read
        // mirrored.
        Lo = std::max(kInteriorMargin, list.Reach);
        HiX = source.Width - 1 - Lo;
        HiY = source.Height - 1 - Lo;
        Offsets = list.Width == source.Width;
    }
    int32_t Offset(const TKernelItem& item, int32_t width) const
    {
        return Offsets ? item.Offset : item.Dy * width + item.Dx;
    }
};

// Expects p at the centre pixel, already checked against the interior, since no bounds are tested
// here.
float KernelInteriorPixel(const float* p, const KernelItems& list, const TInterior& in, int32_t width)
{
    float s = 0.0f;
    for (int32_t i = 0; i < list.Count; ++i)
        s += list.Items[i].Weight * p[in.Offset(list.Items[i], width)];
    return s;
}

float MirroredPixel(const TBWImage& source, int32_t x, int32_t y, const KernelItems& list)
{
    float s = 0.0f;
    for (int32_t i = 0; i < list.Count; ++i) {
        const TKernelItem& item = list.Items[i];
        s += item.Weight * source.GetPixelMirrored(x + item.Dx, y + item.Dy);
    }
    return s;
}

} // namespace

void KernelItemsFromGrid(KernelItems& list, int32_t width, const TConvGrid& grid)
{
    Start(list, width);
    for (int32_t j = 0; j < kGridSide; ++j) {
        for (int32_t k = 0; k < kGridSide; ++k) {
            const float w = grid[j * kGridSide + k];
            if (w != 0.0f) Append(list, width, k - kGridSide / 2, j - kGridSide / 2, w);
        }
    }
}

void KernelItemsFromPlane(KernelItems& list, int32_t width, const TBWImage& kernel)
{
    Start(list, width);
    for (int32_t y = 0; y < kernel.Height; ++y) {
        for (int32_t x = 0; x < kernel.Width; ++x) {
            const float w = kernel.GetPixelFast(x, y);
            // Integer halving puts the centre of an even side right of the middle: a width of 4
            // gives dx from -2 to 1.
            if (w != 0.0f) Append(list, width, x - kernel.Width / 2, y - kernel.Height / 2, w);
        }
    }
}

void KernelItemsIdentity(KernelItems& list)
{
    // Width 0 equals no allocated plane's width, so offsets are worked out from Dx and Dy, which
    // gives 0 on any plane.
    Start(list, 0);
    list.Count = 1;
    list.Items[0] = {0, 0, 0, 1.0f};
}

// Reach and Width stay valid, because negation changes neither the absolute distances nor the
// plane the offsets belong to.
void KernelItemsMirror(KernelItems& list)
{
    for (int32_t i = 0; i < list.Count; ++i) {
        TKernelItem& item = list.Items[i];
        item.Dx = static_cast<int16_t>(-item.Dx);
        item.Dy = static_cast<int16_t>(-item.Dy);
        item.Offset = -item.Offset;
    }
}

float KernelItemsMaxWeight(const KernelItems& list)
{
    float m = 0.0f;
    for (int32_t i = 0; i < list.Count; ++i)
        m = std::max(m, list.Items[i].Weight);
    return m;
}

float KernelItemsPixel(const TBWImage& source, int32_t x, int32_t y, const KernelItems& list)
{
    const TInterior in(source, list);
    if (x >= in.Lo && x <= in.HiX && y >= in.Lo && y <= in.HiY)
        return KernelInteriorPixel(source.PixelPtr(x, y), list, in, source.Width);
    return MirroredPixel(source, x, y, list);
}

void KernelItemsRow(const TBWImage& source, int32_t y, int32_t x0, int32_t x1, const KernelItems& list,
                    float* out)
{
    const TInterior in(source, list);
    const bool interiorRow = y >= in.Lo && y <= in.HiY;
    // Outside the interior rows, from = x1 + 1 and to = x1 make the first mirrored loop cover the
    // whole run.
    const int32_t from = interiorRow ? std::max(x0, in.Lo) : x1 + 1;
    const int32_t to = interiorRow ? std::min(x1, in.HiX) : x1;
    int32_t x = x0;
    // The limit x1 + 1 matters when the run ends before the interior begins: with x0 0, x1 10 and
    // from 20 it stops at 10 instead of writing past the output.
    for (; x < std::min(from, x1 + 1); ++x)
        out[x - x0] = MirroredPixel(source, x, y, list);
    if (from <= to) {
        const float* row = source.PixelPtr(0, y);
        // Each lane starts from 0 and adds the items in list order, exactly as KernelInteriorPixel
        // does, so a pixel's value does not depend on whether it falls in a group of four or in
        // the remainder.
        for (; x + 3 <= to; x += 4) {
            __m128 s = _mm_setzero_ps();
            for (int32_t i = 0; i < list.Count; ++i) {
                const TKernelItem& item = list.Items[i];
                s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(item.Weight),
                                             _mm_loadu_ps(row + x + in.Offset(item, source.Width))));
            }
            _mm_storeu_ps(out + (x - x0), s);
        }
        for (; x <= to; ++x)
            out[x - x0] = KernelInteriorPixel(row + x, list, in, source.Width);
    }
    for (; x <= x1; ++x)
        out[x - x0] = MirroredPixel(source, x, y, list);
}

bool ConvItemsFilterBW(TBWImage& dest, const TBWImage& source, const KernelItems& list)
{
    // Every output pixel needs unfiltered neighbours, so filtering a plane onto itself is refused.
    if (&dest == &source || !dest.SameSize(source) || source.Data == nullptr) return false;
    double sum = 0.0;
    for (int32_t i = 0; i < list.Count; ++i)
        sum += list.Items[i].Weight;
    // Kernels that sum to 0, such as -1, 2, -1, are applied unscaled instead of dividing by 0.
    const double inv = 1.0 / (sum == 0.0 ? 1.0 : sum);
    RunRowWorkers(
        dest, true, [&] { return std::vector<float>(dest.Width); },
        [&](std::vector<float>& line, int32_t y, int32_t left, int32_t right) {
            // The line buffer starts at column left, not at column 0, hence line[x - left] below.
            KernelItemsRow(source, y, left, right, list, line.data());
            float* out = dest.PixelPtr(0, y);
            for (int32_t x = left; x <= right; ++x)
                out[x] = static_cast<float>(line[x - left] * inv);
        });
    const bool done = ProgressHookFull();
    if (done) dest.MaskBlend(source);
    return done;
}

bool ConvItemsFilter(TAImage& dest, const TAImage* source, const KernelItems& list)
{
    // Owns the copy used for filtering in place, so it must live until the last plane is finished.
    const TRunSource from(dest, source);
    return RunPlanesInTurn(dest, &from.Image(),
                           [&](TBWImage& d, const TBWImage& s) { return ConvItemsFilterBW(d, s, list); });
}

} // namespace ov
