#pragma once

#include "imaging/MathMachine.h"

#include <string>
#include <string_view>

namespace ov {

class TAImage;
class TAMask;
class TBWImage;

// The formula filter ("v = ...") and the mask formula ("m = ..."): a formula
// of the per-pixel language (TMathCompiler) evaluated for every pixel on all
// threads. Both answer "" on success, "Syntax" when the formula does not
// compile, "Math" when a pixel's evaluation fails (a negative number raised to
// a fractional power) and, for the formula filter, "Stop" when the user
// cancelled. An error on any thread is reported, and every thread stops after
// its current row.

// Vmin, vmax, vbkg, vismin and vismax of an image: its stored minimum,
// maximum and background and its display black and white levels.
TFormulaStats FormulaStatsOf(const TAImage& image);

// One plane: Dest(x, y) = the formula at every pixel of Dest's mask rectangle,
// then the mask blend against Source with the rows outside the rectangle
// copied from Source (also after an error). v and v(x, y) read Source;
// vr, vg, vb SourceImage's red, main and blue planes (all v for a mono image);
// v2 reads Second and vr2, vg2, vb2 SecondImage's planes (all v2 for a mono
// or absent SecondImage; all 0 without Second). Planes of another size than
// Dest are read with their out-of-range value outside. A formula that is
// exactly "v" (blanks aside) copies Source. Nothing when Source's size
// differs from Dest's. Progress is reported per row (plane index and count
// from Dest's kind).
std::string FormulaFilterBW(TBWImage& dest, const TBWImage& source, const TAImage& sourceImage,
                            const TFormulaStats& stats, const TBWImage* second, const TAImage* secondImage,
                            const TFormulaStats& stats2, std::string_view formula);

// The formula texts of the three planes.
struct TFormulaTexts
{
    std::string Red;
    std::string Green;
    std::string Blue;
};

// The text is cut before its first ";" (unless that is its first character).
// Without ":" every plane takes the text. With ":" it reads red : green :
// blue, where blue is everything after the second ":"; green and blue lose
// their leading blanks and control characters, and a part that is empty or
// blank becomes "v".
TFormulaTexts SplitFormulaText(std::string_view text);

// The image command. Source (null: the image as it was before the run) gives
// v, vr, vg, vb and the first statistics; Second (may be null) v2 .. vb2 and
// the second statistics, which without it are 0, 0, 0 and Source's display
// levels. The main plane takes the green formula (a mono image only that),
// then red and blue follow while the result is empty. Ends with
// ProgressHookClear. Raises "Out of memory" (nothing changed) when the copy of
// the image cannot be had.
std::string FormulaFilter(TAImage& image, const TAImage* source, const TAImage* second,
                          std::string_view text);

// The mask formula: Target(x, y) = the formula's value times 65535, limited
// to 0 .. 65535 and rounded (NaN gives 0), for every pixel of Target. v and
// v(x, y) read Image's main plane, vr, vg, vb its colour planes; m and m(x, y)
// read Input (m as value / 65535; a mask without values reads 0); vmin, vmax,
// vbkg, vismin, vismax are Image's; dimx, dimy Target's size; the second
// image's variables are 0. Input may be Target itself. Target is given values
// when it has none (raises "Out of memory" when it cannot) and its bounds are
// marked for recomputation. No progress and no cancel.
std::string MaskFormulaFilter(TAMask& target, const TAMask& input, const TAImage& image,
                              std::string_view formula);

} // namespace ov
