#pragma once

#include "vcl/TRect.h"

#include <array>
#include <cstdint>

namespace ov {

// Point kinds of a batch, with the values of the Windows path calls.
inline constexpr uint8_t PT_LINETO = 2;
inline constexpr uint8_t PT_MOVETO = 6;

// Where a batch of line segments is drawn: a canvas takes each move-to as
// MoveTo and each line-to as LineTo.
class IPolyDrawTarget
{
public:
    virtual ~IPolyDrawTarget() = default;
    virtual void PolyDraw(const TPoint* points, const uint8_t* types, int32_t count) = 0;
};

// Batches the line segments of star marks and mask outlines into few drawing
// calls: a segment that starts where the last one ended needs no move-to, and
// the batch goes out in one call per 1021 points. It belongs to the paint call
// that made it; callers flush before they let it go (nothing is drawn on
// destruction).
//
//   TPolyDrawer batch(target);
//   for (const TSegment& s : outline) batch.AddSegment(s.X1, s.Y1, s.X2, s.Y2);
//   batch.Flush();
class TPolyDrawer
{
public:
    static constexpr int32_t kCapacity = 1023;
    // More entries than this flush the batch.
    static constexpr int32_t kFlushAbove = 1021;

    explicit TPolyDrawer(IPolyDrawTarget& target) : target_(target) {}

    // A move-to (X1, Y1) unless the batch ends there, then a line-to (X2, Y2).
    void AddSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Draws the entries in one call, when there are any; they stay.
    void Flush();
    void FlushAndReset();

    int32_t Count() const { return count_; }
    const TPoint* Points() const { return points_.data(); }
    const uint8_t* Types() const { return types_.data(); }

private:
    void Append(int32_t x, int32_t y, uint8_t type);

    IPolyDrawTarget& target_;
    std::array<TPoint, kCapacity> points_{};
    std::array<uint8_t, kCapacity> types_{};
    int32_t count_ = 0;
};

} // namespace ov
