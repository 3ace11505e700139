/*
 * Stores the installed maker of profile windows and calls it for each request, giving null when
 * none is installed.
 */
#include "tools/IFormProfile.h"

#include <utility>

namespace ov {

namespace {

TProfileWindowMaker& ProfileWindowMaker()
{
    static TProfileWindowMaker maker;
    return maker;
}

} // namespace

void SetProfileWindowMaker(TProfileWindowMaker maker)
{
    ProfileWindowMaker() = std::move(maker);
}

IFormProfile* NewProfileWindow()
{
    return ProfileWindowMaker() ? ProfileWindowMaker()() : nullptr;
}

} // namespace ov
