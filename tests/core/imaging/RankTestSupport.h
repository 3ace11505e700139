#pragma once

// What the tests of the rank-order, repair and denoise filters share: planes
// made to order, the vector switch for one scope, and plain reference
// versions of the window reads the filters speed up.

#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "platform/Processor.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ov::test {

// Sets the vector switch (UseSSE) for one scope.
class TVectorGuard
{
public:
    explicit TVectorGuard(bool on) : old_(platform::GetPermitSSE()) { platform::SetPermitSSE(on); }
    ~TVectorGuard() { platform::SetPermitSSE(old_); }
    TVectorGuard(const TVectorGuard&) = delete;
    TVectorGuard& operator=(const TVectorGuard&) = delete;

private:
    bool old_;
};

// A W x H plane filled with V.
inline void SizePlane(TBWImage& p, int32_t w, int32_t h, float v = 0.0f)
{
    p.SetSize(w, h);
    std::fill(p.Data, p.Data + p.Count, v);
}

// The values of the window whose row dy (-H .. H, H = Widths.size() / 2)
// covers Widths[dy + H] columns either side of (X, Y), read mirrored.
inline std::vector<float> MirroredWindow(const TBWImage& p, int32_t x, int32_t y,
                                         const std::vector<int32_t>& widths)
{
    std::vector<float> values;
    const int32_t h = static_cast<int32_t>(widths.size()) / 2;
    for (int32_t dy = -h; dy <= h; ++dy) {
        for (int32_t dx = -widths[dy + h]; dx <= widths[dy + h]; ++dx)
            values.push_back(p.GetPixelMirrored(x + dx, y + dy));
    }
    return values;
}

// The middle element of the sorted values (an odd count).
inline float MiddleOf(std::vector<float> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Widths of a square window of side 2H + 1.
inline std::vector<int32_t> SquareWidths(int32_t h)
{
    return std::vector<int32_t>(2 * h + 1, h);
}

} // namespace ov::test
