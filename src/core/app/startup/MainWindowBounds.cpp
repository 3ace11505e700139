/*
 * Converts between the stored window record and places on the screen. StoreMainWindowBounds fills
 * the record that MainWindowStartBounds and SplashOnSavedBounds later read. All of it is plain
 * arithmetic on the arguments, and only StoreMainWindowBounds changes one of them.
 */
#include "app/startup/MainWindowBounds.h"

#include "base/NumericHelpers.h"

#include <algorithm>

namespace ov {

TStartBounds MainWindowStartBounds(const TRegyData& data, const TRect& desktop)
{
    TStartBounds bounds;
    if (data.HasBounds()) {
        bounds.HasBounds = true;
        // Keeps 300 pixels of desktop to the right of the left edge: on a desktop from 0 to 1920 a
        // stored 1900 becomes 1620.
        bounds.Left = ClampInt(data.WindowX, desktop.Left, desktop.Right - 300);
        bounds.Top = ClampInt(data.WindowY, desktop.Top, desktop.Bottom - 150);
        bounds.Width = data.WindowW;
        bounds.Height = data.WindowH;
    } else if (data.Maximized()) {
        bounds.Maximized = true;
    }
    return bounds;
}

void StoreMainWindowBounds(TRegyData& data, int32_t left, int32_t top, int32_t width, int32_t height,
                           bool maximized, int32_t screenWidth, int32_t screenHeight)
{
    data.WindowX = ClampInt(left, 0, 9999);
    data.WindowY = ClampInt(top, 0, 9999);
    data.WindowW = ClampInt(width, 200, screenWidth);
    data.WindowH = ClampInt(height, 150, screenHeight);
    // The position is still stored; only the size gives way to the 9 x 9 mark.
    if (maximized) {
        data.WindowW = 9;
        data.WindowH = 9;
    }
}

TRect MaximizedRestoreRect(int32_t screenWidth, int32_t screenHeight)
{
    return TRect{200, 100, screenWidth - 70, screenHeight - 50};
}

TPoint SplashOnMonitor(const TRect& monitor, const TRect& workArea, int32_t width, int32_t height)
{
    const int32_t left = monitor.Left + (monitor.Right - monitor.Left - width) / 2;
    const int32_t top = monitor.Top + (monitor.Bottom - monitor.Top - height) / 2;
    // A splash 1200 wide on a monitor from 0 to 1000 would start at -100; a work area from 0 moves
    // it to 0.
    return TPoint{std::max(left, workArea.Left), std::max(top, workArea.Top)};
}

TPoint SplashOnSavedBounds(const TRegyData& data, const TRect& desktop, int32_t width, int32_t height,
                           TPoint current)
{
    if (!data.HasBounds()) return current;
    // A stored X of 100 and width of 800 put the centre at 500, so a splash 400 wide starts at
    // 300.
    return TPoint{
        ClampInt(data.WindowX + data.WindowW / 2 - width / 2, desktop.Left, desktop.Right - width),
        ClampInt(data.WindowY + data.WindowH / 2 - height / 2, desktop.Top, desktop.Bottom - height)};
}

} // namespace ov
