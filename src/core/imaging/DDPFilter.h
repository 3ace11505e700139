#pragma once

#include <cstdint>

namespace ov {

class TAImage;
class TBWImage;

// Digital development: compresses the brightness range of a sky image with
// the hyperbola x / (x + a), x the pixel normalised so that the black level
// gives 0 and the white level 1, optionally against a blurred copy (high
// pass) and with a colour-preserving stretch. The output runs from 1000 (black
// level and below) to 64000 (white level):
//   1000 + 63000 (1 + a) x / (x + a)
// The whole image is processed: there is no mask blend.

// The dialog's parameters ("DDP"), with the values of its "Default values".
struct TDDPParams
{
    // Softening of the curve, 0 .. 100.
    double Gamma = 80.0;
    // How far below the sky background the black level lies.
    double Background = 20.0;
    // The white level relative to the bright end of the histogram.
    double WhitePoint = 30.0;
    // 0 .. 100: from the main plane's levels to each plane's own.
    double WhiteBalance = 0.0;
    // Percent of colour-preserving stretch (colour images).
    double ColorStretch = 0.0;
    bool HighPass = false;
    // Gaussian sigma of the blurred copy and the percent of blur mixed in;
    // the high pass is off for a sigma below 0.5 or a strength below 0.01.
    double Sigma = 0.0;
    double Strength = 0.0;
};

// What the planes of one run share: the parameters (the high pass switched
// off when too weak) and the levels of a plane (DDPLevels).
struct TDDPRecord
{
    TDDPParams Params;
    // The softening a (0.001 .. 0.999) and the black and white levels.
    double A = 0.0;
    double Black = 0.0;
    double White = 0.0;
};

// The levels of a plane from the 10, 50 and 99.7 % points of its sampled
// values and its background estimate (which Source records):
//   s1 = p50 - p10 + 0.001, s2 = p99.7 - p10 + 0.001
//   Black = background - s1 * Params.Background / 100 * 4.5
//   White = p99.7 + (WhitePoint <= 50 ? s2 : 1.5 s1) (0.5 - WhitePoint / 100) 40,
//           at least Black + 0.01 s1
//   A = (g + 3 g^2) / 8 with g = 1 - Params.Gamma / 100, limited to 0.001 .. 0.999
void DDPLevels(TBWImage& source, TDDPRecord& record);

// Dest from Source with Record's softening and the levels mixed from Record's
// (WhiteBalance 0) to Source's own (100). With HighPass Dest holds the blurred
// copy, which takes the place of x in the denominator (the output then at
// most 750,000). Returns the largest output; 0 when the planes differ in size.
// Threads: participants the rows may use.
float DDPPlane(TBWImage& dest, TBWImage& source, const TDDPRecord& record, int32_t threads = 1);

// The colour-preserving form on a colour image: each channel mixes its own
// curve with the curve of the channels' mean applied to its ratio to that
// mean, by ColorStretch percent (100: the channels keep their ratios). Sets the image's
// stored minimum (1000), maximum and background. Nothing unless both images
// are colour of one size.
void DDPFilterColor(TAImage& image, const TAImage& source, const TDDPRecord& record);

// The command: Source (null: a copy of the image as it was) is developed into
// the image; the stored minimum becomes 1000, the maximum the largest output
// (rounded unless the image holds float data), and the background is
// estimated anew. Nothing when Source differs from the image in size or
// colour. Raises "Out of memory" (nothing changed) when the copy cannot be had.
void DDPFilter(TAImage& image, const TAImage* source, const TDDPParams& params);

} // namespace ov
