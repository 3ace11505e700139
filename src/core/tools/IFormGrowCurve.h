#pragma once

#include "vcl/InstalledFunction.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace ov {

class TBWImage;

// A growth-curve window as the growth-curve command reaches it: a new one
// per command, owned by the application.
class IFormGrowCurve
{
public:
    virtual ~IFormGrowCurve() = default;

    virtual void SetCaption(const std::string& caption) = 0;
    // The curves, one row per star, one column per aperture radius (as
    // StarGrowthCurves makes them); the window owns them from then on.
    virtual void SetCurves(std::unique_ptr<TBWImage> curves) = 0;
    // Shows the window at the place a growth-curve window was last left.
    virtual void ShowPlaced() = 0;
};

// Makes a new, hidden growth-curve window; null when none can be made.
using TGrowCurveWindowMaker = std::function<IFormGrowCurve*()>;
inline void SetGrowCurveWindowMaker(TGrowCurveWindowMaker maker)
{
    vcl::InstalledFunction<TGrowCurveWindowMaker>() = std::move(maker);
}
// A window from the installed maker; null without one.
inline IFormGrowCurve* NewGrowCurveWindow()
{
    const TGrowCurveWindowMaker& make = vcl::InstalledFunction<TGrowCurveWindowMaker>();
    return make ? make() : nullptr;
}

} // namespace ov
