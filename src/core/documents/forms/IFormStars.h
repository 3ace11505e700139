#pragma once

#include "vcl/WindowFamily.h"

#include <cstdint>

namespace ov {

class TAstroDocument;

// The Stars window (the table of a document's found stars) as the document
// reaches it. Several may be open, each may be locked (pinned) to a document.
class IFormStars
{
public:
    virtual ~IFormStars() = default;

    // The document shown, null when none.
    virtual TAstroDocument* Document() const = 0;
    // Shows Document's stars (not while locked to another one); Force
    // reloads the same document.
    virtual void SetDocument(TAstroDocument* document, bool force) = 0;
    // Lays the columns out again and reloads the grid.
    virtual void Refresh() = 0;
    // When Document is the one shown: title and grid follow its change.
    virtual void DocumentChanged(TAstroDocument* document) = 0;
    // When Document is the one shown: forgets it; a locked window closes,
    // another one reloads.
    virtual void DocumentClosing(TAstroDocument* document) = 0;
    // When Document is the one shown and the window is collapsed: expands
    // it and returns whether it is locked; otherwise false.
    virtual bool ExpandForDocument(TAstroDocument* document) = 0;
    // When Document is the one shown and the window is expanded and locked:
    // collapses it and returns true; otherwise false.
    virtual bool CollapseForDocument(TAstroDocument* document) = 0;
    // The star index of the selected row, -1 when the row shows no star.
    virtual int32_t SelectedStarIndex() const = 0;
    // Selects the row of the star within 2 pixels of the image position.
    virtual void SelectStarAt(int32_t x, int32_t y) = 0;
    // The selection one row down (Forward) or up.
    virtual void MoveSelection(bool forward) = 0;
    // Highlights again the star highlighted last.
    virtual void RestoreSelection() = 0;
    // Moves the window to its offset from the main window, which moved.
    virtual void FollowMainWindow() = 0;
    // The form's width; 0 while collapsed.
    virtual int32_t Width() const = 0;
    virtual void SetFocus() = 0;
};

// The open Stars windows.
inline vcl::TWindowFamily<IFormStars>& StarsWindows()
{
    static vcl::TWindowFamily<IFormStars> windows;
    return windows;
}

} // namespace ov
