#pragma once

#include "vcl/WindowFamily.h"

#include <functional>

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
    // An annotation moved or changed size under the mouse: the editor shows
    // its new rectangle.
    virtual void ShowAnnotation(TAnnotation* annotation) = 0;
    // Document is closing: the editor forgets it.
    virtual void DocumentClosed(TAstroDocument* document) = 0;
    virtual bool IsVisible() const = 0;
    virtual void Show() = 0;
    // Closes the editor; it stays made, hidden.
    virtual void Close() = 0;
    // New, Menu and Coordinates enabled with Enabled; Delete besides only
    // while Document has a selected annotation.
    virtual void UpdateButtons(bool enabled, TAstroDocument* document) = 0;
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

// Makes the editor (the GUI installs it); null when it cannot be made.
using TAnnotationEditorFactory = std::function<IFormAnnotate*()>;
void SetAnnotationEditorFactory(TAnnotationEditorFactory factory);

// The editor, made when it does not exist; null when it cannot be made.
IFormAnnotate* CreateAnnotationEditor();
// The editor exists and is shown.
bool IsAnnotationEditorVisible();
// Makes the editor once, refreshes it for the active document and shows it.
void ShowAnnotationEditor();
// When the editor exists: its buttons for the main window's state.
void UpdateAnnotationEditorButtons(bool enabled, TAstroDocument* document);

} // namespace ov
