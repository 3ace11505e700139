/*
 * Converts between positions in degrees and pixels of the world map, and paints the site marker on
 * it. Both conversions pass longitudes through NormalizeLongitude, so they share its rule for the
 * two ends of the range. DrawMarker takes its pixel from LonLatToPixel and leaves the clipping of
 * its bars to FillRectBordered.
 */
#include "app/dialogs/WorldMapGeometry.h"

#include "base/NumberTexts.h"
#include "documents/drawing/TImg32.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

constexpr uint32_t kMarkerFill = 0xFF8000;
constexpr uint32_t kMarkerEdge = 0xFF0000;
constexpr uint32_t kMapOuterFrame = 0x6060C0;
constexpr uint32_t kMapInnerFrame = 0x404080;

} // namespace

double NormalizeLongitude(double angle)
{
    // Whole turns first, so that a huge value costs no long loop; the
    // remainder keeps the sign, so the steps below give the same result.
    if (std::fabs(angle) >= 720.0) angle = std::fmod(angle, 360.0);
    // One branch is enough, as neither loop can step past the other end: 190 becomes -170, and
    // -540 becomes -180 and then 180. NaN fails every comparison and is returned unchanged.
    if (angle >= 180.0) {
        while (angle >= 180.0)
            angle -= 360.0;
    } else {
        while (angle <= -180.0)
            angle += 360.0;
    }
    return angle;
}

void PixelToLonLat(int32_t x, int32_t row, double& longitude, double& latitude)
{
    // Pixel (300, 450) gives 300 / 1200 * 360 - 180 = -90 and 450 / 600 * 180 - 90 = 45.
    longitude = NormalizeLongitude(x / double(kWorldMapWidth) * 360.0 - 180.0);
    latitude = row / double(kWorldMapHeight) * 180.0 - 90.0;
}

void LonLatToPixel(double longitude, double latitude, int32_t& x, int32_t& row)
{
    // The results can lie one past the last pixel: longitude -180 turns into +180 and gives x =
    // 1200, and latitude 90 gives row 600. Whoever uses them as an index must clip first. Latitude
    // is not brought into range here.
    x = RoundClamped((NormalizeLongitude(longitude) + 180.0) / 360.0 * kWorldMapWidth);
    row = RoundClamped((latitude + 90.0) / 180.0 * kWorldMapHeight);
}

std::string PositionText(double longitude, double latitude)
{
    return FormatFloatSigned("0.0", longitude) + "  " + FormatFloatSigned("0.0", latitude);
}

void FillRectBordered(TImg32& surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fill,
                      uint32_t edge)
{
    const int32_t left = std::min(x1, x2);
    const int32_t right = std::max(x1, x2);
    const int32_t bottom = std::min(y1, y2);
    const int32_t top = std::max(y1, y2);
    // Only the part inside the surface is visited; the edges stay those of
    // the whole rectangle.
    for (int32_t y = std::max(bottom, 0); y <= std::min(top, surface.Height - 1); ++y)
        for (int32_t x = std::max(left, 0); x <= std::min(right, surface.Width - 1); ++x) {
            const bool border = x == left || x == right || y == bottom || y == top;
            surface.SetPixel(x, y, border ? edge : fill);
        }
}

void DrawMarker(TImg32& surface, double longitude, double latitude)
{
    int32_t px = 0;
    int32_t row = 0;
    LonLatToPixel(longitude, latitude, px, row);
    FillRectBordered(surface, px - 1, row + 4, px + 1, row + 18, kMarkerFill, kMarkerEdge);
    // These corners run downwards from the centre; FillRectBordered puts them in order. With a
    // width of 3 the edge colour takes both outer columns, leaving one column of fill.
    FillRectBordered(surface, px - 1, row - 4, px + 1, row - 18, kMarkerFill, kMarkerEdge);
    FillRectBordered(surface, px + 4, row - 1, px + 18, row + 1, kMarkerFill, kMarkerEdge);
    FillRectBordered(surface, px - 4, row - 1, px - 18, row + 1, kMarkerFill, kMarkerEdge);
    // The outlines come after the bars, so a marker near the rim cannot cover them.
    surface.FrameRect(0, surface.Width - 1, 0, surface.Height - 1, kMapOuterFrame);
    surface.FrameRect(1, surface.Width - 2, 1, surface.Height - 2, kMapInnerFrame);
}

} // namespace ov
