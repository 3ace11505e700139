#pragma once

#include <string>
#include <string_view>

namespace ov {

class TFitsStrings;

// Headers that would stop the program inside CFITSIO, found before the
// library opens the file. The library parses every header it passes on the
// way to an image, and two kinds of card end the process there instead of
// giving an error: a number it cannot read (its message about the value
// overruns a buffer of its own, which the C library's checks abort) and a
// tile side or Rice block size of 0 (an integer division by zero).

// The value of a card (what follows "= ", up to a comment) is a number as
// the FITS rules write it: a sign, digits with a decimal point, an exponent
// with E or D; blanks around it.
bool IsFitsNumberText(std::string_view value);

// The cards the library divides by as soon as it enters a compressed image's
// HDU are at least 1: each tile side (ZTILEn, by default the first axis and
// then 1) and for Rice the block size (ZVAL1, which very old files swap with
// ZVAL2). Cards the library would refuse before dividing pass.
bool CompressedTileCardsUsable(const TFitsStrings& header);

// Every header of the file: the cards the library reads as numbers hold
// numbers, and every compressed image's tile cards are usable. False too
// when the file cannot be walked.
bool CFitsioCanReadHeaders(const std::string& fileName);

} // namespace ov
