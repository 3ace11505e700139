/*
 * Balances how a star list covers the image and thins out stars that overlap or crowd one
 * quadrant. List order decides who is favoured: the first stars counted in a cell keep their flux,
 * and the earlier star of an overlapping pair survives. Spreading deletes nothing; it scales down
 * the flux of the surplus stars and sorts the list again, so those fluxes then serve for ranking
 * and no longer as measurements. SpreadStars chooses the grid from the list's size and the number
 * of stars wanted.
 */
#include "base/stars/TStarList.h"

#include "base/NumericHelpers.h"

#include <array>
#include <cmath>

namespace ov {

namespace {

// Cell index 0..N-1 of X along a side of Size pixels cut into N parts.
int32_t CellOf(double x, int32_t size, int32_t n)
{
    if (size <= 0) return 0;
    // With 3 parts of 3000 pixels, x = 1999 gives 1 and x = 2000 gives 2; x = 3000 would give 3,
    // which the clamp brings back to 2.
    return ClampInt(TruncSafe(n * x / size), 0, n - 1);
}

// Neighbour index of the overlap removal: 64 buckets of 32 columns each
// (bucket numbers repeat every 2048 columns), each holding at most 128 star
// indexes. A star goes into the buckets of its column - 6 and column + 6, so
// every star within 6 columns of it shares the bucket of its own column.
class TStarRowIndex
{
public:
    static constexpr int32_t kBuckets = 64;
    static constexpr int32_t kPerBucket = 128;
    static constexpr int32_t kMaxIndex = 65535;

    // The mask also wraps negative columns: a star at column 3 enters buckets 63 (from -3) and 0
    // (from 9).
    static int32_t BucketOf(int32_t v) { return (v >> 5) & (kBuckets - 1); }

    void Enter(int32_t star, int32_t column)
    {
        // Indexes are stored in 16 bits, so a larger one would wrap and name another star.
        if (star > kMaxIndex) return;
        const int32_t a = BucketOf(column - 6);
        const int32_t b = BucketOf(column + 6);
        Put(a, star);
        // The 12 columns between the two ends are fewer than a bucket's 32, so two buckets cover
        // them all.
        if (b != a) Put(b, star);
    }
    int32_t CountIn(int32_t bucket) const { return count_[bucket]; }
    int32_t At(int32_t bucket, int32_t k) const { return index_[bucket][k]; }

private:
    void Put(int32_t bucket, int32_t star)
    {
        if (count_[bucket] >= kPerBucket) return;
        index_[bucket][count_[bucket]++] = static_cast<uint16_t>(star);
    }

    std::array<uint8_t, kBuckets> count_{};
    std::array<std::array<uint16_t, kPerBucket>, kBuckets> index_{};
};

} // namespace

int32_t TStarList::ImageQuadrant(double x, double y, int32_t width, int32_t height)
{
    return (x >= width / 2.0 ? 1 : 0) + (y >= height / 2.0 ? 2 : 0);
}

int32_t TStarList::ImageNinth(double x, double y, int32_t width, int32_t height)
{
    return CellOf(x, width, 3) + 3 * CellOf(y, height, 3);
}

int32_t TStarList::ImageSixteenth(double x, double y, int32_t width, int32_t height)
{
    return CellOf(x, width, 4) + 4 * CellOf(y, height, 4);
}

// Walks the list once, counting stars per cell; only those after the first Keep of a cell are
// scaled. With Keep 2 and a compound Step of 0.01 the third star of a cell gets 0.01, the fourth
// 0.0001; without Compound each surplus star gets the same Step. The arrays hold 16 cells, the
// finest grid used here.
template <typename Cell> void TStarList::LowerSurplus(int32_t keep, double step, bool compound, Cell cell)
{
    std::array<int32_t, 16> seen{};
    std::array<double, 16> factor;
    factor.fill(1.0);
    for (TStarItem& s : items_) {
        const int32_t c = cell(s);
        if (++seen[c] <= keep) continue;
        factor[c] = compound ? factor[c] * step : step;
        s.Flux *= factor[c];
    }
    SortByFlux();
}

void TStarList::SpreadOverQuadrants(int32_t k, int32_t width, int32_t height)
{
    if (Count() < 8) return;
    LowerSurplus(std::max(k, 4), 0.0001, false,
                 [=](const TStarItem& s) { return ImageQuadrant(s.Xc, s.Yc, width, height); });
}

void TStarList::SpreadOverNinths(int32_t k, int32_t width, int32_t height)
{
    if (Count() <= 11) {
        SpreadOverQuadrants(k, width, height);
        return;
    }
    LowerSurplus(std::max(k, 2), 0.01, true,
                 [=](const TStarItem& s) { return ImageNinth(s.Xc, s.Yc, width, height); });
}

void TStarList::SpreadOverSixteenths(int32_t k, int32_t width, int32_t height)
{
    if (Count() < 20) {
        SpreadOverNinths(k, width, height);
        return;
    }
    LowerSurplus(std::max(k, 2), 0.01, true,
                 [=](const TStarItem& s) { return ImageSixteenth(s.Xc, s.Yc, width, height); });
}

void TStarList::SpreadStars(int32_t n, int32_t width, int32_t height)
{
    // The quota is N's rounded share per cell plus one in reserve: 80 wanted of 200 stars gives 88
    // / 16 + 1 = 6 for each sixteenth. The counts required here keep the finer grids from falling
    // back to coarser ones.
    if (Count() >= 150 && n >= 75)
        SpreadOverSixteenths((n + 8) / 16 + 1, width, height);
    else if (Count() < 84 || n < 42)
        SpreadOverQuadrants((n + 2) / 4 + 1, width, height);
    else
        SpreadOverNinths((n + 5) / 9 + 1, width, height);
}

void TStarList::RemoveOverlapping()
{
    const int32_t n = std::min(Count(), 50000);
    if (n < 2) return;
    TStarRowIndex index;
    for (int32_t i = 0; i < n; ++i)
        index.Enter(i, RoundClamped(items_[i].Xc));
    for (int32_t i = 0; i < n; ++i) {
        TStarItem& a = items_[i];
        // A star already dropped removes no others, so in a chain where only neighbours overlap
        // the third star survives.
        if (a.Flux < 0.0) continue;
        const int32_t bucket = TStarRowIndex::BucketOf(RoundClamped(a.Xc));
        if (index.CountIn(bucket) < 2) continue;
        for (int32_t k = 0; k < index.CountIn(bucket); ++k) {
            const int32_t j = index.At(bucket, k);
            // Earlier stars were visited first: a pair is settled by its
            // earlier member, which survives.
            if (j <= i) continue;
            TStarItem& b = items_[j];
            const double dx = std::fabs(static_cast<double>(a.Xc) - b.Xc);
            const double dy = std::fabs(static_cast<double>(a.Yc) - b.Yc);
            // Also needed for correctness of the lookup, as columns 2048 apart share a bucket.
            if (dx > 6.0 || dy > 6.0) continue;
            const double meanFwhm = (static_cast<double>(a.FWHM) + b.FWHM) / 2.0;
            // Widths 4 and 5 give 20.25: an offset of (3, 3) makes 18 and drops b, (3, 4) makes 25
            // and keeps it. The negative flux marks b for the rest of the loop.
            if (meanFwhm * meanFwhm > dx * dx + dy * dy) b.Flux = -1.0;
        }
    }
    Pack();
}

void TStarList::DeleteFromCrowdedQuadrant(int32_t width, int32_t height)
{
    if (Count() < 4) return;
    std::array<int32_t, 4> counts{};
    const int32_t n = std::min(Count(), 1000);
    for (int32_t i = 0; i < n; ++i)
        ++counts[ImageQuadrant(items_[i].Xc, items_[i].Yc, width, height)];
    int32_t crowded = 0;
    for (int32_t q = 1; q < 4; ++q)
        if (counts[q] > counts[crowded]) crowded = q;
    // Takes the last star in list order within the fullest quadrant, one per call; on equal counts
    // the lowest quadrant number is chosen.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (ImageQuadrant(items_[i].Xc, items_[i].Yc, width, height) == crowded) {
            Delete(i);
            return;
        }
    }
}

} // namespace ov
