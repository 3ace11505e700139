#pragma once

#include "base/image/TBWImage.h"

#include <array>
#include <cstdint>
#include <memory>

namespace ov {

// The band images of one banded multi-level filter, one per level. To keep
// memory small such a filter works on a plane in horizontal bands: each band,
// widened by overlap rows above and below so that kernels near its edges see
// real neighbours, is copied into a band image (TBWImage::FillBand), worked on
// through the levels, and only its own rows are written back
// (TBWImage::StoreBand, StoreBandMixed).
//
// Band n covers the plane rows n * InnerRows .. n * InnerRows + InnerRows - 1
// (the last band cut at the plane's last row); band image row i shows plane row
// n * InnerRows + i - Margin.
class TBWStripe
{
public:
    static constexpr int32_t kMaxLevels = 10;

    TBWStripe() = default;
    TBWStripe(const TBWStripe&) = delete;
    TBWStripe& operator=(const TBWStripe&) = delete;

    // Frees every level image and empties its slot.
    void Clear();
    // The number of bands the plane is cut into.
    int32_t BandCount() const { return bandCount_; }
    // Level image N, null when not allocated; N outside 0..9 raises
    // "GetImage Block".
    TBWImage* GetImage(int32_t n) const;
    // Clears, then for N > 0 cuts Plane into bands of about 300 rows (at least
    // 2, at most 100) and gives each of the first N levels a band image of the
    // plane's width and InnerRows + 2 Margin rows. N outside 0..10 raises
    // "Allocate Levels" with every slot empty.
    void Allocate(int32_t n, const TBWImage& plane, int32_t margin);

private:
    int32_t bandCount_ = 0;
    std::array<std::unique_ptr<TBWImage>, kMaxLevels> levels_;
};

} // namespace ov
