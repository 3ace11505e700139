/*
 * Builds new documents out of open ones. The four colour commands run a dialog, make a result
 * document, copy a source's image information into it, fill its pixels under an hourglass, then
 * record history and compute the range; all but LRGB can go on to PostProcess for balance and
 * curves. Mosaic differs: it sizes a canvas, settles its sky position, and leaves the filling to a
 * live dialog that gets the result and both sources. A new document stays in a unique_ptr until
 * its view exists, so a failure before that frees it.
 */
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterLiveFilter.h"
#include "app/commands/TOVMasterModalCommand.h"
#include "base/image/MaskUndo.h"
#include "base/image/TBWImage.h"
#include "dialogs/IFormCMYSynth.h"
#include "dialogs/IFormDemosaic.h"
#include "dialogs/IFormLRGB.h"
#include "dialogs/IFormMosaic.h"
#include "dialogs/LrgbModel.h"
#include "dialogs/TrichromyModel.h"
#include "documents/DocumentResolution.h"
#include "documents/DocumentWatch.h"
#include "documents/forms/IFormTric.h"
#include "documents/forms/LiveDialogs.h"
#include "documents/uAstroDoc.h"
#include "imaging/ChrominanceFilter.h"
#include "imaging/Demosaic.h"
#include "imaging/DemosaicSettings.h"
#include "imaging/HotPixelFilter.h"
#include "imaging/Mosaic.h"
#include "platform/Processor.h"
#include "ui/MessagePump.h"
#include "ui/Translate.h"
#include "vcl/Cursors.h"
#include "vcl/EOrvetica.h"
#include "vcl/FormFactory.h"
#include "vcl/MessageBoxes.h"

#include <algorithm>
#include <memory>

namespace ov {

namespace {

constexpr uint8_t kEventTrichromy = 3;
constexpr uint8_t kEventLRGB = 4;
constexpr uint8_t kEventDemosaicCMY = 22;
constexpr uint8_t kCodeDemosaicRGB = 86;
constexpr int32_t kNameMosaic = 7;
constexpr int32_t kNameTrichromy = 8;
constexpr int32_t kNameLRGB = 9;
// Largest width or height of a mosaic placed by astrometry; 22000 itself still passes.
constexpr int32_t kMosaicLimit = 22000;
// Keeps the shifted solution off the exact pixel boundary.
constexpr double kMosaicWcsNudge = 0.0001;

// A blank colour document of that size with its window at Zoom; null when
// either cannot be made (the document is then freed).
TAstroDocument* NewColourDocument(int32_t width, int32_t height, int32_t zoom)
{
    std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(width, height, true, false);
    if (!document || !document->CreateView(zoom, false)) return nullptr;
    // Ownership is given up only after the view was made, so the early return above cannot leave a
    // document without a window.
    TAstroDocument* shown = document.release();
    shown->Image->Fill(0.0f);
    return shown;
}

// The source's folder with "Prefix" + its file name.
void NameAfter(TAstroDocument& result, const TAstroDocument& source, const std::string& prefix)
{
    result.SetFilePath(source.FilePath);
    result.SetFileName(prefix + source.GetFileName());
}

// The colour balance and curves a dialog's boxes ask for after a new
// colour document, each after the pending messages.
void PostProcess(TAstroDocument* document, bool balance, bool curves)
{
    // One watch covers both steps: the document can close during either message pump or while the
    // balance dialog is open.
    const TDocumentWatch watch(document);
    if (balance) {
        PumpMessages();
        if (!watch.StillOpen()) return;
        TOVMasterModalCommand::ColorBalance(document);
    }
    if (curves) {
        PumpMessages();
        if (!watch.StillOpen()) return;
        TOVMasterModalCommand::ColorCurves(document);
    }
}

// The main plane the synthesis reads: with a hot-pixel strength above 0 a
// repaired copy in Work, else the plane itself.
const TBWImage& RepairedPlane(const TBWImage& plane, double strength, TBWImage& work)
{
    // The result refers to either Plane or Work, so both must outlive its use. A strength of 0 or
    // less leaves Work empty.
    if (strength <= 0) return plane;
    work.SetSize(plane.Width, plane.Height);
    // A failed allocation shows only in IsAllocated, so it is turned into an exception here before
    // the filter writes.
    if (!work.IsAllocated()) throw EOrvetica("Out of memory");
    HotPixelBayerFilterBW(work, plane, static_cast<float>(strength), platform::UseSSE());
    return work;
}

// The name letter of a demosaic algorithm.
char DemosaicLetter(int32_t algorithm)
{
    switch (algorithm) {
    case 4:
        return 'G';
    case 5:
        return 'R';
    case 6:
        return 'B';
    case 7:
        return 'L';
    default:
        return 'C';
    }
}

} // namespace

void TOVMasterModalCommand::CMYSynthesis(TAstroDocument* document)
{
    if (!ResolveDocument(document) || TOVMasterLiveFilter::IsBusy()) return;
    IFormCMYSynth* form = vcl::TFormFactory<IFormCMYSynth>::Ensure();
    if (form == nullptr) return;
    const TDocumentWatch watch(document);
    if (form->Execute(document) != vcl::mrOk || !watch.StillOpen()) return;
    PumpMessages();
    // Pumping messages can close the source, so the watch is asked a second time before its size
    // is read.
    if (!watch.StillOpen()) return;
    TAstroDocument* result = NewColourDocument(document->Width(), document->Height(), document->ZoomLevel());
    if (result == nullptr) return;
    NameAfter(*result, *document, "C_");
    document->Image->CopyInfoTo(*result->Image, true, true, true);
    const TCmySynthSettings settings = form->Settings();
    {
        const vcl::THourglass hourglass;
        // Work has to live until the synthesis returns, because the plane passed to it may be this
        // copy.
        TBWImage work;
        form->CCDSynthesis(*result->Image, RepairedPlane(*document->Image->Main, settings.Hot, work));
    }
    if (settings.AdjustVisu) result->Image->AutoLevels();
    result->ComputeRangeAndShow();
    result->History().AddEvent(kEventDemosaicCMY, false, form->GetSettingsText());
    result->NotifyHistoryWindows();
    // This comes last because the result may be closed during it; nothing here uses the pointer
    // afterwards.
    PostProcess(result, settings.Balance, settings.Curves);
}

void TOVMasterModalCommand::Demosaic(TAstroDocument* document)
{
    if (!ResolveDocument(document) || TOVMasterLiveFilter::IsBusy()) return;
    IFormDemosaic* form = vcl::TFormFactory<IFormDemosaic>::Ensure();
    if (form == nullptr) return;
    const TDocumentWatch watch(document);
    if (form->Execute(document) != vcl::mrOk || !watch.StillOpen()) return;
    PumpMessages();
    if (!watch.StillOpen()) return;
    TDemosaicSettings& settings = form->Settings();
    const int32_t code = settings.AlgorithmIndex();
    const TBWImage& frame = *document->Image->Main;
    auto image = std::make_unique<TAImage>();
    // The size of the result depends on the algorithm as well as the frame. If it cannot be
    // allocated, the user is told and the unique_ptr frees the image.
    try {
        image->SetDemosaicSize(frame.Width, frame.Height, code);
    } catch (const EOrvetica&) {
        vcl::ShowErrorBox("ERROR", Translate("Out of memory"));
        return;
    }
    std::unique_ptr<TAstroDocument> made = TAstroDocument::CreateFromImage(std::move(image));
    if (!made) return;
    {
        const vcl::THourglass hourglass;
        TBWImage work;
        // RepairHotPixels returns true when Work holds a repaired copy; otherwise the frame is
        // read directly.
        const TBWImage& plane = settings.RepairHotPixels(work, frame) ? work : frame;
        // The result keeps the preview's levels (below), and the dialog's
        // multipliers and biases stay as the user left them.
        settings.RunAll(*made->Image, plane, false, false, nullptr);
        if (settings.PostFringes()) ChrominanceAdaptiveFilter(*made->Image, nullptr);
    }
    if (!made->CreateView(settings.ResultZoom(document->Width()), false)) return;
    TAstroDocument* result = made.release();
    // Algorithm 5, for example, gives the prefix "R_", and a code without a letter of its own
    // gives "C_".
    NameAfter(*result, *document, std::string(1, DemosaicLetter(code)) + "_");
    document->Image->CopyInfoTo(*result->Image, true, true, true);
    // This follows CopyInfoTo so that the scaling acts on the information just copied from the
    // unbinned source.
    if (DemosaicIsBinned(code)) ScaleForBinnedDemosaic(*result->Image);
    // Set after CopyInfoTo, so the preview's levels have the last word.
    form->CopyPreviewLevels(*result->Image);
    const std::array<double, 7> values = settings.GetSettings();
    result->History().AddFilterParams(kCodeDemosaicRGB, false, values, 6);
    result->ComputeRangeAndShow();
    result->SetModified(true);
    PostProcess(result, settings.PostBalance(), settings.PostCurves());
}

int32_t TOVMasterModalCommand::Trichromy(bool postProcess)
{
    if (TOVMasterLiveFilter::IsBusy()) return 0;
    if (!ShowTrichromy(true)) return 0;
    IFormTric* form = FormTric();
    TTrichromyModel& model = TrichromyModel();
    TAstroDocument* reference = model.ReferenceDocument();
    if (form == nullptr || reference == nullptr) return 0;
    TAstroDocument* result =
        NewColourDocument(reference->Width(), reference->Height(), reference->ZoomLevel());
    if (result == nullptr) return 0;
    TAImage& image = *result->Image;
    reference->Image->CopyInfoTo(image, true, true, true);
    // The copied header still describes the source's pixel format, so the 32-bit format is set
    // after the copy.
    image.SetHeaderFormat32();
    form->CopyPreviewLevels(image);
    const TTrichromyPost post = form->PostProcessing();
    {
        const vcl::THourglass hourglass;
        model.ComposeInto(image);
        // The display levels are widened to hold the reference and all three channels: ranges of
        // 100 to 4000, 50 to 3000 and 80 to 5000 give 50 to 5000. HasAllChannels is tested first
        // because the loop dereferences every channel. The curve kind is kept.
        if (post.Clamp && model.HasAllChannels()) {
            float low = reference->Image->Minimum;
            float high = reference->Image->Maximum;
            for (const TWeakDocument* channel : {&model.Red, &model.Green, &model.Blue}) {
                const TAImage& plane = *channel->Get()->Image;
                low = std::min(low, plane.Minimum);
                high = std::max(high, plane.Maximum);
            }
            image.SetLevels(low, high, image.CurveKind());
        }
        if (post.ColorFringes) ChrominanceAdaptiveFilter(image, nullptr);
    }
    result->AssignDefaultName(kNameTrichromy);
    result->History().AddEvent(kEventTrichromy, false, model.GetSettingsText());
    result->ComputeRangeAndShow();
    result->SetModified(true);
    if (postProcess) PostProcess(result, post.Balance, post.Curves);
    return 1;
}

void TOVMasterModalCommand::LRGB()
{
    if (TOVMasterLiveFilter::IsBusy() || OVMasterImages == nullptr) return;
    TAstroDocument* colour = ActiveDocument();
    if (colour == nullptr) return;
    const TDocumentWatch colourWatch(colour);
    TAstroDocument* luminance = OVMasterImages->ChooseImage(colour, "", Translate("Luminance") + " ?", 0);
    if (luminance == nullptr || luminance == colour || !colourWatch.StillOpen()) return;
    // The roles are swapped only when the active image is monochrome and the chosen one is colour,
    // so the user may start from either. Two colour or two monochrome images keep their roles:
    // active as colour, chosen as luminance.
    if (luminance->IsColor() && !colour->IsColor()) std::swap(colour, luminance);
    // New watches are made after the swap, so each follows the document in its final role.
    const TDocumentWatch first(colour);
    const TDocumentWatch second(luminance);
    if (!ShowCombineLRGB(colour, luminance)) return;
    PumpMessages();
    if (!first.StillOpen() || !second.StillOpen()) return;
    TAstroDocument* result =
        NewColourDocument(luminance->Width(), luminance->Height(), luminance->ZoomLevel());
    if (result == nullptr) return;
    TAImage& image = *result->Image;
    // The luminance image's history is copied before the LRGB event is added, so that event comes
    // after it.
    luminance->Image->CopyHistoryTo(image);
    luminance->Image->CopyInfoTo(image, true, true, true);
    image.SetHeaderFormat32();
    {
        const vcl::THourglass hourglass;
        luminance->Image->CopyLevelsTo(image);
        LrgbModel().ComposeDocuments(image);
    }
    result->AssignDefaultName(kNameLRGB);
    result->History().AddEvent(kEventLRGB, false, LrgbModel().GetSettingsText());
    result->ComputeRangeAndShow();
    result->SetModified(true);
}

void TOVMasterModalCommand::Mosaic()
{
    if (OVMasterLiveFilter == nullptr) return;
    TAstroDocument* first = nullptr;
    TAstroDocument* second = nullptr;
    if (!OVMasterLiveFilter->ChooseSecondImage(Translate("Mosaic"), first, second)) return;
    const TAImage& a = *first->Image;
    const TAImage& b = *second->Image;
    // Exactly one selected point on the first image overrides the sky solutions, so the user can
    // force placement by points even when both images are solved.
    const bool byAstrometry = a.HasWcs && b.HasWcs && first->Points.Count() != 1;
    TPoint pa{};
    TPoint pb{};
    // Without astrometry each image needs exactly one point, and this condition also reads their
    // pixels into pa and pb. The counts are tested before the points are fetched.
    if (!byAstrometry && (first->PointCount() != 1 || second->PointCount() != 1 ||
                          !first->GetPointPixel(0, pa.x, pa.y) || !second->GetPointPixel(0, pb.x, pb.y))) {
        vcl::ShowInfoBox(Translate("Mosaic"), Translate("Please select a reference point on both images."));
        return;
    }
    // From here an earlier mask change can no longer be undone, even when the mosaic is then
    // refused as too large.
    ClearMaskUndo();
    int32_t width = 0;
    int32_t height = 0;
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    if (byAstrometry) {
        a.MosaicExtent(b, width, height, xOffset, yOffset);
        // Two solved images may lie far apart on the sky, so the computed canvas is checked before
        // any memory is asked for it.
        if (width > kMosaicLimit || height > kMosaicLimit) {
            vcl::ShowInfoBox(Translate("Mosaic") + " (" + Translate("Plate solve") + ")",
                             Translate("The two images are too far."));
            return;
        }
    } else {
        MosaicBounds(a, b, pa.x, pa.y, pb.x, pb.y, width, height);
    }
    // The canvas is colour only when both images are; one monochrome image makes the whole mosaic
    // monochrome.
    std::unique_ptr<TAstroDocument> made =
        TAstroDocument::CreateBlank(width, height, a.IsColor() && b.IsColor(), false);
    if (!made) return;
    TAImage& image = *made->Image;
    a.CopyHistoryTo(image);
    a.CopyInfoTo(image, true, byAstrometry, true);
    // The copied sky solution belongs to the first image's own pixel grid. With astrometry it is
    // moved to the canvas: an xOffset of 120 gives a shift of -120 + 0.0001 = -119.9999. With
    // points only, it would not fit the canvas, so its keys are removed.
    if (byAstrometry) {
        image.RescaleWcs(1, 1, -xOffset + kMosaicWcsNudge, -yOffset + kMosaicWcsNudge);
    } else {
        image.Header.DeleteWcsKeys();
    }
    if (!made->CreateView(0, false)) return;
    TAstroDocument* result = made.release();
    result->AssignDefaultName(kNameMosaic);
    result->ShowView();
    ILiveDialog* dialog = CreateLiveDialog(TLiveDialog::Mosaic);
    if (dialog == nullptr) return;
    // The new dialog is stored in its slot before FormMosaic is asked for it.
    LiveDialog(TLiveDialog::Mosaic) = dialog;
    IFormMosaic* mosaic = FormMosaic();
    if (mosaic == nullptr) return;
    mosaic->SetCoordsMode(byAstrometry);
    mosaic->SetDocuments(result, first, second);
    mosaic->ShowDialog();
    PumpMessages();
    // The dialog may have been closed while messages were pumped, so it is looked up again instead
    // of reusing the earlier pointer.
    if (IFormMosaic* still = FormMosaic()) still->PressPreview();
}

} // namespace ov
