#pragma once

#include "base/options/TAlignOptions.h"
#include "base/options/TAnnotationOptions.h"
#include "base/options/TAtlasOptions.h"
#include "base/options/TAutocenterOptions.h"
#include "base/options/TAutofocusOptions.h"
#include "base/options/TCameraImageOptions.h"
#include "base/options/TCameraOptions.h"
#include "base/options/TCatalogOptions.h"
#include "base/options/TCoverOptions.h"
#include "base/options/TDebugOptions.h"
#include "base/options/TDemosaicOptions.h"
#include "base/options/TDomeOptions.h"
#include "base/options/TDslrOptions.h"
#include "base/options/TFileOptions.h"
#include "base/options/TFilterOptions.h"
#include "base/options/TFilterWheelOptions.h"
#include "base/options/TFocuserOptions.h"
#include "base/options/TFontOptions.h"
#include "base/options/TFormulaOptions.h"
#include "base/options/TGuideFFOptions.h"
#include "base/options/TGuideOptions.h"
#include "base/options/TImageOptions.h"
#include "base/options/TMiscOptions.h"
#include "base/options/TObservatoryOptions.h"
#include "base/options/TPlateSolveOptions.h"
#include "base/options/TPreprocessingOptions.h"
#include "base/options/TRawOptions.h"
#include "base/options/TRotatorOptions.h"
#include "base/options/TSafetyMonitorOptions.h"
#include "base/options/TSequencerOptions.h"
#include "base/options/TSoundOptions.h"
#include "base/options/TStarOptions.h"
#include "base/options/TSurveyOptions.h"
#include "base/options/TSwitchOptions.h"
#include "base/options/TTelescopeOptions.h"
#include "base/options/TTrichromyOptions.h"
#include "base/options/TWeatherOptions.h"
#include "vcl/FileDialogParams.h"
#include "vcl/KeyCodes.h"
#include "vcl/TRect.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

class TMainChild;

// The options file in the configuration folder, and the fallback file beside
// it that is read (never written) while the options file does not exist.
constexpr std::string_view OptionsFileName = "Orvetica90CfgU.ini";
constexpr std::string_view OptionsFallbackFileName = "OrveticaOldFuture.ini";

// All settings of the program, one options object per area, the folders it
// works in, and the state of one run that the windows share. Every subsystem
// reads the fields directly; the options file is read once at start
// (LoadFromIni) and written once at the end (SaveToIni). The run's state
// (editing modes, recent selections, dialog position, fonts found) is never
// stored. GUI thread only, except that worker threads may read fields.
class TOVOptions
{
public:
    // New options objects with their defaults; the two catalogue layers then
    // get their own format and magnitude limits.
    TOVOptions();

    std::string ProgramFolder;     // the running program's folder
    std::string ConfigFolderCache; // ConfigDir once computed; empty before
    std::string LanguageFolder;    // ProgramFolder + "Language/"

    // Where the next of several dialogs that open one after another goes.
    int32_t DialogTop = 0;
    int32_t DialogLeft = 0;
    // Fonts the system has; windows choose their fonts by them.
    bool HasCalibri = false;
    bool HasSegoeUI = false;
    bool HasConsolas = false;
    bool HasCourierNew = false;

    TAtlasOptions Atlas;
    TCatalogOptions Catalog1;
    TCatalogOptions Catalog2;
    TPlateSolveOptions PlateSolve;
    TObservatoryOptions Observatory;
    TFileOptions Files;
    TDslrOptions Dslr;
    TRawOptions Raw;
    TStarOptions Stars;
    TAnnotationOptions Annotation;
    TSurveyOptions Survey; // not stored
    TImageOptions Image;
    TPreprocessingOptions Preprocessing;
    TFormulaOptions Formula;
    TMaskFormulaOptions MaskFormula;

    // The mask tools of the image windows: the drawing tool (0 rectangle,
    // 1 ellipse, 2 path, 3 fill, 4 pick, 5 move, 6 brush) and how a new shape
    // combines with the mask (0 replace, 1 add, 2 subtract, 3 intersect).
    uint8_t MaskTool = 0;
    uint8_t MaskCombine = 0;
    // The image windows draw the mask's contour.
    bool ShowSelection = true;
    // 0 the mask is not shown, 1 as a layer, 2 as transparency.
    uint8_t MaskLayerView = 0;
    uint8_t BrushFigure = 0;
    int32_t BrushSize = 30;
    bool ShowGrid = false;
    bool AnnotationsVisible = true;

    TMiscOptions Misc;
    TFontOptions Fonts;
    TFilterOptions Filters;
    TCameraOptions Camera;
    TTelescopeOptions Telescope;
    TFilterWheelOptions FilterWheel;
    TFocuserOptions Focuser;
    TFocuserOptions Focuser2;
    TRotatorOptions Rotator;
    TSwitchOptions Switch;
    TSwitchOptions Switch2;
    TCoverOptions Cover;
    TSafetyMonitorOptions SafetyMonitor;
    TWeatherOptions Weather;
    TDomeOptions Dome;
    TAutofocusOptions Autofocus;
    TAutocenterOptions Autocenter;
    TSequencerOptions Sequencer;
    TGuideOptions Guide;
    TGuideFFOptions GuideFF;
    TSoundOptions Sound;
    TCameraImageOptions CameraImage;
    TDemosaicOptions Demosaic;
    TTrichromyOptions Trichromy;
    TAlignOptions Align;
    TDebugOptions Debug; // not stored

    // The cascade position of the next image window.
    int32_t CascadeIndex = 0;
    // 0 normal, 1 a further tool mode, 2 annotation tools open, 3 mask tools open.
    uint8_t EditMode = 0;
    // The last line selection (start, end) and rectangle selection made on any image.
    std::array<TPoint, 2> LastLine{};
    TRect LastRect{};
    // The four most recent rectangles, newest first; Left -1 marks an empty entry.
    std::array<TRect, 4> RecentRects{EmptyRecentRect(), EmptyRecentRect(), EmptyRecentRect(),
                                     EmptyRecentRect()};
    // x and y of the first and the second star picked, then the width and
    // height of their image (width 0: none stored).
    std::array<int32_t, 6> PickedPoints{};
    // The window of the first document while the blink dialog runs; not owned.
    TMainChild* BlinkPartner = nullptr;
    bool HideDetectionMarks = false;
    // An image, mask or blink result went through a file dialog in this run.
    bool FileDialogUsed = false;
    // The wheel zooms without a modifier key.
    bool WheelZoomMode = false;
    // Test switches: nothing sets them in a normal run; either one opens the
    // features kept for testing (the half-size display bitmap among them).
    bool TestSwitch1 = false;
    bool TestSwitch2 = false;
    // The camera window's diagnostic key chords; nothing sets it in a
    // normal run.
    bool DebugSwitch = false;
    // A value image plug-ins may set (host command 33); nothing reads it.
    int32_t PluginValue = 500;

    // Fills ProgramFolder and LanguageFolder, forgets ConfigDir, looks for the
    // fonts and sets the run's state to its initial values.
    void InitRuntime();

    // Reads every stored section from the options file (or its fallback);
    // fields without a readable value keep theirs. Then hands the switches for
    // vector code and threads to the processor services and, when the star
    // options ask for it, takes gain and noise from the observatory options.
    void LoadFromIni();
    // Writes every stored section to the options file unless it already holds
    // that text. False when the write failed; the file then keeps its old text.
    bool SaveToIni();

    // The configuration folder, computed on the first call (ConfigFolder of
    // ProductFolderName beside ProgramFolder).
    std::string ConfigDir();
    // UserFilesFolder of ProductFolderName, created on every call.
    std::string DefaultUserFilesDir() const;
    // Files.UserFilesDir when it is set and exists, else DefaultUserFilesDir.
    std::string UserFilesDir() const;

    // The user-files subfolders, UserFilesDir + name, created on every call.
    std::string LogoDir() const;
    std::string PaletteDir() const;
    std::string ConvolutionDir() const;
    std::string StarsDir() const;
    std::string HistoryDir() const;
    std::string TransferFunctionDir() const;
    std::string ObservatoryDir() const;
    std::string PreprocessingDir() const;
    std::string SequenceDir() const;
    std::string LogDir() const;
    std::string ScriptDir() const;
    std::string PlateSolveDir() const;
    std::string DemosaicDir() const;
    std::string MacroDir() const;
    std::string AnnotationDir() const;
    std::string TelescopeListDir() const;
    std::string CameraSettingsDir() const;
    std::string FormulaDir() const;
    std::string StarDatabaseDir() const;

    // Stars.Database ("StarDatabase.txt" when empty); a bare file name is
    // placed in StarDatabaseDir.
    std::string StarDatabaseFile() const;

    // The private temporary folder (PrivateTempFolder) when it exists, else
    // ConfigDir.
    std::string TempDir();
    std::string LanguageDir() const;

    bool ExtraMarksOn() const { return TestSwitch1 || TestSwitch2; }
    bool InAnnotateMode() const { return EditMode == 2; }
    bool InMaskMode() const { return EditMode == 3; }
    bool InToolMode1() const { return EditMode == 1; }

    // Stores the position of the next dialog (see also SaveFormPos and
    // RestoreFormPos, which take it from and give it to a form).
    void SetFormPos(int32_t top, int32_t left);

    // Rect becomes the newest of RecentRects; the oldest is dropped.
    void PushRecentRect(const TRect& rect);

    // Whether a wheel turn with the keys of Shift held zooms. In the wheel-zoom mode:
    // exactly when neither Shift nor Ctrl is held. Otherwise only with Ctrl:
    // alone when Misc.ZoomWithCTRL is on, with Alt when it is off.
    bool WheelZooms(vcl::TShiftState shift) const;

    // The initial folder of a file dialog: none once a dialog was used in
    // this run (FileDialogUsed), so the dialog opens where it was left; else
    // Files.SaveDir (save) or Files.OpenDir (open), falling back to
    // Files.LastOpenDir with RememberLastFolder. A folder that does not exist
    // leaves the dialog's own.
    void SetDialogInitialDir(vcl::TFileDialogParams& dialog, bool saveDialog) const;

    // The filter of the image open dialogs, every format the program reads.
    // With AllFits the FITS pattern "*.fit*" also takes ".fits" and ".fit.gz"
    // names (the image browser and the preprocessing lists).
    std::string ImageFileFilter(bool allFits) const;

    // The caption of a language's menu item for its upper-case code ("DE":
    // "&Deutsch"); "&Extra" for any other code.
    static std::string LanguageCaption(std::string_view code);

    // The noise term of star signal-to-noise estimates: read-out noise
    // squared plus dark current.
    double NoiseVariance() const;
    // The main camera's pixel size times the software binning factor (which
    // converts older binning settings on first use).
    double BinnedPixelSizeX();
    double BinnedPixelSizeY();

    // Tell the progress window that a long image operation has ended:
    // ProgressHookFull leaves it open or closed as it is, ProgressHookClear
    // closes it when it is shown.
    static void ProgressHookFull();
    static void ProgressHookClear();

private:
    static constexpr TRect EmptyRecentRect() { return TRect{-1, 0, 0, 0}; }

    std::string UserFilesSubfolder(std::string_view name) const;
    // The steps that follow reading the file: settings that other parts of
    // the program keep a copy of, or that derive from other settings.
    void ApplyLoadedOptions();
};

// The program's one options object. ResetGlobalOptions gives it back the values
// of a new object (tests start from there); its options objects keep their
// addresses, so pointers to them stay valid.
extern TOVOptions GlobalOptions;
void ResetGlobalOptions();

} // namespace ov
