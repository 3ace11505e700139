#pragma once

#include "astrometry/StarAccelerators.h"
#include "astrometry/StarPatterns.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ov {

// A triangle of three stars of one set, with apex V opposite the longest
// side L and the two other vertices P and Q.
struct TPatTriangle
{
    // Round(2 L): the longest side in half pixels. Wider than a 16-bit
    // number so that fields of large images do not wrap.
    int32_t Long2 = 0;
    // The direction from Q to P in tenths of a degree (-1800..1800); 0 when
    // rotation is not limited.
    int16_t Angle = 0;
    int16_t Ratio1 = 0; // Round(10,000 |VP| / L)
    int16_t Ratio2 = 0; // Round(10,000 |VQ| / L)
    // In mirror mode the area against an equilateral triangle's, in percent;
    // otherwise 0.
    uint8_t Area = 0;
    uint8_t Apex = 0;
    uint8_t StarP = 0;
    uint8_t StarQ = 0;
};

// Lays star set A onto star set B, like TSegmentFinder, by similar
// triangles: candidate pairs come from the shape table of the two side
// ratios, which scale and rotation leave unchanged. In mirror mode the
// triangles are ordered so that a mirrored field matches too, and a pair of
// large triangles gives the exact affine transform of its three vertices
// (BestIsAffine; then E and H are its first row and the second row is not
// kept). Sets of 2 or 3 stars are completed with synthetic stars. A finder
// belongs to one thread; Find allocates nothing.
//
//   TTriangleFinder f;
//   f.Mirror = flipUnknown;        // before Prepare
//   ... AddStarA, AddStarB ...
//   f.Prepare(30, minA, 30, minB, 1e6, 180, tolerance);
//   f.Find(0.9, 1.1, 180, tolerance, false, false, false);
class TTriangleFinder : public TPatternFinder
{
public:
    static constexpr int32_t kMaxTriangles = 9880;
    static constexpr float kMaxTolerance = 11.9f;
    static constexpr int32_t kRatioReach = 60;

    // Score: 2 for the triangle pair (3 for an affine one) and up to 1 for
    // every further A star that lands on a B star; the best is kept 0.00001
    // above its trial score.
    TPatTriangle BestTriangleA;
    TPatTriangle BestTriangleB;
    bool BestIsAffine = false;
    // Set by the caller before Prepare.
    bool Mirror = false;
    std::unique_ptr<TStarAccelerator> StarAccelerator;
    std::unique_ptr<TTriangleAccelerator> TriangleAccelerator;
    int32_t TriangleCountA = 0;
    int32_t TriangleCountB = 0;
    // 1/8, or 1/12 with a light penalty; set by Find.
    float PenaltyWeight = 0.125f;
    std::vector<TPatTriangle> TrianglesA;
    std::vector<TPatTriangle> TrianglesB;

    TTriangleFinder();

    // Counts and Score to 0, the triangle table emptied.
    void Clear();
    // Completes sets of 2 and (without Mirror) 3 stars; triangulates the
    // first NA A stars (all for NA <= 0; at most 40) with sides of at least
    // MinLenA and the first NB B stars with sides MinLenB..MaxLenB (five or
    // fewer stars reduce the minimum to 1 %, too few triangles from more
    // stars are made again with a tenth of it); enters all B stars and the B
    // triangles into the accelerators. Raises "MakeTriangles max".
    void Prepare(int32_t na, float minLenA, int32_t nb, float minLenB, float maxLenB, float maxRotation,
                 float tolerance);
    // The best triangle pair with a scale within ScaleMin..ScaleMax and a
    // turn within MaxRotation (a field turned by 180 degrees counts as
    // unturned with AllowFlip and a limit of 45 degrees or less). UseScan
    // compares with every B triangle instead of the shape table's cell.
    // Raises "Find scale min" and "Find scale max" as the segment finder.
    void Find(float scaleMin, float scaleMax, float maxRotation, float tolerance, bool allowFlip,
              bool useScan, bool lightPenalty);
    // Polishes the best similarity over Pairs, at most 50 steps; true when
    // the last step still moved.
    bool Refine();
    // The positions of A star A and B star B; raises "GetStarPair" when
    // either number is outside its set.
    void GetStarPair(int32_t a, int32_t b, float& xa, float& ya, float& xb, float& yb) const;

private:
    // The distances and directions of all star pairs of the set being
    // triangulated.
    struct TPairTable
    {
        float Distance[kMaxSetStars][kMaxSetStars];
        int32_t Direction[kMaxSetStars][kMaxSetStars];
    };

    // Appends the synthetic stars of a set of 2, or of 3 without Mirror.
    void CompleteSmallSet(TPatternStar* stars, int32_t& count, int32_t capacity) const;
    // Triangulates the first N stars into Triangles; returns their number.
    int32_t Triangulate(const TPatternStar* stars, int32_t n, double minLength, double maxLength,
                        std::vector<TPatTriangle>& triangles);
    // Triangulates a set, once more with a tenth of the minimum when more
    // than five stars give fewer than 3 N and fewer than 10 triangles.
    int32_t TriangulateSet(const TPatternStar* stars, int32_t n, double minLength, double maxLength,
                           std::vector<TPatTriangle>& triangles);
    // Projects the A stars other than the skipped ones and scores the
    // landings on B stars, appending the pairs to Trial.
    double ScoreProjection(const double (&m)[6], int32_t skip1, int32_t skip2, int32_t skip3,
                           double tolerance, TStarPairs& trial) const;
    void ScorePair(const TPatTriangle& a, const TPatTriangle& b, double tolerance, TStarPairs& trial);

    bool rotationLimited_ = false;
    TPairTable pairTable_;
};

} // namespace ov
