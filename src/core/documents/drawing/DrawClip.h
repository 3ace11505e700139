#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ov {

// A rectangle in surface coordinates; figure loops clip their parameter
// ranges to it so that they run only over what can reach the surface.
struct TClipBox
{
    double Left, Bottom, Right, Top;
};

// The box of a W x H surface grown by Margin pixels on every side.
inline TClipBox SurfaceBox(int32_t w, int32_t h, double margin)
{
    return {-margin, -margin, w - 1 + margin, h - 1 + margin};
}

// The parameters t in [Lo, Hi] for which (X + t Dx, Y + t Dy) lies inside the
// box; false when there are none or a value is not finite.
inline bool ClipToBox(double x, double y, double dx, double dy, const TClipBox& box, double& lo, double& hi)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(dx) || !std::isfinite(dy)) return false;
    lo = -HUGE_VAL;
    hi = HUGE_VAL;
    const auto axis = [&](double p, double d, double min, double max) {
        if (d == 0) return p >= min && p <= max;
        double t1 = (min - p) / d, t2 = (max - p) / d;
        if (t1 > t2) std::swap(t1, t2);
        lo = std::max(lo, t1);
        hi = std::min(hi, t2);
        return lo <= hi;
    };
    return axis(x, dx, box.Left, box.Right) && axis(y, dy, box.Bottom, box.Top);
}

// The indices First .. Last (within 0 .. Count - 1) of the steps k whose
// parameter k * Step can lie in [Lo, Hi], one step of margin on each side;
// false when none can.
inline bool StepRange(double lo, double hi, double step, int64_t count, int64_t& first, int64_t& last)
{
    if (count <= 0 || !(step > 0)) return false;
    const double a = std::floor(lo / step) - 1, b = std::ceil(hi / step) + 1;
    if (!(a <= b) || b < 0 || a > static_cast<double>(count - 1)) return false;
    first = a < 0 ? 0 : static_cast<int64_t>(a);
    last = b > static_cast<double>(count - 1) ? count - 1 : static_cast<int64_t>(b);
    return first <= last;
}

} // namespace ov
