#pragma once

#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ov::test {

// Every pixel of a plane, in storage order.
inline std::vector<float> Pixels(const TBWImage& p)
{
    return std::vector<float>(p.Data, p.Data + p.Count);
}

inline void FillPlane(TBWImage& p, float v)
{
    std::fill(p.Data, p.Data + p.Count, v);
}

// Pixel (x, y) = x + 100 y + Offset.
inline void FillPattern(TBWImage& p, float offset = 0.0f)
{
    for (int32_t y = 0; y < p.Height; ++y) {
        for (int32_t x = 0; x < p.Width; ++x)
            *p.PixelPtr(x, y) = static_cast<float>(x + 100 * y) + offset;
    }
}

// A colour image of W x H whose planes hold R, G and B everywhere.
inline void MakeColor(TAImage& image, int32_t w, int32_t h, float r, float g, float b)
{
    image.Resize(w, h, true);
    FillPlane(*image.Red, r);
    FillPlane(*image.Main, g);
    FillPlane(*image.Blue, b);
}

} // namespace ov::test
