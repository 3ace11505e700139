/*
 * Gathers sums, extremes and their positions over the pixels of an image, a rectangle or a mask
 * selection, and turns them into a TImageStats. Each of the four TAImage methods fills a local
 * TAccumulator in one pass and finishes with Store, which derives the positions and Sigma. Pixels
 * are identified by a full-image index, row times width plus column, even when only a region is
 * read, so the reported positions are image coordinates. Colour images feed the accumulator
 * luminance plus the raw channels; mono images feed it the Main plane alone.
 */
#include "base/image/TImageStats.h"

#include "base/image/TAImage.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

// The extremes start outside the expected pixel range, so the first ordinary value replaces both.
// A value of 1e25 or more would never become the minimum.
constexpr float kStartMin = 1e25f;
constexpr float kStartMax = -1e25f;

float StatsLuminance(float r, float g, float b)
{
    return 0.30f * r + 0.59f * g + 0.11f * b;
}

// One pass of sums and extremes; Add takes the value of one counted pixel.
struct TAccumulator
{
    double Sum = 0.0;
    double SumSq = 0.0;
    uint32_t N = 0;
    float Min = kStartMin;
    float Max = kStartMax;
    int64_t MinIndex = 0;
    int64_t MaxIndex = 0;
    float MinAll = kStartMin;
    float MaxAll = kStartMax;

    void Add(float v, int64_t index)
    {
        Sum += v;
        // The cast squares in double; a float product would round before it reached the sum.
        SumSq += static_cast<double>(v) * v;
        ++N;
        // The strict comparison keeps the earlier pixel when values are equal.
        if (v < Min) {
            Min = v;
            MinIndex = index;
        }
        if (v > Max) {
            Max = v;
            MaxIndex = index;
        }
    }
    // The Count values of one row from Row[0], Row[0] being the pixel of
    // Index: four partial sums break the chain of dependent additions, and
    // the extremes' positions are looked for only in a row that holds a new
    // one.
    void AddRow(const float* row, int32_t count, int64_t index)
    {
        double s[4] = {0.0, 0.0, 0.0, 0.0};
        double q[4] = {0.0, 0.0, 0.0, 0.0};
        float lo = kStartMin;
        float hi = kStartMax;
        int32_t x = 0;
        // With a count of 10, two blocks of four fill the partial sums, and pixels 8 and 9 go into
        // s[0] and q[0] below.
        for (; x + 4 <= count; x += 4)
            for (int32_t k = 0; k < 4; ++k) {
                const float v = row[x + k];
                s[k] += v;
                q[k] += static_cast<double>(v) * v;
                lo = v < lo ? v : lo;
                hi = v > hi ? v : hi;
            }
        for (; x < count; ++x) {
            const float v = row[x];
            s[0] += v;
            q[0] += static_cast<double>(v) * v;
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
        }
        Sum += (s[0] + s[1]) + (s[2] + s[3]);
        SumSq += (q[0] + q[1]) + (q[2] + q[3]);
        N += static_cast<uint32_t>(count);
        // When lo is below Min it was read from this row, so the find always hits, and it returns
        // the first of equal values. With index 1600 and the value at row[5], MinIndex becomes
        // 1605.
        if (lo < Min) {
            Min = lo;
            MinIndex = index + (std::find(row, row + count, lo) - row);
        }
        if (hi > Max) {
            Max = hi;
            MaxIndex = index + (std::find(row, row + count, hi) - row);
        }
    }
    // Touches neither N nor the sums, so it has to accompany an Add for the same pixel.
    void AddChannels(float r, float g, float b)
    {
        MinAll = std::min({MinAll, r, g, b});
        MaxAll = std::max({MaxAll, r, g, b});
    }
    // Count at least 1; MinAll and MaxAll of mono data are the extremes.
    double Store(TImageStats& out, int32_t width, bool color) const
    {
        // At least 1, because StatsSetSigma divides by it.
        const double n = std::max<uint32_t>(N, 1);
        out.Count = static_cast<uint32_t>(n);
        out.Sum = Sum;
        out.MinValue = Min;
        out.MaxValue = Max;
        out.MinAll = color ? MinAll : Min;
        out.MaxAll = color ? MaxAll : Max;
        StatsSetMinMaxPos(out, MinIndex, MaxIndex, width);
        return StatsSetSigma(out, SumSq, Sum, n);
    }
};

// The rectangle the region statistics cover: the corners, or with an active
// mask its bounds; clamped into the image and ordered. True when only the
// selected pixels count.
bool RegionOf(TAImage& image, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1)
{
    const bool masked = image.HasActiveMask();
    if (masked) {
        // The bounds are read directly below, so they have to be brought up to date first.
        image.Mask.EnsureBounds();
        x0 = image.Mask.Bounds.Left;
        y0 = image.Mask.Bounds.Top;
        x1 = image.Mask.Bounds.Right;
        y1 = image.Mask.Bounds.Bottom;
    }
    // Clamping comes before the ordering, so corners given in any order end up as an inclusive
    // rectangle that the row loops can walk upwards.
    image.ClampToMargin(x0, y0, 0, 0);
    image.ClampToMargin(x1, y1, 0, 0);
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    return masked;
}

} // namespace

void StatsSetMinMaxPos(TImageStats& out, int64_t minIndex, int64_t maxIndex, int32_t width)
{
    // Guards the division and remainder against a zero width. With width 800, index 1605 gives x =
    // 5 and y = 2.
    if (width < 1) width = 1;
    out.MinX = static_cast<int32_t>(minIndex % width);
    out.MinY = static_cast<int32_t>(minIndex / width);
    out.MaxX = static_cast<int32_t>(maxIndex % width);
    out.MaxY = static_cast<int32_t>(maxIndex / width);
}

double StatsSetSigma(TImageStats& out, double sumSq, double sum, double n)
{
    // For the values 1, 2 and 3 this is 14 / 3 - 36 / 9 = 0.667, so Sigma is about 0.816.
    const double variance = sumSq / n - sum * sum / (n * n);
    out.Sigma = variance > 0.0 ? std::sqrt(variance) : 0.0;
    return out.Sigma;
}

double TAImage::StatsMono(TImageStats& out) const
{
    TAccumulator acc;
    const float* p = Main->Data;
    for (int64_t i = 0; i < PixelCount(); ++i)
        acc.Add(p[i], i);
    return acc.Store(out, Width(), false);
}

double TAImage::StatsRGB(TImageStats& out) const
{
    if (!IsColor()) return StatsMono(out);
    TAccumulator acc;
    const float* r = Red->Data;
    const float* g = Main->Data;
    const float* b = Blue->Data;
    for (int64_t i = 0; i < PixelCount(); ++i) {
        acc.Add(StatsLuminance(r[i], g[i], b[i]), i);
        acc.AddChannels(r[i], g[i], b[i]);
    }
    return acc.Store(out, Width(), true);
}

// Corners are inclusive and may come in any order; an active mask replaces them with its own
// bounds.
double TAImage::RegionStats(int32_t x0, int32_t y0, int32_t x1, int32_t y1, TImageStats& out)
{
    const bool masked = RegionOf(*this, x0, y0, x1, y1);
    TAccumulator acc;
    for (int32_t y = y0; y <= y1; ++y) {
        const float* row = Main->PixelPtr(0, y);
        const int64_t rowIndex = static_cast<int64_t>(y) * Width();
        if (!masked) {
            // Without a mask the whole row stretch counts, so it goes through the faster AddRow;
            // the + 1 includes the pixel at x1.
            acc.AddRow(row + x0, x1 - x0 + 1, rowIndex + x0);
            continue;
        }
        // The mask can have any shape inside its bounds, so each pixel is tested singly.
        for (int32_t x = x0; x <= x1; ++x)
            if (Mask.IsSelected(x, y)) acc.Add(row[x], rowIndex + x);
    }
    return acc.Store(out, Width(), false);
}

void TAImage::RegionStatsColor(int32_t x0, int32_t y0, int32_t x1, int32_t y1, TImageStats& out)
{
    // A mono image takes the RegionStats path, where MinAll and MaxAll repeat the plain extremes.
    if (!IsColor()) {
        RegionStats(x0, y0, x1, y1, out);
        return;
    }
    const bool masked = RegionOf(*this, x0, y0, x1, y1);
    TAccumulator acc;
    for (int32_t y = y0; y <= y1; ++y) {
        const float* r = Red->PixelPtr(0, y);
        const float* g = Main->PixelPtr(0, y);
        const float* b = Blue->PixelPtr(0, y);
        for (int32_t x = x0; x <= x1; ++x) {
            if (masked && !Mask.IsSelected(x, y)) continue;
            acc.Add(StatsLuminance(r[x], g[x], b[x]), static_cast<int64_t>(y) * Width() + x);
            acc.AddChannels(r[x], g[x], b[x]);
        }
    }
    acc.Store(out, Width(), true);
}

} // namespace ov
