#pragma once

#include "vcl/TRect.h"

#include <span>

namespace ov {

// Where the first window of a tool-window kind opens so that it covers no
// window of another kind. Every kind opens centred on the main window at
// its own height, and the headers, statistics and histograms are about as
// wide, so without this they open on top of one another.
//
// Wanted is the kind's own place for its first window and Reach how far the
// later windows of the kind step right of it (they cascade by 8 pixels):
// the whole strip Wanted plus Reach is kept clear of Others. Area is where
// windows can be seen (the screen's free area; empty: anywhere). The answer
// is the shift to add to the kind's place: none when the place is clear;
// else, of the clear places inside Area beside or under the others or
// against Area's edges, never higher than Wanted (which lies at the top of the main window's
// workspace, under its menus and toolbars), the nearest beside another window, else the nearest
// against Area's left or right edge, else the nearest (so that it leaves
// the most room for the kinds that open after it); when nothing is clear, the place that leaves the least
// covered. The same Others give the same shift, so the later windows of the
// kind keep their 8-pixel steps from the first.
//
//   const TPoint shift = ClearOfOtherToolWindows(wanted, 24, others, screen);
//   form.move(wanted.Left + shift.x + slotStep, wanted.Top + shift.y);
TPoint ClearOfOtherToolWindows(const TRect& wanted, int32_t reach, std::span<const TRect> others,
                               const TRect& area);

} // namespace ov
