/*
 * Puts a document's image on the chart as a record holding its sky geometry and a texture ready
 * for mapping. AddImageToChart finds or creates the record, copies the geometry from the document
 * and only then looks at the display, so a record can be complete without a texture. The texture
 * is built by one of two helpers, grey or colour, and both store the rows from the bottom up.
 * Stepping between images by RA is a separate query on the same list and changes nothing in it.
 */
#include "atlas/OverlaidImages.h"

#include "atlas/TChartMappedImage.h"
#include "base/geometry/AngleUnits.h"
#include "base/image/TAImage.h"
#include "documents/drawing/TImg32.h"
#include "documents/drawing/TImg8.h"
#include "documents/uAstroDoc.h"
#include "vcl/TBitmap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace ov {

namespace {

// AddImageToChart copies this many outline points into the record, so the count must not exceed
// the record's kOutlinePoints.
static_assert(kFieldOutlinePoints <= TChartMappedImage::kOutlinePoints);

// The last record made from Document, or null.
TChartMappedImage* LastRecordOf(const TChartMappedImageList& images, const TAstroDocument* document)
{
    // Searching from the end makes the newest record win when a document has several.
    for (int32_t i = images.Count() - 1; i >= 0; --i)
        if (images.Items(i).Document == document) return &images.Items(i);
    return nullptr;
}

// The grey texture of the display, rows from the bottom; one or two rows of
// the bitmap are copied at a time, as the grey conversions read their
// source's rows one after the other.
void MakeGreyTexture(TImg8& texture, const vcl::TBitmap& display, bool half)
{
    const int32_t w = display.Width(), h = display.Height();
    TImg8 row;
    if (!half) {
        texture.SetSize(w, h);
        row.SetSize(w, 1);
        for (int32_t y = 0; y < h; ++y) {
            row.FromRGB32(display.Pixels32FromBottom(y));
            std::memcpy(texture.Pixels + static_cast<ptrdiff_t>(y) * w, row.Pixels, static_cast<size_t>(w));
        }
        return;
    }
    // Integer division drops an odd last row or column: a height of 4401 gives 2200 rows, made
    // from source rows 0 to 4399.
    const int32_t tw = w / 2, th = h / 2;
    texture.SetSize(tw, th);
    row.SetSize(tw, 1);
    // FromRGB32Half takes both source rows through one pointer, so they must lie directly one
    // after the other here.
    std::vector<uint32_t> pair(static_cast<size_t>(w) * 2);
    for (int32_t y = 0; y < th; ++y) {
        // Texture row y comes from display rows 2y and 2y + 1, so row 3 is made from rows 6 and 7.
        std::memcpy(pair.data(), display.Pixels32FromBottom(2 * y), static_cast<size_t>(w) * 4);
        std::memcpy(pair.data() + w, display.Pixels32FromBottom(2 * y + 1), static_cast<size_t>(w) * 4);
        row.FromRGB32Half(pair.data(), w);
        std::memcpy(texture.Pixels + static_cast<ptrdiff_t>(y) * tw, row.Pixels, static_cast<size_t>(tw));
    }
}

void MakeColourTexture(TImg32& texture, vcl::TBitmap& display, bool half)
{
    const int32_t w = display.Width(), h = display.Height();
    if (half) {
        TImg32 source(true);
        source.AttachBitmap(display);
        texture.SetSize(w / 2, h / 2);
        source.HalveLinearTo(texture);
        return;
    }
    texture.SetSize(w, h);
    // Four bytes are copied for each pixel, which relies on AddImageToChart letting only 32-bit
    // displays through.
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(texture.PixelPtr(0, y), display.Pixels32FromBottom(y), static_cast<size_t>(w) * 4);
}

} // namespace

TAddImageResult AddImageToChart(TChartMappedImageList& images, TAstroDocument* document,
                                vcl::TBitmap* display, bool colorOnColor)
{
    if (document == nullptr) return TAddImageResult::NoDocument;
    if (!document->HasAstrometry()) return TAddImageResult::NotCalibrated;

    TChartMappedImage* record = LastRecordOf(images, document);
    if (record == nullptr) {
        const int32_t index = images.Add(std::make_unique<TChartMappedImage>());
        record = &images.Items(index);
    }
    const TAImage& image = *document->Image;
    record->Document = document;
    // The coordinates come as a flat run of pairs: corner 1 takes elements 2 and 3. The marker
    // below is unpacked the same way.
    std::array<double, 8> corners{};
    document->GetCornerSkyCoords(corners, 0.0);
    for (size_t i = 0; i < record->Corners.size(); ++i)
        record->Corners[i] = {corners[2 * i], corners[2 * i + 1]};
    std::array<double, 6> marker{};
    document->GetTopMarkerSkyCoords(marker);
    for (size_t i = 0; i < record->TopMarker.size(); ++i)
        record->TopMarker[i] = {marker[2 * i], marker[2 * i + 1]};
    std::array<double, kFieldOutlinePoints> ra{}, dec{};
    document->GetFieldOutline(ra, dec, 0.0);
    std::copy(ra.begin(), ra.end(), record->OutlineRA.begin());
    std::copy(dec.begin(), dec.end(), record->OutlineDec.begin());
    document->GetTargetCoordinates(record->RA, record->Dec);
    record->FieldDeg = image.FieldSize() * kDegPerRad;
    // A reused record may still carry scales of 2 from an earlier, larger display, so they are
    // reset before the size is tested.
    record->ScaleX = record->ScaleY = 1.0;
    record->Wcs = image.Wcs;

    // An unusable display also drops the textures of a reused record, which would otherwise show
    // an outdated picture. The result is still Added, as the geometry is already in place.
    if (display == nullptr || display->PixelFormat() != vcl::TPixelFormat::pf32bit || display->Width() < 1 ||
        display->Height() < 1) {
        record->Texture8.reset();
        record->Texture32.reset();
        return TAddImageResult::Added;
    }
    // One long side is enough: 4400 x 3000 becomes 2200 x 1500, while 4399 x 4399 stays at full
    // size.
    const bool half = display->Width() >= kHalfTextureSide || display->Height() >= kHalfTextureSide;
    if (half) record->ScaleX = record->ScaleY = 2.0;
    // A record holds one kind of texture at a time: the other kind is freed, and an existing one
    // of the right kind is filled again rather than reallocated.
    if (!image.IsColor() || colorOnColor) {
        record->Texture32.reset();
        if (!record->Texture8) record->Texture8 = std::make_unique<TImg8>();
        MakeGreyTexture(*record->Texture8, *display, half);
    } else {
        record->Texture8.reset();
        if (!record->Texture32) record->Texture32 = std::make_unique<TImg32>(false);
        MakeColourTexture(*record->Texture32, *display, half);
    }
    return TAddImageResult::Added;
}

int32_t SteppedMappedImage(const TChartMappedImageList& images, double ra, double dec, bool next)
{
    const int32_t nearest = images.NearestTo(ra, dec);
    if (nearest < 0) return -1;
    return images.NextByRA(nearest, next);
}

} // namespace ov
