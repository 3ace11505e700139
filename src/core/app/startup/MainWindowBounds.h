#pragma once

#include "app/startup/TRegyData.h"
#include "vcl/TRect.h"

#include <cstdint>

namespace ov {

// Where the main window and the splash go, from the registry record and the
// desktop (the union of the screens' areas).

// A second instance opens this far right of and below the first.
constexpr int32_t SecondInstanceShift = 36;

// The main window at start: with stored bounds, their left clamped to
// desktop left .. right - 300 and their top to desktop top .. bottom - 150,
// the stored size kept; Maximized when the record says so; neither when the
// record holds no bounds (the window keeps its designed place).
struct TStartBounds
{
    bool HasBounds = false;
    bool Maximized = false;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};
TStartBounds MainWindowStartBounds(const TRegyData& data, const TRect& desktop);

// Puts the window's bounds at close into the record: left and top clamped to
// 0 .. 9999, the width to 200 .. screen width, the height to 150 .. screen
// height; a maximised window is written as 9 x 9.
void StoreMainWindowBounds(TRegyData& data, int32_t left, int32_t top, int32_t width, int32_t height,
                           bool maximized, int32_t screenWidth, int32_t screenHeight);

// The rectangle a window that opened maximised returns to when restored.
TRect MaximizedRestoreRect(int32_t screenWidth, int32_t screenHeight);

// The splash centred on a monitor, not above or left of its work area.
TPoint SplashOnMonitor(const TRect& monitor, const TRect& workArea, int32_t width, int32_t height);
// The splash over the centre of the stored main window, kept on the desktop;
// Current when the record holds no bounds.
TPoint SplashOnSavedBounds(const TRegyData& data, const TRect& desktop, int32_t width, int32_t height,
                           TPoint current);

} // namespace ov
