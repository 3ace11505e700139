#include "imaging/EroDilaFilter.h"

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

// Values outside the plane that never win: +inf for the minimum, -inf for
// the maximum.
float Neutral(bool erosion)
{
    return erosion ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

// The window as rectangles whose union it is: for each width a half-height,
// narrowest last. The square is one rectangle; a disc row dy of half-width g
// lies in the rectangle of g whose half-height reaches |dy|.
struct TRectangle
{
    int32_t HalfWidth;
    int32_t HalfHeight;
};

std::vector<TRectangle> WindowRectangles(int32_t n, bool disc)
{
    const int32_t h = n / 2;
    if (!disc) return {TRectangle{h, h}};
    const std::vector<int32_t> widths = ErosionDiscHalfWidths(n);
    std::vector<TRectangle> rects;
    for (int32_t d = 0; d <= h; ++d) {
        if (d == h || widths[h + d + 1] < widths[h + d]) rects.push_back(TRectangle{widths[h + d], d});
    }
    return rects;
}

// One participant's lines: the column extreme of the rows reached so far
// (with neutral margins) and its row extreme.
struct TExtremeScratch
{
    TExtremeScratch(int32_t width, int32_t h)
        : Down(static_cast<size_t>(width) + 2 * h), Across(width),
          Work(2 * (static_cast<size_t>(width) + 2 * h)), Rows(2 * h + 2)
    {
    }
    std::vector<float> Down;
    std::vector<float> Across;
    std::vector<float> Work;
    std::vector<const float*> Rows;
};

// Row Y of the extreme over the union of the rectangles: the rows of each
// rectangle taken down the columns (growing from one rectangle to the next),
// then along the row.
void ExtremeRow(TBWImage& dest, const TBWImage& source, int32_t y, int32_t left, int32_t right,
                const std::vector<TRectangle>& rects, int32_t h, bool erosion,
                const rank::TRankKernels& kernels, TExtremeScratch& s)
{
    const int32_t w = source.Width;
    const int32_t x0 = std::max(0, left - h);
    const int32_t x1 = std::min(w - 1, right + h);
    const int32_t count = right - left + 1;
    float* result = dest.PixelPtr(left, y);
    // Column left - h at index 0.
    float* line = s.Down.data();
    float* down = line + (x0 - left + h);
    const float neutral = Neutral(erosion);
    std::fill(line, down, neutral);
    std::fill(down + (x1 - x0 + 1), line + count + 2 * h, neutral);
    int32_t reached = -1;
    for (size_t k = 0; k < rects.size(); ++k) {
        const TRectangle& r = rects[k];
        int32_t n = 0;
        if (reached < 0) {
            s.Rows[n++] = source.PixelPtr(x0, y);
            reached = 0;
        } else {
            s.Rows[n++] = down;
        }
        for (int32_t d = reached + 1; d <= r.HalfHeight; ++d) {
            if (y - d >= 0) s.Rows[n++] = source.PixelPtr(x0, y - d);
            if (y + d < source.Height) s.Rows[n++] = source.PixelPtr(x0, y + d);
        }
        reached = r.HalfHeight;
        kernels.ColumnExtreme(s.Rows.data(), n, down, x1 - x0 + 1, erosion);
        float* out = k == 0 ? result : s.Across.data();
        kernels.RowExtreme(line + h, out, count, r.HalfWidth, erosion, s.Work.data());
        if (k > 0) {
            const float* pair[2] = {result, s.Across.data()};
            kernels.ColumnExtreme(pair, 2, result, count, erosion);
        }
    }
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
    const std::vector<TRectangle> rects = WindowRectangles(n, disc);
    const int32_t h = n / 2;
    const int32_t w = source.Width;
    return RunPlaneDriverWithScratch(
        dest, source, true, [w, h] { return TExtremeScratch(w, h); },
        [&](TExtremeScratch& s, int32_t y, int32_t left, int32_t right) {
            ExtremeRow(dest, source, y, left, right, rects, h, erosion, kernels, s);
        });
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
