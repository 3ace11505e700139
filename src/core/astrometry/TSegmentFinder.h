#pragma once

#include "astrometry/StarAccelerators.h"
#include "astrometry/StarPatterns.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ov {

// A segment between two stars of one set.
struct TPatSegment
{
    int32_t Length = 0; // pixels, rounded
    int16_t Angle = 0;  // whole degrees -180..180; 0 when rotation is not limited
    uint8_t Star1 = 0;  // start
    uint8_t Star2 = 0;  // end
};

// Lays star set A (image stars) onto star set B (catalogue stars or the stars
// of a second image) by a similarity transform (TSimilarity): each long A
// segment is paired with the B segments of similar length and direction, the
// transform that maps the one onto the other projects the other A stars, and
// the pair whose projections land on most B stars wins. Positions are pixels
// in a frame the caller chooses (usually centred on the image). A finder
// belongs to one thread; Find allocates nothing.
//
//   TSegmentFinder f;
//   for (...) f.AddStarA(x, y, id);
//   for (...) f.AddStarB(x, y, id);
//   f.Prepare(30, minLength, 30, minLength, 1e6, 5, tolerance);
//   f.Find(1 / 1.02, 1.02, false);
//   if (f.Score > 3.5) f.Refine();   // then f.TX, f.TY, f.E, f.H and f.Pairs
class TSegmentFinder : public TPatternFinder
{
public:
    static constexpr int32_t kMaxSegmentsA = 1560;
    static constexpr int32_t kMaxSegmentsB = 3120;
    static constexpr float kMaxTolerance = 14.4f;

    // Score: 2 for the segment pair and up to 1 for every further A star
    // that lands on a B star.
    TPatSegment BestSegmentA;
    TPatSegment BestSegmentB;
    int32_t SegmentCountA = 0;
    int32_t SegmentCountB = 0;
    float MaxRotation = 0.0f; // degrees
    float Tolerance = 0.0f;   // pixels, at most kMaxTolerance
    std::unique_ptr<TStarAccelerator> Accelerator;
    std::vector<TPatSegment> SegmentsA;
    std::vector<TPatSegment> SegmentsB;

    TSegmentFinder();

    // Counts and Score to 0.
    void Clear();
    // Builds the segments of the first NA A stars (all for NA <= 0; at most
    // 40) of at least MinLenA, those of the first NB B stars between MinLenB
    // and MaxLenB, and the accelerator of all B stars. Four or fewer stars in
    // a set reduce its minimum length to 1 %; too few segments from more
    // stars are made again with a tenth of it. Rotation is limited below
    // 179.5 degrees. Raises "MakeSegmentA max" and "MakeSegmentB" when a set
    // gives too many segments.
    void Prepare(int32_t na, float minLenA, int32_t nb, float minLenB, float maxLenB, float maxRotation,
                 float tolerance);
    // The best segment pair with a scale within ScaleMin..ScaleMax and a turn
    // within MaxRotation; with AllowFlip and a limit below 46 degrees a field
    // turned by 180 degrees counts as unturned. Raises "Find scale min"
    // outside 0.01..0.999 and "Find scale max" outside 1.001..100.
    void Find(float scaleMin, float scaleMax, bool allowFlip);
    // Polishes the best transform over Pairs (at most 50 steps); the time it
    // took is reported under "_opt_".
    void Refine();

private:
    struct TTempStar
    {
        float X;
        float Y;
        int32_t Number;
    };

    void MakeSegmentsA(int32_t n, double minLength);
    void MakeSegmentsB(int32_t n, double minLength, double maxLength);
    int16_t SegmentAngle(double dx, double dy) const;
    // The A stars other than the two of the segment into TempStars.
    void CopyTempStars(int32_t star1, int32_t star2);
    // The score of the transform over TempStars, the pairs it finds appended
    // to Trial.
    float ScoreTransform(const TSimilarity& t, TStarPairs& trial) const;

    bool rotationLimited_ = false;
    int32_t tempCount_ = 0;
    std::array<TTempStar, kMaxStarsA> tempStars_{};
};

} // namespace ov
