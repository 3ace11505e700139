/*
 * Produces the shift between successive dither positions, either along a fixed spiral table or by
 * random draws. The caller's TDitherState carries the position from call to call, so the same
 * state must be passed each time and reset when a new series starts. The random source is shared
 * by the whole program and serves the overload that takes no generator.
 */
#include "devices/DitherGenerator.h"

#include "base/NumericHelpers.h"
#include "platform/Clock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace ov {

namespace {

// 0..24 walk a 5 x 5 square spiral outwards; 25 steps back towards the
// centre before the walk restarts at 0.
constexpr std::array<int8_t, 26> kSpiralX = {0, 1, 1,  0,  -1, -1, -1, 0,  1,  2, 2, 2, 2,
                                             1, 0, -1, -2, -2, -2, -2, -2, -1, 0, 1, 2, 1};
// Read together with kSpiralX by index: entry 9 is the point (2, -1). Both tables must keep the
// same length and order.
constexpr std::array<int8_t, 26> kSpiralY = {0, 0, 1, 1, 1, 0, -1, -1, -1, -1, 0,  1,  2,
                                             2, 2, 2, 2, 1, 0, -1, -2, -2, -2, -2, -2, -1};

std::mt19937& DitherRandomSource()
{
    static std::mt19937 source{static_cast<uint32_t>(platform::TickCount64())};
    return source;
}

double DitherUniform01()
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(DitherRandomSource());
}

} // namespace

TDitherParam UnpackDitherParam(int32_t packed)
{
    // Working on unsigned bits keeps the shifts free of the sign. 66306 = 65536 + 3 * 256 + 2
    // unpacks to x 2, y 3, spiral on.
    const auto bits = static_cast<uint32_t>(packed);
    return {static_cast<int32_t>(bits & 0xFFu), static_cast<int32_t>((bits >> 8) & 0xFFu),
            ((bits >> 16) & 1u) != 0};
}

int32_t PackDitherParam(int32_t x, int32_t y, bool spiral)
{
    // Clamping keeps each size inside its own byte; a y of 256 would otherwise set the spiral bit.
    return std::clamp(x, 0, 255) + 256 * std::clamp(y, 0, 255) + (spiral ? 65536 : 0);
}

void SeedDitherRandom(uint32_t seed)
{
    DitherRandomSource().seed(seed);
}

void ResetDitherState(TDitherState& state)
{
    state = TDitherState{};
}

void NextDitherOffset(TDitherState& state, int32_t x, int32_t y, bool spiral, bool blind, double& dx,
                      double& dy)
{
    NextDitherOffset(state, x, y, spiral, blind, dx, dy, DitherUniform01);
}

void NextDitherOffset(TDitherState& state, int32_t x, int32_t y, bool spiral, bool blind, double& dx,
                      double& dy, const std::function<double()>& uniform01)
{
    if (spiral) {
        // FloorMod also brings a negative counter into 0..25, so the table index is valid whatever
        // the state holds.
        const int32_t k = FloorMod(state.SpiralCounter, 26);
        const int32_t next = (k + 1) % 26;
        // The result is a difference of table points: k = 1 goes from (1, 0) to (1, 1), giving 0
        // and 1. The step after entry 25 leads back to the centre, so a full round adds up to
        // zero.
        dx = kSpiralX[static_cast<size_t>(next)] - kSpiralX[static_cast<size_t>(k)];
        dy = kSpiralY[static_cast<size_t>(next)] - kSpiralY[static_cast<size_t>(k)];
        // A random dither that follows a spiral one starts from the centre again; the spiral
        // counter, in turn, survives random dithers.
        state.LastX = 0.0;
        state.LastY = 0.0;
        // Wraps inside the table so the counter never overflows.
        state.SpiralCounter = k + 1;
        if (blind) {
            dx *= x * 10.0;
            dy *= y * 10.0;
        }
        return;
    }

    // Successive dithers go round the four quadrants: +x+y, -x+y, +x-y, -x-y.
    const bool negateU = (state.RandomCounter & 1) != 0;
    const bool negateV = (state.RandomCounter & 2) != 0;
    double u = 0.0;
    double v = 0.0;
    // Draws are repeated until a point fits, so uniform01 must keep giving varied values: a
    // constant 0 would never end the loop. The signs go on before the test, because the distance
    // from the last point depends on them.
    for (;;) {
        u = uniform01();
        v = uniform01();
        if (negateU) u = -u;
        if (negateV) v = -v;
        if (std::hypot(u, v) <= 1.0 && std::hypot(u - state.LastX, v - state.LastY) >= 0.5) break;
    }
    // Without blind, x = 4 gives a scale of 3 and x = 20 gives 10 rather than 15; with blind, x =
    // 4 gives 52.
    const double scaleX = blind ? x * 13.0 : ClampReal(0.75 * x, 0.0, 10.0);
    const double scaleY = blind ? y * 13.0 : ClampReal(0.75 * y, 0.0, 10.0);
    dx = (u - state.LastX) * scaleX;
    dy = (v - state.LastY) * scaleY;
    // The point is kept unscaled, in units of the disc. While x and y stay the same, the shifts
    // add up to the current point, so the offset cannot drift away.
    state.LastX = u;
    state.LastY = v;
    state.RandomCounter = (state.RandomCounter + 1) & 3;
}

} // namespace ov
