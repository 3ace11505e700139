/*
 * Holds two sets of eight preset formulas, one for pixel values and one for masks, as plain string
 * members with an ID beside them. A single row list per class yields both the members here and the
 * field table behind Fields(), so the two can't drift apart. The defaults are working examples,
 * written as separate lines and joined by EncodedLines.
 */
#pragma once

#include "base/options/OptionsField.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section FormulaOptions of the options file, one row per field in key order.
#define OV_FORMULA_OPTIONS_FIELDS(FIELD)                                                                     \
    FIELD(int32_t, ID, 0)                                                                                    \
    FIELD(std::string, F0, EncodedLines({"v + (x + y)/5", "", "; gradient"}))                                \
    FIELD(std::string, F1, EncodedLines({"v / (0.9 + r*r/dimx/dimy/2)", "", "; vignetting"}))                \
    FIELD(std::string, F2, EncodedLines({"vmax - v", "", "; invert"}))                                       \
    FIELD(std::string, F3, EncodedLines({"v + if(frac(y/2)=0.5, 0, v*0.2)", "", "; interlacing"}))           \
    FIELD(std::string, F4, EncodedLines({"v * if(r>100, 0.5, 1.0)", "", "; crop"}))                          \
    FIELD(std::string, F5, EncodedLines({"v + 150 * cos(r/10)", "", "; waves"}))                             \
    FIELD(std::string, F6,                                                                                   \
          EncodedLines(                                                                                      \
              {"v*2.3 : v : v*1.5", "", "; simple white balance for the Canon 600D when bias is zero"}))     \
    FIELD(std::string, F7,                                                                                   \
          EncodedLines({"(v-2000)*2.3 :", "v-2000 :", "(v-2000)*1.5",                                        \
                        "; white balance with bias for the Canon 600D"}))

// The eight stored pixel formulas, each in one-line form (EncodedLines), its last line a "; name" comment.
class TFormulaOptions
{
public:
    static constexpr std::string_view ClassName = "TFormulaOptions";
    // Turns the rows into members, so a new row is also a new member. F7 shows the three-channel
    // form, with colons between the channels: for v = 2100 it gives 230, 100 and 150, as the bias
    // of 2000 comes off before the scaling. F1 divides by 0.9 at the centre; in a 1000 x 1000
    // image at r = 500 the divisor is 0.9 + 0.125 = 1.025.
    OV_FORMULA_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TFormulaOptions>> Fields();
};

// Section MaskFormulaOptions of the options file, one row per field in key order.
#define OV_MASK_FORMULA_OPTIONS_FIELDS(FIELD)                                                                \
    FIELD(int32_t, ID, 0)                                                                                    \
    FIELD(std::string, F0, EncodedLines({"v > 100 and v < 5000 ", "", "; adu range"}))                       \
    FIELD(std::string, F1, EncodedLines({"x > 200 and x < 250", "", "; vertical stripe"}))                   \
    FIELD(std::string, F2, EncodedLines({"1.0 - m", "", "; invert"}))                                        \
    FIELD(std::string, F3, EncodedLines({"m(x-1,y) or m(x+1,y) or m(x,y-1) or m(x,y+1)", "", "; expand"}))   \
    FIELD(std::string, F4, EncodedLines({"if(r>100, 0.0, 1.0)", "", "; circle"}))                            \
    FIELD(std::string, F5, EncodedLines({"if(r>100, 0.0, 1.0) - r/100", "", "; faded circle"}))              \
    FIELD(std::string, F6, EncodedLines({"if(m<0.005, 0, m)", "", "; delete values near zero"}))             \
    FIELD(std::string, F7, EncodedLines({"m * 0.5", "", "; half opacity"}))

// The eight stored mask formulas, held as TFormulaOptions holds its formulas.
class TMaskFormulaOptions
{
public:
    static constexpr std::string_view ClassName = "TMaskFormulaOptions";
    // These rows work on m, the mask value, as well as on v, x, y and r. In F5 the circle fades
    // linearly: r = 50 gives 1.0 - 0.5 = 0.5, and r = 100 gives 0. F3 reads the four direct
    // neighbours of a pixel, not the diagonal ones.
    OV_MASK_FORMULA_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TMaskFormulaOptions>> Fields();
};

} // namespace ov
