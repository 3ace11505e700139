#pragma once

#include "base/options/TDslrOptions.h"
#include "base/options/TFileOptions.h"
#include "base/options/TFontOptions.h"
#include "base/options/TImageOptions.h"
#include "base/options/TMiscOptions.h"
#include "base/options/TObservatoryOptions.h"
#include "base/options/TPreprocessingOptions.h"
#include "base/options/TRawOptions.h"

#include <string>
#include <string_view>

namespace ov {

// The options file in the configuration folder, and the fallback file beside
// it that is read (never written) while the options file does not exist.
constexpr std::string_view OptionsFileName = "Orvetica90CfgU.ini";
constexpr std::string_view OptionsFallbackFileName = "OrveticaOldFuture.ini";

// All settings of the program, one options object per area, and the folders
// it works in. Every subsystem reads the fields directly; the options file is
// read once at start (LoadFromIni) and written once at the end (SaveToIni).
// GUI thread only, except that worker threads may read fields.
class TOVOptions
{
public:
    std::string ProgramFolder;     // the running program's folder
    std::string ConfigFolderCache; // ConfigDir once computed; empty before
    std::string LanguageFolder;    // ProgramFolder + "Language/"

    TObservatoryOptions Observatory;
    TFileOptions Files;
    TDslrOptions Dslr;
    TRawOptions Raw;
    TImageOptions Image;
    TPreprocessingOptions Preprocessing;
    TMiscOptions Misc;
    TFontOptions Fonts;

    // Fills ProgramFolder and LanguageFolder and forgets ConfigDir.
    void InitRuntime();

    // Reads every stored section from the options file (or its fallback);
    // fields without a readable value keep theirs. Then hands the switches for
    // vector code and threads to the processor services.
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

    // The system temporary folder when it exists, else ConfigDir.
    std::string TempDir();
    std::string LanguageDir() const;

private:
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
