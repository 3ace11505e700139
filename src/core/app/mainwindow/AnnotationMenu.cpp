/*
 * Runs the annotation items of the Edit menu by handing them to the global command objects. Each
 * command does nothing while an object it needs is null, and deleting or copying onto another
 * image goes ahead only after OK.
 */
#include "app/mainwindow/AnnotationMenu.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterAnnotation.h"
#include "app/commands/TOVMasterAnnotations.h"
#include "app/commands/TOVMasterImages.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "vcl/MessageBoxes.h"
#include "vcl/UiServices.h"

namespace ov {

void AnnDeleteAllCommand()
{
    if (OVMasterAnnotation == nullptr) return;
    if (vcl::AskOkCancel("Confirm", "Delete all annotations?") != vcl::IDOK) return;
    OVMasterAnnotation->DeleteAll(nullptr);
}

void AnnCopyAllCommand()
{
    if (OVMasterAnnotation == nullptr || OVMasterImages == nullptr) return;
    TAstroDocument* document = ActiveDocument();
    // Only with two windows is the target beyond doubt. Otherwise, or without an active document,
    // both arguments are null and the choice is left to CopyFrom.
    if (CountImageWindows() != 2 || document == nullptr) {
        OVMasterAnnotation->CopyFrom(nullptr, nullptr);
        return;
    }
    TAstroDocument* other = OVMasterImages->OtherDocument(document, nullptr);
    if (other == nullptr) return;
    if (vcl::AskOkCancel("Confirm", "Copy all annotations to:\r" + other->GetDisplayName() + " ?") !=
        vcl::IDOK)
        return;
    OVMasterAnnotation->CopyFrom(document, other);
}

void AnnHideAllCommand()
{
    // Passes the opposite of the current option, so each call toggles.
    if (OVMasterAnnotations != nullptr) OVMasterAnnotations->SetShown(!GlobalOptions.AnnotationsVisible);
}

} // namespace ov
