/*
 * Runs the modal commands that change a document's pixels: pixel editing, alignment on a second
 * image, deconvolution, colour balance, curves and white balance. A method resolves its document,
 * shows a dialog, and then either commits the result with ImageChanged or drops it, restoring the
 * undo copy where pixels were touched. Events run while a dialog or PumpMessages is active and may
 * close the document, so a TDocumentWatch is tested before the pointer is used again;
 * Deconvolution holds the document open instead. AlignTwo and Deconvolution may switch to a
 * duplicate, after which the document variable means the copy.
 */
#include "app/commands/ModalCommandSupport.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "app/commands/TOVMasterLiveFilter.h"
#include "app/commands/TOVMasterModalCommand.h"
#include "base/history/THistoryList.h"
#include "base/options/TOVOptions.h"
#include "dialogs/BalanceEngine.h"
#include "dialogs/CurvesEngine.h"
#include "dialogs/DeconvEngine.h"
#include "dialogs/IFormAlign.h"
#include "dialogs/IFormConvDeconv.h"
#include "dialogs/IFormDeconv.h"
#include "dialogs/WhiteBalanceEngine.h"
#include "documents/DocumentResolution.h"
#include "documents/DocumentWatch.h"
#include "documents/uAstroDoc.h"
#include "imaging/ScaleTrFunc.h"
#include "tools/IFormEdPixel.h"
#include "ui/AskPrompts.h"
#include "ui/CommandHelpContexts.h"
#include "ui/IMainForm.h"
#include "ui/MessagePump.h"
#include "ui/Translate.h"
#include "vcl/Cursors.h"
#include "vcl/FormFactory.h"
#include "vcl/Format.h"

#include <array>

namespace ov {

namespace {

// Codes written to the document history. The first two go to AddEvent, the other two to
// AddFilterParams and AddFilterTextParams, so a code belongs with its own call.
constexpr uint8_t kEventEditPixel = 9;
constexpr uint8_t kEventDeconvolution = 12;
constexpr uint8_t kCodeWhiteBalance = 51;
constexpr uint8_t kCodeColorCurves = 103;

} // namespace

// An x of kAskPosition means that the caller has no position: the document's point is tried first,
// and the prompt comes only when there is none. Any other x goes to the form with y as given.
void TOVMasterModalCommand::EditPixels(int32_t x, int32_t y, TAstroDocument* document)
{
    if (!ResolveDocument(document) || TOVMasterLiveFilter::IsBusy()) return;
    if (x == kAskPosition && !document->GetPointPixel(0, x, y)) {
        TAskTwoSetup ask{.Caption = Translate("Pixel  X , Y ?"), .HelpContext = kEditPixelsHelpContext};
        // Pixels count from 0, so an image 100 wide accepts 0 to 99.
        ask.Maximum1 = document->Width() - 1;
        ask.Maximum2 = document->Height() - 1;
        if (!AskPixel(ask, x, y)) return;
    }
    IFormEdPixel* form = vcl::TFormFactory<IFormEdPixel>::Ensure();
    if (form == nullptr) return;
    const TDocumentWatch watch(document);
    const vcl::TModalResult result = form->Execute(document, x, y);
    // StillOpen is tested first, since the document may be gone. Without a painted pixel there is
    // neither an event to record nor an undo copy to restore.
    if (!watch.StillOpen() || !form->Painted()) return;
    if (result == vcl::mrOk) {
        document->ImageChanged();
        // The event holds the form's last position, which may differ from the x and y the dialog
        // was opened with.
        document->History().AddEvent(kEventEditPixel, false,
                                     vcl::Format("%d %d", {form->LastX(), form->LastY()}));
        document->NotifyHistoryWindows();
    } else {
        // Pixels were painted before the cancel, so the earlier image is brought back.
        document->RestoreUndoAndFree();
    }
    document->UpdateAllViews();
}

// Aligns the document to a second image picked by the user. Only the first document, or its
// duplicate, gets the result; a close of either one ends the command.
void TOVMasterModalCommand::AlignTwo(TAstroDocument* document)
{
    if (!ResolveDocument(document) || TOVMasterLiveFilter::IsBusy() || OVMasterImages == nullptr) return;
    TAstroDocument* reference = OVMasterImages->ChooseImage(document, Translate("Align"), "", 1);
    if (reference == nullptr) return;
    IFormAlign* form = vcl::TFormFactory<IFormAlign>::Ensure();
    if (form == nullptr) return;
    reference->SetOutsideValue();
    form->SetPair(document, reference);
    const TDocumentWatch documentWatch(document);
    const TDocumentWatch referenceWatch(reference);
    if (form->ShowModal() != vcl::mrOk) return;
    if (!documentWatch.StillOpen() || !referenceWatch.StillOpen()) return;
    // Duplicating waits until the dialog was accepted, so a cancel leaves no extra image behind.
    if (GlobalOptions.Image.DuplicateTwoOps) {
        document = document->Duplicate();
        if (document == nullptr) return;
    }
    const vcl::THourglass hourglass;
    // After a duplication documentWatch still follows the source document, so the one about to be
    // changed needs a watch of its own for the pump below.
    const TDocumentWatch workWatch(document);
    PumpMessages();
    if (!workWatch.StillOpen() || !referenceWatch.StillOpen()) return;
    ApplyPairAlignment(*document, *reference, *form);
    if (IMainForm* main = ApplicationMainForm()) main->UpdateUndoMenus(document);
}

// Takes two dialogs in turn: the first sets up the kernel, the second runs the deconvolution on
// the document. Both forms must exist before either is shown, so the user never fills in the first
// for nothing.
void TOVMasterModalCommand::Deconvolution(TAstroDocument* document)
{
    if (!ResolveDocument(document) || TOVMasterLiveFilter::IsBusy()) return;
    IFormConvDeconv* kernelForm = vcl::TFormFactory<IFormConvDeconv>::Ensure();
    IFormDeconv* deconvForm = vcl::TFormFactory<IFormDeconv>::Ensure();
    if (kernelForm == nullptr || deconvForm == nullptr) return;
    // A cancel here comes before the duplication and the hold, so nothing has to be undone.
    if (kernelForm->Execute(document) != vcl::mrOk) return;
    if (GlobalOptions.Image.DuplicateOneOps) {
        document = document->Duplicate();
        if (document == nullptr) return;
    }
    // A close of the document (a script, the remote link) waits for the
    // dialog and its runs.
    document->Hold();
    // The destructor gives the hold back on each way out, the early return and an exception
    // included. It keeps its own pointer to the document that was held, which is the duplicate
    // when one was made.
    struct TRelease
    {
        TAstroDocument* Document;
        ~TRelease() { Document->ReleaseHold(); }
    } release{document};
    if (deconvForm->Execute(document) == vcl::mrOk) {
        document->History().AddEvent(kEventDeconvolution, false, DeconvHistoryText());
        document->NotifyHistoryWindows();
        document->ImageChanged();
        return;
    }
    // The undo copy is restored only when a run took place; a dialog left before that goes
    // straight to the redraw. The range is computed anew because the pixels have been exchanged.
    if (DeconvRan()) {
        document->RestoreUndoAndFree();
        document->ComputeImageRange();
    }
    document->UpdateAllViews();
}

// Leaves undo and history out of its own steps: after ShowColorBalance it only announces the
// change or redraws the views.
void TOVMasterModalCommand::ColorBalance(TAstroDocument* document)
{
    if (!ResolveColorDocument(document)) return;
    const TDocumentWatch watch(document);
    const vcl::TModalResult result = ShowColorBalance(document);
    if (!watch.StillOpen()) return;
    if (result == vcl::mrOk)
        document->ImageChanged();
    else
        document->UpdateAllViews();
}

// The dialog supplies the curves, and the image is transformed here after OK. The order is fixed:
// copy the curves, prepare undo, pump, check the document, then transform.
void TOVMasterModalCommand::ColorCurves(TAstroDocument* document)
{
    if (!ResolveColorDocument(document)) return;
    const TDocumentWatch watch(document);
    const vcl::TModalResult result = ShowColorCurves(document);
    if (!watch.StillOpen()) return;
    // The form is looked up after the dialog has ended; when it is gone there are no curves to
    // read, which counts as a cancel.
    IFormCurves* form = ColorCurvesForm();
    if (result != vcl::mrOk || form == nullptr) {
        document->UpdateAllViews();
        return;
    }
    // The curves are read before the pump: the dialog may be used again
    // meanwhile.
    TCustomCurves curves;
    curves.Red = form->Channel(0).Curve;
    curves.Green = form->Channel(1).Curve;
    curves.Blue = form->Channel(2).Curve;
    curves.RedLow = form->Channel(0).Black;
    curves.RedHigh = form->Channel(0).White;
    curves.GreenLow = form->Channel(1).Black;
    curves.GreenHigh = form->Channel(1).White;
    curves.BlueLow = form->Channel(2).Black;
    curves.BlueHigh = form->Channel(2).White;
    // Must come before the transform: the masked branch below takes the undo image as its second
    // input.
    document->PrepareUndo();
    PumpMessages();
    if (!watch.StillOpen()) return;
    const vcl::THourglass hourglass;
    TAImage& image = *document->Image;
    // Read once before the pixels change, so that the transform and SetLevels work with the same
    // value.
    const double maximum = image.Maximum;
    const bool masked = image.HasActiveMask();
    if (masked)
        ScaleTrFuncCustomCurveMasked(image, *document->GetUndoImage(), maximum, curves);
    else
        ScaleTrFuncCustomCurve(image, maximum, curves);
    image.SetLevels(0.0f, static_cast<float>(maximum), 0);
    document->ImageChanged();
    // Low then high for red, green and blue. The 5 passed below equals the last index of these six
    // values, as the 7 in WhiteBalance does for its eight.
    const std::array<double, 6> levels{curves.RedLow,    curves.RedHigh, curves.GreenLow,
                                       curves.GreenHigh, curves.BlueLow, curves.BlueHigh};
    document->History().AddFilterTextParams(
        kCodeColorCurves, masked, CustomCurvesToText(curves.Red, curves.Green, curves.Blue), levels, 5);
    document->NotifyHistoryWindows();
    if (IMainForm* main = ApplicationMainForm()) main->UpdateUndoMenus(document);
}

// Prepares undo before the dialog, unlike ColorCurves, so that a cancel can put the earlier pixels
// back.
void TOVMasterModalCommand::WhiteBalance(TAstroDocument* document)
{
    if (!ResolveColorDocument(document)) return;
    document->PrepareUndo();
    const TDocumentWatch watch(document);
    const vcl::TModalResult result = ShowWhiteBalance(document);
    if (!watch.StillOpen()) return;
    if (result != vcl::mrOk) {
        document->RestoreUndoAndFree();
        document->UpdateAllViews();
        return;
    }
    document->ImageChanged();
    IFormWhiteBalance* form = vcl::TFormFactory<IFormWhiteBalance>::Ensure();
    // Without the form the history entry is still written, with eight zeros as its values.
    const std::array<double, 8> values = form != nullptr ? form->GetParameters() : std::array<double, 8>{};
    document->History().AddFilterParams(kCodeWhiteBalance, false, values, 7);
    document->NotifyHistoryWindows();
}

} // namespace ov
