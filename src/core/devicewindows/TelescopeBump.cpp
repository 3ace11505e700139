/*
 * Turns a tip-tilt offset into a short mount move. BumpNeeded tests the travel; BumpDirection
 * carries the offset from calibration set 1 into set 2, picks the dominant axis and takes the
 * length from BumpPulseMs.
 */
#include "devicewindows/TelescopeBump.h"

#include "base/NumericHelpers.h"
#include "base/options/TGuideOptions.h"

#include <cmath>
#include <numbers>

namespace ov {

namespace {

void RotateBumpVector(double& x, double& y, double angleDeg)
{
    const double a = angleDeg * std::numbers::pi / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    // X is stored last because the Y line still needs its old value. A positive angle turns
    // clockwise: (1, 0) at 90 becomes (0, -1).
    const double rx = c * x + s * y;
    y = -s * x + c * y;
    x = rx;
}

void InvertBumpVector(const TGuideOptions& options, bool setup2, double& x, double& y)
{
    if (options.CalInvX(setup2)) x = -x;
    if (options.CalInvY(setup2)) y = -y;
}

} // namespace

bool BumpNeeded(double x, double y, double percent)
{
    return std::fabs(x) * 100.0 >= percent || std::fabs(y) * 100.0 >= percent;
}

int32_t BumpPulseMs(const TGuideOptions& options)
{
    const double deadBand = (options.DontGuideRAMin + options.DontGuideDEMin) / 2.0;
    const double rate = (options.CalRA(true) + options.CalDE(true)) / 2.0;
    return ClampInt(RoundClamped(deadBand * 0.4 / rate * 1000.0), 5, 1000);
}

bool BumpDirection(const TGuideOptions& options, double x, double y, bool invertRA, char& direction,
                   int32_t& ms)
{
    x = -x;
    const double r = std::hypot(x, y);
    // The negated test also rejects a NaN radius and keeps the divisions below away from zero.
    if (!(r >= 0.05)) return false;
    x /= r;
    y /= r;
    // Order matters: set 1 is undone by flipping and turning back, then set 2 is applied by
    // turning and flipping.
    InvertBumpVector(options, false, x, y);
    RotateBumpVector(x, y, -options.CalAngle(false));
    RotateBumpVector(x, y, options.CalAngle(true));
    InvertBumpVector(options, true, x, y);
    ms = BumpPulseMs(options);
    if (std::fabs(x) > std::fabs(y)) {
        if (invertRA) x = -x;
        direction = x > 0.0 ? 'W' : 'E';
    } else {
        direction = y > 0.0 ? 'N' : 'S';
    }
    return true;
}

} // namespace ov
