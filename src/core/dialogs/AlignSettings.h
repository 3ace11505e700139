#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

class TAlignOptions;

// The alignment methods, in the order of the dialog's radio buttons; the
// method number of texts and parameters is the index + 1.
enum TAlignMethod : int32_t
{
    kAlignStarShift = 0,
    kAlignStarPattern = 1,
    kAlignOneStar = 2,
    kAlignTwoStars = 3,
    kAlignCorrelation = 4,
    kAlignPlanet = 5,
    kAlignSpectrum = 6,
};
inline constexpr int32_t kAlignMethodCount = 7;

// The untranslated captions of the method buttons.
extern const std::array<std::string_view, kAlignMethodCount> kAlignMethodCaptions;

// Everything the alignment dialog's controls hold, so that the engine runs
// the same without a window (preprocessing, macros, scripts). Values kept
// within the ranges the dialog's edits allow.
struct TAlignSettings
{
    int32_t Method = kAlignStarShift;
    // Star or point positions, or the rectangle's corners, and the search radii.
    int32_t X1 = 0;
    int32_t Y1 = 0;
    int32_t X2 = 0;
    int32_t Y2 = 0;
    int32_t R1 = 50;
    int32_t R2 = 50;
    // Upper bounds of the position values (the dialog edits' maxima).
    int32_t MaxX = 19999;
    int32_t MaxY = 19999;
    bool StarShape = true;
    // Star pattern: distortion model and its order list index (0..2).
    bool Distort = false;
    int32_t OrderIndex = 1;
    // "Personalized settings" and what they hold.
    bool Custom = true;
    int32_t Stars = 30;
    int32_t Rotation = 45;
    int32_t Scale = 2;
    double Adu = 95000.0;
    double FWMin = 1.2;
    double FWMax = 14.5;
    bool Landscape = false;
    bool Log = false;

    // The values the dialog takes from the options when it is made.
    void LoadOptions(const TAlignOptions& options);
    // What OK keeps in the options: the personalized values only when they
    // are in use.
    void StoreOptions(TAlignOptions& options) const;

    // The order the star-pattern match fits: list index + 1 with the
    // distortion box, else 0.
    int32_t MatchOrder() const { return Distort ? OrderIndex + 1 : 0; }
    // True for the methods that read positions (one star, two stars,
    // correlation, spectrum).
    bool UsesPositions() const;

    // Setters that keep each value within its edit's range.
    void SetPosition(int32_t index, double value);
    void SetRadius(int32_t index, double value);
    void SetStars(double value);
    void SetRotation(double value);
    void SetScale(double value);
    void SetAdu(double value);
    void SetFWMin(double value);
    void SetFWMax(double value);
    void SetOrderIndex(double value);
};

// The compact text preprocessing keeps in its session files, e.g.
// "2 30 45 2 95000 1.2 14.5 0 0" or "4 120 340 50 800 210 50 1" or "6".
std::string GetAlignSettingsText(const TAlignSettings& settings);
// Restores the settings from such a text; false (nothing changed) when its
// first number is not a method number.
bool SetAlignSettingsText(TAlignSettings& settings, std::string_view text);

// Method number and eight values for recorded operations; the values a
// method does not use hold the unset marker.
std::array<double, 9> GetAlignParameters(const TAlignSettings& settings);
// The inverse; value 1 unset only selects the method and clears
// "Personalized settings".
void SetAlignParameters(TAlignSettings& settings, const std::array<double, 9>& values);

// The short text preprocessing shows on its alignment button.
std::string GetAlignMethodCaption(const TAlignSettings& settings);

} // namespace ov
