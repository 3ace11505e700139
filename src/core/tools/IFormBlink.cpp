/*
 * Holds the installed maker of the two-image blink window and calls it anew for each request,
 * giving null until one is installed.
 */
#include "tools/IFormBlink.h"

#include <utility>

namespace ov {

namespace {

TBlinkMaker& BlinkMaker()
{
    static TBlinkMaker maker;
    return maker;
}

} // namespace

void SetBlinkMaker(TBlinkMaker maker)
{
    BlinkMaker() = std::move(maker);
}

std::unique_ptr<IFormBlink> MakeBlinkWindow(TAstroDocument* first, TAstroDocument* second, int32_t offsetX,
                                            int32_t offsetY)
{
    return BlinkMaker() ? BlinkMaker()(first, second, offsetX, offsetY) : nullptr;
}

} // namespace ov
