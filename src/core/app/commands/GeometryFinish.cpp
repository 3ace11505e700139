/*
 * Delivers a geometry command's result either as a new document or in the one it came from. In
 * both ways the fill runs first, and annotations, history and windows follow only when it returned
 * true, so a cancelled or throwing fill has just the new document or the pixels to take back.
 */
#include "app/commands/GeometryFinish.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "documents/annotations/uAnnotate.h"
#include "documents/uAstroDoc.h"
#include "ui/IMainForm.h"
#include "vcl/Cursors.h"

namespace ov {

TAstroDocument* FinishAsNewDocument(TAstroDocument& source, const TGeometryResult& result)
{
    TAstroDocument* made = source.CreateLike(result.Width, result.Height);
    if (made == nullptr) return nullptr;
    bool filled = false;
    try {
        const vcl::THourglass hourglass;
        filled = result.Fill(*made->Image, *source.Image);
    } catch (...) {
        made->Close();
        throw;
    }
    if (!filled) {
        made->Close();
        return nullptr;
    }
    if (result.CopyAnnotations) CopyAnnotationList(*source.Annotations, *made->Annotations);
    if (result.MoveAnnotations) result.MoveAnnotations(*made->Annotations);
    if (result.AddHistory) result.AddHistory(*made);
    // Presented last, when pixels, annotations and history are complete; without OVMasterImage the
    // document is returned unpresented.
    if (OVMasterImage != nullptr) OVMasterImage->PresentNewDocument(made);
    return made;
}

TAstroDocument* FinishInPlace(TAstroDocument& document, const TGeometryResult& result)
{
    const vcl::THourglass hourglass;
    const bool modified = document.IsModified();
    // The undo level must exist before Resize, because it holds the old pixels that the fill reads
    // as its source.
    document.PrepareUndo();
    bool filled = false;
    try {
        TAImage& image = *document.Image;
        image.Resize(result.Width, result.Height, image.IsColor());
        filled = result.Fill(image, *document.GetUndoImage());
    } catch (...) {
        document.RestoreUndoAndFree();
        document.SetModified(modified);
        throw;
    }
    if (!filled) {
        document.RestoreUndoAndFree();
        document.SetModified(modified);
        return nullptr;
    }
    // Backed up before they are moved, so the backup holds the old positions.
    document.BackupAnnotations();
    if (result.MoveAnnotations) {
        result.MoveAnnotations(*document.Annotations);
        document.SetAnnotationsModified(true);
    }
    if (result.AddHistory) result.AddHistory(document);
    document.ReplaceImage(nullptr, true);
    document.SetModified(true);
    document.NotifyHistoryWindows();
    if (IMainForm* main = ApplicationMainForm()) main->UpdateUndoMenus(&document);
    return &document;
}

} // namespace ov
