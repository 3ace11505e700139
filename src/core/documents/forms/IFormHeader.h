#pragma once

#include "documents/forms/IToolWindow.h"
#include "vcl/WindowFamily.h"

namespace ov {

// The FITS header editor window as the document reaches it.
class IFormHeader : public IToolWindow
{
public:
    // Shows Document's header; unsaved edits of an unpinned window go back
    // to its previous document first. Force reloads the same document.
    virtual void SetDocument(TAstroDocument* document, bool force) = 0;
    // The editor holds edits not yet written into the header.
    virtual bool IsModified() const = 0;
    virtual void SetModified(bool flag) = 0;
    // Writes the edited lines into the image header; no longer modified.
    virtual void SaveHeaderLines() = 0;
    // Fills the editor from the image header; no longer modified.
    virtual void LoadHeaderLines() = 0;
};

// The open FITS header windows.
inline vcl::TWindowFamily<IFormHeader>& HeaderWindows()
{
    static vcl::TWindowFamily<IFormHeader> windows;
    return windows;
}

} // namespace ov
