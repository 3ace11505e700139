/*
 * Turns plate-solve options into dialog values and back, formats the dialog's texts, reads and
 * writes parameter files and picks the warning tints. The functions keep no state of their own:
 * each works on its arguments, and only the two file functions reach outside. Options from a file
 * pass through LoadOptions before they fit the edits, since reading a file does not clamp them.
 * The field calculator and the last-field caption round first and format afterwards, so text and
 * number agree.
 */
#include "astrometry/FindCenterParameters.h"

#include "astrometry/IFormFindCenter.h"
#include "base/SexagesimalTexts.h"
#include "base/options/OptionsIni.h"
#include "base/options/TPlateSolveOptions.h"
#include "platform/TextFileUTF8.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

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

} // namespace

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
    // An empty text is found in every string, so without the first test an empty edit would count
    // as already set.
    const bool alreadySet = !fieldText.empty() &&
                            LastFieldCaption(lastField).find(fieldText) != std::string::npos &&
                            tolerance <= 2.5;
    return !alreadySet;
}

std::string ParametersText(const TFindCenterValues& values, double ra, double dec,
                           const std::string& flippedText)
{
    // The integer formats need whole numbers, so the double values are rounded here; only the
    // field keeps a decimal.
    std::string text =
        vcl::Format("%4.1f +- %d%%  %d°  %dx%d  ",
                    {values.FieldX, RoundClamped(values.ErrorPerc), RoundClamped(values.MaxRot),
                     RoundClamped(values.SizeRA), RoundClamped(values.SizeDe)});
    if (values.FlippedMode == 1) text += flippedText + " , ";
    return text + RAToTextM1(ra) + " " + DecToTextM0(dec);
}

double FieldArcmin(double width, double focal)
{
    // The quotient is taken as the angle itself, without an arctangent, and comes out in tenths of
    // an arcminute: 36 mm behind 1000 mm gives 1237.68, rounded to 1238, so 123.8.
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
    // The inner maximum keeps the upper bound at 1 or more even for a processor count of 0,
    // because std::clamp requires that its bounds are not reversed.
    values.Cores = std::clamp(options.CPUCores, 1, std::max(processors, 1));
}

void SaveOptions(const TFindCenterValues& values, TPlateSolveOptions& options)
{
    options.FieldX = values.FieldX;
    // Tolerance and rotation are stored as whole numbers, so a tolerance of 2.3 is saved as 2 and
    // loads as 2 again.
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
    // With the error code, a missing or unreachable path gives false instead of an exception.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // The size is checked before loading, so a large file chosen by mistake is never read into
    // memory. Options is first written after the last failing return.
    if (error || size > kMaxPlateSolveParameterFileBytes) return false;
    const auto lines = platform::LoadStringListUTF8(path);
    if (!lines) return false;
    IniReadObjectFields(*lines, options, 0);
    return true;
}

TFindCenterTint ErrorPercTint(double percent)
{
    // The higher limit has to be tested first, as 30 percent also passes the yellow test.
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
