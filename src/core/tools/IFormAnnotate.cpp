/*
 * Keeps the installed factory for the annotation editor and hands out the one editor, reusing an
 * open one before calling the factory; showing it first rebuilds it with no annotation being
 * edited.
 */
#include "tools/IFormAnnotate.h"

#include <utility>

namespace ov {

namespace {

TAnnotationEditorFactory& Factory()
{
    static TAnnotationEditorFactory factory;
    return factory;
}

} // namespace

void SetAnnotationEditorFactory(TAnnotationEditorFactory factory)
{
    Factory() = std::move(factory);
}

IFormAnnotate* CreateAnnotationEditor()
{
    // Checking the registered editor first keeps a second one from being made beside it.
    if (IFormAnnotate* editor = FormAnnotate()) return editor;
    return Factory() ? Factory()() : nullptr;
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

} // namespace ov
