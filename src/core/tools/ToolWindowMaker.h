#pragma once

#include <functional>

namespace ov {

// How the tool commands make and show a docked tool window of interface I
// that core cannot see: its window installs both functions. Create makes a
// new window (owned by the application) at the main window's left and top,
// not yet shown; Show shows a window and brings it to the front. Empty until
// installed: the show command then does nothing.
//
//   ToolWindowMaker<IFormHistory>() = {[] { return NewHistoryWindow(); },
//                                      [](IFormHistory& w) { ShowHistoryWindow(w); }};
template <class I> struct TToolWindowMaker
{
    std::function<I*()> Create;
    std::function<void(I&)> Show;

    bool Installed() const { return Create && Show; }
};

template <class I> TToolWindowMaker<I>& ToolWindowMaker()
{
    static TToolWindowMaker<I> maker;
    return maker;
}

} // namespace ov
