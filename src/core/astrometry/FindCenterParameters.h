#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

class TPlateSolveOptions;
struct TFindCenterValues;

// The rules of the plate-solve dialog and the field-of-view calculator that
// need no window: the one-line summary, the ranges of the edits, the
// parameter files and the warning tints. Where the typed centre lies needs
// the catalogues: CentreLookup.h in the atlas.

// The edits' bounds (value, minimum, maximum of the dialog's table).
struct TFindCenterRange
{
    double Min;
    double Max;
};
inline constexpr TFindCenterRange kSizeRARange{0.5, 360.0};
inline constexpr TFindCenterRange kSizeDeRange{0.5, 180.0};
inline constexpr TFindCenterRange kFieldXRange{5.0, 600.0};
inline constexpr TFindCenterRange kErrorPercRange{2.0, 70.0};
inline constexpr TFindCenterRange kMinStarsRange{4.0, 20.0};
inline constexpr TFindCenterRange kCoresRange{1.0, 20.0};
inline constexpr TFindCenterRange kMaxRotRange{5.0, 180.0};
inline constexpr TFindCenterRange kPixelRatioRange{0.5, 2.0};
inline constexpr TFindCenterRange kFocalRange{10.0, 100000.0};
inline constexpr TFindCenterRange kSensorWidthRange{1.0, 100.0};

// The file dialogs' filter of parameter files.
inline constexpr const char* kPlateSolveFileFilter = "Plate solve files, *.txt|*.txt";

// What "Get from image" writes: RAToTextS1, a blank, DecToTextS0.
std::string ImageCentreText(double ra, double dec);

// Rounded to 2 decimals below 20 arcminutes, to 1 decimal from 20 on.
double RoundFieldSize(double field);
// Format("%.5g") of the rounded field + " +- 2%".
std::string LastFieldCaption(double lastField);
// The last-field button is needed unless the field edit's text is part of
// its caption and the tolerance is at most 2.5 percent.
bool LastFieldButtonEnabled(std::string_view fieldText, double tolerance, double lastField);

// "%4.1f +- %d%%  %d°  %dx%d  " of field, tolerance, rotation and the two
// sizes, then FlippedText + " , " when Flipped is chosen, then RAToTextM1 and
// DecToTextM0 of the centre with a blank between.
std::string ParametersText(const TFindCenterValues& values, double ra, double dec,
                           const std::string& flippedText);

// The horizontal field in arcminutes of a sensor Width mm wide behind Focal
// mm, rounded to 0.1.
double FieldArcmin(double width, double focal);
// Format("%4.1f") of FieldArcmin.
std::string FieldArcminText(double width, double focal);

// The options' field, tolerance, rotation, ratio, flip mode, meridian flips
// and threads into the dialog's values, each clamped into its edit's range
// (threads to at most Processors) and the whole numbers rounded.
void LoadOptions(const TPlateSolveOptions& options, TFindCenterValues& values, int32_t processors);
// The same values back into the options.
void SaveOptions(const TFindCenterValues& values, TPlateSolveOptions& options);

// A parameter file: the one section PlateSolveOptions of the options text.
// False when it cannot be written (an older file then keeps its text).
bool SavePlateSolveFile(const std::string& path, const TPlateSolveOptions& options);
// The fields the file holds into Options; unknown keys and bad values are
// skipped. False, Options untouched, when it is no readable regular file.
bool ReadPlateSolveFile(const std::string& path, TPlateSolveOptions& options);

// The warning tints of the edits.
enum class TFindCenterTint : uint8_t
{
    None,
    Yellow,
    Red
};
// Yellow from 2.5 percent, red from 29.5.
TFindCenterTint ErrorPercTint(double percent);
// Red unless exactly 1.
TFindCenterTint PixelRatioTint(double ratio);
// Red unless the star count is accepted with the tolerance.
TFindCenterTint MinStarsTint(int32_t count, double percent);
// "Allow meridian flips" is offered below a maximum rotation of 179.5.
bool MeridianFlipAllowed(double maxRotation);

} // namespace ov
