#pragma once

#include <cstdint>
#include <memory>

namespace ov {

class TAImage;
class TBWImage;

// The background model interpolated from points the user places on the sky:
// a third-size model image, filled by Gaussian weights from the points'
// levels, applied bilinearly to the image.

// A background point: a pixel position and its level.
struct TGradientPoint
{
    int32_t X;
    int32_t Y;
    float Value;
};

// The model for Image: ((W + 2) div 3 + 1) x ((H + 2) div 3 + 1) pixels,
// colour for a colour image; model pixel (i, j) stands for image position
// (3i, 3j). Null when it cannot be had.
std::unique_ptr<TAImage> NewGradientModelImage(const TAImage& image);

// Fills every plane of Model from Source's planes (main, and red and blue
// for colour). With fewer than two points every model pixel becomes 1000.
void RemoveGradientPointsPrepare(TAImage& model, const TAImage& source, double smoothness,
                                 TGradientPoint* points, int32_t count);

// One plane: each point's Value becomes the disc median of Source there
// (size (W div 1000) x 2 + 5); then every model pixel is the mean of the
// point values weighted by exp(-d^2 / sigma^2) (FastExp; points beyond
// sqrt(20) sigma left out), sigma = (W + H) / (sqrt(n) / 7) x (1.35 s +
// 0.65) / 15 with s the smoothness limited to 0 .. 1, and at least 0.001. A
// model pixel no point reaches takes the nearest point's value. Model rows
// are spread over ThreadCount threads. Nothing with fewer than two points.
void RemoveGradientPointsPrepareBW(TBWImage& model, const TBWImage& source, double smoothness,
                                   TGradientPoint* points, int32_t count);

// exp(E) within a few percent, for -20 < E <= 0: the double whose upper 32
// bits are round(E x 2^20 / ln 2 + 1072647449) and whose lower 32 bits are
// E's own.
double FastExp(double e);

// Every plane of Dest from the same plane of Source and the model value f
// read bilinearly at (x / 3, y / 3): subtract v - f + Level, divide v / f x
// Level, or with FlatField the model itself (f, mixed with Level by the
// opacity, then scaled by the plane's mean of f / Level when Level > 0).
// Opacity 0 .. 1 mixes the result with v; from 0.9999 on nothing is mixed.
// The planes run at once on large colour images. Nothing unless Dest and
// Source agree in size and colour and Model has the size
// NewGradientModelImage gives Source.
void RemoveGradientPointsApply(TAImage& dest, const TAImage& source, const TAImage& model, double opacity,
                               double level, bool subtract, bool flatField);

} // namespace ov
