#include "astrometry/FindCenterParameters.h"

#include "astrometry/IFormFindCenter.h"
#include "astrometry/TSkyProvider.h"
#include "atlas/BrightStarNames.h"
#include "atlas/Constellations.h"
#include "atlas/DeepSkyLookup.h"
#include "atlas/StarDesignations.h"
#include "atlas/TGCVSCatalog.h"
#include "atlas/THDStarCatalog.h"
#include "base/Rounding.h"
#include "base/SexagesimalTexts.h"
#include "base/TextHelpers.h"
#include "base/TextParsers.h"
#include "base/options/OptionsIni.h"
#include "base/options/TPlateSolveOptions.h"
#include "platform/TextFileUTF8.h"
#include "ui/Translate.h"
#include "vcl/Format.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

namespace ov {

namespace {

// A parameter file holds one short section; anything larger is no such file.
constexpr std::uintmax_t kMaxPlateSolveParameterFileBytes = 64 * 1024;
// Ten times the arcminutes of one radian, rounded.
constexpr double kFovTenArcminPerRadian = 34380.0;

double ClampedToEditRange(double value, TFindCenterRange range)
{
    return std::clamp(value, range.Min, range.Max);
}

bool CentreTextIsCoordinates(std::string_view s)
{
    if (s.starts_with("°")) return true;
    const char c = s.front();
    return c == '+' || c == '-' || (c >= '0' && c <= '9');
}

// The named objects in the dialog's order of lookup.
bool ResolveCentreName(const std::string& s, TCentreLookup& found)
{
    double mag = 0.0;
    int32_t item = 0;
    int32_t kind = -1;
    if (FindDeepSkyObject(s, found.RA, found.Dec, mag, item, kind)) {
        if (kind >= 0 && kind < kSkyKindCount) found.Kind = SkyItemKindNames[static_cast<size_t>(kind)];
        return true;
    }
    if (FindBrightStarByName(s, found.RA, found.Dec, mag)) {
        found.Kind = Translate("Star");
        return true;
    }
    if (ConstellationLabelPosition(s, found.RA, found.Dec)) {
        found.Kind = Translate("Constellation");
        return true;
    }
    if (FindStarByConstellationDesignation(s, found.RA, found.Dec, mag) ||
        FindHDStar(s, found.RA, found.Dec, mag)) {
        found.Kind = Translate("Star");
        return true;
    }
    int32_t variable = -1;
    if (FindVariableStarByName(s, found.RA, found.Dec, mag, variable)) {
        found.Kind = Translate("Variable star");
        return true;
    }
    return false;
}

} // namespace

TCentreLookup ResolveCentreText(std::string_view text)
{
    const std::string s = UpperCaseAscii(TrimText(text));
    TCentreLookup found;
    if (s.size() < 2) return found;
    if (CentreTextIsCoordinates(s))
        found.Found = ParseRADecText(s, found.RA, found.Dec, true);
    else
        found.Found = ResolveCentreName(s, found);
    if (!found.Found) found = TCentreLookup();
    return found;
}

std::string CentreLabelText(const TCentreLookup& lookup)
{
    return RAToTextS1(lookup.RA) + "  " + DecToTextS0(lookup.Dec) + "   " + lookup.Kind;
}

std::string ImageCentreText(double ra, double dec)
{
    return RAToTextS1(ra) + " " + DecToTextS0(dec);
}

double RoundFieldSize(double field)
{
    const double scale = field < 20.0 ? 100.0 : 10.0;
    return RoundClamped(field * scale) / scale;
}

std::string LastFieldCaption(double lastField)
{
    return vcl::Format("%.5g", {RoundFieldSize(lastField)}) + " +- 2%";
}

bool LastFieldButtonEnabled(std::string_view fieldText, double tolerance, double lastField)
{
    const bool alreadySet = !fieldText.empty() &&
                            LastFieldCaption(lastField).find(fieldText) != std::string::npos &&
                            tolerance <= 2.5;
    return !alreadySet;
}

std::string ParametersText(const TFindCenterValues& values, double ra, double dec,
                           const std::string& flippedText)
{
    std::string text =
        vcl::Format("%4.1f +- %d%%  %d°  %dx%d  ",
                    {values.FieldX, RoundClamped(values.ErrorPerc), RoundClamped(values.MaxRot),
                     RoundClamped(values.SizeRA), RoundClamped(values.SizeDe)});
    if (values.FlippedMode == 1) text += flippedText + " , ";
    return text + RAToTextM1(ra) + " " + DecToTextM0(dec);
}

double FieldArcmin(double width, double focal)
{
    return RoundClamped(width / focal * kFovTenArcminPerRadian) / 10.0;
}

std::string FieldArcminText(double width, double focal)
{
    return vcl::Format("%4.1f", {FieldArcmin(width, focal)});
}

void LoadOptions(const TPlateSolveOptions& options, TFindCenterValues& values, int32_t processors)
{
    values.FieldX = ClampedToEditRange(options.FieldX, kFieldXRange);
    values.ErrorPerc = ClampedToEditRange(options.ErrorPercX, kErrorPercRange);
    values.MaxRot = ClampedToEditRange(options.ErrorRot, kMaxRotRange);
    values.PixelRatio = ClampedToEditRange(options.PixelRatio, kPixelRatioRange);
    values.FlippedMode = std::clamp(options.FlippedMode, 0, 2);
    values.Meridian = options.MeridianFlip;
    values.Cores = std::clamp(options.CPUCores, 1, std::max(processors, 1));
}

void SaveOptions(const TFindCenterValues& values, TPlateSolveOptions& options)
{
    options.FieldX = values.FieldX;
    options.ErrorPercX = RoundClamped(values.ErrorPerc);
    options.ErrorRot = RoundClamped(values.MaxRot);
    options.PixelRatio = values.PixelRatio;
    options.FlippedMode = values.FlippedMode;
    options.MeridianFlip = values.Meridian;
    options.CPUCores = values.Cores;
}

bool SavePlateSolveFile(const std::string& path, const TPlateSolveOptions& options)
{
    std::vector<std::string> lines;
    IniWriteObjectFields(lines, options, 0);
    return platform::SaveStringListUTF8(path, lines);
}

bool ReadPlateSolveFile(const std::string& path, TPlateSolveOptions& options)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxPlateSolveParameterFileBytes) return false;
    const auto lines = platform::LoadStringListUTF8(path);
    if (!lines) return false;
    IniReadObjectFields(*lines, options, 0);
    return true;
}

TFindCenterTint ErrorPercTint(double percent)
{
    if (percent >= 29.5) return TFindCenterTint::Red;
    if (percent >= 2.5) return TFindCenterTint::Yellow;
    return TFindCenterTint::None;
}

TFindCenterTint PixelRatioTint(double ratio)
{
    return ratio == 1.0 ? TFindCenterTint::None : TFindCenterTint::Red;
}

TFindCenterTint MinStarsTint(int32_t count, double percent)
{
    return TPlateSolveOptions::MinStarsAcceptable(count, percent) ? TFindCenterTint::None
                                                                  : TFindCenterTint::Red;
}

bool MeridianFlipAllowed(double maxRotation)
{
    return maxRotation < 179.5;
}

} // namespace ov
