#pragma once

#include <cstdint>

namespace ov {

class TImg32;

// A 5 x 7 pixel compass letter N, S, E or W with its lower-left corner at
// (X, Y); other letters draw nothing.
void DrawCompassLetter(TImg32& surface, char letter, int32_t x, int32_t y, uint32_t color);
// The letters' strokes: a row X1..X2 at row R, or a column C from Y1 to Y2,
// both relative to (X, Y).
void CompassHStroke(TImg32& surface, int32_t x, int32_t y, int32_t x1, int32_t x2, int32_t r, uint32_t color);
void CompassVStroke(TImg32& surface, int32_t x, int32_t y, int32_t c, int32_t y1, int32_t y2, uint32_t color);

} // namespace ov
