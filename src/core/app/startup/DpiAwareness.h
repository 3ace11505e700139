#pragma once

#include <cstdint>

namespace ov {

// Whether the program draws at the display's own resolution or lets the
// window system scale it. Qt 6 always scales the interface itself, so here
// the choice is only taken and kept (the diagnostics show it); the display's
// scale that it rests on is read from the screen (GetDisplayScalePercent).

// The display's scale in percent from what the screen reports: its logical
// resolution (96 dpi = 100 %) times the ratio of device to logical pixels,
// rounded; 100 when either is not a positive number.
int32_t DisplayScalePercentOf(double logicalDpi, double devicePixelRatio);

// Both Ctrl and Shift are held at this moment.
bool CtrlShiftHeld();

// The choice for a display scale in percent: aware from 102 to 160 %; with
// Ctrl and Shift held at start the answer is turned round and the bell
// sounds, so the user can try the other way. Kept in ProcessDpiAware.
bool InitDpiAwareness(int32_t scalePercent);

// The choice InitDpiAwareness took; false before it ran.
extern bool ProcessDpiAware;

} // namespace ov
