#pragma once

#include <cstdint>

namespace ov {

class TAstroDocument;
class TChartMappedImageList;
namespace vcl {
class TBitmap;
}

// How adding an image to the chart ended.
enum class TAddImageResult : uint8_t
{
    Added,
    // No document: "One image is required for this operation".
    NoDocument,
    // "The image is not calibrated".
    NotCalibrated
};

// Displays this wide or high, or more, are mapped at half size.
inline constexpr int32_t kHalfTextureSide = 4400;

// Maps Document's image onto the chart: the last record of the same
// document is reused with its texture, else a new one joins Images. The
// record takes the image's corners, orientation marker, outline, centre,
// field and solution, and a texture from Display (the document window's
// display bitmap, 32 bits): grey when the image is monochrome or
// ColorOnColor is set, else a colour copy; halved with scales 2 from
// kHalfTextureSide on. Without a display the record has no texture.
TAddImageResult AddImageToChart(TChartMappedImageList& images, TAstroDocument* document,
                                vcl::TBitmap* display, bool colorOnColor);
// The image to centre on for "Next" (Next) or "Previous", stepping by RA from
// the image nearest to RA, Dec (degrees): "Next" to the nearest one at lower
// RA, "Previous" at higher RA, both wrapping through 0. -1 without images.
int32_t SteppedMappedImage(const TChartMappedImageList& images, double ra, double dec, bool next);

} // namespace ov
