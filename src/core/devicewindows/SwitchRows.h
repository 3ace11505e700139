#pragma once

#include "vcl/SystemColors.h"

#include <cstdint>
#include <string>

namespace ov {

// The rows of the switch windows: a switch is boolean (on or off) or, in
// multi-state mode, analog between the driver's minimum and maximum, green
// above the user's low threshold and red at or below it.

constexpr int32_t kSwitchRows = 16;
// Shape colours ($BBGGRR): on or above the threshold, off or at or below it,
// and unknown (a failed read).
constexpr vcl::TColor kSwitchOnColor = 0x90F030;
constexpr vcl::TColor kSwitchOffColor = 0x7090FF;
constexpr vcl::TColor kSwitchUnknownColor = 0xE8D0E8;

struct TSwitchRow
{
    double Minimum = 0.0;
    double Maximum = 1.0;
    double Threshold = 0.0;
    bool Boolean = true;
};

// What a row's shape and value label show.
struct TSwitchLook
{
    vcl::TColor Shape = kSwitchUnknownColor;
    std::string Text = "?";
};

// "%.4g" of a value read, "?" for a failed read.
std::string SwitchValueText(double value, bool ok);
// A boolean row: "ON" or "OFF", or "?" after a failed read.
TSwitchLook SwitchLook(bool on, bool ok);
// A boolean row as on when the value rounds to anything but 0; an analog
// one by its threshold, with the value as text.
TSwitchLook SwitchValueLook(const TSwitchRow& row, double value, bool ok);

// The row's range from the driver's reads; boolean unless multi-state is on
// and the range is anything but a successful 0 to 1. The On and Off captions
// go with it.
struct TSwitchButtons
{
    std::string On = "On";
    std::string Off = "Off";
};
TSwitchButtons ConfigureSwitchRow(TSwitchRow& row, bool multiState, bool minimumOk, double minimum,
                                  bool maximumOk, double maximum);

// Rows beyond the first eight take one line per pair: (count - 7) div 2
// extra row pitches from 9 active switches on.
int32_t SwitchExtraLines(int32_t activeCount);
// The most switches a window can activate: the device's count within 1..16.
int32_t SwitchCountLimit(int32_t deviceCount);

} // namespace ov
