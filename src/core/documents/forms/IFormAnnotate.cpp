/*
 * Reaches the annotation editor through its window slot and makes it through an installed factory
 * when the slot is empty. Only creating and showing can make an editor; the visibility query and
 * the button update leave a missing one missing.
 */
#include "documents/forms/IFormAnnotate.h"

#include <utility>

namespace ov {

namespace {

TAnnotationEditorFactory& AnnotationEditorFactory()
{
    // Built on first use, so a factory can be installed even during static initialisation.
    static TAnnotationEditorFactory factory;
    return factory;
}

} // namespace

void SetAnnotationEditorFactory(TAnnotationEditorFactory factory)
{
    AnnotationEditorFactory() = std::move(factory);
}

IFormAnnotate* CreateAnnotationEditor()
{
    if (IFormAnnotate* editor = FormAnnotate()) return editor;
    return AnnotationEditorFactory() ? AnnotationEditorFactory()() : nullptr;
}

bool IsAnnotationEditorVisible()
{
    const IFormAnnotate* editor = FormAnnotate();
    return editor != nullptr && editor->IsVisible();
}

void ShowAnnotationEditor()
{
    IFormAnnotate* editor = CreateAnnotationEditor();
    if (editor == nullptr) return;
    editor->Refresh(nullptr);
    editor->Show();
}

void UpdateAnnotationEditorButtons(bool enabled, TAstroDocument* document)
{
    if (IFormAnnotate* editor = FormAnnotate()) editor->UpdateButtons(enabled, document);
}

} // namespace ov
