// The one-line text form of an annotation, written and read. The lines come
// from FITS cards and ".ann" files, so the reader takes them as outside input:
// every number is held to the range its field can use.
#include "documents/annotations/uAnnotate.h"

#include "base/TextParsers.h"
#include "vcl/Rounding.h"
#include "vcl/Utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace ov {

namespace {

constexpr char kHexDigitsUpper[] = "0123456789ABCDEF";
constexpr size_t kShortestTextForm = 3;
constexpr int32_t kTransparencyMax = 100;

void AppendAnnHex(std::string& out, uint32_t value, int digits)
{
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += kHexDigitsUpper[(value >> shift) & 0xFu];
}

void AppendAnnInt(std::string& out, int64_t value)
{
    std::array<char, 24> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), end);
}

// The value of Digits read as hexadecimal; false when one is not a digit or
// the text is short.
bool ReadAnnHex(std::string_view digits, size_t count, uint32_t& value)
{
    if (digits.size() < count) return false;
    value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = digits[i];
        uint32_t d = 0;
        if (c >= '0' && c <= '9')
            d = static_cast<uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            d = static_cast<uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            d = static_cast<uint32_t>(c - 'a' + 10);
        else
            return false;
        value = value * 16 + d;
    }
    return true;
}

int32_t AnnClamped(double v, int32_t lo, int32_t hi)
{
    return std::clamp(RoundClamped(v), lo, hi);
}

uint8_t AnnLowByte(double v)
{
    return static_cast<uint8_t>(static_cast<uint32_t>(RoundClamped(v)) & 0xFFu);
}

// A colour as the writer gives it: the signed 32-bit number, so colours from
// 0x80000000 up come negative; their unsigned form is taken as well. Other
// values are held to the nearer end of those ranges.
uint32_t AnnColour(double v)
{
    constexpr double kLowest = -2147483648.0;
    constexpr double kHighest = 4294967295.0;
    if (!(v >= kLowest)) return v != v ? 0u : 0x80000000u;
    if (v > kHighest) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(static_cast<int64_t>(std::nearbyint(v)) & 0xFFFFFFFF);
}

// One number of the text form: an optional sign, digits, and a decimal
// part after "." or "," (the writer's integers, and what editors make of
// them). False for anything else, an exponent among them.
bool IsAnnNumber(std::string_view token)
{
    size_t i = 0;
    if (i < token.size() && (token[i] == '-' || token[i] == '+')) ++i;
    const size_t digits = i;
    while (i < token.size() && token[i] >= '0' && token[i] <= '9')
        ++i;
    if (i == digits) return false;
    if (i < token.size() && (token[i] == '.' || token[i] == ',')) {
        ++i;
        while (i < token.size() && token[i] >= '0' && token[i] <= '9')
            ++i;
    }
    return i == token.size();
}

// Text is nothing but blank-separated numbers, at least Least of them: the
// shape of the font part's three and the line's nine. Text of any other
// shape (random bytes hold numbers too) is no annotation.
bool AreAnnNumbers(std::string_view text, size_t least)
{
    size_t count = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == ' ' || text[pos] == '\t') {
            ++pos;
            continue;
        }
        const size_t end = std::min(text.find_first_of(" \t", pos), text.size());
        if (!IsAnnNumber(text.substr(pos, end - pos))) return false;
        ++count;
        pos = end;
    }
    return count >= least;
}

} // namespace

std::string EscapeAnnotationText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    ForEachUtf16Unit(text, [&](char16_t unit) {
        if (unit >= 32 && unit <= 126 && unit != '%') {
            out += static_cast<char>(unit);
        } else if (unit >= 256) {
            out += "%u";
            AppendAnnHex(out, unit, 4);
        } else {
            out += '%';
            AppendAnnHex(out, unit, 2);
        }
    });
    return out;
}

std::string UnescapeAnnotationText(std::string_view escaped)
{
    std::u16string units;
    units.reserve(escaped.size());
    for (size_t pos = 0; pos < escaped.size();) {
        if (escaped[pos] != '%') {
            const char32_t ch = Utf8Next(escaped, pos);
            if (ch >= 0x10000) {
                units += static_cast<char16_t>(0xD800u + ((ch - 0x10000u) >> 10));
                units += static_cast<char16_t>(0xDC00u + ((ch - 0x10000u) & 0x3FFu));
            } else {
                units += static_cast<char16_t>(ch);
            }
            continue;
        }
        const bool wide = pos + 1 < escaped.size() && escaped[pos + 1] == 'u';
        const size_t start = pos + (wide ? 2 : 1);
        const size_t count = wide ? 4 : 2;
        uint32_t value = 0;
        const std::string_view digits = escaped.substr(std::min(start, escaped.size()));
        units += ReadAnnHex(digits, count, value) ? static_cast<char16_t>(value) : u'?';
        pos = std::min(escaped.size(), start + count);
    }
    return Utf8FromUtf16(std::u16string_view(units));
}

std::string AnnotationToText(const TAnnotation& annotation)
{
    const TAnnotation& a = annotation;
    std::string line;
    if (a.Kind < 10) line += '0';
    AppendAnnInt(line, a.Kind);
    std::string payload = a.Text;
    if (a.Kind == akLogo) payload += ">" + a.LogoFileName();
    if (!payload.empty()) {
        line += '>';
        line += EscapeAnnotationText(payload);
        line += '[';
        line += a.TextName;
        line += '#';
        AppendAnnInt(line, a.TextSize);
        line += ' ';
        AppendAnnInt(line, a.TextStyle);
        line += ' ';
        AppendAnnInt(line, a.TextPos);
        line += ']';
    }
    // Colours are written as the signed 32-bit numbers they are stored as.
    for (const int64_t v :
         {int64_t{a.Rect.x1}, int64_t{a.Rect.y1}, int64_t{a.Rect.x2}, int64_t{a.Rect.y2},
          int64_t{static_cast<int32_t>(a.TextColor)}, int64_t{static_cast<int32_t>(a.FigureColor)},
          int64_t{a.FigureWidth}, int64_t{a.Sections}, int64_t{a.Transparency}}) {
        line += ' ';
        AppendAnnInt(line, v);
    }
    return line;
}

bool TAnnotation::FromText(std::string_view line)
{
    if (line.size() <= kShortestTextForm) return false;
    // The line begins with the kind's digits: one to three (the writer's
    // "%.2d" spells the kinds from 100 up with three).
    size_t kindEnd = 0;
    while (kindEnd < line.size() && kindEnd < 4 && line[kindEnd] >= '0' && line[kindEnd] <= '9')
        ++kindEnd;
    if (kindEnd == 0 || kindEnd > 3) return false;
    std::array<double, 9> numbers{};
    if (ParseNumbers(line, std::span<double>(numbers.data(), 1), false, false) < 1) return false;
    Kind = AnnLowByte(numbers[0]);
    std::string_view rest = line.substr(kindEnd);
    // Then the text part, or the numbers after a blank.
    if (rest.empty() || (rest.front() != '>' && rest.front() != ' ' && rest.front() != '\t')) return false;

    std::string_view numberPart = rest;
    if (!rest.empty() && rest.front() == '>') {
        rest.remove_prefix(1);
        const size_t close = rest.rfind(']');
        if (close == std::string_view::npos) return false;
        const std::string_view textPart = rest.substr(0, close);
        numberPart = rest.substr(close + 1);
        const size_t open = textPart.rfind('[');
        if (open == std::string_view::npos) return false;
        Text = UnescapeAnnotationText(textPart.substr(0, open));
        if (Kind == akLogo) {
            const size_t split = Text.rfind('>');
            if (split == std::string::npos) {
                Text.clear();
            } else {
                const std::string name = Text.substr(split + 1);
                Text.resize(split);
                LoadLogo(name);
            }
        }
        const std::string_view fontPart = textPart.substr(open + 1);
        const size_t hash = fontPart.find('#');
        if (hash == std::string_view::npos) return false;
        TextName = std::string(fontPart.substr(0, hash));
        const std::string_view fontNumbers = fontPart.substr(hash + 1);
        if (!AreAnnNumbers(fontNumbers, 3) ||
            ParseNumbers(fontNumbers, std::span<double>(numbers.data(), 3), false, false) < 3)
            return false;
        TextSize = AnnClamped(numbers[0], kAnnTextSizeMin, kAnnTextSizeMax);
        TextStyle = RoundClamped(numbers[1]);
        TextPos = AnnLowByte(numbers[2]);
    }

    if (!AreAnnNumbers(numberPart, numbers.size()) ||
        ParseNumbers(numberPart, std::span<double>(numbers), false, false) < 9)
        return false;
    Rect.x1 = AnnClamped(numbers[0], -kAnnCoordinateLimit, kAnnCoordinateLimit);
    Rect.y1 = AnnClamped(numbers[1], -kAnnCoordinateLimit, kAnnCoordinateLimit);
    Rect.x2 = AnnClamped(numbers[2], -kAnnCoordinateLimit, kAnnCoordinateLimit);
    Rect.y2 = AnnClamped(numbers[3], -kAnnCoordinateLimit, kAnnCoordinateLimit);
    TextColor = AnnColour(numbers[4]);
    FigureColor = AnnColour(numbers[5]);
    FigureWidth = AnnClamped(numbers[6], kAnnFigureWidthMin, kAnnFigureWidthMax);
    Sections = AnnClamped(numbers[7], kAnnSectionsMin, kAnnSectionsMax);
    Transparency = AnnClamped(numbers[8], 0, kTransparencyMax);
    return true;
}

} // namespace ov
