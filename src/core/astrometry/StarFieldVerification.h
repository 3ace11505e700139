#pragma once

#include "base/geometry/TPlateConstants.h"

#include <cstdint>

namespace ov {

class TStarList;

// Whether a trial field that a pattern finder scored above the threshold is
// the sky of the image and not a chance alignment. Among hundreds of trial
// fields and thousands of star pairs each, some fields line up four to six
// of the given stars with catalogue stars within the finder's tolerance by
// chance alone; a field is only taken when its fit shows more than chance.
//
// 1. The plate constants are fitted to the matched pairs. The pair that lies
//    farthest off a fit of the other pairs is dropped while it lies more than
//    three standard deviations of that fit off in each coordinate, 3 sqrt(2)
//    in distance (a faint star paired with a bright neighbour's catalogue
//    position), at least MinStars pairs staying, and the constants are
//    fitted again to the pairs left.
// 2. The match radius is tightened to that distance, no tighter than
//    kMinMatchRadius and no wider than the finder's tolerance.
// 3. Every given star is paired again with the nearest catalogue star the
//    fit projects within the radius (one to one, the closest pairs first),
//    and those pairs are fitted as in 1 and give the radius as in 2, until
//    the pairs stay as they are (at most ten rounds). A wrong pair the
//    finder's few pairs kept gives way to the right one.
// 4. The field's catalogue stars are projected into the image through the
//    fit, and each given star is matched to its nearest unmatched catalogue
//    star within the radius.
// 5. A star at a random position would match with the chance P that a point
//    of the image lies within the radius of one of those catalogue stars.
//    Any three pairs fit the six constants exactly and prove nothing, so the
//    chance of the field is that of K - 3 matches among N - 3 given stars
//    (the binomial tail), K stars matched of N. The field is taken when
//    K >= MinStars and that chance is below 10^kMaxLogChance, far beyond the
//    10^-7 that the best of the chance alignments among thousands of trial
//    fields reach, while a true field of fifty given stars lies near 10^-50
//    and one of eleven measured stars with six matched near 10^-11.

// What the check needs besides the stars.
struct TFieldCheck
{
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t MinStars = 5;
    // The finder's match tolerance, pixels.
    double Tolerance = 1.0;
};

// The outcome of a check; Plate holds the final fit when Accepted.
struct TFieldVerdict
{
    bool Accepted = false;
    TPlateConstants Plate;
    int32_t Pairs = 0;      // in the final fit
    double Sigma = 0.0;     // of the final fit, pixels
    double Radius = 0.0;    // pixels
    int32_t Catalogue = 0;  // catalogue stars inside the image
    int32_t Matched = 0;    // given stars matched
    double LogChance = 0.0; // log10 of the chance of as many matches
};

// Pixels. The residuals of a fit of a few pairs can lie closer by chance
// than the positions of any image support.
inline constexpr double kMinMatchRadius = 0.5;
inline constexpr double kMaxLogChance = -10.0;

// Checks a trial field: Pairs holds the matched image stars (Xc, Yc) with the
// RA and Dec of their catalogue stars (AstroRef set), ImageStars all given
// stars, Field the trial field's catalogue stars (RA, Dec).
TFieldVerdict VerifyStarField(const TStarList& pairs, const TStarList& imageStars, const TStarList& field,
                              const TFieldCheck& check);

// log10 of the chance that at least K of N trials succeed, each with chance P.
double LogBinomialTail(int32_t n, int32_t k, double p);

} // namespace ov
