#pragma once

#include <cstdint>

namespace ov {

class TAImage;
class TBWImage;
class TBWStripe;

// The à-trous (with holes) wavelet filter of the B3 spline: each plane is
// split into detail levels 1 .. 4 and a smooth residual, detail coefficients
// below a noise threshold are removed (soft threshold), those left are
// amplified by a gain per level, everything is added back and mixed with the
// source by the opacity. The wavelet dialog calls it on every preview.
//
// Level k smooths the previous level with the kernel (1, 4, 6, 4, 1) / 16
// spread by s = 2^(k - 1) along columns, then rows; its detail is the
// difference of the two. A plane is worked in bands of about 300 rows with
// overlap rows above and below (TBWStripe), so the five level images stay
// small whatever the image height: 24 overlap rows for two levels, 32 when
// levels 3 and 4 run (they reach 30 rows), so the bands join without seams.

// The settings as fractions (the dialog's percentages times 0.01).
struct TWaveletSettings
{
    // Noise thresholds of levels 1 .. 4.
    double Threshold[4];
    // Gains of levels 1 .. 4: 0 keeps the surviving details, 1 multiplies
    // them by 201, 101, 51 and 26.
    double Gain[4];
    double Opacity;

    // Levels 3 and 4 take part (a threshold or gain of theirs above 0).
    bool UsesDeepLevels() const;
};

// Dest's planes from Source's (same size and colour state, else nothing), the
// three planes at once for a large colour image. The nine values are the
// dialog's percentages: thresholds T1 .. T4, gains G1 .. G4, opacity O. Each
// plane is then blended with its source through the mask, the source copied
// outside the mask's rows. Source may be Dest itself (it is then duplicated
// first).
void WaveletFilter(TAImage& dest, const TAImage& source, double t1, double t2, double t3, double t4,
                   double g1, double g2, double g3, double g4, double o);

// One plane, no mask blend: only the bands that meet Dest's mask rows are
// computed and stored. Bands: the band set to work in (reallocated when it
// does not fit this plane and these settings), or null for one of its own.
// Nothing when the planes differ in size. Raises "Out of memory" (Dest
// unchanged) when the level images cannot be had.
void WaveletFilterPlane(TBWImage& dest, const TBWImage& source, TBWStripe* bands,
                        const TWaveletSettings& settings);

} // namespace ov
