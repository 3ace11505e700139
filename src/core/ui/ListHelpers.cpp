#include "ui/ListHelpers.h"

#include "base/Colors.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"
#include "vcl/Utf8.h"

namespace ov {

namespace {

constexpr std::string_view kSeparatorMark = "_._o_._";
constexpr size_t kSeparatorMaxLength = 10;
// Characters a key-value entry's value keeps.
constexpr size_t kKeyValueMaxValue = 99;

std::string Trimmed(std::string_view text)
{
    return std::string(TrimText(text));
}

} // namespace

bool IsListSeparator(std::string_view text)
{
    return text.starts_with(kSeparatorMark) && Utf8Length(text) <= kSeparatorMaxLength;
}

std::string_view ListSeparatorTitle(std::string_view text)
{
    return text.starts_with(kSeparatorMark) ? text.substr(kSeparatorMark.size()) : std::string_view();
}

std::string FormatFileSizeK(int64_t kilobytes)
{
    if (kilobytes < 1000) return std::to_string(kilobytes) + " k ";
    if (kilobytes > 9999) return std::to_string(kilobytes / 1000) + " M ";
    // Tenths of a megabyte, cut: trunc(k / 100) / 10 with one decimal.
    const int64_t tenths = kilobytes / 100;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " M ";
}

int32_t FindUnquotedSlash(std::string_view text)
{
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\'')
            quoted = !quoted;
        else if (text[i] == '/' && !quoted)
            return static_cast<int32_t>(i) + 1;
    }
    return 0;
}

THeaderCardParts SplitHeaderCard(std::string_view card)
{
    size_t p = card.find('=');
    if (p == std::string_view::npos) {
        const size_t blank = card.find(' ');
        p = blank == 7 || blank == 8 ? blank : std::string_view::npos;
    }
    // p is 0-based here: the Part's 8 <= p <= 10 is 7..9.
    THeaderCardParts parts;
    if (p == std::string_view::npos || p < 7 || p > 9) {
        parts.Keyword = Trimmed(card);
        return parts;
    }
    parts.Keyword = Trimmed(card.substr(0, p));
    const std::string_view rest = TrimText(card.substr(p + 1));
    const int32_t slash = FindUnquotedSlash(rest);
    if (slash > 0 && !card.starts_with("COMMENT") && !card.starts_with("HISTORY")) {
        parts.Value = Trimmed(rest.substr(0, static_cast<size_t>(slash) - 1));
        parts.Comment = Trimmed(rest.substr(static_cast<size_t>(slash) - 1));
    } else if (rest.find("{ANNOTATE") != std::string_view::npos) {
        parts.Comment = std::string(rest);
    } else {
        parts.Value = std::string(rest);
    }
    return parts;
}

TKeyValueParts SplitKeyValueItem(std::string_view text)
{
    const size_t bar = text.find('|');
    if (bar == std::string_view::npos || bar == 0) return {std::string(text) + " ", "???"};
    return {std::string(text.substr(0, bar)),
            std::string(Utf8Copy(text.substr(bar + 1), 0, kKeyValueMaxValue)) + " "};
}

bool IsBracketValue(std::string_view value)
{
    return value.starts_with('<') && value.find('>', 1) != std::string_view::npos;
}

std::string FileListColumnText(const TFileItem* item, int32_t columnX, int32_t listWidth)
{
    if (item == nullptr) return "    ";
    const std::string size = FormatFileSizeK(item->Size / 1024);
    if (columnX < RoundClamped(0.625 * listWidth))
        return vcl::FormatDateTime(" yyyy mm dd   hh:mm:ss     ", item->Time) + size;
    if (columnX < RoundClamped(0.815 * listWidth))
        return vcl::FormatDateTime(" yyyy mm dd  hh:mm    ", item->Time) + size;
    return vcl::FormatDateTime(" mm dd hh:mm   ", item->Time);
}

vcl::TColor FileListItemColor(bool selected, bool focused, bool marked, bool strong)
{
    const TColor window = vcl::SysColor(vcl::clWindow);
    TColor d = window;
    if (selected || focused) {
        TColor f = focused || strong ? PaleBlueColor2() : PaleBlueColor();
        if (marked && !focused) f = ColorBlend(f, window, 128);
        if (((window >> 8) & 0xFF) >= 0x70) {
            d = f;
        } else {
            d = ColorAdd(f, 0x100800);
            if (!selected) d = ColorAdd(d, 0x001000);
        }
    }
    if (marked) d = ColorAdd(ColorSub(d, 0x400000), 0x002424);
    return d;
}

} // namespace ov
