#pragma once

#include "vcl/ModalResult.h"

#include <cstdint>

namespace ov {

class TAstroDocument;

// The pixel editor as the edit-pixels command reaches it (made once through
// vcl::TFormFactory<IFormEdPixel>, owner the main window). It prepares the
// document's undo itself before the first pixel it paints.
class IFormEdPixel
{
public:
    virtual ~IFormEdPixel() = default;

    // Shows Document's pixels around (X, Y) modally.
    virtual vcl::TModalResult Execute(TAstroDocument* document, int32_t x, int32_t y) = 0;
    // The last showing painted at least one pixel (and so prepared undo).
    virtual bool Painted() const = 0;
    // The position the editor was last on.
    virtual int32_t LastX() const = 0;
    virtual int32_t LastY() const = 0;
};

} // namespace ov
