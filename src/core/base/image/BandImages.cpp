/*
 * Cuts a plane into horizontal bands and moves rows between the plane and band images. Allocate
 * sets the band count and size; FillBand then loads a band with its margins, and StoreBand or
 * StoreBandMixed writes the inner rows back. Both directions find their place from the band number
 * and the band's own margin, so a band has to be stored under the number it was filled with.
 */
#include "base/image/BandImages.h"

#include "base/FloatMoves.h"
#include "base/NumericHelpers.h"
#include "vcl/EOrvetica.h"
#include "vcl/Rounding.h"

#include <algorithm>

namespace ov {

namespace {

// The rows StoreBand writes, cut to the rows both planes have: Count plane rows
// from PlaneRow, taken from band image rows from BandRow.
struct TBandRows
{
    int64_t PlaneRow;
    int64_t BandRow;
    int64_t Count;
};

TBandRows OwnRows(const TBWImage& plane, const TBWImage& band, int32_t n)
{
    const int64_t inner = band.BandInnerHeight();
    const int64_t first = n * inner;
    // Upper bound first: a band past the plane's end stores nothing.
    int64_t last = first + inner - 1;
    // With 1000 plane rows and 334 inner rows, band 2 starts at row 668 and is cut from 1001 to
    // 999, which leaves 332 rows.
    if (last > plane.Height - 1)
        last = plane.Height - 1;
    else if (last < first)
        last = first;
    int64_t planeRow = first;
    int64_t bandRow = band.BandMargin;
    // A start above row 0 on either side moves both starts by the same amount, so plane and band
    // rows stay paired.
    const int64_t skip = std::max<int64_t>({0, -planeRow, -bandRow});
    planeRow += skip;
    bandRow += skip;
    const int64_t count = std::min(last - planeRow + 1, band.Height - bandRow);
    // A band wholly past the plane's end gives a negative count here; 0 makes the store loops do
    // nothing.
    return {planeRow, bandRow, std::max<int64_t>(count, 0)};
}

bool CanStore(const TBWImage& plane, const TBWImage& band)
{
    // The row copies take the plane's width from both images, so a narrower band would be read
    // past its row.
    return plane.IsAllocated() && band.IsAllocated() && band.Width == plane.Width;
}

} // namespace

void TBWStripe::Clear()
{
    for (auto& level : levels_)
        level.reset();
}

TBWImage* TBWStripe::GetImage(int32_t n) const
{
    if (n < 0 || n >= kMaxLevels) throw EOrvetica("GetImage Block");
    return levels_[n].get();
}

void TBWStripe::Allocate(int32_t n, const TBWImage& plane, int32_t margin)
{
    Clear();
    if (n == 0) return;
    if (n < 0 || n > kMaxLevels) throw EOrvetica("Allocate Levels");
    bandCount_ = ClampInt(RoundClamped(plane.Height / 300.0), 2, 100);
    // Rounded up so that the bands cover the whole plane: 1000 rows give 3 bands of 334 rows, 1002
    // in all.
    const int32_t innerRows = (plane.Height + bandCount_ - 1) / bandCount_;
    for (int32_t i = 0; i < n; ++i) {
        levels_[i] = std::make_unique<TBWImage>();
        levels_[i]->SetSize(plane.Width, innerRows + 2 * margin);
        levels_[i]->BandMargin = margin;
    }
}

void TBWImage::FillBand(TBWImage& band, int32_t n) const
{
    if (!CanStore(*this, band)) return;
    const int64_t first = static_cast<int64_t>(n) * band.BandInnerHeight() - band.BandMargin;
    for (int32_t i = 0; i < band.Height; ++i) {
        const int64_t row = std::clamp<int64_t>(first + i, INT32_MIN, INT32_MAX);
        // Margin rows above or below the plane, and rows past the end in the last band, are taken
        // from mirrored rows inside it, so the whole band image is filled.
        const int32_t source = MirrorIndex(static_cast<int32_t>(row), Height);
        CopyFloats(band.PixelPtr(0, i), PixelPtr(0, source), Width);
    }
}

void TBWImage::StoreBand(const TBWImage& band, int32_t n)
{
    if (!CanStore(*this, band)) return;
    const TBandRows rows = OwnRows(*this, band, n);
    for (int64_t k = 0; k < rows.Count; ++k)
        CopyFloats(PixelPtr(0, static_cast<int32_t>(rows.PlaneRow + k)),
                   band.PixelPtr(0, static_cast<int32_t>(rows.BandRow + k)), Width);
}

void TBWImage::StoreBandMixed(const TBWImage& band, int32_t n, const TBWImage& other, float t)
{
    // The other image is read at plane rows, not band rows, so it needs the plane's full size.
    if (!CanStore(*this, band) || !other.IsAllocated() || !SameSize(other)) return;
    const TBandRows rows = OwnRows(*this, band, n);
    for (int64_t k = 0; k < rows.Count; ++k) {
        const auto planeRow = static_cast<int32_t>(rows.PlaneRow + k);
        LerpFloats(PixelPtr(0, planeRow), band.PixelPtr(0, static_cast<int32_t>(rows.BandRow + k)),
                   other.PixelPtr(0, planeRow), t, Width);
    }
}

} // namespace ov
