#include "base/image/TAImage.h"

#include <algorithm>
#include <limits>

namespace ov {

namespace {

// Calls Visit (x, y) for the offsets (j, i) of -R..R around (X, Y), rows i
// ascending and columns j ascending within a row, whose position lies in a
// W x H image and, when Circular, with j^2 + i^2 <= R (R + 1). The scan is cut
// to the image first, so a huge R costs no more than the image.
template <typename Visit>
void ScanNear(int32_t x, int32_t y, int32_t r, bool circular, int32_t w, int32_t h, Visit visit)
{
    if (r < 0) return;
    const int64_t radius = r;
    const int64_t limit = radius * (radius + 1);
    const int64_t iFirst = std::max(-radius, -static_cast<int64_t>(y));
    const int64_t iLast = std::min(radius, static_cast<int64_t>(h) - 1 - y);
    const int64_t jFirst = std::max(-radius, -static_cast<int64_t>(x));
    const int64_t jLast = std::min(radius, static_cast<int64_t>(w) - 1 - x);
    for (int64_t i = iFirst; i <= iLast; ++i) {
        for (int64_t j = jFirst; j <= jLast; ++j) {
            if (circular && j * j + i * i > limit) continue;
            visit(static_cast<int32_t>(x + j), static_cast<int32_t>(y + i));
        }
    }
}

bool Inside(const TAImage& image, int32_t x, int32_t y)
{
    return x >= 0 && y >= 0 && x < image.Width() && y < image.Height();
}

// The start (X, Y) and the positions of the scan by Value; a later position
// wins only when strictly greater. A start outside the image is returned only
// when no position of the scan lies inside.
template <typename Value>
TPoint FindLargest(const TAImage& image, int32_t x, int32_t y, int32_t r, bool circular, Value value)
{
    TPoint best{x, y};
    float bestValue = Inside(image, x, y) ? value(x, y) : -std::numeric_limits<float>::infinity();
    bool found = Inside(image, x, y);
    ScanNear(x, y, r, circular, image.Width(), image.Height(), [&](int32_t px, int32_t py) {
        const float v = value(px, py);
        if (!found || v > bestValue) {
            best = {px, py};
            bestValue = v;
            found = true;
        }
    });
    return best;
}

} // namespace

TPoint TAImage::FindPeakNear(int32_t x, int32_t y, int32_t r, bool circular) const
{
    return FindLargest(*this, x, y, r, circular,
                       [this](int32_t px, int32_t py) { return GetPixelGray(px, py); });
}

TPoint TAImage::FindPeakNearSmoothed(int32_t x, int32_t y, int32_t r) const
{
    return FindLargest(*this, x, y, r, true, [this](int32_t px, int32_t py) { return Sum3x3Gray(px, py); });
}

TBWImage::TCentroid TAImage::CentroidNear(int32_t x, int32_t y, int32_t r, float level) const
{
    double sw = 0.0, sx = 0.0, sy = 0.0;
    ScanNear(x, y, r, true, Width(), Height(), [&](int32_t px, int32_t py) {
        const double w = static_cast<double>(GetPixelGray(px, py)) - level;
        if (w <= 0.0) return;
        sw += w;
        sx += w * px;
        sy += w * py;
    });
    if (sw <= 0.0) return {static_cast<double>(x), static_cast<double>(y)};
    return {sx / sw, sy / sw};
}

} // namespace ov
