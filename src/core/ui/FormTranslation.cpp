#include "ui/FormTranslation.h"

#include "ui/Translate.h"
#include "vcl/Utf8.h"

namespace ov {

namespace {

constexpr size_t MinControlTextLength = 2;
constexpr size_t MaxControlTextLength = 249;

} // namespace

bool IsControlTextTranslated(std::string_view text, bool isLabel)
{
    const size_t length = Utf16Length(text);
    if (length < MinControlTextLength || length > MaxControlTextLength) return false;
    if (isLabel) return true;
    size_t index = 0;
    char16_t second = 0;
    ForEachUtf16Unit(text, [&](char16_t unit) {
        if (index++ == 1) second = unit;
    });
    return second < u'0' || second > u'9';
}

std::string TranslateControlText(std::string_view text, bool isLabel)
{
    return IsControlTextTranslated(text, isLabel) ? Translate(text) : std::string(text);
}

void TranslateItems(std::vector<std::string>& items)
{
    for (std::string& item : items)
        item = Translate(item);
}

} // namespace ov
