#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace ov {

class TAMask;
class TPolyDrawer;

// A mask pixel on the border of the selection: the sides that face an
// unselected neighbour (TAMask::BorderFlags: 1 left, 2 right, 4 the row
// above, 8 the row below) and its position.
struct TBPoint
{
    uint32_t Flags = 0;
    uint16_t X = 0;
    uint16_t Y = 0;
};

// The border pixels of a mask, collected once per change of the mask in
// row order (rows from 0, columns from 0).
class TEdgePoints
{
public:
    TEdgePoints() { Reset(); }

    int32_t Count = 0;
    // Capacity is Items.size(); entries from Count on are unused.
    std::vector<TBPoint> Items;

    // Capacity 100, nothing stored.
    void Reset();
    // Doubles the capacity when Count reaches the last index.
    void Add(int32_t x, int32_t y, uint32_t flags);
    // Every pixel with border flags; a mask without values gives none.
    void Collect(const TAMask& mask);
};

// Calls Visit(x, y) for the screen points that walk round the border sides of
// P at B screen pixels per image pixel (B >= 2): up the left side, along the
// top, down the right side, back along the bottom, each corner once where two
// walked sides meet.
template <class F> void WalkPixelEdges(const TBPoint& p, int32_t b, F&& visit)
{
    const int32_t c = p.X * b;
    const int32_t d = p.Y * b;
    const bool left = (p.Flags & 1) != 0;
    const bool top = (p.Flags & 4) != 0;
    const bool right = (p.Flags & 2) != 0;
    if (left)
        for (int32_t j = 0; j <= b; ++j)
            visit(c, d + j);
    if (top)
        for (int32_t i = left ? 1 : 0; i <= b; ++i)
            visit(c + i, d + b);
    if (right)
        for (int32_t n = top ? b - 1 : b; n >= 0; --n)
            visit(c + b, d + n);
    if ((p.Flags & 8) != 0)
        for (int32_t n = right ? b - 1 : b; n >= 0; --n)
            visit(c + n, d);
}

// Turns border pixels into the short segments of the crawling outline at
// the current zoom: the points of one pass of the 8-pixel dash pattern,
// neighbouring points merged into two-pixel segments, emitted in batches.
//
//   tracer.Scale = zoomFactor;
//   tracer.Pass = 0;                      // white pieces
//   tracer.Draw(points, batch, ox, oy, paintBoxWidth);
//   tracer.Pass = 1;                      // then black ones
//   tracer.Draw(points, batch, ox, oy, paintBoxWidth);
class TEdgeTracer
{
public:
    static constexpr int32_t kSegments = 216;
    static constexpr int32_t kBatch = 200;
    // Dx and Dy of an entry that is a single point.
    static constexpr int32_t kSinglePoint = -99;

    struct TSegment
    {
        int32_t X = 0;
        int32_t Y = 0;
        int32_t Dx = kSinglePoint;
        int32_t Dy = kSinglePoint;
    };

    int32_t Count = 0;
    // Shift of the dash pattern; the animation moves it on.
    int32_t Phase = 0;
    // Screen pixels per image pixel.
    double Scale = 1.0;
    // 0 white pieces, 1 black ones.
    uint8_t Pass = 0;
    std::array<TSegment, kSegments> Segments{};

    void Clear() { Count = 0; }
    bool IsFull() const { return Count >= kBatch; }
    // Stores screen point (X, Y) when it belongs to this pass, merging it
    // into a single point of the last three entries within one pixel.
    void AddPoint(int32_t x, int32_t y);
    // The point of P at Scale, or above 1.5 its border sides walked.
    void AddPixel(const TBPoint& p);
    // Every border pixel of Points into Drawer, image (x, y) at screen
    // (Ox + x, Oy - y); Width is the paint box's width.
    void Draw(const TEdgePoints& points, TPolyDrawer& drawer, int32_t ox, int32_t oy, int32_t width);

    // The pass (0 white, 1 black) of screen point (X, Y) at Phase.
    static uint8_t PassOf(int32_t x, int32_t y, int32_t phase);

private:
    void Emit(TPolyDrawer& drawer, int32_t ox, int32_t oy, int32_t width) const;
};

} // namespace ov
