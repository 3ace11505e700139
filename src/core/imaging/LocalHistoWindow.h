#pragma once

#include "vcl/Rounding.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ov {

class TBWImage;

// The window histograms of the local histogram equalisation (LocalHistoFilter):
// which pixels a window samples, how values fall into its 4096 bins, the clip
// limit, and the mapping of a value through the clipped cumulative histogram.
//
// A histogram entry starts at 1 and gains 1000 per sample; every entry is cut
// to the clip limit L, the cut-off amounts summing to the excess X, and the
// running sums of the cut entries form cum[0] .. cum[4095] (cum[4096] =
// cum[4095] = T). A value v of [lo, hi] maps to lo + mapped, mapped = (C + (v
// - lo) / (hi - lo) X) (hi - lo) / (T + X), C interpolated in cum at m = 4095
// (v - lo) / (hi - lo): the excess is spread evenly over the range.

inline constexpr int32_t kHistoBins = 4096;
// The points of the sample disc: 1024 (x, y) pairs spread evenly over the
// disc of radius 125 about (125, 125), in row order.
inline constexpr int32_t kHistoPoints = 1024;
extern const uint8_t kHistoDiscPoints[kHistoPoints][2];

// The sample offsets of a window of radius R on planes of width Width.
struct THistoOffsets
{
    struct TOffset
    {
        int32_t DX;
        int32_t DY;
    };
    std::vector<TOffset> Offsets;
    // Width * DY + DX + Width * Extent + Extent: the offsets as element
    // indexes from the window's corner (x - Extent, y - Extent).
    std::vector<int64_t> Linear;
    // The larger of R and every |DX| and |DY|.
    int64_t Extent = 0;

    // The disc points scaled to the radius S = max(R, 7): (round(x S 0.008 -
    // S), round(y S 0.008 - S)), in table order, each dropped when it equals
    // one of the 50 offsets kept just before it. Raises "Histo make array"
    // for a negative linear index.
    THistoOffsets(int32_t radius, int32_t width);
};

// round((1.75 s^3 + 0.25 s) * 25000): the clip limit of strength S, 1000 per
// sample (S = 1 cuts at 50 samples). Not below 0.
int64_t HistoClipLimit(double strength);

// The source values as bins (kOutside for values outside [Lo, Hi]), one per
// pixel, worked out once per run.
class THistoBins
{
public:
    static constexpr uint16_t kOutside = 0xFFFF;

    // Raises "Out of memory" when the bins cannot be had.
    THistoBins(const TBWImage& source, float lo, float hi, int32_t threads);

    // Floor(round((v - lo) 4095 1024 / (hi - lo)) / 1024) for v in [lo, hi],
    // else kOutside.
    static uint16_t BinOf(float v, float lo, float hi)
    {
        if (!(lo <= v && v <= hi)) return kOutside;
        const int32_t fixed =
            RoundClamped((static_cast<double>(v) - lo) * (4095.0 * 1024.0) / (static_cast<double>(hi) - lo));
        return static_cast<uint16_t>(std::clamp(fixed >> 10, 0, kHistoBins - 1));
    }

    const uint16_t* Data() const { return bins_.data(); }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // The bin at (X, Y) reflected about the edge pixels (GetPixelMirrored).
    uint16_t Mirrored(int64_t x, int64_t y) const;

private:
    std::vector<uint16_t> bins_;
    int32_t width_;
    int32_t height_;
};

// The value range [Lo, Hi] of a run.
struct THistoRange
{
    double Lo;
    double Hi;
    double Span;
    // 4095 / Span and 1 / Span.
    double BinScale;
    double InverseSpan;

    THistoRange(double lo, double hi)
        : Lo(lo), Hi(hi), Span(hi - lo), BinScale(4095.0 / Span), InverseSpan(1.0 / Span)
    {
    }
};

// Where a value v of the range falls: m = 4095 / (hi - lo) (v - lo), J =
// round(m - 0.5) (limited to 0 .. 4095), F = m - J; and Q = (v - lo) / (hi -
// lo), its share of the range.
struct THistoPlace
{
    int32_t J;
    double F;
    double Q;
};
inline THistoPlace HistoPlaceOf(double v, const THistoRange& range)
{
    const double m = range.BinScale * (v - range.Lo);
    const int32_t j = std::clamp(RoundClamped(m - 0.5), 0, kHistoBins - 1);
    return {j, m - j, (v - range.Lo) * range.InverseSpan};
}

// What the mapping needs of a window: the cut cumulative sums at two
// neighbouring bins, the excess X and (hi - lo) / (T + X).
struct THistoSums
{
    double CumJ;
    double CumNext;
    double Excess;
    double Scale;
};

// The mapped value of a place through a window's sums (the new value less lo).
inline double HistoMapped(const THistoPlace& place, const THistoSums& sums)
{
    const double c = sums.CumJ * (1.0 - place.F) + sums.CumNext * place.F;
    return (c + place.Q * sums.Excess) * sums.Scale;
}

// The window histogram of one position. The bins that samples hit are kept in
// a bit set with the running sums of their cut entries, so a window costs its
// samples rather than its 4096 bins, and a cumulative sum is found by counting
// bits. One per worker and position kept.
class TWindowHisto
{
public:
    TWindowHisto();
    TWindowHisto(TWindowHisto&&) noexcept = default;
    // The histogram of the window at (X, Y) under clip limit Limit.
    void Build(const THistoBins& bins, const THistoOffsets& offsets, int32_t x, int32_t y, int64_t limit,
               const THistoRange& range);
    // The sums at bins J and J + 1 (4095 for 4096).
    THistoSums Sums(int32_t j) const
    {
        const int32_t w = j >> 6;
        const int32_t rank = wordRank_[w] + BitCount(hit_[w] & ((uint64_t{2} << (j & 63)) - 1));
        const int64_t cumJ = (j + 1) * emptyKept_ + extra_[rank];
        // Bin J + 1 adds its own entry when it was hit; past the last bin it
        // repeats the last.
        const int32_t next = j + 1 < kHistoBins ? j + 1 : j;
        const int32_t nextRank =
            rank + static_cast<int32_t>((hit_[next >> 6] >> (next & 63)) & 1 & (next != j));
        const int64_t cumNext = (next + 1) * emptyKept_ + extra_[nextRank];
        return {static_cast<double>(cumJ), static_cast<double>(cumNext), excess_, scale_};
    }

private:
    static constexpr int32_t kWords = kHistoBins / 64;

    // Set bits of V (the processor's own count is not in the baseline set).
    static int32_t BitCount(uint64_t v)
    {
        v = v - ((v >> 1) & 0x5555555555555555ull);
        v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
        v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        return static_cast<int32_t>((v * 0x0101010101010101ull) >> 56);
    }

    std::vector<int32_t> counts_;
    std::vector<uint64_t> hit_;
    // Bins hit in the words before word w.
    std::vector<int32_t> wordRank_;
    // Sum of (cut entry - cut empty entry) over the first r bins hit.
    std::vector<int64_t> extra_;
    int64_t emptyKept_ = 0;
    double excess_ = 0.0;
    double scale_ = 0.0;
};

// Calls Sample(bin) for every offset of the window at (X, Y): direct reads
// where the window lies inside the plane, reflected reads elsewhere.
template <class SampleFn>
void ForEachWindowBin(const THistoBins& bins, const THistoOffsets& offsets, int32_t x, int32_t y,
                      SampleFn&& sample)
{
    const int64_t m = offsets.Extent;
    const int64_t w = bins.Width();
    const int64_t h = bins.Height();
    if (m < x && x < w - m - 1 && m < y && y < h - m - 1) {
        const uint16_t* corner = bins.Data() + (y - m) * w + (x - m);
        for (const int64_t i : offsets.Linear)
            sample(corner[i]);
        return;
    }
    for (const THistoOffsets::TOffset& o : offsets.Offsets)
        sample(bins.Mirrored(static_cast<int64_t>(x) + o.DX, static_cast<int64_t>(y) + o.DY));
}

} // namespace ov
