#pragma once

#include "vcl/SystemColors.h"
#include "vcl/TRect.h"

#include <cstdint>
#include <functional>

namespace ov {

// The icon size of mode 1..4 from Mode (clamped to 0..4): 0 chooses by the
// screen scale in percent (above 170: 4, above 140: 3, above 110 or a
// screen of at least 1400 x 850: 2, else 1).
int32_t IconsModeFor(int32_t mode, int32_t scalePercent, int32_t screenWidth, int32_t screenHeight);
// The glyph size in pixels of icon mode 1..4: 20, 24, 28, 36.
int32_t GlyphSizeOfIconsMode(int32_t iconsMode);
// The look of the drawn buttons as a Windows build number: 0 (the running
// system), 25000, 15000, 5000 for modes 0..3.
int32_t LookBuildOfButtonsMode(int32_t mode);

// The colours of the workspace behind the image windows and of the side
// panel at Percent brightness: below 100 the workspace colour goes towards
// black and the panel is 200/256 of that over the button face.
struct TDesktopColors
{
    vcl::TColor Workspace;
    vcl::TColor Panel;
    bool Dimmed;
};
TDesktopColors DesktopColorsFor(double percent, vcl::TColor workspace, vcl::TColor buttonFace);

// The side panel's width while its grip is dragged by Dx pixels outwards:
// between 265 and 300 + a third of the main window's width, both scaled by
// Scale (pixels of 96 dpi to screen pixels).
int32_t DockPanelWidth(int32_t startWidth, int32_t dx, int32_t mainWidth,
                       const std::function<int32_t(int32_t)>& scale);
// A tool window within this many pixels (before scaling) of the panel's left
// edge travels with the panel.
inline constexpr int32_t kCarriedWindowSlack = 10;
bool CarriedByDock(int32_t windowLeft, int32_t panelLeft);

// What snapping a tool window onto the side panel sees of the screen.
struct TDockSnapScene
{
    // The panel's client area on the screen.
    TRect Panel;
    // 50 pixels scaled.
    int32_t Snap = 50;
    // The point lies on the panel's client area (not on a window above it).
    std::function<bool(int32_t x, int32_t y)> OnPanel;
    // The frame of the tool window under the point, when one is there.
    std::function<bool(int32_t x, int32_t y, TRect& frame)> WindowAt;
};
// Moves Bounds (a tool window being moved) onto the panel's left edge, a
// borderless window taking its width; then puts it just below the panel's
// top, or under the window above it. False when it is too far away.
bool SnapBoundsToDock(TRect& bounds, bool borderless, const TDockSnapScene& scene);

} // namespace ov
