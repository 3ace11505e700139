/*
 * Keeps a tool window's caption and placement state as plain values, so the window passes in
 * coordinates and sizes and acts on what comes back. A press records a button, or a time in a slot
 * shared by all windows, and the release that follows reads both to choose the result, so presses
 * and releases must arrive in that order. Placement is kept as an offset from the main window:
 * moves store it and PositionFromMain turns it back into a screen position. Pinned, changed by a
 * release on the lock, also decides how a document's name is written.
 */
#include "documents/ChildWindowState.h"

#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "ui/IMainForm.h"

#include <algorithm>

namespace ov {

namespace {

// Two presses on a caption's text within this time are a double click.
constexpr uint32_t kDoubleClickMs = 450;
// The last-press marker after a double click.
constexpr uint32_t kDoubleClickMarker = 1;
// Resize bands of a borderless window: corners and top, then the sides.
constexpr int32_t kCornerBand = 9;
constexpr int32_t kSideBand = 6;
// The smallest size a window keeps or takes.
constexpr int32_t kMinKeptWidth = 100;
constexpr int32_t kMinKeptHeight = 50;

// One value serves every tool window, so presses on two different captions in quick succession
// also count as a double click.
uint32_t& CaptionLastPress()
{
    static uint32_t lastPress = 0;
    return lastPress;
}

} // namespace

int32_t CaptionButtonAt(int32_t x, int32_t cellWidth)
{
    if (x < -2 || cellWidth <= 0) return 0;
    // With cells 20 wide, x = 45 gives 45 / 20 + 1 = 3. Division truncates toward zero, so -1
    // gives 1, and x = 100 gives 6, clamped to 4.
    return std::clamp(x / cellWidth + 1, 0, 4);
}

void ResetCaptionLastPress()
{
    CaptionLastPress() = 0;
}

void TChildWindowState::SetOffsetFromSlot(int32_t formWidth, int32_t slot, int32_t dx, int32_t offsetY)
{
    const IMainForm* main = ApplicationMainForm();
    const int32_t mainWidth = main != nullptr ? main->Bounds().Right - main->Bounds().Left : formWidth;
    // Slots 1, 2, 3, 4 step by 8, 16, 24, 0 pixels, then the cycle repeats.
    CascadeX = (slot % 4) * 8;
    OffsetX = (mainWidth - formWidth) / 2 + CascadeX + dx;
    OffsetY = offsetY;
}

TPoint TChildWindowState::PositionFromMain() const
{
    const IMainForm* main = ApplicationMainForm();
    if (main == nullptr) return {OffsetX, OffsetY};
    const TRect bounds = main->Bounds();
    return {bounds.Left + OffsetX, bounds.Top + OffsetY};
}

void TChildWindowState::StoreOffset(TPoint formPosition)
{
    const IMainForm* main = ApplicationMainForm();
    // Without a main window the empty rectangle makes the offset the absolute position, which
    // PositionFromMain then returns unchanged.
    const TRect bounds = main != nullptr ? main->Bounds() : TRect{};
    OffsetX = formPosition.x - bounds.Left;
    OffsetY = formPosition.y - bounds.Top;
}

void TChildWindowState::Moved(TRect& bounds, bool borderless)
{
    if (IMainForm* main = ApplicationMainForm()) main->SnapToDock(bounds, borderless);
    StoreOffset({bounds.Left, bounds.Top});
}

bool TChildWindowState::FollowMain(TPoint formPosition)
{
    const IMainForm* main = ApplicationMainForm();
    if (!Active || main == nullptr || !main->IsVisible() || main->IsMinimized() || main->HasFocus())
        return false;
    StoreOffset(formPosition);
    return true;
}

bool TChildWindowState::CaptionMouseDown(int32_t button, int32_t x, int32_t stripStart, int32_t cellWidth)
{
    if (button != 0) return false;
    uint32_t& lastPress = CaptionLastPress();
    if (x < stripStart) {
        // The unsigned difference stays right when the tick count wraps past zero.
        const uint32_t now = platform::TickCount();
        // 0 and the marker are no earlier press.
        if (lastPress > kDoubleClickMarker && now - lastPress < kDoubleClickMs) {
            // Only the marker is left for CaptionMouseUp to find; PressedButton keeps its earlier
            // value.
            lastPress = kDoubleClickMarker;
            return false;
        }
        lastPress = now;
    } else {
        // A press on the strip breaks the sequence, so text, button, text is no double click.
        lastPress = 0;
    }
    PressedButton = CaptionButtonAt(x - stripStart, cellWidth);
    return PressedButton == 0;
}

bool TChildWindowState::CaptionMouseMove(int32_t x, int32_t stripStart, int32_t cellWidth)
{
    const int32_t hot = CaptionButtonAt(x - stripStart, cellWidth);
    if (hot == HotButton) return false;
    HotButton = hot;
    return true;
}

int32_t TChildWindowState::CaptionMouseUp(int32_t button, int32_t x, int32_t stripStart, int32_t cellWidth)
{
    const bool doubleClick = CaptionLastPress() == kDoubleClickMarker;
    // The order matters: a right release collapses whatever came before, and a double click on a
    // collapsed window expands it before crMaximize can be chosen.
    if (button == 1) return crCollapse;
    if (doubleClick && Collapsed) return crCollapse;
    if (button != 0) return crNone;
    if (doubleClick) return crMaximize;
    const int32_t r = CaptionButtonAt(x - stripStart, cellWidth);
    // Sliding off the pressed button before letting go cancels it. A release on the text after a
    // press on the text matches as 0 and returns crNone.
    if (r != PressedButton) return crNone;
    if (r == crLock) Pinned = !Pinned;
    return r;
}

bool TChildWindowState::CaptionMouseLeave()
{
    PressedButton = 0;
    if (HotButton == 0) return false;
    HotButton = 0;
    return true;
}

TFormSize TChildWindowState::ToggleCollapse(const TFormSize& current, int32_t panelTop, int32_t panelHeight)
{
    Collapsed = !Collapsed;
    // The flag is already flipped here, so false means the window is expanding and gets back the
    // size saved when it collapsed.
    if (!Collapsed) return {SavedWidth, SavedHeight, SavedMinWidth, SavedMinHeight};
    SavedWidth = current.Width;
    SavedHeight = current.Height;
    SavedMinWidth = current.MinWidth;
    SavedMinHeight = current.MinHeight;
    // The minimum drops to 0 so that it cannot hold the window open. A panel at 2 and 20 high
    // gives 220 x 24.
    return {11 * panelHeight, 2 * panelTop + panelHeight, 0, 0};
}

int32_t TChildWindowState::NCHitTest(int32_t current, int32_t x, int32_t y, const TRect& window) const
{
    if (Collapsed) return HTCAPTION;
    const int32_t dl = x - window.Left;
    const int32_t dt = y - window.Top;
    const int32_t dr = window.Right - x;
    const int32_t db = window.Bottom - y;
    if (dt <= kCornerBand) {
        if (dl <= kCornerBand) return HTTOPLEFT;
        if (dr <= kCornerBand) return HTTOPRIGHT;
        return HTTOP;
    }
    // Away from the corners the bottom edge is only 6 deep: 8 pixels above it and 50 from the
    // left, no band matches and Current is returned.
    if (db <= kCornerBand) {
        if (dl <= kCornerBand) return HTBOTTOMLEFT;
        if (dr <= kCornerBand) return HTBOTTOMRIGHT;
    }
    if (dl <= kSideBand) return HTLEFT;
    if (db <= kSideBand) return HTBOTTOM;
    if (dr <= kSideBand) return HTRIGHT;
    return current;
}

bool TChildWindowState::SaveSize(int32_t width, int32_t height) const
{
    return !Collapsed && !Maximized && RestoreSizeApplies(width, height);
}

bool TChildWindowState::RestoreSizeApplies(int32_t width, int32_t height)
{
    return width > kMinKeptWidth && height > kMinKeptHeight;
}

void TChildWindowState::SetCaptionText(const std::string& text, const TAstroDocument* document)
{
    if (document == nullptr) {
        CaptionText = text;
        return;
    }
    const std::string name = document->GetDisplayName();
    CaptionText = Pinned ? name : "( " + name + " )";
}

void TChildWindowState::SetCaption(const std::string& text, const TAstroDocument* document, int32_t i,
                                   int32_t n)
{
    SetCaptionText(text, document);
    // One window numbered 1 shows "[1/1]", but with i = 0 nothing. Of three, i = 2 gives "[2/3]"
    // and i = 0 gives "[3]".
    if (document == nullptr || n <= 0 || (n == 1 && i != 1)) return;
    if (i <= 0 || i > n)
        CaptionText += "  [" + std::to_string(n) + "]";
    else
        CaptionText += "  [" + std::to_string(i) + "/" + std::to_string(n) + "]";
}

} // namespace ov
