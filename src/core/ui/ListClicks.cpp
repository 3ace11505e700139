#include "ui/ListClicks.h"

#include "platform/Clock.h"

#include <cmath>

namespace ov {

namespace {

constexpr double kPairMs = 400;
// Keeps the clicks of different rows apart.
constexpr double kRowSpacing = 100000;

double& LastClickTime()
{
    static double last = 0;
    return last;
}

} // namespace

bool PairListClick(int32_t y)
{
    const double t = platform::MsClock() + y * kRowSpacing;
    double& last = LastClickTime();
    if (std::fabs(t - last) <= kPairMs) {
        last = 0;
        return true;
    }
    last = t;
    return false;
}

void ResetListClickTime()
{
    LastClickTime() = 0;
}

} // namespace ov
