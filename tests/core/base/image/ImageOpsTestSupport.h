#pragma once

#include "base/image/TAImage.h"

#include <algorithm>
#include <cstdint>

namespace ov::test {

// Plane(x, y) = F(x, y).
template <class F> void PaintPlane(TBWImage& p, F f)
{
    for (int32_t y = 0; y < p.Height; ++y) {
        for (int32_t x = 0; x < p.Width; ++x)
            *p.PixelPtr(x, y) = static_cast<float>(f(x, y));
    }
}

inline void FillPlaneWith(TBWImage& p, float v)
{
    std::fill(p.Data, p.Data + p.Count, v);
}

// A W x H image (colour when Color) whose every pixel is 0.
inline void MakeBlank(TAImage& image, int32_t w, int32_t h, bool color)
{
    image.Resize(w, h, color);
    FillPlaneWith(*image.Main, 0.0f);
    if (color) {
        FillPlaneWith(*image.Red, 0.0f);
        FillPlaneWith(*image.Blue, 0.0f);
    }
}

// Sets pixel (X, Y) of every plane: main G, red R and blue B (colour only).
inline void SetRgb(TAImage& image, int32_t x, int32_t y, float r, float g, float b)
{
    *image.Main->PixelPtr(x, y) = g;
    if (image.IsColor()) {
        *image.Red->PixelPtr(x, y) = r;
        *image.Blue->PixelPtr(x, y) = b;
    }
}

} // namespace ov::test
