#pragma once

#include <cstdint>

namespace ov {

class IMainChild;

// The window values image plug-ins receive and hand back. A value is the
// window's address, but a plug-in may keep one past the window's life: every
// value coming back is looked up among the live image windows first.

// The value a plug-in receives for Window; 0 for none.
int64_t PluginWindowValue(IMainChild* window);
// The live image window of Value; null for 0, for a value no image window
// has, and for a window that is closing.
IMainChild* PluginWindowOf(int64_t value);
// The window system's handle of Window, as the plug-ins receive it beside
// the window; 0 for none.
int64_t PluginWindowHandle(const IMainChild* window);

} // namespace ov
