#pragma once

#include "vcl/SystemColors.h"

#include <cstdint>
#include <span>
#include <string>

namespace ov {

class TAImage;

// What the histogram stretch dialog and the docked histogram window share,
// apart from the drawing itself (HistogramDrawing in the GUI): the bar
// heights and colours, the axis steps and labels, the transfer-function file
// and the histogram text file.

// Entries of each of the three count arrays a histogram window owns.
inline constexpr int32_t kHistogramArraySize = 2049;
// The title line of a transfer-function file; the reader skips whatever
// stands there.
inline constexpr const char* kTransferFunctionTitle = "Orvetica compressed transfer function";
// The custom curve's display kind; the only one that stores its points.
inline constexpr int32_t kUserCurveKind = 1002;

// "Log" for the arcs (below 0), "Exp" for the powers (1..998), "Equ" for the
// equalisations 1000 and 1003, "Gau" for 1001 and 1004, "Crv" for the user
// curve 1002, "Lin" for everything else.
const char* TransferTypeName(int32_t type);

// Bar height in pixels of Count with the pixel-count scale K and the height
// factor M: v = Round((Count + 4) K) in single precision, within 1..29999;
// h = Trunc(M (ln v - 1.5)), at least 0; Compact gives (h + 1) div 3.
int32_t HistogramLogHeight(int64_t count, float k, float m, bool compact);
// K = min(1e6 / Total, 1): an image counts as if it had at most a million
// pixels. A Total below 1 counts as 1.
float HistogramCountScale(int64_t total);
// M = (Height - 1) / ln 30000: the tallest bar reaches the top.
float HistogramHeightFactor(int32_t height);

// 180 + 60 c div Total per channel (140 for a channel given as -1, absent),
// at most 240; red from R, green from G, blue from B.
vcl::TColor HistogramBarColour(int64_t r, int64_t g, int64_t b, int64_t total);

// 1, 2 or 5 times the power of ten below X: the fractional part of log10 X
// up to 0.33 gives 1, up to 0.66 gives 2, above gives 5.
double NiceAxisStep(double x);
// Below 1: "%3.1f" when positive, else "0"; from 1 on divided by 1000 while
// above 1000 in size, then "%.5g" (5000 -> "5", 2,500,000 -> "2.5").
std::string FormatAxisValue(double v);

// The bin a bar column I (0 .. W - 3) of a Width-pixel panel shows:
// Round(I / (W - 2) * Bins), kept inside an array of Size entries.
int32_t HistogramColumnBin(int32_t i, int32_t width, int32_t bins, int32_t size);

// Zeroes the three arrays over their whole length.
void ClearHistogramArrays(std::span<uint32_t> main, std::span<uint32_t> red, std::span<uint32_t> blue);

// A display stretch as the transfer-function file stores it.
struct TTransferFunction
{
    float Low = 0.0f;
    float High = 0.0f;
    float Type = 0.0f;
    // The 24-digit curve text; empty unless Type is the user curve.
    std::string Curve;
};

// Reads a transfer-function file: line 1 skipped, line 2 low, high and type,
// line 3 the curve text when the type is 1002. False, with Result
// untouched, for any read error, for levels that are not finite numbers in
// single precision, for a type whose rounded value is neither a curve kind
// (-20..20) nor an equalisation or user curve (1000..1004), and for a user
// curve that is not 24 digits: such a stretch could not be shown or applied
// as the file has it. Raises EOrvetica when the file cannot be opened or is
// no regular file.
bool LoadTransferFunction(const std::string& fileName, TTransferFunction& result);
// Writes the two lines (three for type 1002) with CR LF, numbers as
// "%.7g %.7g %d" with "." always. The old file stays whole unless every byte
// was written; false on failure.
bool SaveTransferFunction(const std::string& fileName, float low, float high, float type,
                          const std::string& curveText);

// Writes "ADU - Count" and, for each ADU 0..1,000,000 in ascending order that
// some pixel of the main plane rounds to (half to even; values outside
// -0.5 .. 1,000,000.5 skipped), the ADU, a blank and the count; CR LF. False
// when the file cannot be written (the old one then stays whole).
bool SaveHistogramText(const TAImage& image, const std::string& fileName);

} // namespace ov
