/*
 * Turns filter and history codes into names and sorts filter codes into groups. The two name
 * tables are indexed directly by code, while the group tests compare literal code numbers, so both
 * break if an existing code is renumbered. Saved history lines carry these numbers too, which is
 * why a new entry belongs at the end of its table. The functions keep no state.
 */
#include "base/history/HistoryCodes.h"

#include <iterator>
#include <string_view>

namespace ov {

namespace {

// One name per code, in code order; the comments give the codes.
constexpr std::string_view kFilterKindNames[] = {
    "Add constant",                  // 0
    "Add pedestal",                  // 1
    "Multiply constant",             // 2
    "Divide constant",               // 3
    "Linear scaling",                // 4
    "Logarithmic scaling",           // 5
    "FITS keyword",                  // 6
    "Median adaptive",               // 7
    "Repair row",                    // 8
    "Repair column",                 // 9
    "Hot pixels, singles",           // 10
    "Hot pixels, groups",            // 11
    "Hot pixels, Bayer",             // 12
    "Deinterlace",                   // 13
    "Deblooming",                    // 14
    "Red channel",                   // 15
    "Green channel",                 // 16
    "Blue channel",                  // 17
    "Gauss",                         // 18
    "Median square",                 // 19
    "Median circle",                 // 20
    "Dilation",                      // 21
    "Erosion",                       // 22
    "Reduce color fringes",          // 23
    "High pass",                     // 24
    "Low pass",                      // 25
    "Visualization",                 // 26
    "Visualization percentage",      // 27
    "Average square",                // 28
    "Average circle",                // 29
    "Ring median",                   // 30
    "Flip horizontal",               // 31
    "Flip vertical",                 // 32
    "Swap rows",                     // 33
    "Sobel",                         // 34
    "Prewitt",                       // 35
    "Freeman",                       // 36
    "Kirsch",                        // 37
    "Remove gradient adaptive div.", // 38
    "Remove gradient adaptive sub.", // 39
    "Remove gradient vignetting",    // 40
    "Remove gradient linear",        // 41
    "Remove gradient lin. + vig.",   // 42
    "Binning X average",             // 43
    "Binning Y average",             // 44
    "Binning X median",              // 45
    "Binning Y median",              // 46
    "Shift",                         // 47
    "Gradient",                      // 48
    "Clamp minimum",                 // 49
    "Clamp maximum",                 // 50
    "White balance",                 // 51
    "DDP",                           // 52
    "Denoise",                       // 53
    "Unsharp mask",                  // 54
    "Visualization sigma",           // 55
    "Rotate around point",           // 56
    "Isophotes",                     // 57
    "Formula",                       // 58
    "Fill",                          // 59
    "<Other>",                       // 60
    "Add image",                     // 61
    "Subtract",                      // 62
    "Multiply",                      // 63
    "Divide",                        // 64
    "Minimum",                       // 65
    "Maximum",                       // 66
    "Distance",                      // 67
    "Average",                       // 68
    "Align",                         // 69
    "Normalization add",             // 70
    "Defect map",                    // 71
    "Scaled dark frame",             // 72
    "Resize",                        // 73
    "Binning",                       // 74
    "Crop",                          // 75
    "Remove stars",                  // 76
    "Attenuate one color",           // 77
    "Multiscale Highpass",           // 78
    "Multiscale Lowpass",            // 79
    "Multiscale Denoise",            // 80
    "Rotate",                        // 81
    "Format Float",                  // 82
    "Format Integer",                // 83
    "Format Color",                  // 84
    "Format Grayscale",              // 85
    "Demosaic RGB",                  // 86
    "Normalization multiply",        // 87
    "Normalization scale",           // 88
    "Merge",                         // 89
    "Destripe X",                    // 90
    "Destripe Y",                    // 91
    "Saturation",                    // 92
    "Hue and Saturation",            // 93
    "Polar to rectangular",          // 94
    "Rectangular to polar",          // 95
    "Border",                        // 96
    "Larson-Sekanina",               // 97
    "Comet",                         // 98
    "Color balance",                 // 99
    "Compress stars",                // 100
    "Align RGB",                     // 101
    "Histogram stretch",             // 102
    "Color curves",                  // 103
    "Coregister",                    // 104
    "Correct distortions",           // 105
    "Flip",                          // 106
    "Local histogram equalization",  // 107
};

// Some names occur in both tables under different codes, such as Coregister, 5 here and 104 above,
// so a code means nothing without knowing its table. The text form of an entry adds 900 to these
// codes.
constexpr std::string_view kHistoryKindNames[] = {
    "<None>",            // 0
    "<Filter>",          // 1
    "Preprocessing",     // 2
    "Trichromy",         // 3
    "LRGB combine",      // 4
    "Coregister",        // 5
    "Mosaic",            // 6
    "Plugin",            // 7
    "Script",            // 8
    "Edit pixel",        // 9
    "Paste into",        // 10
    "Convolution",       // 11
    "Deconvolution",     // 12
    "Histogram stretch", // 13
    "Deblooming",        // 14
    "_Null1_",           // 15
    "Remove gradient",   // 16
    "Remove line",       // 17
    "Scale",             // 18
    "Image -> FFT",      // 19
    "FFT -> Image",      // 20
    "Flip",              // 21
    "Demosaic CMY",      // 22
    "Split CMY",         // 23
    "Plate solve",       // 24
    "Delete astrometry", // 25
    "Delete photometry", // 26
    "Remove edge",       // 27
    "Remove spot",       // 28
    "Wavelet",           // 29
};

// The arrays take their size from their rows, so a row added or lost without changing the count in
// the header stops the build.
static_assert(std::size(kFilterKindNames) == kFilterKindCount);
static_assert(std::size(kHistoryKindNames) == kHistoryKindCount);
// Matching sizes would not reveal rows that changed places; these checks pin two rows that have
// named constants, so a shift reaching them stops the build.
static_assert(kFilterKindNames[kFilterKindOther] == "<Other>");
static_assert(kHistoryKindNames[kHistoryKindFilter] == "<Filter>");

bool InRange(int32_t code, int32_t low, int32_t high)
{
    return code >= low && code <= high;
}

} // namespace

std::string FilterKindName(int32_t code)
{
    // The range test comes before the index, so -1 or 108 gives an empty string.
    // HistoryItemToFileLine relies on this and writes no line for a code without a name.
    return InRange(code, 0, kFilterKindCount - 1) ? std::string(kFilterKindNames[code]) : std::string();
}

std::string HistoryKindName(int32_t code)
{
    return InRange(code, 0, kHistoryKindCount - 1) ? std::string(kHistoryKindNames[code]) : std::string();
}

bool FilterKindIsImageOperation(int32_t code)
{
    // One run, 61 Add image to 72 Scaled dark frame, plus four codes added singly; Resize (73) to
    // Demosaic RGB (86) lie between them and give false.
    return InRange(code, 61, 72) || code == 87 || code == 88 || code == 89 || code == 104;
}

bool FilterKindDualHasParams(int32_t code)
{
    // Average, Align, Merge and Coregister. All four also pass FilterKindIsImageOperation, and
    // DescriptionText asks here only after that test, so a code added here alone would change
    // nothing there.
    return code == 68 || code == 69 || code == 89 || code == 104;
}

bool FilterKindAllowsOtherSize(int32_t code)
{
    // Add image and the three normalizations (70, 87, 88); the remaining two-image codes give
    // false.
    return code == 61 || code == 70 || code == 87 || code == 88;
}

bool FilterKindIsImageArithmetic(int32_t code)
{
    return InRange(code, 61, 68);
}

uint8_t FilterKindByIndex(int32_t n)
{
    // Clamping first keeps the result within 61 to 68, which fits a uint8_t. Index 3 gives 64,
    // Divide; index -2 gives Add image and index 20 gives Average.
    if (n <= 0) return 61;
    if (n >= 7) return 68;
    return static_cast<uint8_t>(61 + n);
}

bool FilterKindIsPreprocessing(int32_t code)
{
    // The gap at 6 leaves out FITS keyword; 90 and 91 are the two Destripe filters, which sit far
    // from the rest in the table.
    return InRange(code, 0, 5) || InRange(code, 7, 17) || code == 90 || code == 91;
}

bool FilterKindIsRepeatable(int32_t code)
{
    // A list of exceptions: FITS keyword, the three Visualization kinds and kFilterKindOther. A
    // filter kind added to the table therefore counts as repeatable until it is named here.
    return code != 6 && code != 26 && code != 27 && code != 55 && code != kFilterKindOther;
}

bool FilterKindIsEdgeOperator(int32_t code)
{
    return InRange(code, 34, 37);
}

bool FilterKindIsGradientOrComet(int32_t code)
{
    // Only Gradient (48) and Larson-Sekanina (97); the Remove gradient kinds 38 to 42 and Comet
    // (98) give false despite the function's name.
    return code == 48 || code == 97;
}

int32_t HistoryParamGroupStart(int32_t code)
{
    // ParamsText puts two extra blanks before the parameter with this index. For Crop (75) the
    // result 3 sets parameters 0 to 2 apart from those from 3 on; a result of 1, as for Rotate
    // around point (56), sets the first one apart.
    switch (code) {
    case 52:
    case 103:
        return 6;
    case 56:
    case 92:
        return 1;
    case 59:
    case 73:
    case 75:
    case 93:
    case 97:
        return 3;
    case 69:
    case 76:
    case 100:
    case 106:
        return 2;
    case 89:
        return 9;
    case 99:
        return 4;
    default:
        return 5;
    }
}

} // namespace ov
