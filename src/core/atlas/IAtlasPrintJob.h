#pragma once

#include "vcl/TRect.h"

#include <cstdint>
#include <string>

namespace ov {

class IAtlasCanvas;

// One printout of the star atlas: a page of the current printer and the
// canvas over it. The GUI implements it over the printer; tests record the
// calls. Coordinates are the page's device pixels, y downward.
//
//   job.BeginDoc();               // raises when the printer cannot start
//   ... draw on job.Canvas() ...
//   job.EndDoc();                 // or Abort() after an error
class IAtlasPrintJob
{
public:
    virtual ~IAtlasPrintJob() = default;

    // The page size in device pixels.
    virtual int32_t PageWidth() const = 0;
    virtual int32_t PageHeight() const = 0;
    // Starts the document; raises an EOrvetica when the printer refuses.
    virtual void BeginDoc() = 0;
    // Ends the document and sends the page.
    virtual void EndDoc() = 0;
    // Drops the document: nothing of it is printed.
    virtual void Abort() = 0;
    virtual IAtlasCanvas& Canvas() = 0;
    // The canvas font: a face and a size in points of the printer.
    virtual void SetFont(const std::string& name, int32_t points) = 0;
    virtual void SetPenWidth(int32_t width) = 0;
    // Texts fill their cell with the brush colour first (the opposite of
    // the canvas's SetTransparentBackground).
    virtual void SetOpaqueBackground() = 0;
    // Drawing is limited to Rect (Right and Bottom excluded) until ClearClip.
    virtual void SetClipRect(const TRect& rect) = 0;
    virtual void ClearClip() = 0;
};

} // namespace ov
