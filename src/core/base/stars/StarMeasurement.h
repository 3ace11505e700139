#pragma once

#include <cstdint>

namespace ov {

class TAImage;

// The measurement of one star in an image. With TAImage::CalcStar, which
// ties them together, and the other star members of TAImage
// (StarMeasurement.cpp). Each reads the image only and allocates at most one
// bounded sample buffer: several threads may measure on one image at once.

// Where between two samples a falling profile crosses Half: 0.5 when
// Previous - Current is below 1e-9, else (Previous - Half) / (Previous -
// Current) within 0..1.
double HalfLevelFraction(double previous, double current, double half);

// FWHM from the half-height widths along the row, the column and both
// diagonals (the diagonal walks already times 1.4142), and the roundness
// 0.95 r + 0.05 r^2 from the ratio of the smallest to the largest width.
void FwhmAndRoundnessFromWidths(double horizontal, double vertical, double diagonal, double antiDiagonal,
                                double& fwhm, double& roundness);

// FWHM and roundness at the pixel from half-height walks in eight directions
// above Level; 1 and 1 on the outermost pixel ring.
void StarFwhmAndRoundness(const TAImage& image, int32_t column, int32_t row, double level, double& fwhm,
                          double& roundness);

// Sky and noise from 420 mirrored samples on a grid about the pixel (step 1
// on images up to 100 pixels, up to 15 on large ones): the median and half
// the tercile distance plus 1 (plus 0.00001 for normalised float data).
void LocalBackgroundAndNoise(const TAImage& image, int32_t column, int32_t row, double& background,
                             double& noise);

// An aperture diameter from how far the core (0.9 of the peak above the sky,
// less two noise units) reaches along the diagonals.
int32_t StarApertureFromProfile(const TAImage& image, int32_t column, int32_t row, double background,
                                double noise);

// Pixel-to-pixel noise in the ring Inner..Outer (Outer kept within Inner + 4
// .. 24): 0.35 times the mean of the middle third of |2 v(x, y) - v(x + 1, y)
// - v(x, y + 1)|; at least 0.001.
double RingNoise(const TAImage& image, int32_t column, int32_t row, int32_t inner, int32_t outer);

// The sky in the ring from Aperture div 2 + Gap, Ring wide (at least 1):
// the robust mean (Iterative) or the median of up to 20,000 mirrored values,
// with their spread.
void RingBackground(const TAImage& image, int32_t column, int32_t row, int32_t aperture, int32_t gap,
                    int32_t ring, bool iterative, double& background, double& spread);

// Signal-to-noise of an aperture flux: Flux g / sqrt(Flux g + Area
// (Background g + Variance)) with gain G in electrons per ADU; 0 unless both
// the flux and that sum are above 0.
double ApertureSNR(double flux, double area, double background, double gain, double variance);

} // namespace ov
