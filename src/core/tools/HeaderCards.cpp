/*
 * Works out the colours of one header card and the behaviour of typing and of the scroll strip,
 * all without state. HeaderCardSpans tests fixed columns counted from 1, so an index into the line
 * is one lower, and it adds its spans from left to right; a card too short for the next test ends
 * the search early.
 */
#include "tools/HeaderCards.h"

#include "base/Colors.h"

#include <algorithm>

namespace ov {

namespace {

constexpr vcl::TColor kCardCommentKeywordTint = 0x000800;
constexpr vcl::TColor kCardHistoryKeywordTint = 0x000206;
constexpr vcl::TColor kCardValueKeywordTint = 0x100200;
constexpr vcl::TColor kCardValueKeywordShade = 0x000010;
constexpr vcl::TColor kCardCommentColor = 0x808080;
constexpr int32_t kCardFirstCommentColumn = 32;
constexpr int32_t kCardQuoteSearchLength = 80;
constexpr int32_t kCardMaxStripColumn = 70;
constexpr int32_t kCardValueColumn = 29;

// Column C (from 1) holds Ch.
bool CardColumnIs(std::string_view line, int32_t c, char ch)
{
    return static_cast<int32_t>(line.size()) >= c && line[static_cast<size_t>(c - 1)] == ch;
}

} // namespace

std::vector<TCardSpan> HeaderCardSpans(std::string_view line, vcl::TColor face)
{
    std::vector<TCardSpan> spans;
    const int32_t length = static_cast<int32_t>(line.size());
    if (length < 7) return spans;
    // Three letters are compared in place of the whole keyword; the other columns are not looked
    // at.
    if ((CardColumnIs(line, 1, 'C') && CardColumnIs(line, 3, 'M') && CardColumnIs(line, 7, 'T')) ||
        (CardColumnIs(line, 1, 'H') && CardColumnIs(line, 3, 'S') && CardColumnIs(line, 7, 'Y'))) {
        const vcl::TColor tint = line[0] == 'C' ? kCardCommentKeywordTint : kCardHistoryKeywordTint;
        spans.push_back({1, 7, true, ColorAdd(face, tint)});
        return spans;
    }
    const bool value = CardColumnIs(line, 9, '=');
    if (value)
        spans.push_back(
            {1, 8, true, ColorSub(ColorAdd(face, kCardValueKeywordTint), kCardValueKeywordShade)});
    if (length < 11) return spans;
    int32_t k = kCardFirstCommentColumn;
    if (CardColumnIs(line, 11, '\'')) {
        // Index 11 is column 12, just after the opening quote. A card of exactly 11 columns gives
        // an empty rest and ends at the return below.
        const std::string_view rest = line.substr(11, kCardQuoteSearchLength);
        const size_t found = rest.find('\'');
        if (found == std::string_view::npos) return spans;
        // Eight characters between the quotes give found = 8 and q = 20, and the comment is looked
        // for at column 32; with q = 31 that moves to column 33.
        const int32_t q = 12 + static_cast<int32_t>(found);
        spans.push_back({11, q, false, BlueTextColor()});
        if (q > 30) k = q + 2;
    }
    if (value && CardColumnIs(line, k, '/')) spans.push_back({k, length, false, kCardCommentColor});
    return spans;
}

bool HeaderTypingRefused(bool protect, int32_t row)
{
    return protect && row >= 0 && row < kProtectedHeaderRows;
}

int32_t HeaderStripColumn(int32_t startColumn, int32_t dx, int32_t pixels8)
{
    // The division truncates toward zero: with Pixels8 = 8, a drag of -15 from column 10 gives 9.
    // The max avoids a division by zero.
    return std::clamp(startColumn + dx / std::max(pixels8, 1), 0, kCardMaxStripColumn);
}

int32_t HeaderStripClickColumn(uint32_t elapsedMs, int32_t dx, int32_t x, int32_t clientWidth)
{
    constexpr uint32_t kClickMs = 300;
    constexpr int32_t kClickSlack = 5;
    if (elapsedMs >= kClickMs || dx >= kClickSlack) return -1;
    return x < clientWidth / 2 ? 0 : kCardValueColumn;
}

} // namespace ov
