#pragma once

#include "documents/forms/IToolWindow.h"
#include "vcl/WindowFamily.h"

namespace ov {

// The History window (processing history of a document) as the document
// reaches it.
class IFormHistory : public IToolWindow
{
public:
    // Shows Document's history (not while pinned to another document).
    virtual void SetDocument(TAstroDocument* document) = 0;
};

// The open History windows.
inline vcl::TWindowFamily<IFormHistory>& HistoryWindows()
{
    static vcl::TWindowFamily<IFormHistory> windows;
    return windows;
}

} // namespace ov
