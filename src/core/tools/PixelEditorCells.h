#pragma once

#include <cstdint>
#include <string>

namespace ov {

// What the pixel editor's cells show and take: their sizes per zoom level,
// the texts of pixel values and the rules of typing a value into a cell.

inline constexpr int32_t kPixelEditorMinLevel = 7;
inline constexpr int32_t kPixelEditorMaxLevel = 19;
// From this level every cell carries its value as text.
inline constexpr int32_t kPixelEditorTextLevel = 13;
// Above this level the text takes the big font.
inline constexpr int32_t kPixelEditorSmallFontTop = 15;

struct TCellSize
{
    int32_t W;
    int32_t H;
};

// The cell of a zoom level 7..19 (levels outside are clamped).
TCellSize CellSizeOfLevel(int32_t level);

// A pixel value as its cell shows it: "-" for negative values, then the
// magnitude: from 10,000,000 in millions ("12.34568m") below 1e9, in
// milliards ("g") below 1e15, else the whole text is "---"; below 100,000
// with a fraction five significant decimals ("3.25000", "12.3400", ...,
// "12345.5"); any other value "%.7g". A value that is not a number shows "---"
// too: the cell font has no letters for it.
std::string FormatCellValue(double v);
// A typed text as a value: empty is 0; a last "m" or "g" stands for "e6" or
// "e9"; then read leniently (TextToFloatLenient).
double ParseCellValue(const std::string& text);
// Text's value plus Step, as FormatCellValue shows it.
std::string AdjustTypedValue(const std::string& text, double step);

// One typed character for a cell's text. "," counts as "."; only "-", ".",
// digits, "m" and "g" are taken; nothing once the text holds "m" or "g" or
// has 9 characters; "-" only as the first character; "." once, turning an
// empty text into "0." and a lone "-" into "-0.". True when the character
// was taken into Text.
bool TypeCellCharacter(std::string& text, char c);

} // namespace ov
