#pragma once

#include <cstdint>

namespace ov {

// The motion of a moving object found from its positions in two frames.
struct MinorPlanetMotion
{
    // 2: motion from two images.
    int32_t Kind = 0;
    // Pixel position in the first image and its modified Julian date.
    double X1 = 0.0;
    double Y1 = 0.0;
    double Date1 = 0.0;
    double X2 = 0.0;
    double Y2 = 0.0;
    double Date2 = 0.0;
    // Pixels per minute.
    double RateX = 0.0;
    double RateY = 0.0;

    // Kind 2 and both positions, the Julian dates stored as modified ones.
    void Init(double x1, double y1, double jd1, double x2, double y2, double jd2);
    // RateX and RateY from the two positions (both 0 for equal dates);
    // returns RateY.
    double Rate();
};

} // namespace ov
