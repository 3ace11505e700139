/*
 * Passes the request for documents to blink on to the installed chooser; without a chooser, or
 * when it returns a single document, the caller gets an empty list.
 */
#include "tools/IFormBlinkFull.h"

#include <utility>

namespace ov {

namespace {

TBlinkImagesSelector& BlinkImagesSelector()
{
    static TBlinkImagesSelector selector;
    return selector;
}

} // namespace

void SetBlinkImagesSelector(TBlinkImagesSelector selector)
{
    BlinkImagesSelector() = std::move(selector);
}

std::vector<TAstroDocument*> SelectBlinkImages()
{
    if (!BlinkImagesSelector()) return {};
    std::vector<TAstroDocument*> chosen = BlinkImagesSelector()();
    // Fewer than two cannot blink.
    if (chosen.size() < 2) chosen.clear();
    return chosen;
}

} // namespace ov
