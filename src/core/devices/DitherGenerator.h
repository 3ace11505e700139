#pragma once

#include <cstdint>
#include <functional>

namespace ov {

// Where the last dither left the guide reference (or the mount), so that the
// next one moves from there. All zero when reset.
struct TDitherState
{
    double LastX = 0.0;
    double LastY = 0.0;
    int32_t SpiralCounter = 0;
    int32_t RandomCounter = 0;
};

// The dither request of the "OV_GENERIC" message: x = bits 0-7, y = bits
// 8-15, spiral = bit 16 of the packed value.
struct TDitherParam
{
    int32_t X = 0;
    int32_t Y = 0;
    bool Spiral = false;
};

TDitherParam UnpackDitherParam(int32_t packed);
// clamp(X, 0, 255) + 256 clamp(Y, 0, 255) + 65536 when Spiral.
int32_t PackDitherParam(int32_t x, int32_t y, bool spiral);

// Restarts the random source of the random dithers at Seed, so a run of
// dithers can be repeated. Without it the source is seeded once from the
// clock. GUI thread only.
void SeedDitherRandom(uint32_t seed);

void ResetDitherState(TDitherState& state);

// The shift from the previous dither position to the next one. Spiral: one
// step along a 26-point square spiral that walks out from the centre and
// comes back, in table steps (pixels), times X and Y times 10 with Blind.
// Random: a new point of the unit disc, in the next of the four quadrants
// in turn, at least 0.5 from the last one; the difference times X and Y
// times 13 with Blind, else times 0.75 X and 0.75 Y (each at most 10).
// Blind callers pass sizes in tens of milliseconds and get milliseconds.
void NextDitherOffset(TDitherState& state, int32_t x, int32_t y, bool spiral, bool blind, double& dx,
                      double& dy);
// The same with the random draws taken from Uniform01 (values in [0, 1)).
void NextDitherOffset(TDitherState& state, int32_t x, int32_t y, bool spiral, bool blind, double& dx,
                      double& dy, const std::function<double()>& uniform01);

} // namespace ov
