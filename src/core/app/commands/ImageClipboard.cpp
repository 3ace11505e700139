// The clipboard commands of one document: copy, paste as a new image and
// paste into the selection. The program's own copy goes into the stored
// image (all data) and, rendered, onto the system clipboard with a marker;
// a picture without the marker of the last copy came from elsewhere.

#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterLiveFilter.h"
#include "app/commands/TOVMasterMask.h"
#include "base/image/StoredImage.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/IMainChild.h"
#include "documents/uAstroDoc.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/OpenImageFile.h"
#include "ui/IMainForm.h"
#include "ui/PreconditionBoxes.h"
#include "ui/Translate.h"
#include "vcl/Format.h"
#include "vcl/TBitmap.h"
#include "vcl/UiServices.h"

namespace ov {

namespace {

constexpr uint8_t kHistoryPasteInto = 10;

void UpdateClipboardMenus()
{
    if (IMainForm* main = ApplicationMainForm()) main->UpdateClipboardMenus();
}

// The rectangle selection, else the bounds of an active mask, else the
// whole image; whether the area is the whole image.
bool CopyArea(const TAstroDocument& document, TSelRect& area)
{
    if (document.GetSelectionOrMaskRect(area)) return false;
    area = document.GetImageRect();
    return true;
}

// The area into the stored image and a rendering of it with the window's
// marks.
// The annotations as they lie over the copied area. The macros of a part
// read the copy, whose solution is dropped: a part shows no sky position
// rather than a wrong one.
void DrawAreaAnnotations(const TAstroDocument& document, const TAImage& stored, const TSelRect& area,
                         bool whole, vcl::TBitmap& bitmap)
{
    if (whole) {
        document.DrawAnnotations(bitmap);
        return;
    }
    if (!document.HasAnnotations()) return;
    TAnnotationList shifted;
    CopyAnnotationList(*document.Annotations, shifted);
    OffsetAnnotations(shifted, -area.X1, -area.Y1);
    TAnnParams params;
    document.GetAnnParams(params);
    params.Image = &stored;
    DrawAnnotationList(shifted, bitmap, params);
}

vcl::TBitmap CopyAreaToStoredImage(TAstroDocument& document)
{
    TSelRect area;
    const bool whole = CopyArea(document, area);
    const int32_t w = area.X2 - area.X1 + 1;
    const int32_t h = area.Y2 - area.Y1 + 1;
    TAImage& stored = StoredImage();
    const TAImage& image = *document.Image;
    stored.Resize(w, h, image.IsColor());
    image.CopyInfoTo(stored, true, whole, true);
    image.CopyHistoryTo(stored);
    image.CopyRegionTo(stored, area.X1, area.Y1, true);
    stored.UpdateMinMax();
    stored.UpdateBackground();

    vcl::TBitmap bitmap(w, h, vcl::TPixelFormat::pf32bit);
    stored.DrawBitmap32(bitmap);
    if (document.View != nullptr) document.View->DrawMarks(bitmap, 100.0);
    if (GlobalOptions.AnnotationsVisible) DrawAreaAnnotations(document, stored, area, whole, bitmap);
    return bitmap;
}

} // namespace

bool TOVMasterImage::ClipboardHoldsForeignPicture()
{
    vcl::IUiServices& ui = vcl::UiServices();
    return ui.ClipboardHasPicture() &&
           (ClipboardOwner.empty() || ui.ClipboardPictureMarker() != ClipboardOwner);
}

void TOVMasterImage::EmptyClipboard()
{
    vcl::UiServices().ClearClipboard();
    ClearStoredImage();
    EmptyMaskClipboard();
    UpdateClipboardMenus();
}

void TOVMasterImage::CopyToClipboard(TAstroDocument* document)
{
    if (!ResolveDocument(document)) return;
    vcl::UiServices().ClearClipboard();
    document->DeselectAnnotations();
    const vcl::TBitmap bitmap = CopyAreaToStoredImage(*document);
    ClipboardOwner = vcl::UiServices().SetClipboardPicture(bitmap);
    UpdateClipboardMenus();
}

TAstroDocument* TOVMasterImage::PasteAsNew()
{
    if (ClipboardHoldsForeignPicture() ||
        (vcl::UiServices().ClipboardHasPicture() && !StoredImageHasData())) {
        if (StoredImageHasData()) ClearStoredImage();
        TAstroDocument* document = OpenFile(std::string(ClipboardFileName), 0, false);
        if (document == nullptr) return nullptr;
        document->SetModified(true);
        document->AssignDefaultName(0);
        document->UpdateCaption();
        return document;
    }
    if (!StoredImageHasData()) return nullptr;
    const TAImage& stored = StoredImage();
    std::unique_ptr<TAstroDocument> blank =
        TAstroDocument::CreateBlank(stored.Width(), stored.Height(), stored.IsColor(), false);
    if (!blank) return nullptr;
    stored.CopyTo(*blank->Image);
    blank->Image->SetHeaderFormat32();
    blank->AssignDefaultName(0);
    blank->SetModified(true);
    if (blank->Image->HasActiveMask()) blank->Image->Mask.MarkChanged();
    if (!blank->CreateView(0, GlobalOptions.Files.Autozoom)) return nullptr;
    TAstroDocument* document = blank.release();
    document->ShowView();
    return document;
}

void TOVMasterImage::PasteIntoSelection(TAstroDocument* document)
{
    if (!ResolveDocument(document) || TOVMasterLiveFilter::IsBusy()) return;
    TSelRect area;
    if (!document->GetSelectionOrMaskRect(area)) {
        NeedSelection(Translate("Paste"));
        return;
    }
    if (ClipboardHoldsForeignPicture()) {
        const std::string why = OpenImageInto(std::string(ClipboardFileName), StoredImage());
        if (!why.empty()) {
            ClearStoredImage();
            return;
        }
    }
    if (!StoredImageHasData()) return;
    document->PrepareUndo();
    const TAImage& stored = StoredImage();
    const int32_t ox = (area.X2 - area.X1 - stored.Width() + 1) / 2;
    const int32_t oy = (area.Y2 - area.Y1 - stored.Height() + 1) / 2;
    document->Image->PasteRegion(*document->GetUndoImage(), stored, ox, oy, area.X1, area.Y1, area.X2,
                                 area.Y2);
    document->ImageChanged();
    document->History().AddEvent(kHistoryPasteInto, document->Image->HasActiveMask(),
                                 vcl::Format("%d,%d", {(area.X1 + area.X2) / 2, (area.Y1 + area.Y2) / 2}));
    document->NotifyHistoryWindows();
    if (IMainForm* main = ApplicationMainForm()) main->UpdateUndoMenus(document);
}

} // namespace ov
