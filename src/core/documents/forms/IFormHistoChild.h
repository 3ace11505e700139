#pragma once

#include "documents/forms/IToolWindow.h"
#include "vcl/WindowFamily.h"

namespace ov {

// The histogram window as the document reaches it.
class IFormHistoChild : public IToolWindow
{
public:
    // Shows Document (not while pinned to another one); Force redraws the
    // same document; Histogram recomputes the histogram (pixels changed),
    // without it only the display levels are redrawn.
    virtual void SetDocument(TAstroDocument* document, bool force, bool histogram) = 0;
};

// The open histogram windows.
inline vcl::TWindowFamily<IFormHistoChild>& HistogramWindows()
{
    static vcl::TWindowFamily<IFormHistoChild> windows;
    return windows;
}

} // namespace ov
