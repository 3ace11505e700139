#pragma once

#include "documents/forms/IToolWindow.h"
#include "vcl/WindowFamily.h"

#include <cstdint>

namespace ov {

// The local zoom window (magnifier) as the document reaches it.
class IFormZoom : public IToolWindow
{
public:
    // Shows Document (not while pinned to another one); Force redraws the
    // same document.
    virtual void SetDocument(TAstroDocument* document, bool force) = 0;
    // The cursor of Document's image window moved to (X, Y), or a key (Key
    // not 0) was passed on. For its own document: takes the palette again
    // when PaletteChanged, then handles the key or follows the cursor (X >= 0).
    // For another document: an unpinned window switches to it when X >= 0.
    virtual void ZoomFollowCursor(TAstroDocument* document, int32_t x, int32_t y, bool paletteChanged,
                                  int32_t key) = 0;
    // The readout's font: the larger size when Big.
    virtual void SetCompactFont(bool big) = 0;
    // The pixels of Document changed, not only its display: what was
    // measured of them before is stale.
    virtual void ImageChanged(TAstroDocument* document) = 0;
};

// The open zoom windows.
inline vcl::TWindowFamily<IFormZoom>& ZoomWindows()
{
    static vcl::TWindowFamily<IFormZoom> windows;
    return windows;
}

} // namespace ov
