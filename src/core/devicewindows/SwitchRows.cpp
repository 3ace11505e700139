/*
 * Turns switch readings into the captions and colours of a row, with no window or driver involved.
 * ConfigureSwitchRow stores the range and the Boolean flag by which SwitchValueLook later chooses
 * its branch; until it has run, a row counts as boolean.
 */
#include "devicewindows/SwitchRows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ov {

std::string SwitchValueText(double value, bool ok)
{
    if (!ok) return "?";
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

TSwitchLook SwitchLook(bool on, bool ok)
{
    if (!ok) return {};
    return {on ? kSwitchOnColor : kSwitchOffColor, on ? "ON" : "OFF"};
}

TSwitchLook SwitchValueLook(const TSwitchRow& row, double value, bool ok)
{
    // NaN compares unequal to 0, so without its own test it would show as ON. A value of 0.4
    // rounds to 0 and shows OFF.
    if (row.Boolean) return SwitchLook(!std::isnan(value) && std::round(value) != 0.0, ok);
    if (!ok) return {};
    return {value > row.Threshold ? kSwitchOnColor : kSwitchOffColor, SwitchValueText(value, true)};
}

TSwitchButtons ConfigureSwitchRow(TSwitchRow& row, bool multiState, bool minimumOk, double minimum,
                                  bool maximumOk, double maximum)
{
    row.Minimum = minimum;
    row.Maximum = maximum;
    row.Boolean = !multiState || (minimumOk && maximumOk && minimum == 0.0 && maximum == 1.0);
    if (row.Boolean) return {};
    return {SwitchValueText(maximum, maximumOk), SwitchValueText(minimum, minimumOk)};
}

int32_t SwitchExtraLines(int32_t activeCount)
{
    // Integer division: 9 and 10 give 1, 11 gives 2.
    return activeCount >= 9 ? (activeCount - 7) / 2 : 0;
}

int32_t SwitchCountLimit(int32_t deviceCount)
{
    return std::clamp(deviceCount, 1, kSwitchRows);
}

} // namespace ov
