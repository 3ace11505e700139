/*
 * Turns dome, cover and calibrator readings into short display texts; a state beyond its table is
 * clamped to the nearest end.
 */
#include "devicewindows/ObservatoryTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ov {

std::string ShutterText(int32_t state)
{
    static const char* const texts[] = {"Open", "Closed", "Opening ..", "Closing ..", "-"};
    return texts[std::clamp(state, 0, 4)];
}

std::string CoverText(int32_t state)
{
    static const char* const texts[] = {"NotPresent", "Closed", "Moving ...", "Open", "Unknown", "Error"};
    return texts[std::clamp(state, 0, 5)];
}

std::string BrightnessText(double fraction)
{
    // Negated so that NaN gives OFF too; 0.256 gives "26 %".
    if (!(fraction > 0)) return "OFF";
    char text[32];
    std::snprintf(text, sizeof text, "%.0f %%", std::round(std::min(fraction, 1e6) * 100.0));
    return text;
}

} // namespace ov
