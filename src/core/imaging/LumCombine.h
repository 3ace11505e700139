#pragma once

#include <cstdint>

namespace ov {

class TAImage;
class TImg32;
struct TAlignMatrix;

namespace vcl {
class TBitmap;
}

// LRGB: a deep luminance image takes the colour of a colour picture in its
// displayed form (8 bits per channel, TImg32 pixels $00RRGGBB), through one of
// three colour models. The align matrix maps a luminance pixel to the picture.
enum : int32_t
{
    kLrgbLab = 0,
    kLrgbYuv = 1,
    kLrgbRgb = 2,
};

// The CIE L*a*b* chroma terms without their factors 500 and 200: a = f(X) -
// f(Y), b = f(Y) - f(Z) from the primaries' XYZ (white gives X = Y = Z),
// f(t) = t^(1/3) above 0.008856, else 7.787 t + 16/116; FastCubeRoot in place
// of f when Fast.
void RgbToLabAB(float r, float g, float b, bool fast, float& a, float& bOut);
// The inverse with the linear luminance Y; each channel clamped to 0..1.
void LabToRgb(float y, float a, float b, bool fast, float& r, float& g, float& bOut);
// f(t) from the bit pattern and three Newton steps: within a few units in the
// last place of single precision.
float FastCubeRoot(float t);

// Dest (colour, the luminance image's size) gets Luminance's main-plane
// brightness with Picture's colour: luminances at or beyond Lo or Hi give
// grey, the others are mapped onto 0..1, combined with the colour in Model
// (kLrgb...) and mapped back. Denoise lifts every colour byte by Denoise / 2
// before the ratios are taken, which quiets the chroma of dark pixels.
// Without colour in either image the luminance is copied; images of different
// sizes or a mono Dest are left alone. Rows on all threads.
void LumCombine(TAImage& dest, const TAImage& luminance, const TImg32& picture, const TAlignMatrix& matrix,
                float lo, float hi, int32_t model, float denoise);

// The aligned picture for the LRGB dialog: Bitmap becomes a 32-bit bitmap of
// Picture's size whose row from the bottom i shows picture row i, resampled
// through the inverse of Matrix: bilinear when Smooth (and both sides exceed
// 16), else the nearest pixel; black outside the picture.
void LumCombinePreview(vcl::TBitmap& bitmap, const TImg32& picture, const TAlignMatrix& matrix, bool smooth);

} // namespace ov
