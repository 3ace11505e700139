/*
 * Holds the focus window's rules for exposure steps, shown and spoken values, drawing zoom and
 * method names. They keep no state: each result depends on the arguments alone.
 */
#include "devicewindows/SubFocusRules.h"

#include "vcl/Rounding.h"

#include <algorithm>
#include <array>

namespace ov {

namespace {

// This table and the next share the method index, so a new method needs an entry at the same place
// in both and a higher limit in FocusMethodSlot.
constexpr std::array<const char*, 8> kFocusMethodCaptions = {"FWHM",   " HFD  ", " LaD  ", " SmD  ",
                                                             " OV6  ", "BahM",   "Spe6",   "Spe9"};
constexpr std::array<const char*, 8> kFocusMethodItems = {
    "Full width half maximum",     "Half flux diameter",         "Large disc (5 .. 8 pixels)",
    "Small disc (2 .. 5 pixels)",  "Legacy algorithm OV6",       "Bahtinov mask",
    "Spectrum reference line OV6", "Spectrum reference line OV9"};

constexpr double kSubFocusWholeZoomFrom = 0.95;
constexpr double kSubFocusSmoothLow = 1.25;
constexpr double kSubFocusSmoothHigh = 1.901;
constexpr int32_t kSubFocusLargestZoom = 160;

size_t FocusMethodSlot(int32_t method)
{
    return static_cast<size_t>(std::clamp(method, 0, 7));
}

} // namespace

double StepSubFocusExposure(double seconds, bool longer)
{
    const double stepped = longer ? seconds * kSubFocusExposureFactor : seconds / kSubFocusExposureFactor;
    // 1 s steps to 1.75 s, then to 3 s instead of 3.0625. A step back from the limit gives about
    // 1.714 s, not 1.75.
    return std::clamp(stepped, kSubFocusShortestExposure, kSubFocusLongestExposure);
}

std::string FocusOverlayText(const std::string& value)
{
    std::string text = value.substr(0, 4);
    if (text.size() == 4) text.insert(3, ".");
    return text;
}

std::string SpokenFocusText(const std::string& text)
{
    if (text.size() < 2) return text;
    return std::string{text[0], ' ', text[1]};
}

TSubFocusZoom SubFocusZoom(double fit)
{
    // The 0.1 lifts a fit just below a whole number: 2.95 gives 3, while 2.85 gives 2. A fit of
    // 1.5 stays 1.5 and is smoothed.
    if (fit > kSubFocusWholeZoomFrom && !(fit >= kSubFocusSmoothLow && fit <= kSubFocusSmoothHigh))
        return {static_cast<double>(std::clamp(TruncSafe(fit + 0.1), 1, kSubFocusLargestZoom)), false};
    return {fit, true};
}

const char* FocusMethodCaption(int32_t method)
{
    return kFocusMethodCaptions[FocusMethodSlot(method)];
}

const char* FocusMethodItem(int32_t method)
{
    return kFocusMethodItems[FocusMethodSlot(method)];
}

} // namespace ov
