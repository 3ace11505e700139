#pragma once

#include <cstdint>

namespace ov {

// The star last marked by hand in an image window, with the size of that
// image, kept for the run (never stored); the preprocessing confirmation
// window draws it on frames of the same size. No star: all zero.
struct TMarkedStar
{
    double X = 0.0;
    double Y = 0.0;
    int32_t Width = 0;
    int32_t Height = 0;
};

// Set when an image's star list gets its first star marked by hand; cleared
// by the other marking operations.
TMarkedStar MarkedStar();
void SetMarkedStar(const TMarkedStar& star);
void ClearMarkedStar();

} // namespace ov
