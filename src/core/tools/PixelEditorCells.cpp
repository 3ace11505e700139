/*
 * Formats pixel values as short cell texts, parses typed texts back into values, and looks up the
 * cell size for a zoom level. Formatting and parsing share the suffixes m and g, so a shown text
 * can be taken up again as typed text. The functions keep no state: the caller holds the text
 * being typed and passes it in with each new character.
 */
#include "tools/PixelEditorCells.h"

#include "base/TextParsers.h"
#include "vcl/Format.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

constexpr TCellSize kCellSizes[] = {{2, 2},   {3, 3},   {4, 4},   {6, 6},   {10, 10}, {16, 15}, {42, 15},
                                    {46, 19}, {46, 45}, {64, 45}, {64, 62}, {80, 62}, {80, 77}};
// One entry for each level from 7 to 19 makes 13, so the clamped index in CellSizeOfLevel cannot
// leave the table.
static_assert(std::size(kCellSizes) == kPixelEditorMaxLevel - kPixelEditorMinLevel + 1);

constexpr size_t kCellMaxTypedCharacters = 9;

} // namespace

TCellSize CellSizeOfLevel(int32_t level)
{
    return kCellSizes[std::clamp(level, kPixelEditorMinLevel, kPixelEditorMaxLevel) - kPixelEditorMinLevel];
}

std::string FormatCellValue(double v)
{
    if (std::isnan(v)) return "---";
    const std::string sign = v < 0 ? "-" : "";
    const double a = std::fabs(v);
    if (a >= 10000000.0) {
        if (a < 1e9) return sign + vcl::Format("%.7g", {a / 1e6}) + "m";
        if (a < 1e15) return sign + vcl::Format("%.7g", {a / 1e9}) + "g";
        return "---";
    }
    // The decimals shrink as the integer part grows, so 123.456 takes "%6.3f" and gives "123.456".
    if (a < 100000.0 && a != std::trunc(a)) {
        const char* pattern = a < 10      ? "%6.5f"
                              : a < 100   ? "%6.4f"
                              : a < 1000  ? "%6.3f"
                              : a < 10000 ? "%6.2f"
                                          : "%6.1f";
        return sign + vcl::Format(pattern, {a});
    }
    return sign + vcl::Format("%.7g", {a});
}

double ParseCellValue(const std::string& text)
{
    std::string t = text.empty() ? "0" : text;
    if (t.back() == 'm')
        t.replace(t.size() - 1, 1, "e6");
    else if (t.back() == 'g')
        t.replace(t.size() - 1, 1, "e9");
    return TextToFloatLenient(t);
}

std::string AdjustTypedValue(const std::string& text, double step)
{
    return FormatCellValue(ParseCellValue(text) + step);
}

bool TypeCellCharacter(std::string& text, char c)
{
    if (c == ',') c = '.';
    const bool digit = c >= '0' && c <= '9';
    if (!digit && c != '-' && c != '.' && c != 'm' && c != 'g') return false;
    if (text.find_first_of("mg") != std::string::npos) return false;
    if (text.size() >= kCellMaxTypedCharacters) return false;
    if (c == '-' && !text.empty()) return false;
    if (c == '.') {
        if (text.find('.') != std::string::npos) return false;
        // The length check above still holds after this extra character, because the text has at
        // most one character here.
        if (text.empty() || text == "-") text += '0';
    }
    text += c;
    return true;
}

} // namespace ov
