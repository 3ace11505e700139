#pragma once

#include "documents/forms/IToolWindow.h"
#include "vcl/WindowFamily.h"

#include <cstdint>

namespace ov {

// The 3-D view window as the document reaches it.
class IForm3d : public IToolWindow
{
public:
    // As IFormZoom::SetDocument.
    virtual void SetDocument(TAstroDocument* document, bool force) = 0;
    // As IFormZoom::ZoomFollowCursor: the view re-renders about (X, Y).
    virtual void View3dFollowCursor(TAstroDocument* document, int32_t x, int32_t y, bool paletteChanged,
                                    int32_t key) = 0;
};

// The open 3-D windows.
inline vcl::TWindowFamily<IForm3d>& View3dWindows()
{
    static vcl::TWindowFamily<IForm3d> windows;
    return windows;
}

} // namespace ov
