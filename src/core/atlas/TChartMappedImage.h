#pragma once

#include "atlas/ChartOverlays.h"
#include "base/wcs/TWcsSolution.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ov {

class TAstroDocument;
class TImg8;
class TImg32;

// An astrometrically calibrated picture laid onto the star chart: a texture
// copied from an image's display and the image's sky solution, which carries
// the texture's cells to the sky (MappedImageDrawing.h draws it). The atlas
// window fills every field when it adds an image and keeps the record after
// the image's document has closed.
class TChartMappedImage
{
public:
    static constexpr int32_t kOutlinePoints = 70;

    // An 8-bit grey copy of the display (monochrome images, or colour images
    // drawn in one colour) or a 32-bit colour copy; exactly one is set.
    std::unique_ptr<TImg8> Texture8;
    std::unique_ptr<TImg32> Texture32;
    // Where the image came from; null once that document has closed.
    TAstroDocument* Document = nullptr;
    // The image's centre, degrees.
    double RA = 0.0;
    double Dec = 0.0;
    // The image's field in degrees; 0 keeps it off the chart.
    double FieldDeg = 0.0;
    // Image pixels per texture pixel: 2 when the display was halved.
    double ScaleX = 1.0;
    double ScaleY = 1.0;
    TWcsSolution Wcs;
    // Radians: the corners for the frame, a small triangle on the top edge
    // that shows the orientation, and points along the border (the first
    // kClosedCurvePoints make the outline).
    std::array<TSkyRaDec, 4> Corners{};
    std::array<TSkyRaDec, 3> TopMarker{};
    std::array<double, kOutlinePoints> OutlineRA{};
    std::array<double, kOutlinePoints> OutlineDec{};

    TChartMappedImage();
    ~TChartMappedImage();
    TChartMappedImage(const TChartMappedImage&) = delete;
    TChartMappedImage& operator=(const TChartMappedImage&) = delete;

    // The size of the texture that is set; 0 without one.
    int32_t TextureWidth() const;
    int32_t TextureHeight() const;
};

// The images on the chart; the list owns them.
//
//   TChartMappedImageList images;
//   const int32_t i = images.Add(std::move(image));
//   DrawMappedImage(target, chart, colour, opacity, images.Items(i), sse);
//   images.ForgetDocument(closingDocument);   // the image stays on the chart
class TChartMappedImageList
{
public:
    void Clear() { Images.clear(); }
    int32_t Count() const { return static_cast<int32_t>(Images.size()); }
    // Raises "List index out of bounds" for an index outside the list.
    TChartMappedImage& Items(int32_t index) const;
    void Delete(int32_t index);
    // Takes the image; its index.
    int32_t Add(std::unique_ptr<TChartMappedImage> image);

    // The image whose centre lies angularly closest to RA, Dec (degrees), the
    // first of equals; -1 for an empty list.
    int32_t NearestTo(double ra, double dec) const;
    // The image whose centre is the nearest in RA below Index's (Backwards)
    // or above it, wrapping through 0; Index itself with fewer than two
    // images or an index outside the list.
    int32_t NextByRA(int32_t index, bool backwards) const;
    // Every image from Doc drops its reference to it.
    void ForgetDocument(const TAstroDocument* doc);

private:
    std::vector<std::unique_ptr<TChartMappedImage>> Images;
};

} // namespace ov
