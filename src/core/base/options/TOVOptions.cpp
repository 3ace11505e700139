#include "base/options/TOVOptions.h"

#include "base/options/OptionsIni.h"
#include "base/options/ProgramFolders.h"
#include "platform/Processor.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace ov {

TOVOptions GlobalOptions;

void ResetGlobalOptions()
{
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

template <auto Member, int32_t Index> constexpr TStoredSection Stored()
{
    return {
        [](const TLines& lines, TOVOptions& options) { IniReadObjectFields(lines, options.*Member, Index); },
        [](TLines& lines, const TOVOptions& options) {
            IniWriteObjectFields(lines, options.*Member, Index);
        }};
}

// The sections of the options file, in file order. The whole file holds, in
// this order: ObservatoryOptions, PlateSolveOptions1, FileOptions, DslrOptions,
// RawOptions, StarOptions, AnnotationOptions, ImageOptions,
// PreprocessingOptions, FormulaOptions, MaskFormulaOptions, AtlasOptions,
// CatalogOptions1, CatalogOptions2, MiscOptions, FontOptions, FilterOptions,
// CameraOptions, TelescopeOptions, FilterWheelOptions, FocuserOptions,
// FocuserOptions2, RotatorOptions, SwitchOptions, SwitchOptions2, CoverOptions,
// SafetyMonitorOptions, WeatherOptions, DomeOptions, AutofocusOptions,
// AutocenterOptions, SequencerOptions, GuideOptions, GuideFFOptions,
// SoundOptions, CameraImageOptions, DemosaicOptions, TrichromyOptions,
// AlignOptions; each options class takes its place here once it exists.
// clang-format off
constexpr TStoredSection kStoredSections[] = {
    Stored<&TOVOptions::Observatory, 0>(),
    Stored<&TOVOptions::Files, 0>(),
    Stored<&TOVOptions::Dslr, 0>(),
    Stored<&TOVOptions::Raw, 0>(),
    Stored<&TOVOptions::Image, 0>(),
    Stored<&TOVOptions::Preprocessing, 0>(),
    Stored<&TOVOptions::Misc, 0>(),
    Stored<&TOVOptions::Fonts, 0>(),
};
// clang-format on

bool FolderExists(const std::string& folder)
{
    std::error_code ec;
    return std::filesystem::is_directory(folder, ec);
}

} // namespace

void TOVOptions::InitRuntime()
{
    ProgramFolder = ExecutableFolder();
    LanguageFolder = ProgramFolder + "Language/";
    ConfigFolderCache.clear();
}

void TOVOptions::LoadFromIni()
{
    std::string path = ConfigDir() + std::string(OptionsFileName);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) path = ConfigDir() + std::string(OptionsFallbackFileName);
    const TLines lines = LoadStringListIfExists(path);
    for (const TStoredSection& section : kStoredSections)
        section.Read(lines, *this);
    ApplyLoadedOptions();
}

void TOVOptions::ApplyLoadedOptions()
{
    platform::SetPermitSSE(Misc.PermitSSE);
    platform::SetPermitMT(Misc.PermitMT);
}

bool TOVOptions::SaveToIni()
{
    TLines lines;
    for (const TStoredSection& section : kStoredSections)
        section.Write(lines, *this);
    return SaveStringListIfChanged(ConfigDir() + std::string(OptionsFileName), lines);
}

std::string TOVOptions::ConfigDir()
{
    if (ConfigFolderCache.empty()) ConfigFolderCache = ConfigFolder(ProductFolderName, ProgramFolder);
    return ConfigFolderCache;
}

std::string TOVOptions::DefaultUserFilesDir() const
{
    return UserFilesFolder(ProductFolderName);
}

std::string TOVOptions::UserFilesDir() const
{
    if (!Files.UserFilesDir.empty() && FolderExists(Files.UserFilesDir))
        return AddBackslash(Files.UserFilesDir);
    return DefaultUserFilesDir();
}

std::string TOVOptions::UserFilesSubfolder(std::string_view name) const
{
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

std::string TOVOptions::TempDir()
{
    const std::string temp = SystemTempFolder();
    return FolderExists(temp) ? temp : ConfigDir();
}

std::string TOVOptions::LanguageDir() const
{
    return LanguageFolder;
}

} // namespace ov
