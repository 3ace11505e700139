/*
 * Gives access by number to sixteen switch names held in separate fields, and converts the sixteen
 * thresholds between numbers and the one text field that stores them. Numbers or arrays that do
 * not fit are absorbed quietly, without an error.
 */
#include "base/options/TSwitchOptions.h"

#include "base/TextParsers.h"
#include "vcl/Format.h"

#include <algorithm>
#include <array>

namespace ov {

OV_DEFINE_OPTIONS_FIELDS(TSwitchOptions, OV_SWITCH_OPTIONS_FIELDS)

namespace {

constexpr size_t kSwitchCount = 16;

// Position in this table is the switch number, so the order must stay 0 to 15.
constexpr std::array<std::string TSwitchOptions::*, kSwitchCount> kNames{
    &TSwitchOptions::Name0,  &TSwitchOptions::Name1,  &TSwitchOptions::Name2,  &TSwitchOptions::Name3,
    &TSwitchOptions::Name4,  &TSwitchOptions::Name5,  &TSwitchOptions::Name6,  &TSwitchOptions::Name7,
    &TSwitchOptions::Name8,  &TSwitchOptions::Name9,  &TSwitchOptions::Name10, &TSwitchOptions::Name11,
    &TSwitchOptions::Name12, &TSwitchOptions::Name13, &TSwitchOptions::Name14, &TSwitchOptions::Name15};

bool IsSwitch(int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < kSwitchCount;
}

} // namespace

std::string TSwitchOptions::GetName(int32_t index) const
{
    return IsSwitch(index) ? this->*kNames[static_cast<size_t>(index)] : std::string();
}

void TSwitchOptions::SetName(int32_t index, const std::string& name)
{
    if (IsSwitch(index)) this->*kNames[static_cast<size_t>(index)] = name;
}

void TSwitchOptions::GetThresholds(std::span<double> values) const
{
    if (values.size() < kSwitchCount) {
        std::fill(values.begin(), values.end(), 0.0);
        return;
    }
    // The span is cut to 16 so that entries beyond it stay untouched.
    ParseNumbers(Thresholds, values.first(kSwitchCount), false, false);
}

void TSwitchOptions::SetThresholds(std::span<const double> values)
{
    if (values.size() < kSwitchCount) return;
    // The first value goes in without a leading blank. One decimal is kept, so 1.26 is stored as
    // 1.3.
    std::string text = vcl::Format("%3.1f", {values[0]});
    for (size_t i = 1; i < kSwitchCount; ++i)
        text += vcl::Format(" %3.1f", {values[i]});
    Thresholds = std::move(text);
}

} // namespace ov
