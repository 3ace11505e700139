#pragma once

#include <cstdint>

namespace ov {

class TAImage;
class TStarList;

// The limits DetectStars applies, after the defaults for parameters not
// given (kStarNotGiven) are filled in from the image size.
struct TStarSearchLimits
{
    double FwhmMin;
    double FwhmMax;
    double SNMin;
    double AduMax;
    // The largest axis ratio accepted (at least 1).
    double RoundnessLimit;
    int32_t Aperture;
    int32_t Gap;
    int32_t Ring;

    // With t = the mean side / 800: FWHM 0.1 t + 1.2 .. 6 t + 5, S/N 5, ADU
    // 1e20, axis ratio 2 (also for a limit below 0.1; a limit below 1 is
    // inverted), aperture Round(2 t + 4.5), gap Round(0.5 t + 0.5), ring
    // Round(2 t + 7.5) (all three when Aperture is not given).
    static TStarSearchLimits WithDefaults(const TAImage& image, double fwhmMin, double fwhmMax, double snMin,
                                          double aduMax, double roundnessLimit, int32_t aperture, int32_t gap,
                                          int32_t ring);
};

// The finder's threshold factor for an S/N minimum: 3 up to 4, 4 up to 6, 6
// up to 8, 8 up to 10, 11 up to 15, 15 up to 20, else 20.
int32_t FinderThresholdFactor(double snMin);

// Clears List and fills it with the finder's candidates (best first) that
// pass the size, shape and saturation limits: each added by AddPixelStar
// with background kStarNotGiven, then FWHM, Roundness, Background (the local
// sky), Flux (the centroid signal, or the finder's score without Centroid),
// Xc and Yc filled in. Stops once it holds more than 2 N and more than 100
// stars. SkipTop leaves out candidates below row Round(0.22 height).
void DetectStars(const TAImage& image, TStarList& list, int32_t n, double fwhmMin, double fwhmMax,
                 double snMin, double aduMax, double roundnessLimit, int32_t aperture, int32_t gap,
                 int32_t ring, bool centroid, bool skipTop);

} // namespace ov
