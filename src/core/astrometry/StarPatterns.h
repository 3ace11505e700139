#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace ov {

class TStarAccelerator;
struct TPointPair;

// What the segment and the triangle finder share: the star records of a
// pattern set, the matched pairs, the direction approximation and the
// polishing of a similarity transform
//   X' = E x + H y + TX,  Y' = -H x + E y + TY
// (E = scale x cos rotation, H = scale x sin rotation) that maps a position
// of set A onto set B.

// A star of a pattern set; Id is the caller's, carried along unread.
struct TPatternStar
{
    float X = 0.0f;
    float Y = 0.0f;
    int32_t Id = 0;
};

// The matched stars of a pattern match: the A and the B star number of each
// pair, the pairs that define the transform first.
struct TStarPairs
{
    static constexpr int32_t kCapacity = 100;

    int32_t Count = 0;
    uint8_t A[kCapacity] = {};
    uint8_t B[kCapacity] = {};

    void Clear() { Count = 0; }
    // Ignored when full.
    void Add(int32_t a, int32_t b)
    {
        if (Count >= kCapacity) return;
        A[Count] = static_cast<uint8_t>(a);
        B[Count] = static_cast<uint8_t>(b);
        ++Count;
    }
};

// The similarity transform of the finders, in single precision as they store it.
struct TSimilarity
{
    float TX = 0.0f;
    float TY = 0.0f;
    float E = 0.0f;
    float H = 0.0f;

    void Apply(double x, double y, double& xOut, double& yOut) const
    {
        xOut = E * x + H * y + TX;
        yOut = -H * x + E * y + TY;
    }
};

// What the segment and the triangle finder hold alike: the two star sets,
// the result of the last search and the B stars' bounding box, with the
// steps both take. A finder belongs to one thread.
class TPatternFinder
{
public:
    static constexpr int32_t kMaxStarsA = 100;
    static constexpr int32_t kMaxStarsB = 250;
    // Stars of each set that form segments or triangles.
    static constexpr int32_t kMaxSetStars = 40;
    static constexpr int32_t kRefineSteps = 50;

    // Of the best match of the last search; 0 when none.
    float Score = 0.0f;
    // The best transform.
    float TX = 0.0f;
    float TY = 0.0f;
    float H = 0.0f;
    float E = 0.0f;
    // The matched stars of the best match, the defining ones first.
    TStarPairs Pairs;
    int32_t CountA = 0;
    int32_t CountB = 0;
    // The bounding box of the B stars.
    float MinY = 0.0f;
    float MaxY = 0.0f;
    float MinX = 0.0f;
    float MaxX = 0.0f;
    std::array<TPatternStar, kMaxStarsA> StarsA{};
    std::array<TPatternStar, kMaxStarsB> StarsB{};

    // Appends a star; ignored beyond 100 (A) and 250 (B).
    void AddStarA(float x, float y, int32_t id);
    void AddStarB(float x, float y, int32_t id);
    TSimilarity Transform() const { return {TX, TY, E, H}; }

protected:
    // Counts and Score to 0.
    void ClearSets();
    // Score 0, no pairs, the transform zero; raises "Find scale min" for
    // ScaleMin outside 0.01..0.999 and "Find scale max" for ScaleMax outside
    // 1.001..100.
    void StartSearch(float scaleMin, float scaleMax);
    // The bounding box of the B stars, and each entered into Accelerator
    // at its rounded position with Tolerance.
    void EnterStarsB(TStarAccelerator& accelerator, double tolerance);
    // The first B star the accelerator offers for (X, Y) that lies within
    // Tolerance in both axes and in distance (U); -1 when none, or when the
    // position lies outside the B box widened by Tolerance.
    int32_t LandingStar(const TStarAccelerator& accelerator, double x, double y, double tolerance,
                        double& u) const;
    // RefineSimilarity of the transform over Pairs; true when the last step
    // still moved.
    bool RefinePairs();
};

// A direction in radians (-pi..pi) within about 0.007 radian, without a
// library call: b = |Y| + 1e-9; for X > 0 c = (X - b) / (X + b) and A = pi/4,
// else c = (X + b) / (b - X) and A = 3 pi/4; A + (0.18209 c^2 - 0.967488) c,
// negated for Y < 0. The finders' angle limits are defined on it, not on the
// exact arctangent.
double FastArcTan2Seg(double y, double x);
// The direction of (Dx, Dy) in degrees by FastArcTan2Seg.
double PointAngleDeg(double dx, double dy);

// One polishing step of T over the pairs (X1, Y1 of set A, X2, Y2 of set B):
// of the 81 transforms TX + i 0.01, TY + j 0.01, E + k S, H + l S (i, j, k,
// l in -1, 0, 1; visited with l outermost, then k, j and i innermost) the
// one with the smallest sum of d^1.5, d the distance of a projected A star
// from its B star, the first found on ties. S = 0.01 / Spread, Spread being
// half the sum of the magnitudes of the B bounding box's four bounds. True
// when it is not the unchanged transform. Nothing moves without pairs or for
// a Spread of 0.
bool RefineSimilarityStep(std::span<const TPointPair> pairs, double spread, TSimilarity& t);
// Steps until one no longer moves, at most MaxSteps; true when the last step
// still moved.
bool RefineSimilarity(std::span<const TPointPair> pairs, double spread, TSimilarity& t, int32_t maxSteps);

} // namespace ov
