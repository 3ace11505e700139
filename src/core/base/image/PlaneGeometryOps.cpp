#include "base/FloatMoves.h"
#include "base/image/TBWImage.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ov {

namespace {

// A block index as a pixel coordinate; indexes beyond the int32 range are far
// outside every plane either way.
int32_t ToPixelIndex(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, -2000000000, 2000000000));
}

} // namespace

bool TBWImage::IsWholeShift(double d)
{
    const double f = std::fabs(d - std::trunc(d));
    return f < kShiftTolerance || f > 1.0 - kShiftTolerance;
}

void TBWImage::SplitCell(double v, int64_t& cell, double& fraction)
{
    constexpr double kFar = 4e9;
    const double c = std::ceil(v) - 1.0;
    fraction = v - c;
    cell = static_cast<int64_t>(std::clamp(c, -kFar, kFar));
}

void TBWImage::FlipHorizontal()
{
    for (int32_t y = 0; y < Height; ++y)
        std::reverse(PixelPtr(0, y), PixelPtr(0, y) + Width);
}

void TBWImage::FlipVertical()
{
    for (int32_t y = 0; y < Height / 2; ++y)
        std::swap_ranges(PixelPtr(0, y), PixelPtr(0, y) + Width, PixelPtr(0, Height - 1 - y));
}

void TBWImage::SwapRowPairs()
{
    for (int32_t y = 0; y + 1 < Height; y += 2)
        std::swap_ranges(PixelPtr(0, y), PixelPtr(0, y) + Width, PixelPtr(0, y + 1));
}

void TBWImage::ShiftInteger(int32_t dx, int32_t dy)
{
    if (Data == nullptr || (dx == 0 && dy == 0)) return;
    const int64_t w = Width;
    const int64_t sx = dx;
    const int64_t kept = w - std::llabs(sx);
    // Content moving up is written from the last row down, content moving
    // down (or along its row) from the first row up, so every source row is
    // read before it is overwritten; within a row the move allows overlap.
    for (int64_t k = 0; k < Height; ++k) {
        const int64_t y = dy > 0 ? Height - 1 - k : k;
        const int64_t sy = y - dy;
        float* row = Data + y * w;
        if (sy < 0 || sy >= Height || kept <= 0) {
            FillFloats(row, OutValue, w);
            continue;
        }
        const float* source = Data + sy * w;
        if (sx >= 0) {
            MoveBytes(row + sx, source, kept * static_cast<int64_t>(sizeof(float)));
            FillFloats(row, OutValue, sx);
        } else {
            MoveBytes(row, source - sx, kept * static_cast<int64_t>(sizeof(float)));
            FillFloats(row + kept, OutValue, -sx);
        }
    }
}

void TBWImage::Shift(double dx, double dy, bool whole)
{
    if (Data == nullptr || !std::isfinite(dx) || !std::isfinite(dy)) return;
    if (whole) {
        dx = RoundFloatSafe(dx);
        dy = RoundFloatSafe(dy);
    }
    if (std::fabs(dx) < kShiftTolerance && std::fabs(dy) < kShiftTolerance) return;
    if (IsWholeShift(dx) && IsWholeShift(dy)) {
        ShiftInteger(RoundClamped(dx), RoundClamped(dy));
        return;
    }

    // Pixel (x, y) takes the bilinear value of the old plane at (x - DX, y - DY).
    int64_t cellX, cellY;
    double a, b;
    SplitCell(-dx, cellX, a);
    SplitCell(-dy, cellY, b);
    const float w[4] = {static_cast<float>((1 - a) * (1 - b)), static_cast<float>(a * (1 - b)),
                        static_cast<float>((1 - a) * b), static_cast<float>(a * b)};
    // In place: walk away from the side the values come from, so that every
    // read pixel is still unwritten.
    const bool rowsUp = -dy >= 0;
    const bool columnsUp = -dx >= 0;
    for (int64_t k = 0; k < Height; ++k) {
        const int64_t y = rowsUp ? k : Height - 1 - k;
        float* row = Data + y * Width;
        for (int64_t m = 0; m < Width; ++m) {
            const int64_t x = columnsUp ? m : Width - 1 - m;
            row[x] = Interpolate2x2(ToPixelIndex(cellX + x), ToPixelIndex(cellY + y), w);
        }
    }
}

void TBWImage::InterpolateRow(int32_t y)
{
    if (y < 0 || y >= Height) return;
    float* row = PixelPtr(0, y);
    for (int32_t x = 0; x < Width; ++x)
        row[x] = (GetPixel(x, y - 1) + GetPixel(x, y + 1)) * 0.5f;
}

void TBWImage::InterpolateColumn(int32_t x)
{
    if (x < 0 || x >= Width) return;
    for (int32_t y = 0; y < Height; ++y)
        *PixelPtr(x, y) = (GetPixel(x - 1, y) + GetPixel(x + 1, y)) * 0.5f;
}

} // namespace ov
