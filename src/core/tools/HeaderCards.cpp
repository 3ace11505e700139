#include "tools/HeaderCards.h"

#include "base/Colors.h"

#include <algorithm>

namespace ov {

namespace {

constexpr vcl::TColor kCommentKeywordTint = 0x000800;
constexpr vcl::TColor kHistoryKeywordTint = 0x000206;
constexpr vcl::TColor kValueKeywordTint = 0x100200;
constexpr vcl::TColor kValueKeywordShade = 0x000010;
constexpr vcl::TColor kCardCommentColor = 0x808080;
constexpr int32_t kFirstCommentColumn = 32;
constexpr int32_t kQuoteSearchLength = 80;
constexpr int32_t kMaxStripColumn = 70;
constexpr int32_t kValueColumn = 29;

// Column C (from 1) holds Ch.
bool At(std::string_view line, int32_t c, char ch)
{
    return static_cast<int32_t>(line.size()) >= c && line[static_cast<size_t>(c - 1)] == ch;
}

} // namespace

std::vector<TCardSpan> HeaderCardSpans(std::string_view line, vcl::TColor face)
{
    std::vector<TCardSpan> spans;
    const int32_t length = static_cast<int32_t>(line.size());
    if (length < 7) return spans;
    if ((At(line, 1, 'C') && At(line, 3, 'M') && At(line, 7, 'T')) ||
        (At(line, 1, 'H') && At(line, 3, 'S') && At(line, 7, 'Y'))) {
        const vcl::TColor tint = line[0] == 'C' ? kCommentKeywordTint : kHistoryKeywordTint;
        spans.push_back({1, 7, true, ColorAdd(face, tint)});
        return spans;
    }
    const bool value = At(line, 9, '=');
    if (value) spans.push_back({1, 8, true, ColorSub(ColorAdd(face, kValueKeywordTint), kValueKeywordShade)});
    if (length < 11) return spans;
    int32_t k = kFirstCommentColumn;
    if (At(line, 11, '\'')) {
        const std::string_view rest = line.substr(11, kQuoteSearchLength);
        const size_t found = rest.find('\'');
        if (found == std::string_view::npos) return spans;
        const int32_t q = 12 + static_cast<int32_t>(found);
        spans.push_back({11, q, false, BlueTextColor()});
        if (q > 30) k = q + 2;
    }
    if (value && At(line, k, '/')) spans.push_back({k, length, false, kCardCommentColor});
    return spans;
}

bool HeaderTypingRefused(bool protect, int32_t row)
{
    return protect && row >= 0 && row < kProtectedHeaderRows;
}

int32_t HeaderStripColumn(int32_t startColumn, int32_t dx, int32_t pixels8)
{
    return std::clamp(startColumn + dx / std::max(pixels8, 1), 0, kMaxStripColumn);
}

int32_t HeaderStripClickColumn(uint32_t elapsedMs, int32_t dx, int32_t x, int32_t clientWidth)
{
    constexpr uint32_t kClickMs = 300;
    constexpr int32_t kClickSlack = 5;
    if (elapsedMs >= kClickMs || dx >= kClickSlack) return -1;
    return x < clientWidth / 2 ? 0 : kValueColumn;
}

} // namespace ov
