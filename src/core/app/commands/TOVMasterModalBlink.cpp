/*
 * Compares open images by blinking them, and prints the active image's window. ChooseAndBlink
 * picks a path from the Ctrl key and the number of image windows: the three-image window, a pair
 * passed to Blink, or a chosen set given straight to FullScreenBlink. Blink ends in
 * FullScreenBlink too unless the classic window is asked for. A document can close while a modal
 * window is up, so a change or print after one first asks a TDocumentWatch made beforehand. An
 * alignment kept from blinking changes only the first document, after an undo level is saved.
 */
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "app/commands/TOVMasterLiveFilter.h"
#include "app/commands/TOVMasterModalCommand.h"
#include "dialogs/IFormSelect.h"
#include "documents/DocumentResolution.h"
#include "documents/DocumentWatch.h"
#include "documents/IMainChild.h"
#include "documents/uAstroDoc.h"
#include "tools/IForm3Blink.h"
#include "tools/IFormBlink.h"
#include "tools/IFormBlinkFull.h"
#include "tools/IFormPrint.h"
#include "ui/IMainForm.h"
#include "ui/PreconditionBoxes.h"
#include "ui/Translate.h"
#include "vcl/FormFactory.h"
#include "vcl/KeyCodes.h"
#include "vcl/Rounding.h"
#include "vcl/UiServices.h"

#include <cmath>
#include <memory>

namespace ov {

namespace {

constexpr const char* kBlinkCaption = "Blink";

// Releases a dialog made for one use, also when it raised.
template <class I> struct TReleaseAfterUse
{
    ~TReleaseAfterUse() { vcl::TFormFactory<I>::Release(); }
};

// The visible centre of Document's window; the image centre without one.
void VisibleCentre(const TAstroDocument& document, double& x, double& y)
{
    if (document.View != nullptr) {
        const TPoint centre = document.View->GetViewCenter();
        x = centre.x;
        y = centre.y;
        return;
    }
    // Dividing by 2.0 keeps the half pixel: a width of 101 gives 50.5.
    x = document.Width() / 2.0;
    y = document.Height() / 2.0;
}

// A document chosen in "Select an image" against Reference; null on Cancel.
TAstroDocument* SelectImage(TAstroDocument* reference)
{
    IFormSelect* form = vcl::TFormFactory<IFormSelect>::Ensure();
    if (form == nullptr || form->Execute(reference, "", true) != vcl::mrOk) return nullptr;
    TAstroDocument* chosen = form->Chosen();
    // Choosing the reference itself counts as no choice, so callers need only one null test.
    return chosen == reference ? nullptr : chosen;
}

void ThreeImageBlink()
{
    if (CountImageWindows() <= 2) {
        NeedThreeImages(Translate(kBlinkCaption));
        return;
    }
    TAstroDocument* first = ActiveDocument();
    if (first == nullptr || OVMasterImages == nullptr) return;
    const TDocumentWatch firstWatch(first);
    TAstroDocument* second = SelectImage(first);
    if (second == nullptr || !firstWatch.StillOpen()) return;
    const TDocumentWatch secondWatch(second);
    // With exactly three windows the remaining image is taken without asking; with more, the user
    // chooses again.
    TAstroDocument* third =
        CountImageWindows() == 3 ? OVMasterImages->OtherDocument(first, second) : SelectImage(first);
    // SelectImage refuses only the first image, so picking the second one twice is caught here.
    if (third == nullptr || third == second || !firstWatch.StillOpen() || !secondWatch.StillOpen()) return;
    first->BringToFront();
    IForm3Blink* form = vcl::TFormFactory<IForm3Blink>::Ensure();
    if (form == nullptr) return;
    const TReleaseAfterUse<IForm3Blink> release;
    form->Execute(first, second, third);
}

// The full-screen window on Documents; the kept alignment goes to the first.
void FullScreenBlink(const std::vector<TAstroDocument*>& documents)
{
    // Documents must not be empty, since front() has no meaning then; both callers pass at least
    // two.
    TAstroDocument* first = documents.front();
    double cx = 0;
    double cy = 0;
    VisibleCentre(*first, cx, cy);
    IFormBlinkFull* form = vcl::TFormFactory<IFormBlinkFull>::Ensure();
    if (form == nullptr) return;
    const TReleaseAfterUse<IFormBlinkFull> release;
    const TDocumentWatch watch(first);
    form->Execute(documents, cx, cy);
    if (!watch.StillOpen() || !form->ApplyAlignment()) return;
    const TAlignMatrix transform = form->Transform();
    // An identity transform would move nothing, so no undo level is spent on it.
    if (transform.IsIdentity()) return;
    // The undo copy must exist before the transform, which takes it as its source while Image
    // receives the result.
    first->PrepareUndo();
    first->Image->ApplyAlignMatrix(first->GetUndoImage(), transform, false);
    first->ImageChanged();
    if (IMainForm* main = ApplicationMainForm()) main->UpdateUndoMenus(first);
}

} // namespace

void TOVMasterModalCommand::ChooseAndBlink()
{
    if (vcl::UiServices().IsKeyDown(vcl::VK_CONTROL)) {
        ThreeImageBlink();
        return;
    }
    const int32_t count = CountImageWindows();
    if (count < 2) {
        // One window gets a message; with none the command ends silently.
        if (count == 1) NeedTwoImages(Translate(kBlinkCaption));
        return;
    }
    if (count == 2) {
        Blink(TBlinkWindow::FullScreen, nullptr, nullptr, true);
        return;
    }
    const std::vector<TAstroDocument*> chosen = SelectBlinkImages();
    if (chosen.size() >= 2) FullScreenBlink(chosen);
}

void TOVMasterModalCommand::Blink(TBlinkWindow window, TAstroDocument* document, TAstroDocument* second,
                                  bool takeOther)
{
    if (!ResolveDocument(document) || OVMasterImages == nullptr) return;
    if (second == nullptr)
        second = takeOther ? OVMasterImages->OtherDocument(document, nullptr)
                           : OVMasterImages->ChooseImage(document, Translate(kBlinkCaption), "", 1);
    if (second == nullptr || second == document) return;
    double dx = 0;
    double dy = 0;
    int32_t x = 0;
    int32_t y = 0;
    // With exactly one point selected, the star there gives the starting offset between the
    // images. The limit passed grows with the width: 3000 pixels give 3000 / 30 + 10 = 110. When
    // the match fails, both offsets go back to 0, so no partial result is used.
    if (document->PointCount() == 1 && document->GetPointPixel(0, x, y) &&
        !document->Image->StarOffsetFrom(*second->Image, x, y, document->Width() / 30 + 10, false, dx, dy)) {
        dx = 0;
        dy = 0;
    }
    if (window == TBlinkWindow::FullScreen) {
        FullScreenBlink({document, second});
        return;
    }
    std::unique_ptr<IFormBlink> form =
        MakeBlinkWindow(document, second, RoundClamped(-dx), RoundClamped(-dy));
    if (form == nullptr) return;
    if (takeOther) form->StartAutoAlign();
    const TDocumentWatch watch(document);
    form->ShowModal();
    // The form is owned here and can still be read after closing, but the document may be gone.
    if (!watch.StillOpen()) return;
    const int32_t ox = form->OffsetX();
    const int32_t oy = form->OffsetY();
    // The sum is 0 only when both offsets are, so (-3, 3) still counts. The image moves against
    // the window's offset: (5, -2) becomes a shift of (-5, 2).
    if (form->KeepDown() && std::abs(ox) + std::abs(oy) > 0) {
        document->PrepareUndo();
        document->Image->Shift(-ox, -oy, true, true);
        document->ImageChanged();
        if (IMainForm* main = ApplicationMainForm()) main->UpdateUndoMenus(document);
        return;
    }
    document->UpdateAllViews();
}

void TOVMasterModalCommand::Print()
{
    TAstroDocument* document = ActiveDocument();
    if (document == nullptr) return;
    IFormPrint* form = vcl::TFormFactory<IFormPrint>::Ensure();
    if (form == nullptr) return;
    // The title is set only when the document differs from the form's last one, so printing the
    // same document again leaves it alone.
    if (form->LastDocument() != document) form->SetTitle(document->FilePath, document);
    const TDocumentWatch watch(document);
    if (form->ShowModal() != vcl::mrOk || !watch.StillOpen()) return;
    form->PrintDocumentBitmap(*document);
}

} // namespace ov
