/*
 * Stores the new edit mode and brings the annotation editor and the mask palette in line with it.
 * The mode is settled first, then a window that does not belong to it closes before the one that
 * does opens, and the main window's buttons are updated last.
 */
#include "app/commands/EditMode.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterAnnotations.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/forms/IFormAnnotate.h"
#include "documents/uAstroDoc.h"
#include "tools/IFormMask.h"
#include "ui/IMainForm.h"

namespace ov {

void SetEditMode(int32_t mode)
{
    if (mode < 0 || mode > 3) mode = 0;
    // With 2 current, a second 2 becomes 0 and the block below closes the editor; a 7 became 0
    // above.
    if (mode == GlobalOptions.EditMode) mode = 0;
    GlobalOptions.EditMode = static_cast<uint8_t>(mode);
    IMainForm* main = ApplicationMainForm();

    if (mode != 2 && IsAnnotationEditorVisible()) {
        if (OVMasterAnnotations != nullptr) OVMasterAnnotations->DeselectAll();
        FormAnnotate()->Close();
    }
    if (mode == 2 && !IsAnnotationEditorVisible()) {
        IFormAnnotate* editor = CreateAnnotationEditor();
        if (editor != nullptr) editor->Refresh(nullptr);
        if (!GlobalOptions.AnnotationsVisible && OVMasterAnnotations != nullptr)
            OVMasterAnnotations->SetShown(true);
        if (editor != nullptr) editor->Show();
    }
    IFormMask* palette = FormMask();
    if (mode != 3 && palette != nullptr && palette->IsVisible()) {
        palette->Close();
        if (main != nullptr) main->UpdateImageMenus(nullptr);
    }
    if (mode == 3 && (palette == nullptr || !palette->IsVisible())) {
        TAstroDocument* document = ActiveDocument();
        if (document != nullptr) document->ReapplySelection();
        palette = CreateMaskTools();
        if (palette != nullptr) {
            // Runs without a document too: the palette then shows with its buttons disabled.
            palette->EnableButtons(document != nullptr);
            palette->Show();
        }
        if (main != nullptr) main->UpdateImageMenus(document);
    }
    if (main != nullptr) main->UpdateToolModeButtons();
}

} // namespace ov
