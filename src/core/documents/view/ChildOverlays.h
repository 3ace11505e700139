#pragma once

#include <cstdint>
#include <vector>

namespace ov {

struct TStarItem;

// The figures of the marks the image window draws over its image, apart
// from the drawing itself.

// Half the size of the crosses of picked points: 5, grown with the square
// root of the zoom when zoomed in.
int32_t PointCrossHalfSize(int32_t zoomIndex, double zoomPercent);

// The colours ($BBGGRR) of a star's mark and of its outer rings.
struct TStarMarkColors
{
    uint32_t Mark = 0;
    uint32_t Ring = 0;
};
TStarMarkColors StarMarkColors(const TStarItem& star, bool photometryBound, bool astrometryBound,
                               bool negativePalette);

// A mark centred at paint-box position (X, Y) of a W x H paint box is drawn
// (its figure may reach in from up to 50 px left or above, 30 px beyond).
bool StarMarkVisible(int32_t x, int32_t y, int32_t w, int32_t h);

// The star mark's figure: four ticks from G to T off the centre, or rings.
struct TStarMarkSize
{
    int32_t G = 0;
    int32_t T = 0;
    bool Rings = false;
    // Added to the right and bottom edges of the rings.
    int32_t K = 2;
};
TStarMarkSize StarMarkSize(int32_t largerSide, int32_t zoomIndex, double zoomPercent, bool ringsOnlyZoomed);

// The compass's inset from the top-left corner on the screen for a picture
// H pixels high.
int32_t CompassInset(int32_t h);

// The pixel-grid lines across a side of Size pixels divided into Parts:
// the centre line first, then the pairs outwards.
std::vector<int32_t> PixelGridLines(int32_t size, double parts);

} // namespace ov
