/*
 * Turns display settings, screen measures and drag positions into sizes, colours and window
 * bounds. The functions keep no state: screen facts come in as arguments or through callbacks, so
 * callers apply the results themselves. Snapping edits the caller's rectangle in place, first
 * horizontally, then vertically.
 */
#include "app/mainwindow/MainWindowLayout.h"

#include "base/Colors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ov {

int32_t IconsModeFor(int32_t mode, int32_t scalePercent, int32_t screenWidth, int32_t screenHeight)
{
    mode = std::clamp(mode, 0, 4);
    if (mode != 0) return mode;
    if (scalePercent > 170) return 4;
    if (scalePercent > 140) return 3;
    if (scalePercent > 110 || (screenWidth >= 1400 && screenHeight >= 850)) return 2;
    return 1;
}

int32_t GlyphSizeOfIconsMode(int32_t iconsMode)
{
    static constexpr int32_t kSizes[] = {20, 20, 24, 28, 36};
    return kSizes[std::clamp(iconsMode, 0, 4)];
}

int32_t LookBuildOfButtonsMode(int32_t mode)
{
    static constexpr int32_t kBuilds[] = {0, 25000, 15000, 5000};
    return kBuilds[std::clamp(mode, 0, 3)];
}

TDesktopColors DesktopColorsFor(double percent, vcl::TColor workspace, vcl::TColor buttonFace)
{
    const long p = std::lrint(percent);
    if (p >= 100) return {workspace, buttonFace, false};
    // Brightness becomes a blend weight out of 256: 50 percent gives 128, and a negative
    // percentage stops at 0.
    const auto weight = static_cast<int32_t>(std::clamp(p * 256 / 100, 0L, 256L));
    const vcl::TColor dimmed = ColorBlend(workspace, 0, weight);
    return {dimmed, ColorBlend(dimmed, buttonFace, 200), true};
}

int32_t DockPanelWidth(int32_t startWidth, int32_t dx, int32_t mainWidth,
                       const std::function<int32_t(int32_t)>& scale)
{
    const int32_t low = scale(265);
    // The main width is added unscaled; with a 1:1 scale, 1200 gives 300 + 400 = 700. The max
    // keeps the clamp bounds in order.
    const int32_t high = std::max(low, scale(300) + mainWidth / 3);
    return std::clamp(startWidth + dx, low, high);
}

bool CarriedByDock(int32_t windowLeft, int32_t panelLeft)
{
    return std::abs(windowLeft - panelLeft) <= kCarriedWindowSlack;
}

bool SnapBoundsToDock(TRect& bounds, bool borderless, const TDockSnapScene& scene)
{
    const int32_t s = scene.Snap;
    const TRect& panel = scene.Panel;
    const int32_t dx = bounds.Left - panel.Left;
    const int32_t centreGap = std::abs((bounds.Left + bounds.Right) / 2 - (panel.Left + panel.Right) / 2);
    // Either test is enough to snap: with Snap 50, a left edge 80 off still snaps if the centres
    // are within 100.
    if (std::abs(dx) > s && centreGap > 2 * s) return false;
    const int32_t width = borderless ? panel.Right - panel.Left : bounds.Right - bounds.Left;
    bounds.Left = panel.Left;
    bounds.Right = panel.Left + width;
    const int32_t height = bounds.Bottom - bounds.Top;
    const int32_t dy = bounds.Top - panel.Top;
    // True although the top is untouched, since the left edge and width have already changed.
    if (dy < -s) return true;
    if (dy < s) {
        const int32_t probeY = dy < 0 ? panel.Top + height : panel.Top;
        if (scene.OnPanel && scene.OnPanel(panel.Left + s, probeY)) {
            bounds.Top = bounds.Top - dy + 2;
            bounds.Bottom = bounds.Top + height;
        }
        return true;
    }
    TRect above;
    // Offsets from Snap up to twice Snap keep their top. WindowAt must run before the comparisons
    // because it fills in the frame they read.
    if (dy >= 2 * s && dy < panel.Bottom - panel.Top && scene.WindowAt &&
        scene.WindowAt(panel.Left + s, bounds.Top - s, above) && std::abs(above.Left - bounds.Left) <= s &&
        std::abs(above.Bottom - bounds.Top) <= s && above.Bottom < panel.Bottom) {
        bounds.Top = above.Bottom;
        bounds.Bottom = bounds.Top + height;
    }
    return true;
}

} // namespace ov
