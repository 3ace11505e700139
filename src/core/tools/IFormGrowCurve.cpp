/*
 * Stores the installed maker of growth-curve windows and asks it for a window on each call, giving
 * null without one.
 */
#include "tools/IFormGrowCurve.h"

#include <utility>

namespace ov {

namespace {

TGrowCurveWindowMaker& GrowCurveWindowMaker()
{
    static TGrowCurveWindowMaker maker;
    return maker;
}

} // namespace

void SetGrowCurveWindowMaker(TGrowCurveWindowMaker maker)
{
    GrowCurveWindowMaker() = std::move(maker);
}

IFormGrowCurve* NewGrowCurveWindow()
{
    return GrowCurveWindowMaker() ? GrowCurveWindowMaker()() : nullptr;
}

} // namespace ov
