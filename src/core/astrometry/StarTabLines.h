#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ov {

class TAstroDocument;
struct TStarItem;

// The stars of a document as tab-separated lines for a spreadsheet (the
// Stars window's copy): the numbers take the decimal separator of the
// user's locale, not ".".

// Xc, Yc, ADU (right-aligned in nine characters), RA and Dec (both 999
// without coordinates), magnitude (99 without), S/N, FWHM, roundness, the
// position and magnitude residuals, B-V (99 without) and the name in double
// quotes, empty or not; each field ends with a tab.
std::string StarTabLine(const TStarItem& star, char decimalSeparator);

// Puts the lines of the document's stars on the clipboard: all of them, or
// with Limited those whose indexes Chosen holds (the Stars window passes its
// marked stars, else its current one), in list order, each followed by CR LF
// unless it is the last star of the list. Nothing without a document.
void CopyStarsToClipboard(const TAstroDocument* document, bool limited, std::span<const int32_t> chosen);

} // namespace ov
