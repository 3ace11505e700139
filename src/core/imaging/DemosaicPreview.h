#pragma once

#include "base/image/TAImage.h"
#include "vcl/SystemColors.h"
#include "vcl/TBitmap.h"

#include <cstdint>
#include <memory>

namespace ov {

class TBWImage;
class TDemosaicSettings;

// The live preview of the demosaic dialog: the frame demosaiced at half size
// with the settings, stretched, and rendered into a 32-bit bitmap for the
// viewport. At half size the colour algorithms all show as binning and the
// single-channel ones in their tints. Between showings it shrinks back to
// 16 x 16, so a large frame holds no memory while the dialog is closed.
//
//   TDemosaicPreview preview(DemosaicSettings());
//   preview.SizeFor(frame);                 // raises "Out of memory"
//   preview.Update(&frame, true);           // new levels from the result
//   panel.PaintBitmap(preview.Bitmap, nullptr, 0);
class TDemosaicPreview
{
public:
    explicit TDemosaicPreview(TDemosaicSettings& settings);
    ~TDemosaicPreview();
    TDemosaicPreview(const TDemosaicPreview&) = delete;
    TDemosaicPreview& operator=(const TDemosaicPreview&) = delete;

    TAImage Image;
    vcl::TBitmap Bitmap;
    // Completed refreshes (demosaic and render) since the preview was made.
    int32_t Refreshes = 0;

    // A colour 16 x 16 image of zeros and its bitmap.
    void Reset();
    // A colour image of (width div 2, height div 2) for Frame.
    void SizeFor(const TBWImage& frame);
    // Frame (or its hot-pixel repair when the preview is to show it)
    // through the whole chain with write-back into the settings; ResetStretch
    // takes new display levels from the result. Nothing without a frame.
    void Update(const TBWImage* frame, bool resetStretch);
    // Adds display steps to the settings' stored ones, moves the preview's
    // levels by them and renders.
    void StepDisplay(int32_t brightness, int32_t contrast);
    // The image into the bitmap (resized to it) through its display levels.
    void Render();
    // The whole bitmap in one colour (0x00BBGGRR or a system colour).
    void Paint(vcl::TColor color);

private:
    TDemosaicSettings& settings_;
    // The repaired frame, made on first use.
    std::unique_ptr<TBWImage> scratch_;
};

} // namespace ov
