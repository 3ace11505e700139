/*
 * Calibrates, aligns and combines a list of light frames into one result image, or measures them
 * for photometry when the mode is 1. Run takes the set-up from the window or a session text,
 * copies it into flags with ReadSettings, builds the masters of the first session and expands the
 * image list into frames. RunFrames then takes each frame through one long chain of numbered
 * steps, with result_ or engine_ gathering the accepted ones. FinishResult scales that
 * accumulation and hands it over as a document. The order is fixed, since each stage relies on
 * members the stage before has filled.
 */
#include "preprocessing/TPreprocessor.h"

#include "astrometry/IOVMasterTool.h"
#include "astrometry/TBatchPhotometry.h"
#include "base/ImageProgressHook.h"
#include "base/TextParsers.h"
#include "base/image/MaskUndo.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/options/TOVOptions.h"
#include "base/stars/TStarList.h"
#include "dialogs/AlignEngine.h"
#include "dialogs/TIPFilter.h"
#include "documents/IOVMasterImages.h"
#include "documents/forms/IFormFindStars.h"
#include "documents/forms/IFormPreproc.h"
#include "documents/uAstroDoc.h"
#include "imagefiles/LoadStatus.h"
#include "imagefiles/OpenImageFile.h"
#include "imagefiles/TAvi.h"
#include "imagefiles/TMovieGroup.h"
#include "imaging/DefectMap.h"
#include "imaging/Drizzle.h"
#include "imaging/Normalization.h"
#include "imaging/StarRemoval.h"
#include "platform/Clock.h"
#include "preprocessing/FrameQuality.h"
#include "preprocessing/IFormPreConfirm.h"
#include "preprocessing/IFormPreReport.h"
#include "preprocessing/PreprocFileNames.h"
#include "preprocessing/PreprocOptionRules.h"
#include "preprocessing/TPreprocCrop.h"
#include "preprocessing/TPreprocSession.h"
#include "preprocessing/TPreprocStatistics.h"
#include "preprocessing/TSigmaMan.h"
#include "ui/CommandSlot.h"
#include "ui/IMainForm.h"
#include "ui/ListHelpers.h"
#include "ui/MessagePump.h"
#include "ui/Translate.h"
#include "vcl/EOrvetica.h"
#include "vcl/FormFactory.h"
#include "vcl/Format.h"
#include "vcl/KeyCodes.h"
#include "vcl/TextHelpers.h"
#include "vcl/UiServices.h"

#include <algorithm>
#include <cctype>
#include <ctime>

namespace ov {

namespace {

constexpr std::array<std::string_view, 8> kImagesModeCaptions = {"Average",   "Sum",     "Median", "Sigma",
                                                                 "Sigma+Sum", "Maximum", "None",   "Minimum"};
// The x offset of a frame whose alignment failed.
constexpr double kAlignFailed = 9999.0;
// The default-name kind of a result.
constexpr int32_t kNameResult = 6;

// Works byte by byte. The lambda takes unsigned char because tolower is undefined for negative
// values, which bytes above 127 would be where char is signed.
std::string LowerText(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Only a dot in the last path component counts: "/a/b.c/d.fit" gives "/a/b.c/d", while "/a/b.c/d"
// comes back unchanged.
std::string WithoutExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

// Local time as days since 30 December 1899, the day count Delphi-style date formatting expects.
// Adding tm_gmtoff before the division turns UTC into local time, and 25569 is the day number of 1
// January 1970: noon local time on that day gives 0.5 + 25569 = 25569.5.
double NowDateTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const double days = static_cast<double>(now + local.tm_gmtoff) / 86400.0;
    return days + 25569.0;
}

// The main window is off while the run works and comes back on every exit.
class TMainWindowOff
{
public:
    TMainWindowOff()
    {
        if (IMainForm* main = ApplicationMainForm()) main->SetEnabled(false);
    }
    // The form is looked up afresh here instead of being kept from the constructor, so a main
    // window that has gone in the meantime is simply skipped. Being a destructor, it also runs
    // when an exception leaves the scope.
    ~TMainWindowOff()
    {
        if (IMainForm* main = ApplicationMainForm()) main->SetEnabled(true);
    }
    // A copy would enable the main window as soon as it was destroyed, while the run is still
    // working.
    TMainWindowOff(const TMainWindowOff&) = delete;
    TMainWindowOff& operator=(const TMainWindowOff&) = delete;
};

void RestoreMainWindow()
{
    if (IMainForm* main = ApplicationMainForm())
        if (main->IsMinimized()) main->RestoreIfMinimized();
}

} // namespace

// Spreads unaligned frames over the four half-pixel positions of the doubled grid, in turn by
// frame index. The double modulo keeps the index in 0..3 for negative numbers too: j = 5 gives
// entry 1, (0.5, 0), and j = -1 gives entry 3, (0, 0.5).
std::pair<double, double> DefaultDrizzleOffset(int32_t j)
{
    static constexpr std::array<std::pair<double, double>, 4> kOffsets = {
        {{0.0, 0.0}, {0.5, 0.0}, {0.5, 0.5}, {0.0, 0.5}}};
    return kOffsets[static_cast<size_t>(((j % 4) + 4) % 4)];
}

TPreprocessor::TPreprocessor(TPreprocSession& session) : session_(session) {}

TPreprocessor::~TPreprocessor() = default;

// The pointer is not owned, and the user may close the image at any time. It is therefore handed
// out only while the list of open images still contains it; otherwise the caller gets null.
TAstroDocument* TPreprocessor::ResultDocument() const
{
    if (!resultDocument_ || !CommandSlot<IOVMasterImages>() ||
        !CommandSlot<IOVMasterImages>()->Contains(resultDocument_))
        return nullptr;
    return resultDocument_;
}

// Turns the session's controls into the flags the run tests, so that dependencies between options
// are settled here once. Outside mode 0 every combine and weight flag stays false, and the frames
// are measured without being accumulated. It needs a loaded session, as it also looks at the first
// image entry and at the defect list.
void TPreprocessor::ReadSettings(int32_t mode)
{
    const TPreprocSession& s = session_;
    const bool preprocessing = mode == 0;
    // Folds any stored number into 0..7, negative ones included: 9 becomes 1 (Sum) and -1 becomes
    // 7 (Minimum).
    const int32_t images = ((s.ImagesMode % 8) + 8) % 8;
    Demosaic = s.CBDemosaicRGB || s.CBDemosaicCMY;
    DemosaicCMY = s.CBDemosaicCMY;
    DemosaicFlat = s.CBFlatDemosaic && s.CBDemosaicRGB;
    AutoAlign = s.AlignMode == kAlignAuto;
    SaveAll = s.CBSave;
    KeepAll = s.CBKeep;
    ConfirmAll = s.CBAsk;
    ManualAlign = s.AlignMode == kAlignManual;
    Resize = s.CBImResize && !s.CBImDrizzle;
    Drizzle = s.CBImResize && s.CBImDrizzle;
    // The range covers Median, Sigma and Sigma+Sum, the modes that need all the frames' pixels at
    // once and so go through engine_. It relies on the three having consecutive enum values.
    // Drizzle switches them off, because drizzled frames are added into result_ one after another.
    CombineStored = preprocessing && !Drizzle && images >= kImagesMedian && images <= kImagesSigmaSum;
    CombineSigma = preprocessing && !Drizzle && (images == kImagesSigma || images == kImagesSigmaSum);
    CombineSigmaSum = preprocessing && !Drizzle && images == kImagesSigmaSum;
    FollowMinorPlanet = s.CBMinorPn;
    CombineAverage = preprocessing && images == kImagesAverage;
    CombineSum = preprocessing && images == kImagesSum;
    CopyMissingBorders = s.CBCopyMissingBorders;
    CutMissingBorders = s.CBCutMissingBorders;
    CombineMaximum = preprocessing && images == kImagesMaximum;
    CombineMinimum = preprocessing && images == kImagesMinimum;
    CombineEnabled = preprocessing && images != kImagesNone;
    // Median or sigma under drizzle is combined as an average.
    if (Drizzle && (images == kImagesMedian || images == kImagesSigma || images == kImagesSigmaSum))
        CombineAverage = preprocessing;
    DefectMapImages = s.ListCount(kListDefect) > 0 && s.CBDmapIm;
    DefectMapFlats = s.ListCount(kListDefect) > 0 && s.CBDmapFl;
    ScaledDarkImages = s.CBDfoIm;
    ScaledDarkFlats = s.CBDfoFl;
    RejectPlanet = s.CBRjPla;
    RejectFwhm = s.CBRjFwhm;
    RejectRoundness = s.CBRjRound;
    RejectPsnr = s.CBRjPSNR;
    RejectBackground = s.CBRjBackground;
    Report = s.CBReport;
    StarStatistics = s.CBReport && s.CBStarStats;
    Multithreading = s.CBMT;
    ShowMasters = s.CBShowMasters;
    RemoveStars = s.CBRemoveStars && s.CBOpera;
    AviInput = s.FirstImageIsAvi();
    SerInput = s.FirstImageIsSer();
    FollowWithoutAlign = s.CBMinorPn && s.AlignMode == kAlignNone;
    RemoveNegative = s.CBRemoveNegative;
    // The two sum modes are left out because FinishResult clamps a 16-bit result to 65535, and a
    // sum of several frames can easily go beyond that.
    Result16Bit = s.CBResult16bit && images != kImagesSum && images != kImagesSigmaSum;
    ResultFloat = s.CBResultFloat;
    WeightPsnr = preprocessing && s.CBWeightSN;
    WeightRoundness = preprocessing && s.CBWeightRoun;
    WeightFwhm = preprocessing && s.CBWeightFWHM;
    // -1 stands for "no ADU limit set", as the option's own value is only passed on while its box
    // is ticked.
    ScaledDarkAdu = s.CBDfoAdu ? static_cast<float>(s.EdDfoAdu) : -1.0f;
    ExtraFilters = s.CBOpera ? s.OperaLV : std::vector<TFilterListRow>();
    ExtraFilterCount = static_cast<int32_t>(ExtraFilters.size());
    NormalizeImages = s.NormalizeMethodOf(kListImages);
    // Each limit is zeroed while its test is off, so the statistics and the report can tell an
    // unused limit from a used one without the flags.
    RejectFwhmLimit = s.CBRjFwhm ? s.EdRjFwhm : 0.0;
    RejectPsnrLimit = s.CBRjPSNR ? s.EdRjPSNR : 0.0;
    RejectRoundnessLimit = s.CBRjRound ? s.EdRjRound : 0.0;
    RejectPlanetLimit = s.CBRjPla ? s.EdRjPla : 0.0;
    RejectBackgroundLimit = s.CBRjBackground ? s.EdRjBackground : 0.0;
    WeightPsnrPercent = WeightPsnr ? s.EdWeightSN : 0.0;
    WeightRoundnessPercent = WeightRoundness ? s.EdWeightRoun : 0.0;
    WeightFwhmPercent = WeightFwhm ? s.EdWeightFWHM : 0.0;
    ImagesModeName = s.ImagesCombineModeName();
}

// Drops everything an earlier run left behind, as the same object can run again. The sums start
// empty, while weightSum_ starts at 1 for the first frame, which enters the result unscaled.
// allDated_ and allEightBit_ start true and are cleared by the first frame that contradicts them.
// The earlier result document is only forgotten here, not closed, since its window belongs to the
// user.
void TPreprocessor::ResetRun()
{
    FreeMasters();
    DefectMap.reset();
    result_.reset();
    driftWeights_.reset();
    engine_.reset();
    Statistics.reset();
    Log.clear();
    DarkScale = FlatDarkScale = 1.0;
    DarkBackground = 0.0f;
    CurrentJD = FirstJD = JDSum = 0.0;
    PlanetRank = 0;
    Rejected = false;
    CurrentFileName.clear();
    ResultName.clear();
    CombinedCount = FrameCount = 0;
    weightSum_ = 1.0;
    exposureSum_ = 0.0;
    allDated_ = allEightBit_ = true;
    acceptAllSizes_ = countersValid_ = false;
    pixelsTotal_ = pixelsRejected_ = 0;
    firstWidth_ = firstHeight_ = 0;
    std::fill(std::begin(drizzleCells_), std::end(drizzleCells_), 0.0f);
    resultDocument_ = nullptr;
}

void TPreprocessor::LogText(const std::string& line)
{
    if (Report) Log.push_back(line);
}

void TPreprocessor::StepText(const std::string& text)
{
    if (confirm_) confirm_->SetStepText(text);
}

// Returns 0 when the session text does not load, or when the window is cancelled in mode 1; a
// cancel in any other mode returns 1. Later failures, such as a master that cannot be built, also
// return 1, so the value does not tell whether a result exists. ResultDocument answers that.
int32_t TPreprocessor::Run(int32_t mode, bool interactive, std::string_view sessionText)
{
    mode_ = mode;
    int32_t result = 1;
    vcl::IUiServices& ui = vcl::UiServices();
    // The keys are read once at the start, before any window opens, and the answer holds for the
    // whole run. In RunFrames it replaces the drizzle of each frame by a plain doubling.
    TestDrizzle =
        GlobalOptions.ExtraMarksOn() && ui.IsKeyDown(vcl::VK_CONTROL) && ui.IsKeyDown(vcl::VK_SHIFT);
    if (TestDrizzle) platform::Clock().SleepMs(500);
    if (interactive) {
        IFormPreproc* window = EnsureFormPreproc();
        if (!window || !window->ExecuteForRun(mode)) return mode == 1 ? 0 : 1;
    } else {
        // The window exists before the text loads, so that the options it
        // keeps across program starts never override the text's.
        EnsureFormPreproc();
        // With no list for missing files, the first file that does not exist makes the load fail,
        // so an unattended run does not start on an incomplete set.
        result = session_.LoadSession(sessionText, nullptr) ? 1 : 0;
        if (result == 0) return 0;
    }

    if (mode == 0 && PhotometryStars) PhotometryStars->Clear();
    ClearMaskUndo();
    // The reset has to come before ReadSettings and after the session is settled: the early
    // returns above leave the previous run's members as they were.
    ResetRun();
    ReadSettings(mode);
    // A hint left by an earlier run must not speak for this run's frames.
    RawColourHint = false;
    SetColourCameraHint(false);

    confirm_ = vcl::TFormFactory<IFormPreConfirm>::Ensure();
    if (!confirm_) {
        headlessConfirm_ = std::make_unique<THeadlessPreConfirm>();
        confirm_ = headlessConfirm_.get();
    }
    startTicks_ = platform::TickCount64();
    confirm_->Prepare(ManualAlign, ConfirmAll || ManualAlign);
    if (Report)
        Log.push_back(Translate("Preprocessing") + ". " +
                      vcl::FormatDateTime("yyyy/mm/dd , hh\":\"mm\":\"ss", NowDateTime()));

    // The masters come before the check for images on purpose: a set-up holding only darks, flats
    // or bias frames is a valid run that ends with its masters.
    if (!BuildSessionMasters(1)) {
        confirm_->CloseIfVisible();
        FreeMasters();
        return result;
    }
    std::vector<TFrameEntry> frames;
    // Nothing to combine: the masters are the whole outcome and are either shown or released.
    if (session_.FileCount(kListImages) == 0) {
        confirm_->CloseIfVisible();
        for (auto* master : {&BiasMaster, &DarkMaster, &FDarkMaster, &FlatMaster})
            if (ShowMasters)
                ShowOrFreeMaster(*master);
            else
                master->reset();
        return result;
    }
    // A separator in first place would leave session 1 without frames, and the masters just built
    // would belong to no image. The run reports session 0 and ends.
    if (IsListSeparator(session_.ListItem(kListImages, 0))) {
        vcl::UiServices().MessageBox(Translate("Preprocessing"), Translate("Session") + " 0",
                                     vcl::MB_OK | vcl::MB_ICONERROR);
        LogText(Translate("Error"));
        confirm_->CloseIfVisible();
        return result;
    }
    // PrepareDefectMap may correct the flat master in place, so it must come after
    // BuildSessionMasters. The short-circuit also spares loading the defect image when the frame
    // list already failed.
    if (!BuildFrameList(frames) || !PrepareDefectMap()) {
        confirm_->CloseIfVisible();
        FreeMasters();
        return result;
    }
    // Counts frames, not list entries: a single video of 500 frames gives 500. The statistics rows
    // below use the same numbering as the frame index in RunFrames.
    FrameCount = static_cast<int32_t>(frames.size());
    if (mode == 1 && Photometry) Photometry->SetCapacity(FrameCount);
    if (Report) {
        Statistics = std::make_unique<TPreprocStatistics>();
        Statistics->SetCount(FrameCount);
        Statistics->RejectFwhmLimit = RejectFwhmLimit;
        Statistics->RejectPsnrLimit = RejectPsnrLimit;
        Statistics->RejectRoundnessLimit = RejectRoundnessLimit;
        Statistics->RejectBackgroundLimit = RejectBackgroundLimit;
    }

    {
        // Replaces the image progress callback for the length of this block with one that shows
        // nothing and always lets the operation continue. The braces matter: both guards must end
        // before FinishResult.
        TScopedImageProgressHook quiet([](int32_t, int32_t, int32_t, int32_t) { return true; });
        TMainWindowOff mainOff;
        RunFrames(frames, mode);
    }
    // The main window is enabled again first: an image window shown in a
    // disabled frame cannot become the active one, and the result would stay
    // behind the window that was active before the run.
    FinishResult(mode);
    RestoreMainWindow();
    PumpMessages();
    // Without a report the confirmation window is the only sign of the run, so it stays for at
    // least about 800 ms. A run that took 300 ms sleeps another 501; a longer one does not wait.
    if (!Report) {
        const uint64_t passed = platform::TickCount64() - startTicks_;
        if (passed < 800) platform::SleepMs(static_cast<uint32_t>(800 - passed + 1));
    }
    confirm_->CloseIfVisible();
    // A registered tool receives the report instead of the window. Either way Log and Statistics
    // are moved out, so the run must not read them afterwards; Log is cleared to bring the
    // moved-from vector back to a known state.
    IOVMasterTool* tool = CommandSlot<IOVMasterTool>();
    if (Report && tool)
        tool->PreprocessingReport(std::move(Log), std::move(Statistics), mode != 0, ResultName);
    else if (Report)
        ShowPreprocReport({std::move(Log), std::move(Statistics), mode != 0, ResultName});
    Log.clear();
    return result;
}

// Flattens the image list into one entry per frame, each with its session number. Separators
// produce no frame but raise the number: the entries a, separator, b give a in session 1 and b in
// session 2. Videos are expanded into one named entry per frame.
bool TPreprocessor::BuildFrameList(std::vector<TFrameEntry>& frames)
{
    int32_t sessionNumber = 1;
    const int32_t count = session_.ListCount(kListImages);
    if (AviInput || SerInput) {
        // A first video that the program cannot read a frame of ends the run
        // with the reader's own reason, before any video is counted.
        if (AviInput && !OpenImage(session_.ListItem(kListImages, 0), 0, true)) return false;
        aviGroup_ = std::make_unique<TMovieGroup>();
        for (int32_t i = 0; i < count; ++i) {
            const std::string entry = session_.ListItem(kListImages, i);
            if (IsListSeparator(entry)) {
                ++sessionNumber;
                continue;
            }
            int32_t n = 0;
            if (SerInput) {
                n = aviGroup_->AddSer(entry);
            } else {
                TAvi video;
                if (video.Open(entry) == 0) n = aviGroup_->AddWithCount(entry, video.FrameCount);
            }
            // A count of zero or less means that the video could not be opened or holds no frames.
            // That ends the run, since leaving it out would silently shorten the set.
            if (n <= 0) {
                vcl::UiServices().MessageBox(Translate("Preprocessing"),
                                             Translate("Cannot open AVI: ") + entry,
                                             vcl::MB_OK | vcl::MB_ICONERROR);
                return false;
            }
            // The frames are pushed in the order the videos joined aviGroup_. OpenEntry depends on
            // this when it passes the position in this list to Locate.
            for (int32_t f = 0; f < n; ++f)
                frames.push_back({VideoFrameEntryName(entry, f), sessionNumber});
        }
        return true;
    }
    for (int32_t i = 0; i < count; ++i) {
        const std::string entry = session_.ListItem(kListImages, i);
        if (IsListSeparator(entry))
            ++sessionNumber;
        else
            frames.push_back({entry, sessionNumber});
    }
    return true;
}

// Returns true when no defect map is wanted and false only when the defect image cannot be opened.
// The map stays in DefectMap until FinishResult releases it.
bool TPreprocessor::PrepareDefectMap()
{
    if (!DefectMapImages && !DefectMapFlats) return true;
    const std::string name = session_.ListItem(kListDefect, 0);
    std::unique_ptr<TAImage> defects = OpenImage(name, 0, true);
    if (!defects) return false;
    if (Report) SessionHeader(kListDefect, Log, Translate("Defect map"), std::string());
    DefectMap = NewDefectMap();
    BuildDefectMap(*defects->Main, *DefectMap);
    // The flat master of session 1 already exists at this point, so it is corrected here, and its
    // extremes are measured again because its pixels have changed.
    if (DefectMapFlats && FlatMaster) {
        ApplyDefectMap(*FlatMaster->Image, *DefectMap, 0);
        FlatMaster->Image->UpdateMinMax();
    }
    return true;
}

// Called twice for each frame, around CalibrateFrame. With before set, the rows whose After is
// false are applied, and the second call takes the others, so each row runs once per frame and the
// list order holds within each group.
void TPreprocessor::ApplyExtraFilters(TAImage& frame, bool before)
{
    for (const TFilterListRow& row : ExtraFilters)
        if (row.After != before)
            ApplyPixelOperationValue(row.Code, frame, TextToFloatLenient(TrimText(row.Value)));
}

// Fetches one frame by one of three routes: from a video, as a copy of an image already open, or
// from a file through the opener thread. It also sets CurrentFileName, from which the log, the
// saved file and the result take their names. On failure frame is left empty, and that is what the
// caller tests.
bool TPreprocessor::OpenEntry(const TFrameEntry& entry, int32_t j, const std::vector<TFrameEntry>& frames,
                              TOpenerThread& opener, std::unique_ptr<TAImage>& frame)
{
    if (SerInput || AviInput) {
        // The position is worked out from the address, so entry must be a reference to an element
        // of frames. A copy of the entry would give a meaningless index. Locate then turns the
        // overall index into a video file and a frame number within it.
        const int32_t index = static_cast<int32_t>(&entry - frames.data());
        int32_t local = 0;
        std::string file;
        aviGroup_->Locate(index, local, file);
        if (SerInput) {
            frame = OpenImage(file, local, true);
        } else {
            // The open video is kept between calls and replaced only when the file changes, so
            // consecutive frames do not open it again.
            if (!avi_ || avi_->FileName != file) {
                avi_ = std::make_unique<TAvi>();
                avi_->Open(file);
            }
            frame = avi_->FrameImage(local);
        }
        CurrentFileName = entry.Name;
        return frame != nullptr;
    }
    // Such an entry is the display name of an open image, not a path. If the user has closed that
    // image since, the frame is missing and the loop ends.
    if (IsCommentLine(entry.Name)) {
        IOVMasterImages* images = CommandSlot<IOVMasterImages>();
        TAstroDocument* open = images ? images->FindByDisplayName(entry.Name) : nullptr;
        if (!open) return false;
        frame = std::make_unique<TAImage>();
        // Calibration and alignment change the pixels in place, so the run works on a copy and the
        // user's open image stays as it is.
        open->Image->CopyTo(*frame);
        CurrentFileName = open->GetFileName();
        // An image that was never saved has no folder. It gets the default save folder, because
        // SaveFrame and the result derive their paths from this name.
        if (CurrentFileName.find('/') == std::string::npos)
            CurrentFileName = SaveDirFileName(CurrentFileName, GlobalOptions.Files.SaveDir);
        return true;
    }
    opener.Request(j, entry.Name);
    frame = opener.WaitForImage();
    CurrentFileName = entry.Name;
    // A missing image and an image without the loaded bit are both failures. A null frame has
    // status 0 and is thus reported as an incompatible format, not as lack of memory.
    if (!frame || !(frame->LoadStatus & kStatusLoaded)) {
        const int32_t status = frame ? frame->LoadStatus : 0;
        vcl::UiServices().MessageBox(
            Translate("Open"),
            Translate(status & kStatusOutOfMemory ? "Out of memory" : "Incompatible file format") + "\r" +
                entry.Name,
            vcl::MB_OK | vcl::MB_ICONERROR);
        frame.reset();
        return false;
    }
    // Reads ahead: the next file is requested while this frame is being processed. This happens
    // only after the current image has been received.
    if (Multithreading && j + 1 < static_cast<int32_t>(frames.size()))
        opener.Request(j + 1, frames[j + 1].Name);
    return true;
}

// Writes a copy of the processed frame as FITS, with "_P" added to its name. False makes RunFrames
// end the loop before this frame is combined.
bool TPreprocessor::SaveFrame(const TAImage& frame, const std::vector<TFrameEntry>& frames, int32_t j)
{
    StepText(Translate("Save all images"));
    std::vector<std::string> names;
    names.reserve(frames.size());
    for (const TFrameEntry& f : frames)
        names.push_back(f.Name);
    // Frames of the same name from different folders would overwrite each other in a common save
    // folder, so later ones get a number. No clash gives "m31_P.fit" and one clash gives
    // "m31_P2.fit". The first frame has nothing before it to clash with.
    const int32_t clashes = j > 0 ? CountNameClashes(names, j) : 0;
    std::string name = WithoutExtension(CurrentFileName) +
                       (clashes > 0 ? "_P" + std::to_string(clashes + 1) + ".fit" : std::string("_P.fit"));
    // Only the file name moves to the chosen folder. When there is no slash, npos + 1 wraps to 0
    // and the whole name is kept.
    if (!session_.EdSaveDir.empty())
        name = SaveDirFileName(name.substr(name.find_last_of('/') + 1), session_.EdSaveDir);
    auto copy = frame.CreateLike(true, true);
    if (DarkMaster) copy->Header.DeleteDisplayLevels();
    if (!copy->SaveToFits(name, false)) return false;
    LogText(Translate("Save") + ": " + name);
    return true;
}

// Opens a copy of the processed frame as a document of its own, since the frame itself goes on
// into the combination.
void TPreprocessor::KeepFrame(const TAImage& frame)
{
    StepText(Translate("Keep all images open"));
    std::unique_ptr<TAImage> copy = frame.CreateLike(true, true);
    copy->IsTemporary = false;
    std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateFromImage(std::move(copy));
    if (!document) return;
    document->SetFilePath(CurrentFileName);
    document->Image->UpdateMinMax();
    document->Image->AutoLevels();
    document->Image->SetHeaderFormat();
    TAstroDocument* shown = document.get();
    // Until the view exists the unique_ptr owns the document, so a failed view destroys it and the
    // run goes on without it. Once the view exists, release() keeps the document alive beyond this
    // method.
    if (!shown->CreateView(0, GlobalOptions.Files.Autozoom)) {
        if (IMainForm* main = ApplicationMainForm())
            main->ShowStatusMessage(Translate("Memory error"), 1, false, 4000);
        return;
    }
    document.release();
    shown->SetModified(true);
    shown->ShowView();
}

// Processes the frames in list order. Within the loop, continue leaves a frame out and break ends
// the run early; in both cases what was combined so far stays in result_ or engine_ for
// FinishResult.
void TPreprocessor::RunFrames(const std::vector<TFrameEntry>& frames, int32_t mode)
{
    TOpenerThread opener(Loader);
    TFrameQualitySettings qualitySettings;
    qualitySettings.Report = Report;
    qualitySettings.StarStatistics = StarStatistics;
    qualitySettings.WeightPsnr = WeightPsnr;
    qualitySettings.WeightRoundness = WeightRoundness;
    qualitySettings.WeightFwhm = WeightFwhm;
    qualitySettings.WeightPsnrPercent = WeightPsnrPercent;
    qualitySettings.WeightRoundnessPercent = WeightRoundnessPercent;
    qualitySettings.WeightFwhmPercent = WeightFwhmPercent;
    qualitySettings.RejectFwhm = RejectFwhm;
    qualitySettings.RejectRoundness = RejectRoundness;
    qualitySettings.RejectPsnr = RejectPsnr;
    qualitySettings.RejectBackground = RejectBackground;
    qualitySettings.RejectPlanet = RejectPlanet;
    qualitySettings.RejectFwhmLimit = RejectFwhmLimit;
    qualitySettings.RejectPsnrLimit = RejectPsnrLimit;
    qualitySettings.RejectRoundnessLimit = RejectRoundnessLimit;
    qualitySettings.RejectBackgroundLimit = RejectBackgroundLimit;
    qualitySettings.RejectPlanetLimit = RejectPlanetLimit;
    TFrameQuality quality(qualitySettings, StarProvider);
    const bool anyWeight = WeightPsnr || WeightRoundness || WeightFwhm || NormalizeImages > 0;
    TAlignEngine& align = GlobalAlign();
    // The alignment engine is shared by the program, so its fractional setting is changed only
    // when this run really aligns.
    if (AutoAlign || ManualAlign) align.PreprocFractional = session_.CBFractional;
    TPreprocCrop crop;
    TNormalizationLevels normLevels;
    int32_t currentSession = 1;
    const int32_t count = static_cast<int32_t>(frames.size());

    for (int32_t j = 0; j < count; ++j) {
        // Means the first accepted frame, not index 0. If frame 0 is rejected, CombinedCount is
        // still 0 and frame 1 becomes the reference for size, date, normalisation and alignment.
        const bool first = CombinedCount == 0 && !result_;
        const TFrameEntry& entry = frames[static_cast<size_t>(j)];
        TPreprocStat* row = Statistics ? Statistics->GetRow(j) : nullptr;
        try {
            // 1. Session.
            if (entry.Session != currentSession) {
                if (GlobalOptions.ExtraMarksOn() && entry.Session != currentSession + 1) {
                    vcl::UiServices().MessageBox(Translate("Session encoding"),
                                                 std::to_string(currentSession) + " -> " +
                                                     std::to_string(entry.Session),
                                                 vcl::MB_OK | vcl::MB_ICONERROR);
                    break;
                }
                currentSession = entry.Session;
                if (!BuildSessionMasters(currentSession)) break;
            }
            // 2. Log.
            LogText(std::string());
            if (j == 0) {
                const std::string caption =
                    mode == 1
                        ? Translate("Photometry")
                        : Translate(
                              kImagesModeCaptions[static_cast<size_t>(((session_.ImagesMode % 8) + 8) % 8)]);
                LogText(vcl::Format("%s: %d %s", {caption, count, Translate("Images")}));
                if (Drizzle)
                    LogText(Translate("Drizzle") + " 2X " +
                            (session_.CBDrizzleLowPass ? LowerText(Translate("Low pass")) : std::string()));
                if (Report) session_.AddFiltersToLog(Log);
                LogText(std::string());
            }
            // 3. Open.
            StepText(Translate("Open"));
            std::unique_ptr<TAImage> frame;
            // The return value is not needed, as an empty frame says the same. The test in step 5
            // then covers both a failed open and a refusal in step 4.
            OpenEntry(entry, j, frames, opener, frame);
            if (frame) LogText(vcl::Format("%d) ", {j + 1}) + CurrentFileName);
            // 4. The masters against the first frame.
            if (frame && first) {
                std::string differing;
                auto differs = [&frame](const std::unique_ptr<TAstroDocument>& m) {
                    return m && !m->Image->SameSize(*frame, false);
                };
                if (differs(BiasMaster)) differing = "Bias";
                if (differs(DarkMaster)) differing = "Dark frames";
                if (!DemosaicFlat && differs(FlatMaster)) differing = "Flat fields";
                if (differs(FDarkMaster)) differing = "F.Dark frames";
                if (!differing.empty() &&
                    vcl::UiServices().MessageBox(Translate("Preprocessing"),
                                                 Translate(differing) + ": " +
                                                     Translate("Images are not the same size") + "\n\n" +
                                                     Translate("Continue anyway?"),
                                                 vcl::MB_OKCANCEL | vcl::MB_ICONQUESTION) != vcl::IDOK)
                    frame.reset();
            }
            // 5. No frame ends the loop.
            if (!frame) {
                LogText(Translate("Error"));
                break;
            }
            // 6. Dating and size.
            if (!(frame->LoadStatus & kStatus8Bit)) allEightBit_ = false;
            double jd = 0.0;
            if (!frame->ObservationJD(jd)) allDated_ = false;
            // The configured time offset is in hours and a Julian date counts days, hence the
            // division by 24: an offset of 6 moves the date by 0.25.
            CurrentJD = jd + GlobalOptions.Files.FITSTimeOffset / 24.0;
            if (first) {
                FirstJD = CurrentJD;
                firstWidth_ = frame->Width();
                firstHeight_ = frame->Height();
            } else if (!frame->HasSize(firstWidth_, firstHeight_)) {
                // One "accept" holds for the rest of the run through acceptAllSizes_. An accepted
                // frame is put on a canvas of the first frame's size, because the combination
                // works pixel by pixel; any answer other than accept or stop leaves out this frame
                // only.
                int32_t answer = acceptAllSizes_ ? kConfirmAccept : 0;
                if (!acceptAllSizes_)
                    answer =
                        confirm_->AskThreeButtons(CurrentFileName, Translate("Images are not the same size"));
                if (answer == kConfirmAccept) {
                    acceptAllSizes_ = true;
                    frame = FrameOnFirstCanvas(*frame);
                } else if (answer == kConfirmStop) {
                    break;
                } else {
                    continue;
                }
            }
            // 7 - 10. Extra operations and calibration.
            confirm_->SetProgress(j, count, CombineStored);
            ApplyExtraFilters(*frame, true);
            CalibrateFrame(frame);
            // Judged on the first list entry alone, and only while it is still a single plane, as
            // a demosaiced or colour frame no longer shows the pattern. A score inside 0.16..0.84
            // leaves the hint off.
            if (j == 0 && !Demosaic && !frame->IsColor()) {
                const float score = frame->Main->BayerLevelScore(false);
                RawColourHint = score < 0.16f || score > 0.84f;
                if (RawColourHint) SetColourCameraHint(true);
            }
            ApplyExtraFilters(*frame, false);
            frame->UpdateMinMax();
            frame->UpdateBackground();
            // 11. Range.
            LogText(vcl::Format("%s = %.7g : %.7g   %s = %.7g",
                                {Translate("Range"), frame->Minimum, frame->Maximum, Translate("Background"),
                                 frame->Background}));
            if (row) {
                row->Background = frame->Background;
                row->Minimum = frame->Minimum;
                row->Maximum = frame->Maximum;
                row->FileName = CurrentFileName.substr(CurrentFileName.find_last_of('/') + 1);
                row->JD = CurrentJD;
                // Stands for "not aligned", and is overwritten below when the alignment succeeds.
                row->Scale = 1.0;
            }
            // 12. Normalisation.
            double normFactor = 1.0;
            // The first accepted frame only supplies the target levels and keeps the factor 1.
            // Later frames are changed to match them, after which their extremes must be measured
            // again.
            if (NormalizeImages > 0) {
                if (first) {
                    normLevels = GetNormalizationLevels(*frame, NormalizeImages);
                } else {
                    normFactor = NormalizeToLevels(*frame, NormalizeImages, normLevels);
                    frame->UpdateMinMax();
                }
            }
            // 13. Star statistics, weights and rejection.
            quality.MeasureFrame(*frame, first, normFactor, row);
            Rejected = quality.Rejected;
            // The first frame is moved into result_ as it is, so its weight has to be 1, matching
            // the starting value of weightSum_.
            const double weight = first ? 1.0 : quality.CombineWeight;
            // 14. Cut borders.
            int32_t up = 0, down = 0, left = 0, right = 0;
            // Runs before the common area is set up, so crop starts from the trimmed size. CropNew
            // takes low x, low y, high x, high y, which is why down comes before up. The sky
            // coordinates no longer fit the trimmed pixels and are removed.
            if (session_.GetCutBorders(up, down, left, right)) {
                StepText(Translate("Image borders"));
                TAImage::CropNew(frame, left, down, right, up);
                frame->SetHeaderFormat32();
                frame->HasWcs = false;
                frame->Header.DeleteWcsKeys();
            }
            // 15. The common area.
            if (first)
                crop.Init(frame->Width(), frame->Height(), Drizzle, Resize, session_.EdResizeX,
                          session_.EdResizeY);
            // 16.
            PumpMessages();
            // 17. Alignment.
            double offsetX = 0.0, offsetY = 0.0;
            bool aligned = false;
            // A rejected frame is not aligned. If it would have been the first, it sets no
            // reference either, and the next frame is prepared as the reference in its place.
            if (AutoAlign && !Rejected) {
                if (first) {
                    align.PrepareReference(-1, *frame, true);
                    LogText(vcl::Format("%s = %4.2f %4.2f", {Translate("Alignment"), 0.0, 0.0}) +
                            (anyWeight ? WeightText(weight) : std::string()));
                } else {
                    StepText(Translate("Alignment"));
                    aligned = align.ComputeAlignment(*frame);
                    if (aligned) {
                        offsetX = align.ShiftX;
                        offsetY = align.ShiftY;
                        const TAlignEngine::TResultValues values =
                            align.GetResultValues(frame->Width(), frame->Height());
                        if (row) {
                            row->ShiftX = values.DX;
                            row->ShiftY = values.DY;
                            row->Rotation = values.AngleDeg;
                            row->Scale = values.Scale;
                        }
                    } else {
                        // The impossible offset marks the failure for the confirmation window and
                        // for the drizzle test below.
                        offsetX = kAlignFailed;
                    }
                    LogText(Translate("Alignment") + " = " +
                            (aligned ? align.GetResultText(frame->Width(), frame->Height())
                                     : Translate("Error")) +
                            (anyWeight ? WeightText(weight) : std::string()));
                }
            } else if (!Rejected && anyWeight) {
                LogText(WeightText(weight));
            }
            // 18. Planet rejection and star removal.
            if (RejectPlanet) {
                quality.RankPlanet(*frame, first, AutoAlign ? align.PlanetX : 0.0,
                                   AutoAlign ? align.PlanetY : 0.0);
                Rejected = quality.Rejected;
                PlanetRank = quality.PlanetRank;
            }
            if (RemoveStars) {
                TFindStarsSettings stars;
                if (IFormFindStars* dialog = FormFindStars()) stars = dialog->Settings();
                std::unique_ptr<TStarList> list = frame->FindStarsWithOptions(
                    stars.Count, stars.FwhmMin, stars.FwhmMax, stars.SnMin, stars.SnMax, stars.FluxMax, 4.0);
                // The namespace is needed: the member flag RemoveStars hides the function of the
                // same name.
                if (list) ov::RemoveStars(*frame, nullptr, *list, 100.0, false, false);
            }
            // 19. Confirmation.
            confirm_->SetCaption(std::to_string(j + 1) + "/" + std::to_string(count) + "  " +
                                 CurrentFileName);
            confirm_->ShowImage(CurrentFileName, offsetX, offsetY, DarkScale, FlatDarkScale, PlanetRank,
                                Rejected);
            confirm_->SetImage(*frame, first && (ConfirmAll || ManualAlign));
            // A failed alignment asks the user even when confirmation is off. After such an answer
            // the buttons are disabled again, so the following frames run through unattended.
            const bool failedAlign = AutoAlign && !first && !aligned && !Rejected;
            int32_t answer = kConfirmAccept;
            if (ConfirmAll || ManualAlign || failedAlign) {
                RestoreMainWindow();
                answer = confirm_->WaitForAnswer(!first);
                confirm_->ClearImage();
                if (!ConfirmAll && !ManualAlign) confirm_->DisableAnswers();
            } else {
                confirm_->ClearImage();
                // Without a question the loop does not wait, but a stop pressed in the meantime
                // still takes effect here.
                if (!first && confirm_->Answer() == kConfirmStop) break;
            }
            // An accepted frame that a quality limit has rejected is left out as well, so
            // accepting does not overrule the limits. The continue skips the count, the dates and
            // the accumulation.
            if (answer == kConfirmSkip || (answer == kConfirmAccept && Rejected)) {
                LogText("*** " + Translate("Reject bad images") + " ***");
                if (row) row->RejectedMark = true;
                continue;
            }
            // Skip has been dealt with above, so whatever is not an accept here ends the loop.
            if (answer != kConfirmAccept) break;
            // A frame whose alignment failed is left out under drizzle: it
            // has no place on the fine grid.
            if (Drizzle && offsetX >= kAlignFailed) {
                LogText("*** " + Translate("Reject bad images") + " ***");
                continue;
            }
            // 20. Placement.
            double motionX = 0.0, motionY = 0.0;
            // Moves the frame against the object's motion since the first frame, so that the
            // object stays in place. With 0.5 pixels per minute and 10 minutes between the frames,
            // motionX becomes -5.
            if (FollowMinorPlanet && !first) {
                session_.MotionForImage(frame.get(), motionX, motionY);
                const double minutes = (CurrentJD - FirstJD) * 1440.0;
                motionX = -motionX * minutes;
                motionY = -motionY * minutes;
            }
            if (!first) {
                // In the average and sum modes result_ is the running sum of CombinedCount frames,
                // so a border taken from it has to be related to that count. In the stored modes
                // result_ remains the first frame alone, hence 1.
                const double borderWeight = CombineStored ? 1.0 : CombinedCount;
                if (AutoAlign && aligned) {
                    const bool translationOnly = align.IsTranslationOnly(*frame);
                    if (!Drizzle) {
                        StepText(Translate("Alignment"));
                        // Edge extension is off only while the pixels are moved, so the uncovered
                        // borders can be filled or cut afterwards, and is switched on again
                        // straight after. The area outside the frame takes the background level.
                        if (CopyMissingBorders || CutMissingBorders) frame->SetEdgeExtension(false);
                        frame->SetOutOfRangeValue(frame->Background);
                        align.ApplyAlignment(*frame, nullptr, static_cast<float>(motionX),
                                             static_cast<float>(motionY), true);
                        frame->SetEdgeExtension(true);
                        if (CopyMissingBorders && result_)
                            frame->FillShiftBorders(result_.get(), offsetX - motionX, offsetY - motionY,
                                                    borderWeight);
                        if (CutMissingBorders)
                            crop.AddFrame(offsetX - motionX, offsetY - motionY, translationOnly, *frame);
                    }
                    // Under drizzle the pixels have not been moved yet. The offsets, now including
                    // the motion, tell the drizzle step where to place them.
                    offsetX -= motionX;
                    offsetY -= motionY;
                } else if (ManualAlign || FollowWithoutAlign) {
                    frame->SetOutOfRangeValue(frame->Background);
                    offsetX = ManualAlign ? -confirm_->OffsetX() : 0.0;
                    offsetY = ManualAlign ? -confirm_->OffsetY() : 0.0;
                    if (!Drizzle) {
                        if (ManualAlign)
                            LogText(
                                vcl::Format("%s = %4.2f %4.2f", {Translate("Alignment"), offsetX, offsetY}));
                        // The window's offset is stored negated and subtracted here, so it acts
                        // with its own sign. An offset of 3 in the window with a motion of -5
                        // gives offsetX = -3 and dx = -5 + 3 = -2.
                        const double dx = motionX - offsetX, dy = motionY - offsetY;
                        frame->Shift(dx, dy, !session_.CBFractional, true);
                        if (CopyMissingBorders && result_)
                            frame->FillShiftBorders(result_.get(), dx, dy, borderWeight);
                        crop.AddShift(dx, dy);
                    }
                }
            }
            // 21. Resize or drizzle.
            if (Resize || Drizzle) {
                StepText(Translate("Resize"));
                // The frame becomes the source and an empty image takes its place. The header and
                // other information are copied over first, because dates, exposure and the result
                // read them from frame later.
                std::unique_ptr<TAImage> source = std::move(frame);
                frame = std::make_unique<TAImage>();
                source->CopyInfoTo(*frame, true, true, true);
                if (Resize) {
                    frame->Resize(session_.EdResizeX, session_.EdResizeY, source->IsColor());
                    frame->ResizeInto(*source, 0, 0, false, 0);
                    LogText(
                        vcl::Format("%s: %d x %d", {Translate("Resize"), frame->Width(), frame->Height()}));
                } else {
                    frame->Resize(source->Width() * 2, source->Height() * 2, source->IsColor());
                    frame->Fill(0.0f);
                    // With neither alignment nor an offset, all frames would fall on the same
                    // quarter of the fine grid.
                    if (!AutoAlign && !ManualAlign && offsetX == 0.0 && offsetY == 0.0)
                        std::tie(offsetX, offsetY) = DefaultDrizzleOffset(j);
                    StepText(Translate("Drizzle"));
                    if (TestDrizzle) {
                        frame->Upsample2x(*source, -offsetX, -offsetY);
                    } else if (first) {
                        // Rotation or border copying makes the coverage differ from pixel to
                        // pixel, so it is collected in a weight image. That image is created with
                        // the first frame and shared by all later ones. In the other cases the
                        // pointer stays null, and the four values in drizzleCells_ describe the
                        // coverage.
                        if ((AutoAlign && align.MethodSolvesRotation()) || CopyMissingBorders) {
                            driftWeights_ = std::make_unique<TBWImage>();
                            driftWeights_->SetSize(frame->Width(), frame->Height());
                            driftWeights_->Fill(0.0f);
                        }
                        frame->Drizzle(*source, driftWeights_.get(), static_cast<float>(offsetX),
                                       static_cast<float>(offsetY), 0.0f, 1.0f, CopyMissingBorders);
                    } else {
                        // Sine 0 and cosine 1 mean no rotation, for frames placed without
                        // automatic alignment.
                        const float s = AutoAlign && aligned ? align.TermB : 0.0f;
                        const float c = AutoAlign && aligned ? align.TermA : 1.0f;
                        frame->Drizzle(*source, driftWeights_.get(), static_cast<float>(offsetX),
                                       static_cast<float>(offsetY), s, c, CopyMissingBorders);
                        if (CutMissingBorders) crop.AddShift(offsetX, offsetY);
                    }
                    DrizzleWeights(offsetX, offsetY, drizzleCells_);
                }
                frame->UpdateMinMax();
            }
            // 22. Save.
            if (SaveAll && !SaveFrame(*frame, frames, j)) break;
            // 23. Keep.
            if (KeepAll) KeepFrame(*frame);
            // 24. Dates and exposure.
            JDSum += CurrentJD;
            // Frames without an exposure entry add nothing to the total, so they do not disturb
            // the sum of the others.
            bool found = false;
            const double exposure = frame->Header.GetExposure(found);
            if (found) exposureSum_ += exposure;
            // Measurements are dated to the middle of the exposure: the start plus half its
            // length.
            const double midJD = CurrentJD + frame->Header.HalfExposureDays();
            if (mode == 1 && Photometry) Photometry->MeasureImage(*frame, midJD, motionX, motionY);
            // 25. Accumulate.
            if (first) {
                if (CombineEnabled) {
                    ResultName = CurrentFileName;
                    // The engine must get the frame before it is moved into result_ below. In the
                    // stored modes result_ then serves as the source for missing borders and as
                    // the image that Calculate fills at the end.
                    if (CombineStored) {
                        engine_ = std::make_unique<TSigmaMan>(frame->IsColor() ? PreprocMemoryBudgetColour()
                                                                               : PreprocMemoryBudgetMono(),
                                                              session_.TempFolder());
                        engine_->AddImage(*frame, 1.0f);
                    }
                    weightSum_ = 1.0;
                    // From here on frame is empty for the first image, so code added below this
                    // branch must not use it.
                    result_ = std::move(frame);
                } else if (mode == 1 && PhotometryStars && PhotometryStars->Count() > 0) {
                    PhotometryStars->GetItem(0)->JD = FirstJD + frame->Header.HalfExposureDays();
                }
                confirm_->StoreReference();
            } else if (CombineEnabled) {
                if (CombineStored) {
                    const int32_t code = engine_->AddImage(*frame, static_cast<float>(weight));
                    // When the engine cannot take another frame, the loop ends, but the frames
                    // stored before are still combined in FinishResult.
                    if (code != TSigmaMan::kAdded) {
                        const std::string text =
                            Translate(code == TSigmaMan::kDiskProblem ? "Insufficient disk space"
                                                                      : "Low resources error");
                        confirm_->ShowMessage(text);
                        if (IMainForm* main = ApplicationMainForm())
                            main->ShowStatusMessage(text, 1, false, 4000);
                        LogText(text);
                        vcl::UiServices().Beep();
                        break;
                    }
                } else if (CombineMaximum) {
                    result_->MaxImage(*frame);
                } else if (CombineMinimum) {
                    result_->MinImage(*frame);
                } else {
                    // Average and sum both gather a weighted sum here and differ only in the
                    // scaling in FinishResult. weightSum_ has to follow each added frame: weights
                    // of 1, 0.5 and 0.5 end at 2.
                    result_->MixImage(*frame, 1.0, weight);
                    weightSum_ += weight;
                }
            } else if (mode == 1 && PhotometryStars) {
                BatchMeasureStarList(*frame, midJD, motionX, motionY, *PhotometryStars);
            }
            // Reached only by accepted frames, since each rejection leaves the body before this
            // point. It is the divisor of a plain average and the image count in the result's
            // header.
            ++CombinedCount;
        } catch (const std::exception& error) {
            // The exception ends the loop but not the run: FinishResult still works with what was
            // combined before this frame.
            vcl::UiServices().MessageBox(Translate("ERROR"), Translate(error.what()),
                                         vcl::MB_OK | vcl::MB_ICONERROR);
            LogText(Translate("Error"));
            break;
        }
    }
    // The loop can end while a file requested ahead is still outstanding, so the opener is emptied
    // before it goes out of scope.
    opener.Drain();
    if (CutMissingBorders) crop_ = crop;
}

// Returns a new image of the first frame's size with this frame copied to its origin. The sky
// coordinates are dropped. The frame passed in has its background and out-of-range value changed,
// so the caller replaces it with the canvas.
std::unique_ptr<TAImage> TPreprocessor::FrameOnFirstCanvas(TAImage& frame) const
{
    // The canvas takes the frame's background; CopyRegionTo writes the
    // out-of-range value wherever the frame does not reach.
    auto canvas = std::make_unique<TAImage>();
    canvas->Resize(firstWidth_, firstHeight_, frame.IsColor());
    frame.UpdateBackground();
    frame.SetOutOfRangeValue(frame.Background);
    frame.CopyInfoTo(*canvas, true, false, true);
    frame.CopyRegionTo(*canvas, 0, 0, false);
    canvas->LoadStatus = frame.LoadStatus;
    canvas->SetHeaderFormat32();
    canvas->HasWcs = false;
    canvas->Header.DeleteWcsKeys();
    return canvas;
}

// Runs after the loop however it ended, and copes with an empty result_, as in photometry or when
// no frame was accepted. It releases the working data, opens the document and completes the log;
// Run shows the report afterwards.
void TPreprocessor::FinishResult(int32_t mode)
{
    if (result_ && CombineEnabled) {
        const bool anyWeight = WeightPsnr || WeightRoundness || WeightFwhm;
        // An average is divided by the sum of the weights, while a sum is brought back to the
        // level of as many full frames. Three frames with a weight sum of 2 are scaled by 1/2 for
        // the average and by 3/2 for the sum. The other modes need no scaling.
        if (anyWeight) {
            if (CombineAverage) result_->MultiplyConstant(1.0 / weightSum_);
            if (CombineSum) result_->MultiplyConstant(CombinedCount / weightSum_);
        } else if (CombineAverage && CombinedCount > 0) {
            result_->MultiplyConstant(1.0 / CombinedCount);
        }
        if (CombineStored && engine_) {
            const std::string caption = Translate(CombineSigma ? "Sigma" : "Median") + " ...";
            confirm_->SetCaption(caption);
            StepText(caption);
            vcl::UiServices().SetCursor(vcl::TCursorKind::Wait);
            engine_->OnProgress = [this](int32_t perMille) { confirm_->CombineProgress(perMille); };
            // CombineSigma is also true for Sigma+Sum, so the narrower flag has to be tested
            // first.
            const int32_t method = CombineSigmaSum ? kCombineSigmaSum
                                   : CombineSigma  ? kCombineSigmaMean
                                                   : kCombineMedian;
            engine_->Calculate(method, session_.EdSigma[kListImages], *result_);
            pixelsTotal_ = engine_->Counters().Seen.load();
            pixelsRejected_ = engine_->Counters().Rejected.load();
            countersValid_ = true;
            vcl::UiServices().SetCursor(vcl::TCursorKind::Default);
        }
    }
    // The stored frames are no longer needed and are given back before the result is processed
    // further and shown.
    engine_.reset();
    DefectMap.reset();
    // Evens out the uneven coverage of the fine grid, using whichever record RunFrames kept: the
    // weight of each pixel or the four cell sums. The low pass must follow, because it would mix
    // neighbouring cells that are not yet balanced.
    if (result_ && Drizzle) {
        if (driftWeights_)
            result_->Main->DivideImage(*driftWeights_, 0.0);
        else
            result_->BalanceQuadrants(drizzleCells_);
        if (session_.CBDrizzleLowPass) result_->ShiftHalfPixel(true);
    }
    driftWeights_.reset();
    if (result_ && CutMissingBorders && !crop_.IsEmpty())
        TAImage::CropNew(result_, crop_.CutLowX(), crop_.CutLowY(), crop_.CutHighX(), crop_.CutHighY());

    std::unique_ptr<TAstroDocument> document;
    if (result_) {
        StepText(Translate("Result image"));
        result_->Header.SetCombineInfo(CombinedCount, JDSum, allDated_, ImagesModeName, exposureSum_);
        if (ResultFloat) result_->FloatData = true;
        if (Result16Bit) result_->ClampValues(0.0f, 65535.0f);
        result_->UpdateMinMaxRounded();
        result_->SetHeaderFormat();
        // Results made only of 8-bit frames that still lie near the 8-bit range get fixed display
        // levels of 0..255. A range of 3 to 240 qualifies; one with a maximum of 60 or 5000 gets
        // automatic levels, as does a sum.
        if (allEightBit_ && !CombineSum && result_->Minimum >= -50.0f && result_->Maximum >= 100.0f &&
            result_->Maximum <= 300.0f)
            result_->SetLevels(0.0f, 255.0f, result_->Visu.CurveKind);
        else
            result_->AutoLevels();
        if (FollowMinorPlanet && result_->HasWcs) {
            double jd = 0.0, mx = 0.0, my = 0.0;
            if (result_->ObservationJD(jd)) {
                session_.MotionForImage(result_.get(), mx, my);
                // The frames were stacked on the moving object, so the coordinates taken from the
                // first frame are moved by the object's path between FirstJD and the result's own
                // observation time.
                const double minutes = (jd + GlobalOptions.Files.FITSTimeOffset / 24.0 - FirstJD) * 1440.0;
                result_->RescaleWcs(1.0, 1.0, mx * minutes, my * minutes);
            }
        }
        document = TAstroDocument::CreateFromImage(std::move(result_));
    }
    if (document) {
        document->SetFilePath(ResultName);
        document->AssignDefaultName(kNameResult);
        // Read back after the default name is assigned, so that the report names the result and
        // not the first frame's file.
        ResultName = document->FilePath;
        document->LoadAnnotationsFromHeader();
        document->SetModified(true);
    }
    aviGroup_.reset();
    avi_.reset();
    confirm_->SetProgress(0, 1, false);

    if (document) {
        TAstroDocument* shown = document.get();
        bool viewed = shown->CreateView(0, GlobalOptions.Files.Autozoom);
        if (!viewed) {
            // A view that cannot be created may be short of memory. The masters are released and
            // the view is tried once more, which means they can no longer be shown afterwards.
            FreeMasters();
            viewed = shown->CreateView(0, GlobalOptions.Files.Autozoom);
        }
        if (viewed) {
            // The document now lives with its view, and resultDocument_ merely remembers it. If
            // both attempts fail, the document is destroyed and the run has no result.
            document.release();
            resultDocument_ = shown;
        } else {
            document.reset();
        }
    }
    for (auto* master : {&BiasMaster, &DarkMaster, &FDarkMaster, &FlatMaster})
        if (ShowMasters)
            ShowOrFreeMaster(*master);
        else
            master->reset();
    // Comes after the masters so that the result ends up in front of their windows.
    if (resultDocument_) resultDocument_->ShowView();

    if (Report) {
        Log.emplace_back();
        Log.push_back(Translate("Result image") + vcl::Format(": %d/%d ", {CombinedCount, FrameCount}) +
                      LowerText(Translate("Images")) + ".");
        // The added 0.1 prevents a division by zero when no pixel was seen, and hardly changes
        // real counts: 500 rejected out of 100000 print as 0.5.
        if (CombineSigma && countersValid_)
            Log.push_back(Translate("Sigma") + ": " + Translate("Rejected pixels") +
                          vcl::Format(" = %-3.1f", {100.0 * static_cast<double>(pixelsRejected_) /
                                                    (static_cast<double>(pixelsTotal_) + 0.1)}) +
                          " %");
        Log.push_back(
            vcl::Format("%4.2f ", {static_cast<double>(platform::TickCount64() - startTicks_) / 1000.0}) +
            Translate("seconds"));
    }
    (void)mode;
}

} // namespace ov
