/*
 * Ties the separate option objects into one global set, loads and saves them, and answers
 * questions that need several of them, such as folders, wheel zooming and file filters.
 * InitRuntime has to run before LoadFromIni, because the configuration folder is worked out from
 * ProgramFolder. Loading runs the section table over the file's lines and then applies the results
 * to the platform switches and the star settings; saving runs the same table the other way. The
 * folder methods build on UserFilesDir, which falls back to a default.
 */
#include "base/options/TOVOptions.h"

#include "base/ImageProgressHook.h"
#include "base/options/OptionsIni.h"
#include "base/options/ProgramFolders.h"
#include "platform/Processor.h"
#include "vcl/FontFaces.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace ov {

TOVOptions GlobalOptions;

void ResetGlobalOptions()
{
    // Assigns in place, so references to GlobalOptions stay valid. The new object has not been
    // through InitRuntime, so call that again before using the folders.
    GlobalOptions = TOVOptions();
}

namespace {

using TLines = std::vector<std::string>;

// How the options file reads and writes one stored options object.
struct TStoredSection
{
    void (*Read)(const TLines& lines, TOVOptions& options);
    void (*Write)(TLines& lines, const TOVOptions& options);
};

// Member and Index are template arguments, so the lambdas capture nothing and convert to plain
// function pointers. Index lets the reader and writer tell apart objects such as Catalog1 (1) and
// Catalog2 (2).
template <auto Member, int32_t Index> constexpr TStoredSection Stored()
{
    return {
        [](const TLines& lines, TOVOptions& options) { IniReadObjectFields(lines, options.*Member, Index); },
        [](TLines& lines, const TOVOptions& options) {
            IniWriteObjectFields(lines, options.*Member, Index);
        }};
}

// The sections of the options file, in file order. Survey and Debug are never
// stored: each run starts from their defaults.
// clang-format off
constexpr TStoredSection kStoredSections[] = {
    Stored<&TOVOptions::Observatory, 0>(),
    Stored<&TOVOptions::PlateSolve, 1>(),
    Stored<&TOVOptions::Files, 0>(),
    Stored<&TOVOptions::Dslr, 0>(),
    Stored<&TOVOptions::Raw, 0>(),
    Stored<&TOVOptions::Stars, 0>(),
    Stored<&TOVOptions::Annotation, 0>(),
    Stored<&TOVOptions::Image, 0>(),
    Stored<&TOVOptions::Preprocessing, 0>(),
    Stored<&TOVOptions::Formula, 0>(),
    Stored<&TOVOptions::MaskFormula, 0>(),
    Stored<&TOVOptions::Atlas, 0>(),
    Stored<&TOVOptions::Catalog1, 1>(),
    Stored<&TOVOptions::Catalog2, 2>(),
    Stored<&TOVOptions::Misc, 0>(),
    Stored<&TOVOptions::Fonts, 0>(),
    Stored<&TOVOptions::Filters, 0>(),
    Stored<&TOVOptions::Camera, 0>(),
    Stored<&TOVOptions::Telescope, 0>(),
    Stored<&TOVOptions::FilterWheel, 0>(),
    Stored<&TOVOptions::Focuser, 0>(),
    Stored<&TOVOptions::Focuser2, 2>(),
    Stored<&TOVOptions::Rotator, 0>(),
    Stored<&TOVOptions::Switch, 0>(),
    Stored<&TOVOptions::Switch2, 2>(),
    Stored<&TOVOptions::Cover, 0>(),
    Stored<&TOVOptions::SafetyMonitor, 0>(),
    Stored<&TOVOptions::Weather, 0>(),
    Stored<&TOVOptions::Dome, 0>(),
    Stored<&TOVOptions::Autofocus, 0>(),
    Stored<&TOVOptions::Autocenter, 0>(),
    Stored<&TOVOptions::Sequencer, 0>(),
    Stored<&TOVOptions::Guide, 0>(),
    Stored<&TOVOptions::GuideFF, 0>(),
    Stored<&TOVOptions::Sound, 0>(),
    Stored<&TOVOptions::CameraImage, 0>(),
    Stored<&TOVOptions::Demosaic, 0>(),
    Stored<&TOVOptions::Trichromy, 0>(),
    Stored<&TOVOptions::Align, 0>(),
};
// clang-format on
static_assert(std::size(kStoredSections) == 39);

bool FolderExists(const std::string& folder)
{
    // With an error code the call doesn't throw; a missing path, a plain file or a failed query
    // all give false.
    std::error_code ec;
    return std::filesystem::is_directory(folder, ec);
}

} // namespace

TOVOptions::TOVOptions()
{
    // The two catalogues start out different, so these values can't come from defaults shared by a
    // class.
    Catalog1.FormatID = 3;
    Catalog1.MaxMag = 16.0;
    Catalog2.FormatID = 0;
    Catalog2.MinMag = 6.0;
}

void TOVOptions::InitRuntime()
{
    // Set first because ConfigDir passes it on. The language folder is appended without a
    // separator, so this path must already end in one.
    ProgramFolder = ExecutableFolder();
    LanguageFolder = ProgramFolder + "Language/";
    // Forces the next ConfigDir call to work out the folder again from the new ProgramFolder.
    ConfigFolderCache.clear();

    // A face counts as there when asking for it gives it or its metric-compatible stand-in.
    HasCalibri = vcl::FontFaceInstalled("Calibri");
    HasSegoeUI = vcl::FontFaceInstalled("Segoe UI");
    HasConsolas = vcl::FontFaceInstalled("Consolas");
    HasCourierNew = vcl::FontFaceInstalled("Courier New");

    // Session state from here on: these members are in no stored section, so each call starts them
    // afresh.
    EditMode = 0;
    ShowSelection = true;
    MaskLayerView = 0;
    MaskTool = 0;
    MaskCombine = 0;
    BrushFigure = 0;
    BrushSize = 30;
    ShowGrid = false;
    AnnotationsVisible = true;
    HideDetectionMarks = false;
    FileDialogUsed = false;
    WheelZoomMode = false;
    TestSwitch1 = false;
    TestSwitch2 = false;
    DebugSwitch = false;
    PluginValue = 500;
    CascadeIndex = 0;
    LastRect = TRect{};
    LastLine = {};
    RecentRects.fill(EmptyRecentRect());
    PickedPoints = {};
}

void TOVOptions::LoadFromIni()
{
    std::string path = ConfigDir() + std::string(OptionsFileName);
    std::error_code ec;
    // The fallback is read only while the main file is missing. SaveToIni writes the main name, so
    // after a successful save the fallback is no longer consulted.
    if (!std::filesystem::exists(path, ec)) path = ConfigDir() + std::string(OptionsFallbackFileName);
    const TLines lines = LoadStringListIfExists(path);
    for (const TStoredSection& section : kStoredSections)
        section.Read(lines, *this);
    // Must follow the loop, since it uses values from the Misc, Stars and Observatory sections
    // together.
    ApplyLoadedOptions();
}

void TOVOptions::ApplyLoadedOptions()
{
    platform::SetPermitSSE(Misc.PermitSSE);
    platform::SetPermitMT(Misc.PermitMT);
    // Copies one way, from observatory to stars. The copies replace the loaded star values and are
    // saved with the Stars section next time.
    if (Stars.StarSNFromObservatory) {
        Stars.SNGain = Observatory.SNGain;
        Stars.SNReadout = Observatory.SNReadout;
        Stars.SNDarkCurrent = Observatory.SNDarkCurrent;
    }
}

bool TOVOptions::SaveToIni()
{
    // Starts empty rather than from the existing file, so the list holds just what the sections
    // write.
    TLines lines;
    for (const TStoredSection& section : kStoredSections)
        section.Write(lines, *this);
    return SaveStringListIfChanged(ConfigDir() + std::string(OptionsFileName), lines);
}

std::string TOVOptions::ConfigDir()
{
    // Worked out on first use and then kept, which is why this method isn't const.
    if (ConfigFolderCache.empty()) ConfigFolderCache = ConfigFolder(ProductFolderName, ProgramFolder);
    return ConfigFolderCache;
}

std::string TOVOptions::DefaultUserFilesDir() const
{
    return UserFilesFolder(ProductFolderName);
}

std::string TOVOptions::UserFilesDir() const
{
    // A chosen folder that doesn't exist at the moment, such as one on an unplugged drive, is
    // passed over but stays in the settings.
    if (!Files.UserFilesDir.empty() && FolderExists(Files.UserFilesDir))
        return AddBackslash(Files.UserFilesDir);
    return DefaultUserFilesDir();
}

std::string TOVOptions::UserFilesSubfolder(std::string_view name) const
{
    // The name brings its own trailing slash, so callers can append a file name directly. Despite
    // being const, this touches the disk through ForceFolder.
    std::string folder = UserFilesDir() + std::string(name);
    ForceFolder(folder);
    return folder;
}

std::string TOVOptions::LogoDir() const
{
    return UserFilesSubfolder("Logo/");
}
std::string TOVOptions::PaletteDir() const
{
    return UserFilesSubfolder("Palette/");
}
std::string TOVOptions::ConvolutionDir() const
{
    return UserFilesSubfolder("Convolution/");
}
std::string TOVOptions::StarsDir() const
{
    return UserFilesSubfolder("Stars/");
}
std::string TOVOptions::HistoryDir() const
{
    return UserFilesSubfolder("History/");
}
std::string TOVOptions::TransferFunctionDir() const
{
    return UserFilesSubfolder("TransferFunction/");
}
std::string TOVOptions::ObservatoryDir() const
{
    return UserFilesSubfolder("Observatory/");
}
std::string TOVOptions::PreprocessingDir() const
{
    return UserFilesSubfolder("Preprocessing/");
}
std::string TOVOptions::SequenceDir() const
{
    return UserFilesSubfolder("Sequence/");
}
std::string TOVOptions::LogDir() const
{
    return UserFilesSubfolder("Log/");
}
std::string TOVOptions::ScriptDir() const
{
    return UserFilesSubfolder("Script/");
}
std::string TOVOptions::PlateSolveDir() const
{
    return UserFilesSubfolder("PlateSolve/");
}
std::string TOVOptions::DemosaicDir() const
{
    return UserFilesSubfolder("Demosaic/");
}
std::string TOVOptions::MacroDir() const
{
    return UserFilesSubfolder("Macro/");
}
std::string TOVOptions::AnnotationDir() const
{
    return UserFilesSubfolder("Annotation/");
}
std::string TOVOptions::TelescopeListDir() const
{
    return UserFilesSubfolder("TelescopeList/");
}
std::string TOVOptions::CameraSettingsDir() const
{
    return UserFilesSubfolder("CameraSettings/");
}
std::string TOVOptions::FormulaDir() const
{
    return UserFilesSubfolder("Formula/");
}
std::string TOVOptions::StarDatabaseDir() const
{
    return UserFilesSubfolder("StarDatabase/");
}

std::string TOVOptions::StarDatabaseFile() const
{
    const std::string name = Stars.Database.empty() ? std::string("StarDatabase.txt") : Stars.Database;
    // A name with a slash counts as a path and is returned as it is; "my.txt" goes into the star
    // database folder instead.
    if (name.find('/') != std::string::npos) return name;
    return StarDatabaseDir() + name;
}

std::string TOVOptions::TempDir()
{
    const std::string temp = PrivateTempFolder();
    // Falls back to the configuration folder when the private temporary folder isn't there.
    return FolderExists(temp) ? temp : ConfigDir();
}

std::string TOVOptions::LanguageDir() const
{
    return LanguageFolder;
}

void TOVOptions::SetFormPos(int32_t top, int32_t left)
{
    DialogTop = top;
    DialogLeft = left;
}

void TOVOptions::PushRecentRect(const TRect& rect)
{
    // Shifts from the back so that no slot is overwritten before it is copied. Pushing D onto A,
    // B, C gives D, A, B; the oldest drops out.
    std::copy_backward(RecentRects.begin(), RecentRects.end() - 1, RecentRects.end());
    RecentRects.front() = rect;
}

bool TOVOptions::WheelZooms(vcl::TShiftState shift) const
{
    const bool ctrl = shift.Contains(vcl::ssCtrl);
    // In wheel-zoom mode the bare wheel zooms, and holding Ctrl or Shift suspends it.
    if (WheelZoomMode) return !ctrl && !shift.Contains(vcl::ssShift);
    if (!ctrl) return false;
    // Ctrl is down here. With ZoomWithCTRL on, Ctrl alone zooms and adding Alt stops it; with it
    // off, Ctrl and Alt are needed together.
    return Misc.ZoomWithCTRL != shift.Contains(vcl::ssAlt);
}

void TOVOptions::SetDialogInitialDir(vcl::TFileDialogParams& dialog, bool saveDialog) const
{
    // The configured folder applies only until FileDialogUsed is set; after that the field is
    // cleared.
    if (FileDialogUsed) {
        dialog.InitialDir.clear();
        return;
    }
    std::string folder = saveDialog ? Files.SaveDir : Files.OpenDir;
    // The last open folder also serves save dialogs when SaveDir is empty. If the result doesn't
    // exist, InitialDir keeps its previous value.
    if (folder.empty() && Files.RememberLastFolder) folder = Files.LastOpenDir;
    if (!folder.empty() && FolderExists(folder)) dialog.InitialDir = folder;
}

std::string TOVOptions::ImageFileFilter(bool allFits) const
{
    // Entries alternate caption and patterns, separated by bars. Inserting one shifts the position
    // of those after it, which matters to code that selects a filter by number.
    std::string filter = allFits ? "FITS  *.fit;*.fts;*.fits;*.fz|*.fit*;*.fts;*.fz"
                                 : "FITS  *.fit;*.fts;*.fits;*.fz|*.fit;*.fts;*.fits;*.fz";
    filter += "|PNG  *.png|*.png";
    filter += "|JPEG  *.jpg|*.jpg;*.jpeg";
    // The extension list serves as both caption and pattern, so it must not contain a bar.
    filter += "|DSLR RAW  " + Dslr.FileExtensions + "|" + Dslr.FileExtensions;
    filter += "|Custom RAW  " + Raw.FileExt + "|" + Raw.FileExt;
    filter += "|TIFF  *.tif|*.tif;*.tiff";
    filter += "|HDR, EXR  *.hdr;*.exr|*.hdr;*.exr";
    filter += "|GIF  *.gif|*.gif";
    filter += "|PSD  *.psd|*.psd";
    filter += "|PPM, PGM, PBM  *.ppm;*.pgm;*pbm|*.ppm;*.pgm;*pbm";
    filter += "|BMP  *.bmp|*.bmp";
    filter += "|AVI, SER  *.avi;*.ser|*.avi;*.ser";
    filter += "|TGA  *.tga|*.tga";
    filter += "|SBIG  *.st*;*.sb*;*.r;*.g;*.b;*.0*;*.1*|*.st*;*.sb*;*.r;*.g;*.b;*.0*;*.1*";
    filter += "|PixCel  *.255;*.237|*.255;*.237";
    filter += "|HISIS  *.pic|*.pic";
    filter += "|ASCII  *.txt|*.txt";
    filter += "|DTA  *.img|*.img";
    filter += "|Cookbook   *.pix;*.p1-3;*.pa-b|*.pix;*.p1;*.pa";
    filter += "|Lynxx, Electrim  *.ccd;*.lnx;*.elm;*.tif|*.lnx;*.ccd;*.elm;*.tif";
    filter += "|All files,  *.*|*.*";
    return filter;
}

std::string TOVOptions::LanguageCaption(std::string_view code)
{
    struct TLanguage
    {
        std::string_view Code;
        std::string_view Caption;
    };
    static constexpr TLanguage kLanguages[] = {
        {"BE", "&België"},    {"CZ", "&Ceska"},    {"DE", "&Deutsch"},    {"DK", "&Dansk"},
        {"EN", "&English"},   {"ES", "&Español"},  {"FR", "&Français"},   {"IT", "&Italiano"},
        {"PT", "&Português"}, {"PL", "&Polski"},   {"HU", "&Magyar"},     {"NL", "&Nederlands"},
        {"NO", "&Norsk"},     {"RO", "&Romanian"}, {"SL", "&Slovencina"}, {"FI", "&Suomi"},
        {"SE", "&Svenska"},   {"TK", "&Türkçe"},   {"JP", "&Nihongo"},
    };
    // The match is exact and case-sensitive: "EN" gives "&English", while "en" falls through to
    // "&Extra".
    for (const TLanguage& language : kLanguages)
        if (language.Code == code) return std::string(language.Caption);
    return "&Extra";
}

double TOVOptions::NoiseVariance() const
{
    // Readout noise is squared because independent noise adds as variance; dark current enters
    // directly, as a Poisson count's variance equals its mean. Readout 3 and dark current 0.5 give
    // 9.5.
    return Stars.SNReadout * Stars.SNReadout + Stars.SNDarkCurrent;
}

double TOVOptions::BinnedPixelSizeX()
{
    // A pixel size of 3.8 with a binning factor of 2 gives 7.6.
    return Camera.PixelSizeX * CameraImage.BinningFactor();
}

double TOVOptions::BinnedPixelSizeY()
{
    return Camera.PixelSizeY * CameraImage.BinningFactor();
}

void TOVOptions::ProgressHookFull()
{
    // Differs from ProgressHookClear only in the last two arguments, -1 here and 0 there.
    ImageProgress(1, 1, -1, -1);
}

void TOVOptions::ProgressHookClear()
{
    ImageProgress(1, 1, 0, 0);
}

} // namespace ov
