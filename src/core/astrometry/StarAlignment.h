#pragma once

#include <cstdint>

namespace ov {

class TAImage;
struct TPoly2D;

// The free functions of the alignment by stars; the alignments themselves
// are TStarList::MatchSegments, TStarList::MatchTriangles and the TAImage
// members of ImageStarAlignment.cpp.

// The shortest triangle side the triangle matching asks for, as a fraction
// of a star list's extent: 0.1 up to 9 stars, 0.15 up to 19, else 0.2.
double MinSideFraction(int32_t count);

// The offset of the star that TAImage::MeasureStarNear finds in Image near
// (X, Y) from the reference position (RefX, RefY), each axis rounded to
// 0.02 pixel; 0, 0 and false when no star is measured.
bool StarOffsetNear(double refX, double refY, const TAImage& image, int32_t x, int32_t y, int32_t radius,
                    bool check, double& dx, double& dy);

// (B - A) in each axis rounded to 0.02 pixel; true when it stays below 70 %
// of Image's width and height.
bool CentroidShiftCheck(double ax, double ay, double bx, double by, const TAImage& image, double& dx,
                        double& dy);

// Triangle matching of Other's stars onto Image's over any rotation and a
// scale within a factor 8, tried three times: with all stars of both, with
// only the central stars of Other, with only the central stars of Image
// (N stars each, spread over the field). A round whose score beats the
// threshold clamp(N / 10 + 3.5, 3.5, 8.5) and every earlier round gives P
// and Q (the polynomial of Order, see TStarList::MatchTriangles); false when
// none did, P and Q untouched.
bool MatchTrianglesRetry(const TAImage& image, const TAImage& other, int32_t n, int32_t order, TPoly2D& p,
                         TPoly2D& q);

} // namespace ov
