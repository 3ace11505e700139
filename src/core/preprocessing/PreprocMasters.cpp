// The calibration masters of a preprocessing run and the calibration of each
// light frame with them.

#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/options/TAutosaver.h"
#include "dialogs/CmySynthSettings.h"
#include "documents/IOVMasterImages.h"
#include "documents/uAstroDoc.h"
#include "imaging/ChrominanceFilter.h"
#include "imaging/DarkScale.h"
#include "imaging/DefectMap.h"
#include "imaging/Demosaic.h"
#include "imaging/DemosaicSettings.h"
#include "imaging/HotPixelFilter.h"
#include "platform/Processor.h"
#include "preprocessing/CombineFiles.h"
#include "preprocessing/IFormPreConfirm.h"
#include "preprocessing/TPreprocSession.h"
#include "preprocessing/TPreprocessor.h"
#include "preprocessing/TSigmaMan.h"
#include "ui/CommandSlot.h"
#include "ui/ListHelpers.h"
#include "ui/Translate.h"
#include "vcl/EOrvetica.h"
#include "vcl/Format.h"
#include "vcl/UiServices.h"

#include <algorithm>

namespace ov {

namespace {

// The default-name kinds of the masters' documents.
constexpr int32_t kNameDark = 1;
constexpr int32_t kNameFlat = 2;
constexpr int32_t kNameFDark = 3;
constexpr int32_t kNameBias = 4;

// Indexed by list kind, so the order must follow the kinds.
constexpr std::array<std::string_view, kPreprocListCount> kMasterListNames = {
    "Images", "Dark frames", "Flat fields", "F.Dark Frames", "Bias", "Defect Map"};
// Indexed by master mode, so the order must follow the mode constants.
constexpr std::array<std::string_view, 4> kMasterModeCaptions = {"Average", "Median", "Sigma", "None"};

// A master's range recomputed and shown in full.
void ShowMasterFullRange(TAImage& image)
{
    // The levels are taken from the minimum and maximum, so these must be fresh after any change
    // to the pixels.
    image.UpdateMinMax();
    image.SetLevels(image.Minimum, image.Maximum, image.Visu.CurveKind);
}

// The offset a scaled dark needs removed first: the bias master when the
// fixed value is negative, else the fixed value.
void RemoveDarkOffset(TAImage& image, float fixedAdu, const TAstroDocument* bias)
{
    // The sign chooses the source. With a negative value and no bias master nothing is removed.
    if (fixedAdu < 0.0f) {
        if (bias) image.SubtractImage(*bias->Image);
    } else {
        image.AddConstant(-static_cast<double>(fixedAdu));
    }
}

} // namespace

// Writes the title, the mode and the entries of the whole list to the log, not those of one
// session alone.
void TPreprocessor::SessionHeader(int32_t list, std::vector<std::string>& log, const std::string& title,
                                  const std::string& modeCaption) const
{
    const int32_t n = session_.ListCount(list);
    std::string caption = modeCaption;
    while (!caption.empty() && caption.back() == ' ')
        caption.pop_back();
    while (!caption.empty() && caption.front() == ' ')
        caption.erase(caption.begin());
    log.emplace_back();
    // Five median frames give " (Median 5)", a single one " (1)", since a mode means nothing for
    // one frame. Separators are included in the number.
    log.push_back(title + vcl::Format(" (%s%d)", {n > 1 ? caption + " " : std::string(), n}));
    // The first session has no separator in front, so the first one met opens session 2.
    int32_t separator = 2;
    for (int32_t i = 0; i < n; ++i) {
        const std::string entry = session_.ListItem(list, i);
        if (IsListSeparator(entry))
            log.push_back("--- " + Translate("Session") + " #" + std::to_string(separator++) + " ---");
        else
            log.push_back(entry);
    }
}

// Combines the files of one session into a document that the caller owns. A null result has two
// meanings: with Failed false the session had no entries, with Failed true the combining went
// wrong and the user has been told.
std::unique_ptr<TAstroDocument> TPreprocessor::BuildListMaster(int32_t list, int32_t mode,
                                                               int32_t normalization, double kappa,
                                                               int32_t session, bool& failed)
{
    failed = false;
    std::vector<TCombineEntry> entries;
    // Sessions are counted by the separators passed, starting at 1, so a separator at the very top
    // leaves session 1 empty.
    int32_t current = 1;
    for (int32_t i = 0; i < session_.ListCount(list); ++i) {
        const std::string entry = session_.ListItem(list, i);
        if (IsListSeparator(entry)) {
            ++current;
            continue;
        }
        if (current != session) continue;
        TCombineEntry item;
        if (!entry.empty() && entry.front() == '#') {
            IOVMasterImages* images = CommandSlot<IOVMasterImages>();
            TAstroDocument* open = images ? images->FindByDisplayName(entry) : nullptr;
            // The pixels still belong to the open document, which has to stay open until the
            // combining is done. An image that is not open leaves a null pointer.
            item.Attached = open ? open->Image.get() : nullptr;
        } else {
            item.FileName = entry;
        }
        entries.push_back(std::move(item));
    }
    if (entries.empty()) return nullptr;

    std::unique_ptr<TAImage> image;
    // Every mode other than median and sigma is averaged, so the caller must have sorted out
    // "None" before.
    if (mode == kMasterMedian || mode == kMasterSigma)
        image = CombineFiles(entries, session_.TempFolder(), PreprocMemoryBudgetMono(), mode == kMasterSigma,
                             normalization, kappa, Multithreading);
    else
        image = AverageFiles(entries, Multithreading);

    std::unique_ptr<TAstroDocument> document;
    if (image) {
        ShowMasterFullRange(*image);
        document = TAstroDocument::CreateFromImage(std::move(image));
    }
    if (!document) {
        failed = true;
        // The cause is inferred afterwards: if all files are there, the sizes are blamed.
        const char* why = AllFilesExist(entries) ? "Images are not the same size" : "Cannot find file";
        vcl::UiServices().MessageBox(Translate(kMasterListNames[static_cast<size_t>(list)]), Translate(why),
                                     vcl::MB_OK | vcl::MB_ICONERROR);
    }
    return document;
}

// Builds the masters of one session in two stages: first each list is combined, then the masters
// correct one another and the flat is repaired and demosaiced. A list without files in this
// session keeps the master of an earlier call, which then serves this session too. False means
// that a list failed and the run cannot go on; masters built before it remain.
bool TPreprocessor::BuildSessionMasters(int32_t session)
{
    if (session < 1) throw EOrvetica("Session index");
    // These flags mark what this call has built. A master kept from an earlier session was
    // corrected then, and without the flags bias or dark would be subtracted from it a second
    // time.
    builtDark_ = builtFDark_ = builtFlat_ = false;
    bool builtBias = false;

    // One row per master: the list to read, the kinds under which its mode, normalization and
    // kappa are looked up, and where the result and its flag go.
    struct TMasterStep
    {
        int32_t List;
        int32_t ModeKind;
        int32_t NormalizationKind;
        int32_t KappaKind;
        std::string Step;
        std::unique_ptr<TAstroDocument>* Master;
        int32_t NameKind;
        bool* Built;
    };
    const std::string darkStep = Translate("Dark frame");
    // The flat darks have a mode of their own but share normalization and kappa with the dark
    // frames.
    TMasterStep steps[] = {
        {kListBias, kListBias, kListBias, kListBias, Translate("Bias frame"), &BiasMaster, kNameBias,
         &builtBias},
        {kListDark, kListDark, kListDark, kListDark, darkStep, &DarkMaster, kNameDark, &builtDark_},
        {kListFDark, kListFDark, kListDark, kListDark, darkStep + " (" + Translate("Flat field") + ")",
         &FDarkMaster, kNameFDark, &builtFDark_},
        {kListFlat, kListFlat, kListFlat, kListFlat, Translate("Flat field"), &FlatMaster, kNameFlat,
         &builtFlat_},
    };
    for (TMasterStep& step : steps) {
        const int32_t mode = session_.MasterMode[static_cast<size_t>(step.ModeKind)];
        // The skip comes before the reset below, which is what lets an earlier master survive.
        if (session_.FileCountOfSession(step.List, session) <= 0 || mode == kMasterNone) continue;
        // Bias is needed on its own only when a dark is scaled. An unscaled dark still contains it
        // and takes it away with the dark current.
        if (step.List == kListBias && !(ScaledDarkImages || ScaledDarkFlats)) continue;
        StepText(step.Step);
        if (Report)
            SessionHeader(step.List, Log, step.Step,
                          Translate(kMasterModeCaptions[static_cast<size_t>(mode)]));
        // The old master is freed before the new one is combined, which saves memory; after a
        // failure this place is therefore empty.
        step.Master->reset();
        bool failed = false;
        *step.Master =
            BuildListMaster(step.List, mode, session_.NormalizeMethodOf(step.NormalizationKind),
                            session_.EdSigma[static_cast<size_t>(step.KappaKind)], session, failed);
        if (failed) return false;
        if (!*step.Master) continue;
        (*step.Master)->AssignDefaultName(step.NameKind);
        *step.Built = true;
        // CalibrateFrame lowers a frame's display levels by this background.
        if (step.List == kListDark) DarkBackground = DarkMaster->Image->Background;
    }

    // This has to come before the flat is corrected below: the flat dark is scaled there, and its
    // bias must not be scaled with it.
    if (BiasMaster && builtFDark_) {
        FDarkMaster->Image->SubtractImage(*BiasMaster->Image);
        ShowMasterFullRange(*FDarkMaster->Image);
    }
    if (BiasMaster && builtDark_) {
        DarkMaster->Image->SubtractImage(*BiasMaster->Image);
        ShowMasterFullRange(*DarkMaster->Image);
    }
    if (FlatMaster && FDarkMaster && builtFlat_) {
        TAImage& flat = *FlatMaster->Image;
        if (ScaledDarkFlats) {
            RemoveDarkOffset(flat, ScaledDarkAdu, BiasMaster.get());
            // The offset has shifted the pixels, so the range is renewed before the scale is
            // worked out.
            flat.UpdateMinMax();
            AutoDarkSubtract(flat, *FDarkMaster->Image, true, FlatDarkScale);
        } else {
            flat.SubtractImage(*FDarkMaster->Image);
        }
        ShowMasterFullRange(flat);
    }
    // Every flat this call built is repaired, not the first session's alone.
    if (FlatMaster && builtFlat_ && DefectMapFlats && DefectMap) {
        // The repair follows the dark subtraction and precedes demosaicing, which would spread a
        // bad pixel to its neighbours. Flats use mode 0, light frames the session's mode.
        ApplyDefectMap(*FlatMaster->Image, *DefectMap, 0);
        ShowMasterFullRange(*FlatMaster->Image);
    }
    // Only a mono flat that looks like Bayer data, with a likelihood above 0.75, is treated; a
    // colour flat stays as it is.
    if (FlatMaster && builtFlat_ && Demosaic && !FlatMaster->Image->IsColor() &&
        FlatMaster->Image->Main->BayerLikelihood() > 0.75f) {
        TAImage& flat = *FlatMaster->Image;
        if (DemosaicFlat) {
            // Into a separate image, so a failure leaves the flat as it was.
            try {
                const TDemosaicSettings& settings = DemosaicSettings();
                auto colour = std::make_unique<TAImage>();
                colour->SetDemosaicSize(flat.Width(), flat.Height(), settings.AlgorithmIndex());
                settings.RunDemosaic(*colour, *flat.Main);
                flat.CopyInfoTo(*colour, true, true, true);
                FlatMaster->SetImage(std::move(colour));
            } catch (const std::exception&) {
            }
        } else {
            flat.ShiftHalfPixel(true);
        }
        // The image is fetched from FlatMaster again because SetImage may have put another one in
        // place of the flat used above.
        ShowMasterFullRange(*FlatMaster->Image);
    }
    return true;
}

// Calibrates one light frame in place with the masters BuildSessionMasters left: dark, flat,
// defect map, then demosaicing. The order matters, since the flat may only divide a signal freed
// of its dark, and defects must be mended before interpolation mixes neighbouring pixels. A
// missing master just skips its step.
void TPreprocessor::CalibrateFrame(std::unique_ptr<TAImage>& frame)
{
    TAImage& image = *frame;
    if (DarkMaster) {
        const TAImage& dark = *DarkMaster->Image;
        if (ScaledDarkImages) {
            // The scale is sought on a frame without offset, so this comes first; range and
            // background are then renewed for the changed pixels.
            RemoveDarkOffset(image, ScaledDarkAdu, BiasMaster.get());
            image.UpdateMinMax();
            image.UpdateBackground();
            AutoDarkSubtract(image, dark, true, DarkScale);
            if (RemoveNegative) image.ReplaceBelow(0.0f, 0.0f);
        } else if (RemoveNegative) {
            image.SubtractClipZero(dark);
        } else {
            image.SubtractImage(dark);
        }
        // Black and white move down with the pixels, so the frame keeps its look. With a dark
        // background of 100 and a scale of 1.5, levels of 400 and 2400 become 250 and 2250.
        const double lower = ScaledDarkImages ? DarkBackground * DarkScale : DarkBackground;
        image.SetLevels(static_cast<float>(image.Visu.Black - lower),
                        static_cast<float>(image.Visu.White - lower), image.Visu.CurveKind);
    }
    flatApplied_ = false;
    // When the flat is to be demosaiced, a mono frame is not divided here; the flag stays false
    // and the flat is handed to the RGB demosaicing below.
    if (FlatMaster && (!DemosaicFlat || image.IsColor())) {
        image.DivideImage(*FlatMaster->Image, 0.0, 0.0, 0.0);
        flatApplied_ = true;
    }
    if (DefectMapImages && DefectMap) ApplyDefectMap(image, *DefectMap, session_.CBDefectMapMode);
    // A colour frame is finished here, as there is no Bayer pattern left to resolve.
    if (!Demosaic || image.IsColor()) return;

    const int32_t w = image.Width(), h = image.Height();
    // The raw pixels move to a separate image because the frame itself is resized to receive the
    // colour result.
    auto scratch = std::make_unique<TBWImage>();
    scratch->SetSize(w, h);
    if (!scratch->IsAllocated()) throw EOrvetica("Out of memory");
    if (DemosaicCMY) {
        TCmySynthSettings cmy;
        cmy.LoadFromStore(GlobalAutosaver);
        // Either branch fills the scratch image, with hot pixels filtered or as a plain copy,
        // before the frame is resized.
        if (cmy.Hot > 0.0)
            HotPixelBayerFilterBW(*scratch, *image.Main, static_cast<float>(cmy.Hot), platform::UseSSE());
        else
            image.Main->CopyDataTo(*scratch);
        image.Resize(w, h, true);
        StepText(Translate("Demosaic CMY"));
        image.SetHeaderFormat32();
        CCDSynthesis(cmy, image, *scratch);
        return;
    }
    TDemosaicSettings& settings = DemosaicSettings();
    // A false return means the raw data still has to be copied. Both must happen before
    // SetDemosaicSize reshapes the frame.
    if (!settings.RepairHotPixels(*scratch, *image.Main)) image.Main->CopyDataTo(*scratch);
    image.SetDemosaicSize(w, h, settings.AlgorithmIndex());
    StepText(Translate("Demosaic RGB"));
    image.SetHeaderFormat32();
    // The flat goes along only if it has not divided the frame already, so it is not applied
    // twice.
    settings.RunAll(image, *scratch, false, false,
                    FlatMaster && !flatApplied_ ? FlatMaster->Image.get() : nullptr);
    if (settings.PostFringes()) ChrominanceAdaptiveFilter(image, nullptr);
    if (DemosaicIsBinned(settings.AlgorithmIndex())) ScaleForBinnedDemosaic(image);
}

// Master is null afterwards in every case. If a view can be made, the document is released from
// this pointer and lives on with its view; otherwise it is deleted here.
void TPreprocessor::ShowOrFreeMaster(std::unique_ptr<TAstroDocument>& master)
{
    if (!master) return;
    TAstroDocument* document = master.get();
    if (document->CreateView(0, false)) {
        master.release();
        document->ShowView();
    } else {
        master.reset();
    }
}

// The defect map is not among these and stays for further use.
void TPreprocessor::FreeMasters()
{
    BiasMaster.reset();
    FlatMaster.reset();
    DarkMaster.reset();
    FDarkMaster.reset();
}

} // namespace ov
