// The two runners of the menu: a recorded operation of the filter manager
// on the active document, and a two-image operation.

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterImages.h"
#include "app/commands/TOVMasterLiveFilter.h"
#include "app/filters/RecordAppliedFilter.h"
#include "base/history/HistoryCodes.h"
#include "base/options/TOVOptions.h"
#include "dialogs/TIPFilter.h"
#include "documents/DocumentResolution.h"
#include "documents/DocumentWatch.h"
#include "documents/uAstroDoc.h"
#include "ui/IMainForm.h"
#include "ui/MessagePump.h"
#include "ui/PreconditionBoxes.h"
#include "ui/Translate.h"
#include "vcl/Cursors.h"
#include "vcl/EOrvetica.h"
#include "vcl/MessageBoxes.h"

namespace ov {

namespace {

constexpr int32_t kCodeDistance = 67;
constexpr int32_t kCodeNormalizationAdd = 70;
constexpr int32_t kCodeNormalizationMultiply = 87;
constexpr int32_t kCodeNormalizationScale = 88;
constexpr int32_t kCodeCorrectDistortions = 105;
constexpr int32_t kWarningMs = 4000;

// For these codes DualFilter also gives the first image the second one's display settings after
// the operation.
bool CopiesTheSecondDisplay(int32_t code)
{
    return code == kCodeNormalizationAdd || code == kCodeNormalizationMultiply ||
           code == kCodeNormalizationScale;
}

} // namespace

// Asks for the parameters on the active document, then optionally switches to a duplicate, and
// only then takes an undo level and applies the filter. Whatever ends the run before PrepareUndo
// leaves no undo level behind.
void TOVMasterImage::RunFilter(int32_t code)
{
    TAstroDocument* document = ActiveDocument();
    if (document == nullptr || TOVMasterLiveFilter::IsBusy()) return;
    document->SetOutsideValue();
    auto filter = std::make_unique<TIPFilter>(code);
    filter->AskParams(document->Image.get(), document->CanUndo() ? document->GetUndoImage() : nullptr,
                      document, code);
    if (filter->Cancelled) return;
    // Comes after the dialog, so a cancelled dialog leaves no stray duplicate. From here on
    // document means the copy and the original is not changed any further.
    if (GlobalOptions.Image.DuplicateOneOps) {
        document = document->Duplicate();
        if (document == nullptr) return;
    }
    // Pumping messages can run other commands, which may close the document or start a live
    // filter. Both are tested again before the pointer is used.
    const TDocumentWatch watch(document);
    PumpMessages();
    if (!watch.StillOpen() || TOVMasterLiveFilter::IsBusy()) return;
    const vcl::THourglass hourglass;
    document->PrepareUndo();
    try {
        filter->Apply(*document, false);
        // Apply itself can set Cancelled; the geometry step is then skipped and the undo level
        // taken back below.
        if (!filter->Cancelled) filter->ApplyGeometry(*document);
    } catch (...) {
        // The pixels may be half processed here, so the level made by PrepareUndo is restored
        // before the exception travels on.
        document->RestoreUndoAndFree();
        throw;
    }
    if (filter->Cancelled) {
        document->RestoreUndoAndFree();
        return;
    }
    // Needs the filter's final parameters, so it runs before the filter is freed, and only for a
    // run that was completed.
    RecordAppliedFilter(*filter, *document);
    filter.reset();
    document->ImageChanged();
    document->NotifyHistoryWindows();
    if (IMainForm* main = ApplicationMainForm()) {
        if (code == kCodeCorrectDistortions) main->UpdateImageMenus(document);
        main->UpdateUndoMenus(document);
    }
}

// Combines the active document with a second one and leaves the result in the active document or,
// by option, in its duplicate. The checks on window count, operation kind and size come before the
// duplicate and the undo level, so a refusal leaves neither behind.
void TOVMasterImage::DualFilter(int32_t code, const std::string& caption)
{
    if (TOVMasterLiveFilter::IsBusy()) return;
    TOVMasterImages& images = *OVMasterImages;
    const int32_t windows = images.Count();
    if (windows < 2 && code != kCodeDistance) {
        NeedTwoImages(caption);
        return;
    }
    if (!FilterKindIsImageOperation(code)) throw EOrvetica("Dual filter expected");
    TAstroDocument* first = ActiveDocument();
    if (first == nullptr) return;
    TAstroDocument* second = nullptr;
    // With two windows the other one is taken without asking. With a single window, possible only
    // for code 67, the document is paired with itself. From three windows on the user chooses, and
    // no choice ends the command.
    if (windows < 3) {
        second = images.OtherDocument(first, nullptr);
        if (second == nullptr) second = first;
    } else {
        second = images.ChooseImage(first, "", "", 1);
        if (second == nullptr) return;
    }
    if (!FilterKindAllowsOtherSize(code) && !first->HasSize(second->Width(), second->Height())) {
        const std::string text = Translate("Images are not the same size");
        if (IMainForm* main = ApplicationMainForm()) {
            main->ShowStatusMessage("", 1, false, 0);
            main->ShowStatusMessage(Translate("Warning") + ": " + text, 2, true, kWarningMs);
        }
        vcl::ShowWarningBox(caption, text);
        return;
    }
    second->SetOutsideValue();
    if (GlobalOptions.Image.DuplicateTwoOps) {
        // Only first moves to the copy. Where both pointers named one document, second still names
        // the original.
        first = first->Duplicate();
        if (first == nullptr) return;
    }
    first->BringToFront();
    first->PrepareUndo();
    const vcl::THourglass hourglass;
    try {
        ApplyDualOperation(*first->Image, *second->Image, code);
    } catch (...) {
        first->RestoreUndoAndFree();
        throw;
    }
    if (CopiesTheSecondDisplay(code)) second->Image->CopyDisplayTo(*first->Image);
    // The history entry names the second image's file, so the step can be read back later with its
    // partner.
    first->History().AddFilterText(static_cast<uint8_t>(code), first->Image->HasActiveMask(),
                                   second->GetFileName());
    first->ImageChanged();
    first->NotifyHistoryWindows();
    if (IMainForm* main = ApplicationMainForm()) main->UpdateUndoMenus(first);
}

} // namespace ov
