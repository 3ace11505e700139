#pragma once

#include "base/image/TBWImage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace ov {

// The source rows around one destination row for the row loops of the
// window filters (RankLanes.h), whose window reaches HX columns and HY rows
// either side. Rows and columns beyond the plane read as
// TBWImage::GetPixelMirrored reads them: columns whose whole window lies
// inside the plane read the plane's rows directly, the few within HX of an
// edge read short padded copies. One object per participant of a run.
//
//   TWindowRows window(1, 1);
//   window.ForSpans(source, y, left, right, [&](const float* const* rows, int32_t x0, int32_t n) {
//       kernels.Median3(rows, dest.PixelPtr(x0, y), n, scratch);
//   });
class TWindowRows
{
public:
    static constexpr int32_t kMaxRows = 32;

    // HY is limited to (kMaxRows - 1) / 2.
    TWindowRows(int32_t halfWidth, int32_t halfHeight);

    // Run(Rows, X0, N) for consecutive spans covering columns Left .. Right
    // of row Y: Rows[k] is row Y - HY + k, placed so that Rows[k][j] holds
    // column X0 + j, readable for j = -HX .. N - 1 + HX.
    template <class Fn>
    void ForSpans(const TBWImage& source, int32_t y, int32_t left, int32_t right, Fn&& run)
    {
        const int32_t w = source.Width;
        for (int32_t k = 0; k <= 2 * hy_; ++k)
            lines_[k] = source.PixelPtr(0, TBWImage::MirrorCoord(y - hy_ + k, source.Height));
        int32_t a = left;
        int32_t b = std::min(right, hx_ - 1);
        if (a <= b) run(Padded(w, a, b), a, b - a + 1);
        a = std::max(left, hx_);
        b = std::min(right, w - 1 - hx_);
        if (a <= b) {
            for (int32_t k = 0; k <= 2 * hy_; ++k)
                rows_[k] = lines_[k] + a;
            run(rows_.data(), a, b - a + 1);
        }
        a = std::max({left, hx_, w - hx_});
        if (a <= right) run(Padded(w, a, right), a, right - a + 1);
    }

private:
    // Rows for columns A .. B (at most HX of them) from mirrored copies.
    const float* const* Padded(int32_t width, int32_t a, int32_t b);

    int32_t hx_;
    int32_t hy_;
    std::array<const float*, kMaxRows> lines_{};
    std::array<const float*, kMaxRows> rows_{};
    std::vector<float> pad_;
};

} // namespace ov
