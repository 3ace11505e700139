#pragma once

#include "base/display/TAPalette.h"
#include "base/display/TCurvePoints.h"

#include <array>
#include <cstdint>

namespace ov {

class TBWImage;

// The display state of an image: black and white levels, the transfer curve
// and the palette, with the two look-up tables built from them. The renderer
// maps a pixel value v to table index Round((v - Black) * Scale), Scale about
// 4095 / (White - Black), so index 0 is the black level and 4095 the white
// level; it only reads the tables.
//
// Curve kinds: 0 linear; 1..20 power curves that darken the mid-tones;
// -1..-20 circular arcs that brighten them; 1000 and 1003 histogram
// equalisation, 1001 and 1004 Gaussian equalisation; 1002 the custom Curve.
// A kind above 1004 acts as 0; any other kind outside 1000..1004 has the
// strength |kind| mod 32, capped at 20, and its sign chooses power or arc.
//
//   TAVisu visu;
//   visu.BuildLut(plane, 0.0f, 255.0f, 0);   // linear tables for 0..255
//   uint8_t shown = visu.ByteLut[index];
class TAVisu
{
public:
    static constexpr int32_t kLutEntries = 4096;
    // Spare entries after the table (the custom curve may write entry 4096).
    static constexpr int32_t kLutSpare = 16;
    static constexpr int32_t kLutSize = kLutEntries + kLutSpare;

    static constexpr int32_t kCurveLinear = 0;
    static constexpr int32_t kCurveEqualize = 1000;
    static constexpr int32_t kCurveEqualizeGauss = 1001;
    static constexpr int32_t kCurveCustom = 1002;
    static constexpr int32_t kCurveEqualizeStrong = 1003;
    static constexpr int32_t kCurveEqualizeGaussStrong = 1004;

    // Pixel values at or below it show as 0.
    float Black = 0.0f;
    // Pixel values at or above it show as 255.
    float White = 0.0f;
    int32_t CurveKind = kCurveLinear;
    // The curve of kind 1002.
    TCurvePoints Curve;
    TAPalette Palette;
    // Display value 0..255 of each table index.
    std::array<uint8_t, kLutSize> ByteLut{};
    // The same values unrounded, 0.0 .. 255.0.
    std::array<float, kLutSize> FloatLut{};

    // Kind when it is one of the kinds above (0, -20..20, 1000..1004), else
    // 0. Kinds that come from outside the program (a header written
    // elsewhere) pass through it: no stretch maps any other kind.
    static int32_t KnownCurveKind(int32_t kind)
    {
        const bool known =
            (kind >= -20 && kind <= 20) || (kind >= kCurveEqualize && kind <= kCurveEqualizeGaussStrong);
        return known ? kind : kCurveLinear;
    }

    // Levels 0 and 0, kind 0, the default custom curve, a grey palette; the
    // tables are built by the first BuildLut.
    TAVisu();
    TAVisu(const TAVisu&) = delete;
    TAVisu& operator=(const TAVisu&) = delete;

    // Copies the levels, the curve kind, the custom curve and both tables
    // (spare entries included) into Target; not the palette.
    void AssignTo(TAVisu& target) const;
    // Copies the palette's entries and kind into Target's palette.
    void AssignPaletteTo(TAVisu& target) const;

    // Stores the levels and the curve kind and rebuilds both tables for them.
    // Entries 0 and 4095 are 0 and 255 for every kind except the custom
    // curve, which computes its own ends. The equalisation kinds (1000, 1001,
    // 1003, 1004) sample Plane.
    void BuildLut(const TBWImage& plane, float black, float white, int32_t kind);
    // The inner entries (1..4094) of an equalising curve: the cumulative
    // histogram of up to 20000 evenly spaced pixels of Plane that lie in
    // [Black, White], each of its 4096 bins first cut to 100 (StrongClip: 3)
    // times the mean bin. With Gauss the cumulative fraction is mapped through
    // a normal distribution (StrongClip: the mean of both). The float table is
    // then ramped over its plateaus and smoothed once. Without a pixel in the
    // range the tables keep their inner entries.
    void BuildEqualizeLut(const TBWImage& plane, float black, float white, bool gauss, bool strongClip);
};

// The display byte of a cumulative fraction (i + 0.5) / 1024 under a normal
// distribution of mean 127.5 and sigma 128 / 3 cut at 3 sigma: 4 at entry 0,
// 128 at 512, 252 at 1023.
const std::array<uint8_t, 1024>& DisplayGaussTable();

} // namespace ov
