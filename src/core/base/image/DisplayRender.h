#pragma once

#include <cstdint>

namespace ov {

struct TRowJob;

// The table scale of the display renderers: a value v between the levels goes
// to table entry Round((v - Black) * Scale) of the 4096-entry display tables.
struct TDisplayScale
{
    // About 4095 / (White - Black).
    float Scale;
    // Scale * 255 / 4095: straight to a display byte without the table.
    float Scale255;
};

// The scale for the levels Black and White. White is first raised to
// Black + (|Black| + |White|) * 5e-7 + 5e-7 when it lies below that, so equal
// levels draw a threshold instead of dividing by zero. Scale = 4095 / (White -
// Black), at most 9e9 (4095 when White <= Black, which only non-finite levels
// leave). Both scales then shrink by the factor 0.999999, at most 1000 times,
// while (White - Black) * Scale >= 4095.5 in float, so that a value at the
// white level never indexes past entry 4095.
TDisplayScale DisplayScale4095(float black, float& white);

// Pixels of one block of the two-thread colour rendering.
inline constexpr int32_t kRenderBlockPixels = 262144;

// The vector kernel of a colour image by palette kind: plain, inverted (1) or
// luminance through the palette (2 and above); the plain one of the linear
// curve (kind 0) goes without the table when the direct switch is on
// (RowJobDirect).
void RenderColorVector(TRowJob& job, int32_t paletteKind, int32_t curveKind);

// The colour rendering on at most two threads (the caller and one worker):
// each takes blocks of kRenderBlockPixels pixels by number, prepares a copy of
// Job for the block and renders it with RenderColorVector. Returns when every
// block is drawn.
void DrawBMP32PrepareThread(const TRowJob& job, int32_t paletteKind, int32_t curveKind);

} // namespace ov
