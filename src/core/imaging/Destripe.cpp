/*
 * Evens out the background of rows or columns in place, one plane after another. DestripePlane
 * samples the two brightness limits, has StripeLevels measure one level per line, turns the levels
 * into shifts towards their mean and applies these through TStripeRow. Measuring must be complete
 * before the first pixel changes, because each shift depends on the mean of all levels. The two
 * CalcBW functions offer the measuring step alone, with a limit chosen by the caller.
 */
#include "imaging/Destripe.h"

#include "base/ArrayMedians.h"
#include "base/NumericHelpers.h"
#include "base/ParallelFor.h"
#include "base/image/ForEachPlane.h"
#include "base/image/PlaneStatistics.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imaging/OperationFrame.h"
#include "imaging/RowLanes.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace ov {

// NaN survives the later subtraction from the mean, so the mark still holds once levels have
// become shifts. Test it with isnan, as == never matches.
const float kNoStripeLevel = std::numeric_limits<float>::quiet_NaN();

namespace {

// Lines whose band pixels are gathered together: neighbouring columns share
// cache lines.
constexpr int32_t kStripeBlock = 16;
constexpr double kStripeLo = 0.9;
constexpr double kStripeHi = 0.98;

// Rows (destripe X) or columns (destripe Y) as lines.
struct TStripeLines
{
    const TBWImage& Plane;
    bool Rows;

    int32_t Lines() const { return Rows ? Plane.Height : Plane.Width; }
    int32_t Positions() const { return Rows ? Plane.Width : Plane.Height; }
    float At(int32_t line, int32_t position) const
    {
        return Rows ? Plane.GetPixelFast(position, line) : Plane.GetPixelFast(line, position);
    }
};

// The band's positions as at most two runs of consecutive indices (the
// outer thirds are two).
struct TStripeBand
{
    // Both ends of a run are inclusive; Size is the total over the runs and sets the scratch space
    // per line.
    int32_t From[2];
    int32_t To[2];
    int32_t Runs;
    int32_t Size;
};

TStripeBand MakeStripeBand(int32_t n, int32_t first, int32_t last, bool thirds)
{
    TStripeBand band{{first, 0}, {last, 0}, 1, 0};
    if (thirds) {
        // For n = 100 the runs are 0 .. 33 and 67 .. 99, 67 positions in all.
        const int32_t a = std::min(RoundClamped(n * 0.333), n - 1);
        // Starting at a + 1 or later keeps the runs from overlapping, so no position counts twice.
        // For n = 1, b is 1 and only the run 0 .. 0 remains.
        const int32_t b = std::max(RoundClamped(n * 0.666), a + 1);
        band = {{0, b}, {a, n - 1}, b < n ? 2 : 1, 0};
    }
    for (int32_t r = 0; r < band.Runs; ++r)
        band.Size += band.To[r] - band.From[r] + 1;
    return band;
}

// Values[Found] = v, counted only when v < hi: the store always happens, so
// the unpredictable comparison costs no branch. Values has room for every
// position of the band, and Found never passes the positions read so far.
inline void KeepBelow(float v, float hi, float* values, int32_t& found)
{
    // With hi = 10 the values 4, 12, 7 leave 4, 7 and a count of 2: 12 is stored but not counted,
    // and 7 overwrites it. A NaN is dropped the same way.
    values[found] = v;
    found += v < hi ? 1 : 0;
}

void StripeLevels(const TStripeLines& lines, float hi, float* levels, int32_t first, int32_t last)
{
    const int32_t n = lines.Positions();
    first = ClampInt(first, 0, n - 1);
    last = ClampInt(last, 0, n - 1);
    OrderInt(first, last);
    // Tested after clamping, so a band wholly outside the plane also selects the thirds: 150 ..
    // 200 on 100 positions becomes 99 .. 99.
    const bool thirds = first == last;
    const TStripeBand band = MakeStripeBand(n, first, last, thirds);
    const int32_t middle = (first + last) / 2;
    const int32_t size = band.Size;
    const int32_t count = lines.Lines();
    // Rounded up so that a partial block is included: 100 lines make 7 blocks, the last with 4
    // lines.
    const int32_t blocks = (count + kStripeBlock - 1) / kStripeBlock;
    const TBWImage& plane = lines.Plane;
    struct TScratch
    {
        std::vector<float> Values;
        std::vector<float> Median;
        int32_t Found[kStripeBlock];
    };
    ForEachItemWithScratch(
        blocks, ThreadCount(),
        [&] {
            // Each line of a block owns a slice of Size values, enough even if the whole band lies
            // below hi.
            return TScratch{std::vector<float>(static_cast<size_t>(size) * kStripeBlock),
                            std::vector<float>(static_cast<size_t>(size)),
                            {}};
        },
        [&](TScratch& s, int32_t block) {
            const int32_t l0 = block * kStripeBlock;
            const int32_t m = std::min(kStripeBlock, count - l0);
            // The scratch serves block after block, so the counts must restart; old values need no
            // clearing because only the first Found of a slice are read. The counts run on across
            // both runs, giving one median for the two thirds together.
            std::fill_n(s.Found, m, 0);
            // Both gathers read along the stored rows: a row's band runs for
            // destripe X, the block's columns of each band row for destripe Y.
            for (int32_t r = 0; r < band.Runs; ++r) {
                if (lines.Rows) {
                    for (int32_t l = 0; l < m; ++l) {
                        const float* row = plane.PixelPtr(0, l0 + l);
                        float* values = s.Values.data() + static_cast<size_t>(l) * size;
                        for (int32_t x = band.From[r]; x <= band.To[r]; ++x)
                            KeepBelow(row[x], hi, values, s.Found[l]);
                    }
                } else {
                    for (int32_t y = band.From[r]; y <= band.To[r]; ++y) {
                        const float* row = plane.PixelPtr(l0, y);
                        for (int32_t l = 0; l < m; ++l)
                            KeepBelow(row[l], hi, s.Values.data() + static_cast<size_t>(l) * size,
                                      s.Found[l]);
                    }
                }
            }
            for (int32_t l = 0; l < m; ++l) {
                float* values = s.Values.data() + static_cast<size_t>(l) * size;
                // Blocks write separate entries of levels, so the threads need no lock.
                if (s.Found[l] > 0)
                    levels[l0 + l] = MedianWithScratch(values, s.Median.data(), s.Found[l]);
                else
                    levels[l0 + l] = thirds ? kNoStripeLevel : lines.At(l0 + l, middle);
            }
        });
}

// The shifts of one row: Delta per column (Y), or D for the whole row (X);
// a column without a level (NaN) keeps its pixels.
struct TStripeRow
{
    float* Row;
    const float* Delta;
    float D;
    float Lo;
    float Hi;
    float Span;

    // Works without branches on one or several pixels, depending on L. With lo = 100, hi = 200 and
    // a shift of -10, 80 becomes 70, 150 (t = 0.5) becomes 145 and 200 stays. At lo t is 0, so the
    // fade joins the full shift without a step.
    template <class L> void Run(int32_t x) const
    {
        const auto v = L::Load(Row + x);
        const auto d = Delta != nullptr ? L::Load(Delta + x) : L::Set(D);
        const auto shifted = L::Add(v, d);
        const auto t = L::Div(L::Sub(v, L::Set(Lo)), L::Set(Span));
        const auto faded = L::Add(L::Mul(t, v), L::Mul(L::Sub(L::Set(1.0f), t), shifted));
        auto r = L::Select(L::LessEqual(v, L::Set(Lo)), shifted, faded);
        r = L::Keep(L::Greater(r, L::Set(0.0f)), r);
        // The floor at 0 comes before this choice, so pixels that keep their value are not
        // floored. d equals itself except when it is NaN, which leaves out columns without a
        // level.
        L::Store(Row + x, L::Select(L::And(L::Less(v, L::Set(Hi)), L::Equal(d, d)), r, v));
    }
};

void DestripePlane(TBWImage& plane, bool rows, int32_t first, int32_t last)
{
    const TValueRange range = SamplePercentileRange(plane, kStripeLo, kStripeHi);
    const float lo = range.Lo;
    const float hi = range.Hi;
    // A lo within about a millionth of a positive hi counts as reaching it, which avoids dividing
    // the fade by a tiny span.
    if (lo >= hi * 0.999999) return;
    const TStripeLines lines{plane, rows};
    std::vector<float> levels(static_cast<size_t>(lines.Lines()));
    StripeLevels(lines, hi, levels.data(), first, last);

    float sum = 0.0f;
    int32_t measured = 0;
    for (const float level : levels) {
        // A single NaN in the sum would spoil the mean and with it the shift of every line.
        if (std::isnan(level)) continue;
        sum += level;
        ++measured;
    }
    if (measured == 0) return;
    const float mean = sum / measured;
    // Levels 10, 14 and 12 have the mean 12 and become the shifts +2, -2 and 0.
    for (float& level : levels)
        level = mean - level;

    // Both directions walk the stored rows: X passes one shift for the row, Y the whole array
    // indexed by column.
    for (int32_t y = 0; y < plane.Height; ++y) {
        if (rows && std::isnan(levels[y])) continue;
        ForRowLanes(plane.Width, TStripeRow{plane.PixelPtr(0, y), rows ? nullptr : levels.data(),
                                            rows ? levels[y] : 0.0f, lo, hi, hi - lo});
    }
}

// The band 0 .. last index means the outer thirds too.
void DestripeImage(TAImage& image, bool rows, int32_t first, int32_t last)
{
    const int32_t lastIndex = (rows ? image.Width() : image.Height()) - 1;
    // Rewritten as 0 .. 0, which StripeLevels reads as the thirds. The CalcBW functions skip this
    // step, so there a full band is measured as a full band.
    if (first == 0 && last >= lastIndex) last = 0;
    ForEachPlane(image, [&](TBWImage& plane) { DestripePlane(plane, rows, first, last); });
}

} // namespace

void DestripeXFilterCalcBW(const TBWImage& plane, float hi, float* levels, int32_t first, int32_t last)
{
    StripeLevels(TStripeLines{plane, true}, hi, levels, first, last);
}

void DestripeYFilterCalcBW(const TBWImage& plane, float hi, float* levels, int32_t first, int32_t last)
{
    StripeLevels(TStripeLines{plane, false}, hi, levels, first, last);
}

void DestripeXFilter(TAImage& image, int32_t first, int32_t last)
{
    DestripeImage(image, true, first, last);
}

void DestripeYFilter(TAImage& image, int32_t first, int32_t last)
{
    DestripeImage(image, false, first, last);
}

} // namespace ov
