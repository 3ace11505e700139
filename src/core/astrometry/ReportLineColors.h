#pragma once

#include "base/Colors.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

enum class TTextKind : int32_t;

// The colours of one character of a text window's line; kKeepColor leaves
// the editor's own.
inline constexpr TColor kKeepColor = 0x1FFFFFFF;
struct TLineCharColor
{
    TColor Fore = kKeepColor;
    TColor Back = kKeepColor;
    bool operator==(const TLineCharColor&) const = default;
};

// The colours the rules below use, for the light or the dark skin.
struct TReportPalette
{
    TColor Shade = 0;  // background of the report's fields
    TColor Blue = 0;   // ADES keyword lines, the observation's note
    TColor Grey = 0;   // the "|" of ADES lines
    TColor Red = 0;    // the star database's title
    TColor Brown = 0;  // comments of the star database
    TColor Purple = 0; // star names of the star database
};
// The palette of the program's current skin.
TReportPalette CurrentReportPalette();
TReportPalette ReportPalette(bool dark, TColor windowColor);

// The colours of Line (one per byte) in a text window of Kind: the MPC
// report shades the fields of 80-column header and observation lines and
// marks ADES lines; the photometry database marks comments, its title and
// star names. Other kinds colour nothing.
std::vector<TLineCharColor> ReportLineColors(TTextKind kind, const std::string& line,
                                             const TReportPalette& palette);

} // namespace ov
