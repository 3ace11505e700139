/*
 * Keeps the alignment settings within their ranges and converts them to and from three outside
 * forms: the program options, a compact text and a list of nine numbers. The setters do the
 * rounding and clamping, and the readers of all three forms pass their numeric fields through
 * them. Text and list share the field order, but the text is shortened where values do not apply,
 * while the list marks them unset. Writers and readers must therefore change together, or stored
 * settings will be read into the wrong fields.
 */
#include "dialogs/AlignSettings.h"

#include "base/Sentinels.h"
#include "base/TextParsers.h"
#include "base/options/TAlignOptions.h"
#include "ui/Translate.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <span>

namespace ov {

// Indexed by the method number in GetAlignMethodCaption, so the order must follow TAlignMethod.
const std::array<std::string_view, kAlignMethodCount> kAlignMethodCaptions = {
    "Star pattern (translation only)",
    "Star pattern (translation+rotation)",
    "One star",
    "Two stars",
    "Correlation",
    "Planet",
    "Spectrum",
};

namespace {

constexpr int32_t kOrderCount = 3;
constexpr int32_t kParameterMaxPosition = 29999;

int32_t RoundWithin(double value, int32_t lo, int32_t hi)
{
    return std::clamp(RoundClamped(value), lo, hi);
}

bool IsStarPattern(int32_t method)
{
    return method == kAlignStarShift || method == kAlignStarPattern;
}

// Compares exactly with the marker, so it must be asked before a value is rounded or clamped.
bool IsSet(double value)
{
    return value != kUnsetParam;
}

// "Personalized settings" from values 1..7 of a text or parameter list;
// value 7 is the order when Distort.
void SetPersonalized(TAlignSettings& s, const std::array<double, 9>& v, bool distort)
{
    s.Custom = true;
    s.SetStars(v[1]);
    s.SetRotation(v[2]);
    s.SetScale(v[3]);
    s.SetAdu(v[4]);
    s.SetFWMin(v[5]);
    s.SetFWMax(v[6]);
    s.Distort = distort;
    // The stored value is the order, not the list index: 3 gives index 2, and MatchOrder turns it
    // back into 3. Without distortion the old index is kept.
    if (distort) s.SetOrderIndex(RoundClamped(v[7]) - 1);
}

} // namespace

bool TAlignSettings::UsesPositions() const
{
    return Method == kAlignOneStar || Method == kAlignTwoStars || Method == kAlignCorrelation ||
           Method == kAlignSpectrum;
}

// Even indices are X and odd ones Y, in the order X1, Y1, X2, Y2. The value is clamped to the
// current MaxX or MaxY, so callers must set the bounds first.
void TAlignSettings::SetPosition(int32_t index, double value)
{
    const bool isX = index % 2 == 0;
    const int32_t v = RoundWithin(value, 0, isX ? MaxX : MaxY);
    int32_t* fields[4] = {&X1, &Y1, &X2, &Y2};
    *fields[std::clamp(index, 0, 3)] = v;
}

void TAlignSettings::SetRadius(int32_t index, double value)
{
    (index == 0 ? R1 : R2) = RoundWithin(value, 8, 5000);
}

void TAlignSettings::SetStars(double value)
{
    Stars = RoundWithin(value, 2, 100);
}

void TAlignSettings::SetRotation(double value)
{
    Rotation = RoundWithin(value, 1, 180);
}

void TAlignSettings::SetScale(double value)
{
    Scale = RoundWithin(value, 1, 50);
}

void TAlignSettings::SetAdu(double value)
{
    Adu = std::clamp(value, 1.0, 1e12);
}

void TAlignSettings::SetFWMin(double value)
{
    FWMin = std::clamp(value, 1.0, 10.0);
}

void TAlignSettings::SetFWMax(double value)
{
    FWMax = std::clamp(value, 2.0, 100.0);
}

void TAlignSettings::SetOrderIndex(double value)
{
    OrderIndex = RoundWithin(value, 0, kOrderCount - 1);
}

// Method, positions and Custom are left alone. The single radius option sets both R1 and R2.
void TAlignSettings::LoadOptions(const TAlignOptions& options)
{
    SetStars(options.Stars);
    SetRotation(options.RotationMax);
    SetScale(options.ScaleMax);
    SetAdu(options.ADUMax);
    SetFWMax(options.FWHMax);
    SetFWMin(options.FWHMin);
    Log = options.LogFile;
    SetRadius(0, options.Radius);
    SetRadius(1, options.Radius);
    Distort = options.Distortions;
    SetOrderIndex(options.Order);
}

void TAlignSettings::StoreOptions(TAlignOptions& options) const
{
    if (Custom) {
        options.Stars = Stars;
        options.RotationMax = Rotation;
        options.ScaleMax = Scale;
        options.ADUMax = Adu;
        options.FWHMax = FWMax;
        options.FWHMin = FWMin;
    }
    options.Distortions = Distort;
    options.Order = OrderIndex;
    // Only the first radius is kept: R1 40 and R2 90 come back from LoadOptions as 40 and 40.
    options.Radius = R1;
}

std::string GetAlignSettingsText(const TAlignSettings& s)
{
    std::string text = std::to_string(s.Method + 1);
    if (s.UsesPositions()) {
        // All seven values are written for each method that uses positions, even for one star, so
        // the reader can use fixed places.
        for (const int32_t v : {s.X1, s.Y1, s.R1, s.X2, s.Y2, s.R2, s.StarShape ? 1 : 0})
            text += " " + std::to_string(v);
    } else if (IsStarPattern(s.Method) && s.Custom) {
        // The saturation level is written without an exponent: a reader of
        // "1E+006" would take two numbers and shift every later field.
        text += " " + std::to_string(s.Stars) + " " + std::to_string(s.Rotation) + " " +
                std::to_string(s.Scale) + " " + vcl::FloatToStr(s.Adu) +
                vcl::Format(" %.6g %.6g", {s.FWMin, s.FWMax}) + " " + std::to_string(s.MatchOrder()) + " " +
                (s.Landscape ? "1" : "0");
    }
    return text;
}

bool SetAlignSettingsText(TAlignSettings& s, std::string_view text)
{
    // Starts as zeros, so a number missing from the text reads as 0 and the setters lift it to
    // their minimum. "2 50" thus gives 50 stars but rotation 1, scale 1 and a saturation level of
    // 1, not the defaults.
    std::array<double, 9> n{};
    const int32_t count = ParseNumbers(text, n, false, false);
    const int32_t method = RoundClamped(n[0]) - 1;
    // Checked before the first write to the settings, which keeps them unchanged for a rejected
    // text.
    if (method < 0 || method >= kAlignMethodCount) return false;
    if (IsStarPattern(method)) {
        // A method number alone means that the personalized settings were off when the text was
        // written.
        if (count > 1) {
            SetPersonalized(s, n, n[7] > 0.5);
            s.Landscape = n[8] > 0.5 && count == 9;
        } else {
            s.Custom = false;
        }
    } else if (method != kAlignPlanet && count > 1) {
        // Each point takes three numbers, X, Y and radius, so the second starts at n[4]. The
        // positions are clamped to the bounds in force: with MaxX 19999 a stored 25000 becomes
        // 19999.
        for (int32_t i = 0; i < 2; ++i) {
            s.SetPosition(2 * i, n[1 + 3 * i]);
            s.SetPosition(2 * i + 1, n[2 + 3 * i]);
            s.SetRadius(i, n[3 + 3 * i]);
        }
        // A text too short to hold the eighth number turns StarShape on.
        s.StarShape = n[7] > 0.5 || count < 8;
    }
    s.Method = method;
    return true;
}

std::array<double, 9> GetAlignParameters(const TAlignSettings& s)
{
    std::array<double, 9> v;
    // What is not assigned below stays unset. For a star pattern without Custom that includes
    // value 1, from which SetAlignParameters knows to clear Custom again.
    v.fill(kUnsetParam);
    v[0] = s.Method + 1;
    if (IsStarPattern(s.Method) && s.Custom) {
        v[1] = s.Stars;
        v[2] = s.Rotation;
        v[3] = s.Scale;
        v[4] = s.Adu;
        v[5] = s.FWMin;
        v[6] = s.FWMax;
        v[7] = s.MatchOrder();
        v[8] = s.Method == kAlignStarPattern && s.Landscape ? 1.0 : 0.0;
    } else if (s.UsesPositions()) {
        v[1] = s.X1;
        v[2] = s.Y1;
        v[3] = s.R1;
        v[4] = s.X2;
        v[5] = s.Y2;
        v[6] = s.R2;
        if (s.Method == kAlignOneStar || s.Method == kAlignTwoStars) v[7] = s.StarShape ? 1.0 : 0.0;
    }
    return v;
}

void SetAlignParameters(TAlignSettings& s, const std::array<double, 9>& v)
{
    // An unknown method number is clamped, not refused as in the text form: 12 selects the last
    // method, Spectrum.
    s.Method = RoundWithin(v[0] - 1.0, 0, kAlignMethodCount - 1);
    if (!IsSet(v[1])) {
        s.Custom = false;
        return;
    }
    if (IsStarPattern(s.Method)) {
        SetPersonalized(s, v, IsSet(v[7]) && v[7] > 0.5);
        s.Landscape = IsSet(v[8]) && v[8] > 0.5;
    } else if (s.UsesPositions()) {
        // Widened first because the size of the image is not known here, and SetPosition would
        // otherwise cut the values to bounds left by an earlier document.
        s.MaxX = s.MaxY = kParameterMaxPosition;
        for (int32_t i = 0; i < 2; ++i) {
            s.SetPosition(2 * i, v[1 + 3 * i]);
            s.SetPosition(2 * i + 1, v[2 + 3 * i]);
            s.SetRadius(i, v[3 + 3 * i]);
        }
        // Correlation and spectrum leave value 7 unset, so StarShape keeps its state for them.
        if (s.Method == kAlignOneStar || s.Method == kAlignTwoStars) s.StarShape = IsSet(v[7]) && v[7] > 0.5;
    }
}

std::string GetAlignMethodCaption(const TAlignSettings& s)
{
    switch (s.Method) {
    case kAlignStarShift:
        return Translate("Star pattern");
    case kAlignStarPattern:
        return Translate("Star pattern") + " + " + Translate("Rotate");
    default:
        break;
    }
    // Needs Method within 0 to 6, which both SetAlignSettingsText and SetAlignParameters ensure.
    // The two star patterns have returned by now with shorter captions of their own.
    std::string caption = Translate(kAlignMethodCaptions[static_cast<size_t>(s.Method)]);
    if (s.Method == kAlignOneStar) return caption + vcl::Format(": X,Y = %d,%d", {s.X1, s.Y1});
    if (s.Method == kAlignPlanet) return caption;
    return caption + vcl::Format(": X,Y = %d,%d  %d,%d", {s.X1, s.Y1, s.X2, s.Y2});
}

} // namespace ov
