/*
 * Launches the processing dialogs that preview their result on an open document. A launcher
 * normally calls PrepareDocument, which picks the document and gives it an undo level, then fills
 * a TLiveLaunch and hands it to Open, which makes the dialog, records it and shows it. The slots
 * behind LiveDialog are the shared state: while one of them is set, IsBusy holds and no further
 * dialog is launched. HistogramStretch skips PrepareDocument because it takes no undo level.
 * Documents can close in the middle of a launch, so steps that let messages through are followed
 * by a check with TDocumentWatch.
 */
#include "app/commands/TOVMasterLiveFilter.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterImages.h"
#include "base/image/StoredImage.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/DocumentWatch.h"
#include "documents/forms/IFormFindStars.h"
#include "documents/uAstroDoc.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/OpenImageFile.h"
#include "ui/IMainForm.h"
#include "ui/MessagePump.h"
#include "vcl/KeyCodes.h"
#include "vcl/UiServices.h"

namespace ov {

namespace {

// Reaches the paste dialog as the launch's Limit; the other launchers leave that field at its
// default.
constexpr int32_t kPasteLimit = 30000;

// A dialog that cannot be made leaves nothing behind: neither the undo level
// its launcher took (the histogram stretch takes none) nor the copy it made.
void AbandonLaunch(TLiveDialog kind, TAstroDocument& document)
{
    if (kind != TLiveDialog::HistoFilter) document.DiscardUndo();
    // PrepareDocument and HistogramStretch duplicate under this same option, so with it set the
    // document here is the launcher's own copy. ClearModified comes first so that the copy does
    // not count as changed when it closes.
    if (GlobalOptions.Image.DuplicateOneOps) {
        document.ClearModified();
        document.Close();
    }
}

} // namespace

// Looks at the slot of each dialog kind, so a dialog counts as open from the moment Open stores it
// until its slot is null again. A slot left set after its dialog has gone would block every later
// launch.
bool TOVMasterLiveFilter::IsBusy()
{
    for (TLiveDialog kind : AllLiveDialogs())
        if (LiveDialog(kind) != nullptr) return true;
    return false;
}

// Returns null when there is no document, when a dialog is open or when the duplicate fails.
// Callers must go on with the returned pointer and not with their argument, since with
// DuplicateOneOps it is a different document.
TAstroDocument* TOVMasterLiveFilter::PrepareDocument(TAstroDocument* document)
{
    if (!ResolveDocument(document) || IsBusy()) return nullptr;
    if (GlobalOptions.Image.DuplicateOneOps) {
        document = document->Duplicate();
        if (document == nullptr) return nullptr;
    }
    // Comes after the duplication, so the undo level belongs to the image the dialog will change,
    // which is also where AbandonLaunch discards it.
    document->SetOutsideValue();
    document->PrepareUndo();
    return document;
}

// On success both pointers are set and differ; on failure both are null, so a caller never gets
// half a pair. No undo level is taken here: TwoImages does that afterwards through
// PrepareDocument.
bool TOVMasterLiveFilter::ChooseSecondImage(const std::string& caption, TAstroDocument*& first,
                                            TAstroDocument*& second)
{
    first = second = nullptr;
    if (IsBusy()) return false;
    first = ActiveDocument();
    if (first == nullptr) return false;
    // The choice may be modal: either image may close meanwhile.
    const TDocumentWatch firstWatch(first);
    second = OVMasterImages->ChooseImage(first, caption, "", 1);
    if (second == nullptr || !firstWatch.StillOpen() || second == first) {
        first = second = nullptr;
        return false;
    }
    return true;
}

// Expects a prepared document and no open dialog of this kind, because the slot is overwritten
// without a look at its old value.
void TOVMasterLiveFilter::Open(TLiveDialog kind, const TLiveLaunch& launch, bool pump)
{
    ILiveDialog* dialog = CreateLiveDialog(kind);
    if (dialog == nullptr) return AbandonLaunch(kind, *launch.Document);
    // Stored before SetDocument and the message handling, so a command that arrives in between
    // finds IsBusy true and cannot start a second dialog.
    LiveDialog(kind) = dialog;
    dialog->SetDocument(launch);
    if (pump) {
        // Both tests after the pump are needed: the document may have closed, or the dialog may
        // have gone while its document stayed open. In either case the local pointer must not be
        // used any more, so it is only compared with the slot.
        const TDocumentWatch watch(launch.Document);
        PumpMessages();
        // The dialog closes itself with its document.
        if (!watch.StillOpen() || LiveDialog(kind) != dialog) return;
    }
    dialog->Show();
}

// The whole launch for dialogs that need nothing but a document.
void TOVMasterLiveFilter::Simple(TLiveDialog kind, TAstroDocument* document, bool pump)
{
    TLiveLaunch launch;
    launch.Document = PrepareDocument(document);
    if (launch.Document != nullptr) Open(kind, launch, pump);
}

// Scans for the highest grey value and clicks there; points already set are kept. The comparison
// is strict, so the first of equal maxima in row order wins: with 900 at both (5, 2) and (1, 7)
// the click goes to (5, 2), and a uniform image gives (0, 0).
void TOVMasterLiveFilter::DefaultCentre(TAstroDocument& document)
{
    if (document.HasPoints()) return;
    const TAImage& image = *document.Image;
    int32_t bestX = 0, bestY = 0;
    float best = image.GetPixelGray(0, 0);
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const float v = image.GetPixelGray(x, y);
            if (v > best) {
                best = v;
                bestX = x;
                bestY = y;
            }
        }
    document.ClickAt(bestX, bestY);
}

// Makes sure there are stars before the dialog opens. A list that already exists is used as it is:
// no search, no removal of overlaps, and the limits in the launch keep their defaults. After a
// search made here the limits come from the find-stars form, if there is one, so the dialog starts
// with the values used for the search.
void TOVMasterLiveFilter::StarsDialog(TLiveDialog kind, TAstroDocument* document, bool removeOverlapping)
{
    TLiveLaunch launch;
    launch.Document = PrepareDocument(document);
    if (launch.Document == nullptr) return;
    TAstroDocument& prepared = *launch.Document;
    if (prepared.Stars.Count() == 0) {
        // A failed search leaves the undo level made above. The find-stars
        // dialog lets messages through: a close asked meanwhile waits for the
        // search, then nothing opens on the closed document.
        const TDocumentWatch watch(&prepared);
        bool found = false;
        // Each Hold needs its ReleaseHold, also when the search throws; hence the release in the
        // catch block before the exception goes on.
        prepared.Hold();
        try {
            found = prepared.FindStars(true, false);
        } catch (...) {
            prepared.ReleaseHold();
            throw;
        }
        prepared.ReleaseHold();
        // Once the hold is released the document may be gone, so the watch is asked before the
        // star list is touched.
        if (!watch.StillOpen() || !found) return;
        if (removeOverlapping) prepared.Stars.RemoveOverlapping();
        if (const IFormFindStars* form = FormFindStars()) {
            const TFindStarsSettings s = form->Settings();
            launch.StarCount = s.Count;
            launch.SnMin = s.SnMin;
            launch.SnMax = s.SnMax;
            launch.PsnrMin = s.PsnrMin;
            launch.PsnrMax = s.PsnrMax;
            launch.AduMin = s.FluxMin;
            launch.AduMax = s.FluxMax;
            launch.FwhmMin = s.FwhmMin;
            launch.FwhmMax = s.FwhmMax;
        }
    }
    Open(kind, launch);
}

// The choice comes before PrepareDocument, so cancelling it leaves neither a copy nor an undo
// level behind. Only the first image is duplicated and given an undo level; the second goes to the
// dialog as the chosen document itself.
void TOVMasterLiveFilter::TwoImages(TLiveDialog kind, const std::string& caption)
{
    TAstroDocument *first = nullptr, *second = nullptr;
    if (!ChooseSecondImage(caption, first, second)) return;
    TLiveLaunch launch;
    launch.Document = PrepareDocument(first);
    if (launch.Document == nullptr) return;
    second->SetOutsideValue();
    launch.Second = second;
    Open(kind, launch);
}

void TOVMasterLiveFilter::Gradient(TAstroDocument* document)
{
    Simple(TLiveDialog::Gradient, document);
}

void TOVMasterLiveFilter::LarsonSekanina(TAstroDocument* document)
{
    TLiveLaunch launch;
    launch.Document = PrepareDocument(document);
    if (launch.Document == nullptr) return;
    // Must follow PrepareDocument: with DuplicateOneOps the click then lands on the copy the
    // dialog works on, and the source document gets no point.
    DefaultCentre(*launch.Document);
    Open(TLiveDialog::LarSek, launch);
}

void TOVMasterLiveFilter::Comet(TAstroDocument* document)
{
    TLiveLaunch launch;
    launch.Document = PrepareDocument(document);
    if (launch.Document == nullptr) return;
    DefaultCentre(*launch.Document);
    Open(TLiveDialog::Comet, launch);
}

void TOVMasterLiveFilter::RemoveGradient(TAstroDocument* document)
{
    Simple(TLiveDialog::RemoveGradient, document);
}

void TOVMasterLiveFilter::RemoveGradientAdaptive(TAstroDocument* document)
{
    Simple(TLiveDialog::RemGradAdapt, document);
}

void TOVMasterLiveFilter::DDP(TAstroDocument* document)
{
    Simple(TLiveDialog::Ddp, document);
}

// One dialog kind serves both directions, and Simple has no way to pass HighPass, so the launch is
// filled here.
void TOVMasterLiveFilter::LowPass(TAstroDocument* document, bool highPass)
{
    TLiveLaunch launch;
    launch.Document = PrepareDocument(document);
    launch.HighPass = highPass;
    if (launch.Document != nullptr) Open(TLiveDialog::LowPass, launch);
}

void TOVMasterLiveFilter::MultiscaleLowPass(TAstroDocument* document)
{
    Simple(TLiveDialog::MultiLowpass, document);
}

void TOVMasterLiveFilter::UnsharpMask(TAstroDocument* document)
{
    Simple(TLiveDialog::UMask, document);
}

void TOVMasterLiveFilter::MultiscaleHighPass(TAstroDocument* document)
{
    // Both the option and the key are needed; Shift alone still opens the multiscale dialog.
    if (GlobalOptions.ExtraMarksOn() && vcl::UiServices().IsKeyDown(vcl::VK_SHIFT)) {
        Wavelet(document);
        return;
    }
    Simple(TLiveDialog::MultiScaleHP, document);
}

void TOVMasterLiveFilter::Wavelet(TAstroDocument* document)
{
    Simple(TLiveDialog::Wavelet, document);
}

void TOVMasterLiveFilter::Denoise(TAstroDocument* document)
{
    Simple(TLiveDialog::Denoise, document);
}

void TOVMasterLiveFilter::Decoma(TAstroDocument* document)
{
    Simple(TLiveDialog::Decoma, document);
}

void TOVMasterLiveFilter::MultiscaleDenoise(TAstroDocument* document)
{
    Simple(TLiveDialog::MultiDenoise, document);
}

void TOVMasterLiveFilter::LocalHistogram(TAstroDocument* document)
{
    Simple(TLiveDialog::LocalHisto, document);
}

void TOVMasterLiveFilter::Convolution(TAstroDocument* document)
{
    Simple(TLiveDialog::Conv, document);
}

void TOVMasterLiveFilter::Gauss(TAstroDocument* document)
{
    Simple(TLiveDialog::Gauss, document);
}

void TOVMasterLiveFilter::EdgeDetection(TAstroDocument* document)
{
    Simple(TLiveDialog::EdgeDetection, document);
}

void TOVMasterLiveFilter::HotPixels(TAstroDocument* document)
{
    Simple(TLiveDialog::Hot, document);
}

void TOVMasterLiveFilter::Isophotes(TAstroDocument* document)
{
    Simple(TLiveDialog::Isoph, document);
}

void TOVMasterLiveFilter::Formula(TAstroDocument* document)
{
    Simple(TLiveDialog::Formula, document);
}

// Overlapping stars are dropped from a newly found list, whereas RemoveStars keeps them.
void TOVMasterLiveFilter::CompressStars(TAstroDocument* document)
{
    StarsDialog(TLiveDialog::Compress, document, true);
}

void TOVMasterLiveFilter::RemoveStars(TAstroDocument* document)
{
    StarsDialog(TLiveDialog::Remove, document, false);
}

void TOVMasterLiveFilter::Deblooming(TAstroDocument* document)
{
    Simple(TLiveDialog::Blooming, document);
}

// The last argument makes Open handle pending messages between binding the document and showing
// the dialog, as it does for the next four launchers.
void TOVMasterLiveFilter::Saturation(TAstroDocument* document)
{
    Simple(TLiveDialog::Saturation, document, true);
}

void TOVMasterLiveFilter::SaturationAdaptive(TAstroDocument* document)
{
    Simple(TLiveDialog::SatuAdapt, document, true);
}

void TOVMasterLiveFilter::CorrectChannel(TAstroDocument* document)
{
    Simple(TLiveDialog::CorrectChannel, document, true);
}

void TOVMasterLiveFilter::RemoveEdge(TAstroDocument* document)
{
    Simple(TLiveDialog::RemoveEdge, document, true);
}

void TOVMasterLiveFilter::RemoveSpot(TAstroDocument* document)
{
    Simple(TLiveDialog::RemoveSpot, document, true);
}

void TOVMasterLiveFilter::PasteInto(int32_t x, int32_t y, TAstroDocument* document)
{
    // The stored image is replaced when the clipboard holds a foreign picture, or when nothing is
    // stored and the clipboard has a picture; otherwise it stays as it is. A non-empty result from
    // OpenImageInto empties it again.
    if (OVMasterImage->ClipboardHoldsForeignPicture() ||
        (!StoredImageHasData() && vcl::UiServices().ClipboardHasPicture()))
        if (!OpenImageInto(std::string(ClipboardFileName), StoredImage()).empty()) ClearStoredImage();
    TLiveLaunch launch;
    launch.Document = PrepareDocument(document);
    if (launch.Document == nullptr) return;
    launch.Limit = kPasteLimit;
    launch.X = x;
    launch.Y = y;
    Open(TLiveDialog::PasteInto, launch);
}

void TOVMasterLiveFilter::WeightedAverage()
{
    TwoImages(TLiveDialog::Average, "Weighted average");
}

void TOVMasterLiveFilter::Merge()
{
    TwoImages(TLiveDialog::Merge, "Merge");
}

// Repeats the checks and the duplication of PrepareDocument without the outside value and the undo
// level. AbandonLaunch makes an exception for this kind, so the two must change together.
void TOVMasterLiveFilter::HistogramStretch(TAstroDocument* document)
{
    if (!ResolveDocument(document) || IsBusy()) return;
    if (GlobalOptions.Image.DuplicateOneOps) {
        document = document->Duplicate();
        if (document == nullptr) return;
    }
    TLiveLaunch launch;
    launch.Document = document;
    // Open can return without a dialog, so the slot is read again before the menu bar is switched
    // off; otherwise the menu could be disabled with no dialog open.
    Open(TLiveDialog::HistoFilter, launch);
    // While the dialog owns the display stretch no menu command may change it.
    if (LiveDialog(TLiveDialog::HistoFilter) != nullptr)
        if (IMainForm* main = ApplicationMainForm()) main->SetMenuBarEnabled(false);
}

} // namespace ov
