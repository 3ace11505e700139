#pragma once

#include "base/image/TBWImage.h"

#include <cstdint>

namespace ov {

class TAImage;
class TStarList;

// Deblooming: the trails of saturated charge that run from bright stars
// along the sensor's columns (or rows) are replaced by the sky beside them.

// A plane seen along its lines: for vertical trails (the usual case) the
// lines are the rows, u runs along x and the line index v along y; for
// horizontal trails the coordinates are exchanged. The star-by-star repair is
// written once in line coordinates.
class TLineView
{
public:
    TLineView(const TBWImage& plane, bool swap) : plane_(plane), swap_(swap) {}
    const TBWImage& Plane() const { return plane_; }
    // Pixels along a line, and lines.
    int32_t Length() const { return swap_ ? plane_.Height : plane_.Width; }
    int32_t Lines() const { return swap_ ? plane_.Width : plane_.Height; }
    // Plane coordinates of (U, V), and back (the exchange is its own inverse).
    int32_t X(int32_t u, int32_t v) const { return swap_ ? v : u; }
    int32_t Y(int32_t u, int32_t v) const { return swap_ ? u : v; }
    // The pixel; OutValue outside.
    float Get(int32_t u, int32_t v) const { return plane_.GetPixel(X(u, v), Y(u, v)); }
    // The bilinear value with the position clamped into the plane.
    float Bilinear(double u, double v) const;

private:
    const TBWImage& plane_;
    bool swap_;
};

// One refinement of a trail's centre (P along the line, Q the line) from the
// balance of bilinear samples at the radii A .. B: P moves towards the side
// whose samples at P +- i are brighter than their partner and the partner's
// inner neighbour, Q towards the neighbouring line whose pair sums are the
// largest; each by 1 - (smaller count / larger count), votes starting at 1.
void CentreByBalance(const TLineView& view, double& p, double& q, int32_t a, int32_t b);

// The automatic deblooming ("Attenuate") of every plane: pixels at or above
// the 95 % level of 10000 samples, either saturated (at least Level; Level
// <= 0 takes the 99.9 % sample) or beside saturated ones, take the second
// smallest of their four neighbours, or the smallest when that one is still
// bright. Planes with fewer than 50 samples are left alone. Read from Source
// (or, without one, from a copy of the plane), written into Dest, which is
// first given Source's pixels with CopyFirst; then blended with the source
// through the mask.
void DebloomFilter(TAImage& dest, const TAImage* source, double level, bool copyFirst);

// The star-by-star deblooming ("Full correction") of the listed stars along
// columns (Vertical) or rows: from each star the saturated runs (at least
// Level; Level <= 0 takes the star's own pixel; a level below the plane's
// median does nothing) are followed line by line in both directions and
// replaced by the line between the medians just beside them plus matching
// noise, kept above the star's radial profile near the star; a line that is
// not saturated ends the walk after being repaired. Then the star's disc
// (radius 1.6 run + 2, 3 .. 48) is refilled from its profile. Sources,
// CopyFirst and the blend as in DebloomFilter.
void DebloomStars(TAImage& dest, const TAImage* source, const TStarList& list, double level, bool vertical,
                  bool copyFirst);

} // namespace ov
