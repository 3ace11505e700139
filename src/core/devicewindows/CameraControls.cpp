/*
 * Turns what the camera window holds (typed text, driver data, options, a selection) into checked
 * values and display strings. Apart from the stepper and the binning lists, these are free
 * functions that keep no state: SubframeFromSelection gets its memory from the caller, and
 * TintButtonGlyph paints the bitmap handed to it. The helpers at the top bound indices, counts and
 * conversions, so odd option or driver numbers cannot run past a list. A held step button goes
 * through Press, then RepeatDue and Repeat on each tick, until Release.
 */
#include "devicewindows/CameraControls.h"

#include "base/options/TCameraOptions.h"
#include "devices/CameraDriverTypes.h"
#include "documents/uAstroDoc.h"
#include "ui/NumEditLogic.h"
#include "vcl/Format.h"
#include "vcl/TBitmap.h"
#include "vcl/Utf8.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace ov {

namespace {

constexpr double kSmallestExposure = 0.00001;

// Percent with one decimal, truncated toward zero.
double TruncatedPercent(double fraction)
{
    // 0.12345 becomes 123.45, is cut to 123 and gives 12.3.
    return std::trunc(fraction * 1000.0) / 10.0;
}

// An empty list needs its own case: the upper bound would be -1, below the lower bound, which
// std::clamp does not allow. The 0 returned then points at no entry.
int32_t ClampedIndex(int32_t index, const std::vector<std::string>& list)
{
    return list.empty() ? 0 : std::clamp(index, 0, static_cast<int32_t>(list.size()) - 1);
}

// The count is held to 0..N, so a wrong count from a driver cannot move the end iterator outside
// the array.
template <size_t N>
std::vector<std::string> FirstNames(const std::array<std::string, N>& names, int32_t count)
{
    return {names.begin(), names.begin() + std::clamp<int32_t>(count, 0, static_cast<int32_t>(N))};
}

int32_t TruncatedInt(double x)
{
    // Converting NaN, an infinity or a value beyond int32_t is undefined in C++, so these give 0;
    // the limit 2.0e9 lies just inside the type's range.
    return std::isfinite(x) && std::fabs(x) < 2.0e9 ? static_cast<int32_t>(std::trunc(x)) : 0;
}

} // namespace

bool ReadExposureSeconds(const std::string& text, double& seconds)
{
    // Only "." separates the decimals here: "1,5" is no number.
    if (text.find(',') != std::string::npos) return false;
    double value = 0.0;
    if (!ReadNumEditText(text, value) || value < 0.0) return false;
    // Written only on success, so the caller's value survives a rejected text.
    seconds = value;
    return true;
}

std::string ExposureStepText(double seconds)
{
    // The negated test also turns NaN into 0, which a plain "less than" would let through.
    if (!(seconds >= kSmallestExposure)) seconds = 0.0;
    // Three significant digits: 12.345 shows as 12.3.
    if (seconds != std::floor(seconds)) return vcl::Format("%.3g", {seconds});
    return vcl::Format("%g", {seconds});
}

std::string RememberedExposureText(double seconds)
{
    return vcl::Format("%g", {seconds});
}

double TExposureStepper::Press(int32_t stepMs, double seconds, double nowMs)
{
    heldStepMs_ = stepMs;
    // Set once per press and not moved by Repeat, so after the first delay each tick is due. A
    // press at 1000 ms repeats from 1700 ms on; both times must come from the same clock.
    nextRepeatMs_ = nowMs + kRepeatDelayMs;
    return seconds + stepMs / 1000.0;
}

bool TExposureStepper::RepeatDue(double nowMs) const
{
    // A held step of 0 means no button is down, which is how Release stops the repeat.
    return heldStepMs_ != 0 && nowMs >= nextRepeatMs_;
}

double TExposureStepper::Repeat(double seconds) const
{
    return seconds + heldStepMs_ / 1000.0;
}

std::string BinningButtonText(const std::string& name)
{
    if (name.empty()) return "1 x 1";
    std::string text(Utf8Copy(name, 0, 7));
    // These two places cover "2X2" and "2 X 2"; the bound on i protects one-character names.
    for (size_t i = 1; i <= 2 && i < text.size(); ++i)
        if (text[i] == 'X') text[i] = 'x';
    return text;
}

void TBinningLists::FillFromMainDriver(const TBinningData& data, const TCameraOptions& options)
{
    Main = FirstNames(data.ModeNames, data.ModeCount);
    MainIndex = ClampedIndex(options.RememberBinningCCD ? options.LastBinning : 0, Main);
    // The focus modes are the first entries of the main modes, so their count may not exceed
    // ModeCount.
    Focus = FirstNames(data.ModeNames, std::min(data.FocusModeCount, data.ModeCount));
    FocusIndex = ClampedIndex(options.RememberBinningCCD ? options.LastBinningFocusCCD : 0, Focus);
    // With no focus modes this passes -1, which ClampedIndex turns into 0.
    CenterIndex = ClampedIndex(static_cast<int32_t>(Focus.size()) - 1, Focus);
    if (data.BinningCount > 0) {
        Guide = FirstNames(data.BinningNames, data.BinningCount);
        GuideIndex = ClampedIndex(options.RememberBinningGUD ? options.LastBinningFocusGUD : 0, Guide);
    }
}

void TBinningLists::FillFromGuideDriver(const TBinningData& data, const TCameraOptions& options)
{
    // Replaces whatever guide list the main driver filled in; the later of the two calls decides.
    Guide = FirstNames(data.ModeNames, std::min(data.FocusModeCount, data.ModeCount));
    GuideIndex = ClampedIndex(options.RememberBinningGUD ? options.LastBinningFocusGUD : 0, Guide);
}

TSubframePercent SubframeFromFractions(double left, double top, double width, double height)
{
    return {TruncatedPercent(left), TruncatedPercent(top), TruncatedPercent(width), TruncatedPercent(height)};
}

std::string SubframeFromSelection(const TAstroDocument* document, TSubframeSelection& last,
                                  TSubframePercent& subframe)
{
    std::string status = "OK";
    // A local copy, so a failed query cannot disturb the remembered rectangle.
    TSubframeSelection taken;
    if (document != nullptr &&
        document->GetSelectionFractions(false, true, taken.X, taken.Y, taken.W, taken.H)) {
        last = taken;
    } else if (last.W > 0.0 && last.H > 0.0) {
        status = "Reusing previous subframe";
    } else {
        return "No rectangle selected on the image";
    }
    // Both remaining paths read from last, which holds either the new rectangle or the earlier
    // one.
    subframe = SubframeFromFractions(last.X, last.Y, last.W, last.H);
    return status;
}

bool IsFullFrame(const TSubframePercent& subframe)
{
    // Exact comparison works because a fraction of 1.0 gives exactly 100.0. A side of 0.9999 is
    // cut to 99.9 and no longer counts as full.
    return subframe.X + subframe.Y == 0.0 && subframe.W + subframe.H == 200.0;
}

std::string SubframeSummary(const TSubframePercent& subframe)
{
    if (IsFullFrame(subframe)) return "100%";
    // 33.3 by 50.9 reads "33x50 %".
    return vcl::Format("%dx%d %%", {TruncatedInt(subframe.W), TruncatedInt(subframe.H)});
}

std::string SetpointQuestionText(double target)
{
    return vcl::Format(" Setpoint temperature = %3.1f\xC2\xB0", {target});
}

std::string SetpointStatusText(double target)
{
    return vcl::Format("Setpoint = %3.1f\xC2\xB0", {target});
}

std::string RampQuestionCaption(double current, double target)
{
    // Equal temperatures count as cooling.
    return std::string(current < target ? "Warming" : "Cooling") + " ramp. Please confirm";
}

std::string RampQuestionText(double target, double current, int32_t minutes)
{
    return vcl::Format(
        " Setpoint temperature = %3.1f\xC2\xB0\r Current temperature = %3.1f\xC2\xB0\r Difference = "
        "%3.1f\xC2\xB0\r Time = %d minutes",
        {target, current, std::fabs(target - current), minutes});
}

std::string FilterListLetter(const std::string& name)
{
    if (name.empty()) return {};
    std::string letter(Utf8Copy(name, 0, 1));
    // The first byte of a multi-byte UTF-8 character is never in a..z, so such letters pass
    // unchanged.
    if (letter[0] >= 'a' && letter[0] <= 'z') letter[0] = static_cast<char>(letter[0] - 'a' + 'A');
    return letter;
}

void TintButtonGlyph(vcl::TBitmap& glyph, vcl::TColor color, const vcl::TColor (&gradient)[3])
{
    const int32_t bytes = glyph.BytesPerPixel();
    if ((bytes != 3 && bytes != 4) || glyph.Width() <= 0 || glyph.Height() <= 0) return;
    const int32_t width = glyph.Width();
    uint8_t background[4] = {};
    // The top-left pixel equals itself and is thus never painted.
    std::memcpy(background, glyph.ScanLine(0), bytes);
    // Bitmaps hold blue, green, red in that order; TColor is 0x00BBGGRR.
    const auto put = [](uint8_t* pixel, vcl::TColor c) {
        pixel[0] = static_cast<uint8_t>(c >> 16);
        pixel[1] = static_cast<uint8_t>(c >> 8);
        pixel[2] = static_cast<uint8_t>(c);
    };
    for (int32_t row = 0; row < glyph.Height(); ++row) {
        uint8_t* pixel = glyph.ScanLine(row);
        for (int32_t x = 0; x < width; ++x, pixel += bytes) {
            // Only the three colour bytes are compared and written; a fourth byte keeps its value.
            if (std::memcmp(pixel, background, 3) == 0) continue;
            // With a width of 16, columns 0 to 5 take the first colour, 6 to 10 the second and 11
            // to 15 the third.
            put(pixel, color == kTintGradient ? gradient[std::min(x * 3 / width, 2)] : color);
        }
    }
}

} // namespace ov
