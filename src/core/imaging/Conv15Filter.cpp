/*
 * Convolves image planes with a fixed-size weight grid, splitting each row into border pixels,
 * which need mirrored reads, and an interior that can read the source directly. The grid is first
 * reduced to the rows and columns that matter, and that summary drives all the pixel loops.
 * Interior runs go through the widest available vector code first, then narrower lanes, then
 * single pixels. The mask blend follows only after a completed run.
 */
#include "imaging/Conv15Filter.h"

#include "base/image/TAImage.h"
#include "imaging/ConvolutionLanes.h"
#include "imaging/ConvolutionLines.h"
#include "imaging/OperationFrame.h"
#include "platform/Processor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <emmintrin.h>
#include <vector>

namespace ov {

namespace {

constexpr int32_t kHalf = kGridSide / 2;
constexpr double kNegligible = 1e-18;
using convlanes::kRun;

convlanes::TGridRows GridRows(const TConvGrid& grid)
{
    convlanes::TGridRows rows{};
    // Only the pointer is kept, so the grid must outlive the returned summary.
    rows.Weights = grid.data();
    double sum = 0.0;
    bool outer = false;
    for (int32_t j = 0; j < kGridSide; ++j) {
        bool used = false;
        for (int32_t k = 0; k < kGridSide; ++k) {
            const float w = grid[j * kGridSide + k];
            sum += w;
            if (std::fabs(w) > kNegligible) {
                used = true;
                // One weight that counts in any outer column, on any row, keeps all 15 columns;
                // otherwise columns 3 to 11 are enough.
                if (k < 3 || k > 11) outer = true;
            }
        }
        if (used) rows.Rows[rows.RowCount++] = j;
    }
    rows.FirstColumn = outer ? 0 : 3;
    rows.LastColumn = outer ? kGridSide - 1 : 11;
    // A grid adding up to 0 is left unscaled instead of being divided by 0.
    rows.InvSum = 1.0 / (sum == 0.0 ? 1.0 : sum);
    return rows;
}

// One interior pixel whose window starts at Window.
float InteriorPixel(const float* window, int64_t stride, const convlanes::TGridRows& g)
{
    double acc = 0.0;
    for (int32_t r = 0; r < g.RowCount; ++r) {
        const int32_t j = g.Rows[r];
        const float* w = g.Weights + j * kGridSide;
        const float* p = window + j * stride;
        float s = 0.0f;
        for (int32_t k = g.FirstColumn; k <= g.LastColumn; ++k)
            s += w[k] * p[k];
        // Each row is summed in float and added up in double, which limits the rounding error
        // across rows.
        acc += s;
    }
    return static_cast<float>(acc * g.InvSum);
}

// The rows a border row's windows read (mirrored), for the used grid rows.
struct TBorderRows
{
    // Indexed by position in the list of used rows, not by grid row; entries from RowCount on are
    // not set.
    const float* Row[kGridSide];
    TBorderRows(const TBWImage& source, int32_t y, const convlanes::TGridRows& g)
    {
        // For y = 2, grid row 0 asks for row -5, which mirrors to row 5.
        for (int32_t r = 0; r < g.RowCount; ++r)
            Row[r] = source.PixelPtr(0, TBWImage::MirrorCoord(y + g.Rows[r] - kHalf, source.Height));
    }
};

// A pixel within 7 of the border: mirrored reads, all 15 columns, in double.
float BorderPixel(const TBWImage& source, const TBorderRows& rows, int32_t x, const convlanes::TGridRows& g)
{
    int32_t columns[kGridSide];
    for (int32_t k = 0; k < kGridSide; ++k)
        columns[k] = TBWImage::MirrorCoord(x + k - kHalf, source.Width);
    double acc = 0.0;
    for (int32_t r = 0; r < g.RowCount; ++r) {
        const float* w = g.Weights + g.Rows[r] * kGridSide;
        const float* row = rows.Row[r];
        for (int32_t k = 0; k < kGridSide; ++k)
            acc += static_cast<double>(w[k]) * row[columns[k]];
    }
    return static_cast<float>(acc * g.InvSum);
}

} // namespace

bool Conv15FilterBW(TBWImage& dest, const TBWImage& source, const TConvGrid& grid)
{
    if (&dest == &source || !dest.SameSize(source) || source.Data == nullptr) return false;
    // A private copy, so the weights g points to stay fixed for the whole run.
    const TConvGrid weights = grid;
    const convlanes::TGridRows g = GridRows(weights);
    const bool avx2 = platform::CPUHasAVX2() && platform::UseSSE();
    const int64_t stride = source.Width;
    RunRowWorkers(
        dest, true, [] { return std::vector<double>(kRun); },
        [&](std::vector<double>& acc, int32_t y, int32_t left, int32_t right) {
            float* out = dest.PixelPtr(0, y);
            const TBorderRows rows(source, y, g);
            const bool interiorRow = y >= kHalf && y <= source.Height - 1 - kHalf;
            // On a border row this puts the start beyond right, so the first loop below handles
            // the whole row and the other two do nothing.
            const int32_t from = interiorRow ? std::max(left, kHalf) : right + 1;
            // With a width of 100 and the full row wanted, the interior is 7 to 92, and the border
            // loops take 0 to 6 and 93 to 99.
            const int32_t to = interiorRow ? std::min(right, source.Width - 1 - kHalf) : right;
            for (int32_t x = left; x < std::min(from, right + 1); ++x)
                out[x] = BorderPixel(source, rows, x, g);
            if (from <= to) {
                // Runs short enough for the row sums to stay in the first-level
                // cache.
                for (int32_t x0 = from; x0 <= to; x0 += kRun) {
                    // Points at the top-left corner of the first pixel's window, so weight k
                    // applies at window[k].
                    const float* window = source.PixelPtr(x0 - kHalf, y - kHalf);
                    const int32_t count = std::min(kRun, to - x0 + 1);
                    int32_t done =
                        avx2 ? convlanes::GridRunAvx2(window, stride, count, g, acc.data(), out + x0) : 0;
                    // Each stage returns how many pixels it finished, and the next continues from
                    // there.
                    done += convlanes::GridRun<convlanes::TLanes4>(window + done, stride, count - done, g,
                                                                   acc.data(), out + x0 + done);
                    for (int32_t i = done; i < count; ++i)
                        out[x0 + i] = InteriorPixel(window + i, stride, g);
                }
            }
            // Starting no earlier than from avoids repeating pixels in narrow planes: a width of
            // 10 gives from = 7 and to = 2, and the first loop has already done 0 to 6.
            for (int32_t x = std::max(to + 1, from); x <= right; ++x)
                out[x] = BorderPixel(source, rows, x, g);
        });
    const bool done = ProgressHookFull();
    if (done) dest.MaskBlend(source);
    return done;
}

bool Conv15Filter(TAImage& dest, const TAImage* source, const TConvGrid& grid)
{
    // Must stay alive until the planes are done, since it holds the copy that an in-place run
    // reads.
    const TRunSource from(dest, source);
    return RunPlanesInTurn(dest, &from.Image(),
                           [&](TBWImage& d, const TBWImage& s) { return Conv15FilterBW(d, s, grid); });
}

} // namespace ov
