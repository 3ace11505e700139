#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

class TAImage;
class TAutosaver;
class TBWImage;

// The syntheses of the CMY demosaic dialog, in the order of its buttons.
enum TCmyMethod : int32_t
{
    kCmy1x1 = 0,
    kCmy1x1Filtered = 1,
    kCmy2x2 = 2,
};
inline constexpr int32_t kCmyMethodCount = 3;

// The untranslated captions of the method buttons.
extern const std::array<std::string_view, kCmyMethodCount> kCmyMethodCaptions;

// What the CMY demosaic dialog holds. The dialog keeps it in the
// control-state store, and preprocessing reads it from there for every frame,
// so a run without the dialog uses what the user chose last.
struct TCmySynthSettings
{
    int32_t Method = kCmy1x1;
    // The filter pattern's phase: columns 0..1, rows 0..3 (0..1 for "2x2").
    int32_t X = 0;
    int32_t Y = 0;
    bool HighPass = false;
    bool Deinterlace = false;
    bool AdjustVisu = false;
    // Hot-pixel repair strength in percent (0 none).
    double Hot = 0.0;
    bool LowPass = false;
    bool Balance = false;
    bool Curves = false;
    double AntiAlias = 40.0;

    int32_t MaxY() const { return Method == kCmy2x2 ? 1 : 3; }
    // Selects the method; "2x2" lowers a row offset above 1 to 1.
    void SetMethod(int32_t method);

    // The values the dialog stored in Store under its control identifiers;
    // what is not there keeps its value.
    void LoadFromStore(const TAutosaver& store);
    void SaveToStore(TAutosaver& store) const;
};

// The identifiers the dialog's form and controls go by in the store.
inline constexpr std::string_view kCmyFormName = "FormCMYSynth";
inline constexpr std::array<std::string_view, kCmyMethodCount> kCmyMethodControls = {"RB1x1", "RB1x1filt",
                                                                                     "RB2x2"};

// The grey level (0..255) the method's pattern shows in cell (Column, Row)
// of its 2 x 4 grid for the offsets X, Y.
int32_t CmyExpectedLevel(int32_t method, int32_t column, int32_t row, int32_t x, int32_t y);
// The measured level shown in cell (Column, Row), the image's bottom cell row
// at the bottom: -1 when nothing was measured (Levels[0] < 0).
int32_t CmyImageCellLevel(const std::array<float, 8>& levels, int32_t column, int32_t row);
// The grey levels (60..210) of the plane's eight cell positions.
std::array<float, 8> CmyMeasureCellLevels(const TBWImage& plane);

// The method's caption + "  X Y  hot anti-alias", e.g. "1x1  0 1  0 40".
std::string GetCmySettingsText(const TCmySynthSettings& settings);

// Dest (colour, of the source's size) from the raw plane with the settings.
void CCDSynthesis(const TCmySynthSettings& settings, TAImage& dest, const TBWImage& source);

} // namespace ov
