#pragma once

#include "vcl/InstalledFunction.h"
#include "vcl/ModalResult.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace ov {

class TAstroDocument;

// The two-image blink window as the blink command reaches it: made per use
// by the maker the GUI installs, shown modally, then released.
class IFormBlink
{
public:
    virtual ~IFormBlink() = default;

    // Starts its automatic alignment (before ShowModal).
    virtual void StartAutoAlign() = 0;
    // While shown, the options hold the first document's window as the
    // blink partner (GlobalOptions.BlinkPartner), cleared when it ends.
    virtual vcl::TModalResult ShowModal() = 0;
    // Its Keep button is down.
    virtual bool KeepDown() const = 0;
    // The offset of the second image as the window left it (it starts at the
    // offsets it was made with).
    virtual int32_t OffsetX() const = 0;
    virtual int32_t OffsetY() const = 0;
};

// Makes the window on First and Second with the starting offsets; null when
// it cannot be made.
using TBlinkMaker = std::function<std::unique_ptr<IFormBlink>(TAstroDocument* first, TAstroDocument* second,
                                                              int32_t offsetX, int32_t offsetY)>;
inline void SetBlinkMaker(TBlinkMaker maker)
{
    vcl::InstalledFunction<TBlinkMaker>() = std::move(maker);
}
// The window made by the installed maker; null without one.
inline std::unique_ptr<IFormBlink> MakeBlinkWindow(TAstroDocument* first, TAstroDocument* second,
                                                   int32_t offsetX, int32_t offsetY)
{
    const TBlinkMaker& make = vcl::InstalledFunction<TBlinkMaker>();
    return make ? make(first, second, offsetX, offsetY) : nullptr;
}

} // namespace ov
