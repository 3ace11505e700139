#pragma once

#include "vcl/WindowFamily.h"

namespace ov {

class TAnnotation;
class TAstroDocument;

// The annotation editor window as the document reaches it. One exists at a
// time; it registers itself with SetFormAnnotate while it lives.
class IFormAnnotate
{
public:
    virtual ~IFormAnnotate() = default;

    // Rebuilds the editor for the active document with Annotation (null:
    // none) as the annotation being edited.
    virtual void Refresh(TAnnotation* annotation) = 0;
    // Document is closing: the editor forgets it.
    virtual void DocumentClosed(TAstroDocument* document) = 0;
};

// The annotation editor, null while it is not open.
inline IFormAnnotate* FormAnnotate()
{
    return vcl::WindowSlot<IFormAnnotate>();
}
inline void SetFormAnnotate(IFormAnnotate* window)
{
    vcl::WindowSlot<IFormAnnotate>() = window;
}

} // namespace ov
