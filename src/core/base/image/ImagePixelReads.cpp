/*
 * Reads and writes single positions across the planes of an image, with the main plane standing
 * for all channels in mono. The gray reads combine the three planes through GrayOf.
 */
#include "base/image/TAImage.h"

namespace ov {

// A caller can choose a default that tells outside positions from real zeros.
float TAImage::GetPixelGrayOr(int32_t x, int32_t y, float defaultValue) const
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return defaultValue;
    return GetPixelGray(x, y);
}

float TAImage::GetBilinearGray(float x, float y) const
{
    const float main = Main->GetBilinear(x, y);
    if (!IsColor()) return main;
    // Each plane is interpolated first and the gray value formed from the results.
    return static_cast<float>(GrayOf(main, Red->GetBilinear(x, y), Blue->GetBilinear(x, y)));
}

float TAImage::Sum3x3Gray(int32_t x, int32_t y) const
{
    // The sum needs a neighbour on every side: in an image 10 pixels wide x runs from 1 to 8.
    if (x < 1 || y < 1 || x > Width() - 2 || y > Height() - 2) return 0.0f;
    const float main = Main->Sum3x3(x, y);
    if (!IsColor()) return main;
    return static_cast<float>(GrayOf(main, Red->Sum3x3(x, y), Blue->Sum3x3(x, y)));
}

TAImage::TRgb TAImage::GetRGB(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return {0.0f, 0.0f, 0.0f};
    const float g = Main->GetPixelFast(x, y);
    if (!IsColor()) return {g, g, g};
    // The main plane is the green channel.
    return {Red->GetPixelFast(x, y), g, Blue->GetPixelFast(x, y)};
}

void TAImage::SetPixelAll(int32_t x, int32_t y, float v)
{
    Main->SetPixel(x, y, v);
    if (IsColor()) {
        Red->SetPixel(x, y, v);
        Blue->SetPixel(x, y, v);
    }
}

} // namespace ov
