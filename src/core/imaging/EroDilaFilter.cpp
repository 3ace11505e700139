#include "imaging/EroDilaFilter.h"

#include "base/EOrvetica.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imaging/OperationFrame.h"
#include "imaging/RankLanes.h"
#include "platform/Processor.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace ov {

namespace {

// Columns of a destination row the disc handles per pass.
constexpr int32_t kDiscChunk = 512;

// Values outside the plane that never win: +inf for the minimum, -inf for
// the maximum.
float Neutral(bool erosion)
{
    return erosion ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

// A row segment X0 - G .. X0 + N - 1 + G of Row into Line, Neutral outside
// the plane; returns the address of column X0 in Line.
float* FillLine(const float* row, int32_t width, int32_t x0, int32_t n, int32_t g, float neutral, float* line)
{
    for (int32_t i = 0; i < n + 2 * g; ++i) {
        const int32_t x = x0 - g + i;
        line[i] = (x >= 0 && x < width) ? row[x] : neutral;
    }
    return line + g;
}

struct TLineScratch
{
    TLineScratch(int32_t length, int32_t g)
        : Line(static_cast<size_t>(length) + 2 * g), Work(2 * (static_cast<size_t>(length) + 2 * g))
    {
    }
    std::vector<float> Line;
    std::vector<float> Work;
};

// Along the rows the window of the mask rectangle reaches, then down the
// columns within each destination row.
bool SquareExtreme(TBWImage& dest, const TBWImage& source, int32_t h, bool erosion,
                   const rank::TRankKernels& kernels)
{
    const int32_t w = source.Width;
    const int32_t height = source.Height;
    const TMaskRect bounds = dest.MaskBounds();
    TBWImage across;
    if (bounds.Top <= bounds.Bottom) {
        across.SetSize(w, height);
        if (!across.IsAllocated()) throw EOrvetica("Out of memory");
        const int32_t y0 = std::max(0, bounds.Top - h);
        const int32_t y1 = std::min(height - 1, bounds.Bottom + h);
        const float neutral = Neutral(erosion);
        ForEachItemWithScratch(
            y1 - y0 + 1, ThreadCount(), [&] { return TLineScratch(w, h); },
            [&](TLineScratch& s, int32_t i) {
                const int32_t y = y0 + i;
                const float* line = FillLine(source.PixelPtr(0, y), w, 0, w, h, neutral, s.Line.data());
                kernels.RowExtreme(line, across.PixelPtr(0, y), w, h, erosion, s.Work.data());
            });
    }
    return RunPlaneDriverWithScratch(
        dest, source, true, [h] { return std::vector<const float*>(2 * h + 1); },
        [&](std::vector<const float*>& rows, int32_t y, int32_t left, int32_t right) {
            const int32_t lo = std::max(0, y - h);
            const int32_t hi = std::min(height - 1, y + h);
            for (int32_t r = lo; r <= hi; ++r)
                rows[r - lo] = across.PixelPtr(left, r);
            kernels.ColumnExtreme(rows.data(), hi - lo + 1, dest.PixelPtr(left, y), right - left + 1,
                                  erosion);
        });
}

struct TDiscScratch
{
    explicit TDiscScratch(int32_t h)
        : Line(kDiscChunk, h), Rows(2 * h + 1), Across(static_cast<size_t>(2 * h + 1) * kDiscChunk)
    {
    }
    TLineScratch Line;
    std::vector<const float*> Rows;
    std::vector<float> Across;
};

// Each window row's extreme over its own width, then the extreme of those.
bool DiscExtreme(TBWImage& dest, const TBWImage& source, int32_t n, bool erosion,
                 const rank::TRankKernels& kernels)
{
    const int32_t h = n / 2;
    const std::vector<int32_t> widths = ErosionDiscHalfWidths(n);
    const float neutral = Neutral(erosion);
    const int32_t w = source.Width;
    return RunPlaneDriverWithScratch(
        dest, source, true, [h] { return TDiscScratch(h); },
        [&](TDiscScratch& s, int32_t y, int32_t left, int32_t right) {
            for (int32_t x0 = left; x0 <= right; x0 += kDiscChunk) {
                const int32_t count = std::min(kDiscChunk, right - x0 + 1);
                int32_t rows = 0;
                for (int32_t dy = -h; dy <= h; ++dy) {
                    const int32_t yy = y + dy;
                    if (yy < 0 || yy >= source.Height) continue;
                    const int32_t g = widths[dy + h];
                    const float* line =
                        FillLine(source.PixelPtr(0, yy), w, x0, count, g, neutral, s.Line.Line.data());
                    float* out = s.Across.data() + static_cast<size_t>(rows) * kDiscChunk;
                    kernels.RowExtreme(line, out, count, g, erosion, s.Line.Work.data());
                    s.Rows[rows++] = out;
                }
                kernels.ColumnExtreme(s.Rows.data(), rows, dest.PixelPtr(x0, y), count, erosion);
            }
        });
}

float RingErosionAt(const TBWImage& s, int32_t x, int32_t y, bool inside)
{
    static constexpr int32_t kRing[8][2] = {{-3, 0},  {3, 0},  {-2, 2}, {2, 2},
                                            {-2, -2}, {2, -2}, {0, -3}, {0, 3}};
    float m = s.GetPixelFast(x, y);
    for (const auto& p : kRing) {
        const float v = inside ? s.GetPixelFast(x + p[0], y + p[1]) : s.GetPixelMirrored(x + p[0], y + p[1]);
        m = std::min(m, v);
    }
    return m;
}

} // namespace

std::vector<int32_t> ErosionDiscHalfWidths(int32_t n)
{
    const int32_t h = std::max(n, 0) / 2;
    const int32_t limit = h * (h + 1) - 1;
    std::vector<int32_t> widths(2 * h + 1, 0);
    for (int32_t dy = -h; dy <= h; ++dy) {
        int32_t g = h;
        while (g > 0 && g * g + dy * dy > limit)
            --g;
        widths[dy + h] = g;
    }
    return widths;
}

bool EroDilaFilterBW(TBWImage& dest, const TBWImage& source, int32_t n, bool erosion, bool disc)
{
    if (!dest.SameSize(source)) return false;
    if (n <= 1 || n >= 100) {
        return RunPlaneDriver(dest, source, true, [&](int32_t y, int32_t left, int32_t right) {
            for (int32_t x = left; x <= right; ++x)
                *dest.PixelPtr(x, y) = source.GetPixelMirrored(x, y);
        });
    }
    const rank::TRankKernels& kernels = rank::RankKernels(platform::UseSSE());
    if (disc) return DiscExtreme(dest, source, n, erosion, kernels);
    return SquareExtreme(dest, source, n / 2, erosion, kernels);
}

bool EroDilaFilter(TAImage& image, const TAImage& source, int32_t n, bool erosion, bool disc)
{
    if (&image == &source) return false;
    return RunPlanesInTurn(image, &source, [&](TBWImage& dest, const TBWImage& from) {
        return EroDilaFilterBW(dest, from, n, erosion, disc);
    });
}

void RingErosionFilter(TAImage& dest, const TAImage& source, float factor)
{
    const TRunSource from(dest, &source);
    RunPlanesAtOnce(dest, from.Image(), [&](TBWImage& d, const TBWImage& s, const TPlaneRun&) {
        for (int32_t y = 0; y < s.Height; ++y) {
            const bool innerRow = y >= 3 && y < s.Height - 3;
            for (int32_t x = 0; x < s.Width; ++x) {
                const bool inside = innerRow && x >= 3 && x < s.Width - 3;
                d.SetPixel(x, y, factor * RingErosionAt(s, x, y, inside));
            }
        }
    });
}

} // namespace ov
