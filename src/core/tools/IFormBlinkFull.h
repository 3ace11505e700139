#pragma once

#include "base/geometry/TAlignMatrix.h"
#include "vcl/InstalledFunction.h"

#include <functional>
#include <utility>
#include <vector>

namespace ov {

class TAstroDocument;

// The full-screen blink window as the blink command reaches it (made for
// one use through vcl::TFormFactory<IFormBlinkFull>).
class IFormBlinkFull
{
public:
    virtual ~IFormBlinkFull() = default;

    // Blinks Documents modally, centred on (CentreX, CentreY) of the first.
    virtual void Execute(const std::vector<TAstroDocument*>& documents, double centreX, double centreY) = 0;
    // It ended with its alignment to be applied to the first document.
    virtual bool ApplyAlignment() const = 0;
    // The transform kept for the first document.
    virtual TAlignMatrix Transform() const = 0;
};

// The documents to blink chosen among the open ones: at least two, or none
// when the user cancelled. The GUI installs the chooser.
using TBlinkImagesSelector = std::function<std::vector<TAstroDocument*>()>;
inline void SetBlinkImagesSelector(TBlinkImagesSelector selector)
{
    vcl::InstalledFunction<TBlinkImagesSelector>() = std::move(selector);
}
// Without a chooser: none.
inline std::vector<TAstroDocument*> SelectBlinkImages()
{
    const TBlinkImagesSelector& select = vcl::InstalledFunction<TBlinkImagesSelector>();
    std::vector<TAstroDocument*> chosen = select ? select() : std::vector<TAstroDocument*>{};
    // Fewer than two cannot blink.
    if (chosen.size() < 2) chosen.clear();
    return chosen;
}

} // namespace ov
