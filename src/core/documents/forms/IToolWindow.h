#pragma once

#include <cstdint>

namespace ov {

class TAstroDocument;

// What the document asks of every docked tool window (Zoom, FITS header,
// Statistics, 3-D, Histogram, History). A tool window shows one document
// and may be pinned to it; a pinned window can be rolled up onto its
// document's image window. The window classes implement this in the GUI and
// list themselves in their family's registry (TWindowFamily) while they live.
class IToolWindow
{
public:
    virtual ~IToolWindow() = default;

    // The document shown, null when none.
    virtual TAstroDocument* Document() const = 0;
    // When Document is the window's and the window is rolled up: unrolls it
    // and returns whether it is pinned; otherwise false.
    virtual bool RestoreForDocument(TAstroDocument* document) = 0;
    // When Document is the window's, the window is not rolled up and it is
    // pinned: rolls it up and returns true; otherwise false.
    virtual bool CollapseToDocument(TAstroDocument* document) = 0;
    // When Document is the window's: forgets it; a pinned window then closes,
    // an unpinned one empties its content.
    virtual void DocumentClosed(TAstroDocument* document) = 0;
    // When Document is the window's: its caption follows the document's name.
    virtual void Refresh(TAstroDocument* document) = 0;
    // The window is pinned to its document.
    virtual bool IsPinned() const = 0;
    // The main window moved: the window keeps its offset from it.
    virtual void FollowMainForm() = 0;
    // The form's width; 0 while rolled up.
    virtual int32_t Width() const = 0;
    // Gives the window the keyboard focus.
    virtual void SetFocus() = 0;
};

} // namespace ov
