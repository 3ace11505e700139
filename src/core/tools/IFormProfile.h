#pragma once

#include "vcl/InstalledFunction.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace ov {

class TAstroDocument;

// A profile window as the profile commands reach it. Each command makes a
// new one (owned by the application, which frees it when it closes), so
// core never keeps the pointer past the command.
class IFormProfile
{
public:
    virtual ~IFormProfile() = default;

    virtual void SetCaption(const std::string& caption) = 0;
    // The values along Row, along Column, or along the line between the two
    // points (clipped to the image, its length and angle in the title).
    virtual void ShowXProfile(TAstroDocument* document, int32_t row) = 0;
    virtual void ShowYProfile(TAstroDocument* document, int32_t column) = 0;
    virtual void ShowLineProfile(TAstroDocument* document, int32_t x1, int32_t y1, int32_t x2,
                                 int32_t y2) = 0;
    // Shows the window at the place a profile window was last left.
    virtual void ShowPlaced() = 0;
};

// Makes a new, hidden profile window; null when none can be made.
using TProfileWindowMaker = std::function<IFormProfile*()>;
inline void SetProfileWindowMaker(TProfileWindowMaker maker)
{
    vcl::InstalledFunction<TProfileWindowMaker>() = std::move(maker);
}
// A window from the installed maker; null without one.
inline IFormProfile* NewProfileWindow()
{
    const TProfileWindowMaker& make = vcl::InstalledFunction<TProfileWindowMaker>();
    return make ? make() : nullptr;
}

} // namespace ov
