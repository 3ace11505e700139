/*
 * Finds the line in one scan without copying; the result points into text and is valid only as
 * long as its storage.
 */
#include "script/ScriptTextLine.h"

namespace ov {

std::u16string_view ScriptTextLine(std::u16string_view text, int32_t n)
{
    if (n < 1) return {};
    int32_t line = 1;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') continue;
        if (line == n) return text.substr(start, i - start);
        if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        ++line;
        start = i + 1;
    }
    return line == n ? text.substr(start) : std::u16string_view();
}

} // namespace ov
