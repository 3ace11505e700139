#pragma once

#include "vcl/SystemColors.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace ov {

// One coloured stretch of a header card: columns First..Last (from 1,
// inclusive) take Color as their background or as their text colour.
struct TCardSpan
{
    int32_t First;
    int32_t Last;
    bool Background;
    vcl::TColor Color;

    bool operator==(const TCardSpan&) const = default;
};

// How a header card is coloured by kind: the keyword backgrounds of
// COMMENT, HISTORY and value cards, a quoted string in the information
// blue, and the comment after a value in grey. Face is the (resolved)
// button-face colour the backgrounds are tinted from.
std::vector<TCardSpan> HeaderCardSpans(std::string_view line, vcl::TColor face);

// The first rows the editor can protect against typing.
inline constexpr int32_t kProtectedHeaderRows = 5;
// Typing on Row is refused: protection on and Row among the first five
// (Delete and the clipboard are never refused).
bool HeaderTypingRefused(bool protect, int32_t row);

// The scroll strip under the editor: dragging by Dx pixels from a press at
// column StartColumn shows this left column (Pixels8 is 8 pixels scaled to
// the screen).
int32_t HeaderStripColumn(int32_t startColumn, int32_t dx, int32_t pixels8);
// A quick click on the strip (within 300 ms and less than 5 pixels to the
// right of the press) jumps to column 0 or to the values (29); -1 when the
// release was no click.
int32_t HeaderStripClickColumn(uint32_t elapsedMs, int32_t dx, int32_t x, int32_t clientWidth);

} // namespace ov
