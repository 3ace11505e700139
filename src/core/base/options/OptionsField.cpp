/*
 * Converts option values to and from their text form, with one overload per type for writing and
 * one for reading. The numeric and boolean readers return false on unreadable text and leave the
 * caller's value as it was, so a default set beforehand survives. FindOptionName serves the
 * booleans here and any other list of names.
 */
#include "base/options/OptionsField.h"

#include "base/LineCodings.h"
#include "vcl/Format.h"
#include "vcl/TextHelpers.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace ov {

namespace {

// The order matters: False at index 0 and True at 1 are relied on by both the writer and the
// reader.
constexpr std::array<std::string_view, 2> kBooleanNames{"False", "True"};

} // namespace

std::string OptionValueText(int32_t value)
{
    // The longest value, -2147483648, takes 11 characters. No terminator is written, so the string
    // ends at result.ptr.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string OptionValueText(double value)
{
    return vcl::FloatToStr(value);
}

std::string OptionValueText(bool value)
{
    return std::string(kBooleanNames[value ? 1 : 0]);
}

bool ParseOptionValue(std::string_view text, int32_t& value)
{
    int32_t read = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), read);
    // The whole text must be consumed: "12x" stops at the x and is refused, as are an empty text
    // and a leading space or plus sign.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    value = read;
    return true;
}

bool ParseOptionValue(std::string_view text, double& value)
{
    double read = 0;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), read, std::chars_format::general);
    // "nan" and "inf" read as numbers, but no real field means them: they
    // leave the field as other unreadable values do.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

bool ParseOptionValue(std::string_view text, bool& value)
{
    const int32_t index = FindOptionName(kBooleanNames, text);
    if (index < 0) return false;
    value = index == 1;
    return true;
}

bool ParseOptionValue(std::string_view text, std::string& value)
{
    value = text;
    return true;
}

std::string EncodedLines(std::initializer_list<std::string_view> lines)
{
    std::string text;
    // A flag rather than a test for empty text, so that an empty first line still gets its break.
    bool first = true;
    for (std::string_view line : lines) {
        if (!first) text += "\r\n";
        text += line;
        first = false;
    }
    return EncodeLineBreaks(text);
}

int32_t FindOptionName(std::span<const std::string_view> names, std::string_view text)
{
    // The first match wins, and -1 means no name fits.
    for (size_t i = 0; i < names.size(); ++i)
        if (SameTextIgnoringCase(names[i], text)) return static_cast<int32_t>(i);
    return -1;
}

} // namespace ov
