#pragma once

#include "vcl/TRect.h"

#include <cstdint>
#include <string>

namespace ov {

class TAstroDocument;

// The answers of a window's hit test, with the Windows values.
enum THitTestResult : int32_t
{
    HTNOWHERE = 0,
    HTCLIENT = 1,
    HTCAPTION = 2,
    HTLEFT = 10,
    HTRIGHT = 11,
    HTTOP = 12,
    HTTOPLEFT = 13,
    HTTOPRIGHT = 14,
    HTBOTTOM = 15,
    HTBOTTOMLEFT = 16,
    HTBOTTOMRIGHT = 17
};

// What a release on a tool window's caption asks its window to do.
enum TCaptionResult : int32_t
{
    crNone = 0,
    crLock = 1,     // the lock was toggled (Pinned changed)
    crCollapse = 2, // collapse or expand
    crMaximize = 3, // maximise or restore
    crClose = 4
};

// The caption button (1 lock, 2 collapse, 3 maximise, 4 close) under X, X
// counted from the start of the button strip of cells CellWidth wide: 0 left
// of -2, the two pixels before the strip still count as the first button.
int32_t CaptionButtonAt(int32_t x, int32_t cellWidth);

// A window's size and its minimum size.
struct TFormSize
{
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t MinWidth = 0;
    int32_t MinHeight = 0;
};

// The state of a tool window's own caption and placement, without the
// window: TChildWindow (the window side) derives from it. The window keeps a
// fixed offset from the main window's top-left corner (read through
// IMainForm) so that it moves with it.
class TChildWindowState
{
public:
    int32_t PressedButton = 0; // caption button under the mouse at the press
    int32_t HotButton = 0;     // caption button under the mouse
    // Size before collapsing (or as placed) and the minimum size then.
    int32_t SavedWidth = 0;
    int32_t SavedHeight = 0;
    int32_t SavedMinWidth = 0;
    int32_t SavedMinHeight = 0;
    // The window's position relative to the main window's top-left corner.
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;
    // The part of OffsetX that is the window's step in its kind's cascade.
    int32_t CascadeX = 0;
    std::string CaptionText;
    bool Pinned = true;     // the lock is closed
    bool Active = false;    // drawn as the active window
    bool Collapsed = false; // only the caption shows
    bool Maximized = false; // set by the window while it is maximised

    // The first offset of a window FormWidth wide: centred on the main
    // window, cascaded by 8 pixels for Slot (the windows of its kind open,
    // plus one; four steps), plus Dx; OffsetY as given.
    void SetOffsetFromSlot(int32_t formWidth, int32_t slot, int32_t dx, int32_t offsetY);
    // Where the window goes: the main window's top-left corner plus the
    // offset; (offset) when there is no main window.
    TPoint PositionFromMain() const;
    // The offset becomes FormPosition minus the main window's corner.
    void StoreOffset(TPoint formPosition);
    // After the user moved the window (Bounds, borderless or not): the main
    // window snaps it to its dock (Bounds may change), then the offset is
    // stored from the new position.
    void Moved(TRect& bounds, bool borderless);
    // Stores the offset while the window is active and the main window is
    // visible, not minimised and without the focus (so the window's own
    // moves count, not those the main window makes it follow). True when it
    // stored.
    bool FollowMain(TPoint formPosition);

    // A press of Button (0 left) at X in the caption panel whose button
    // strip starts at StripStart: two presses on the text within 450 ms are
    // a double click; a press on the strip picks its button. True when the
    // window is then to be moved by the system (a press on the text that is
    // no double click).
    bool CaptionMouseDown(int32_t button, int32_t x, int32_t stripStart, int32_t cellWidth);
    // The hot button follows X; true when it changed (the strip repaints).
    bool CaptionMouseMove(int32_t x, int32_t stripStart, int32_t cellWidth);
    // The result of a release (TCaptionResult): a right release collapses;
    // after a double click a left release maximises (expands a collapsed
    // window); otherwise a left release on the pressed button gives it (the
    // lock is toggled here).
    int32_t CaptionMouseUp(int32_t button, int32_t x, int32_t stripStart, int32_t cellWidth);
    // The mouse left the caption: no hot or pressed button; true when a hot
    // button was cleared.
    bool CaptionMouseLeave();

    // Collapses or expands a window of size Current whose caption panel
    // lies at PanelTop and is PanelHeight high; the size it takes.
    TFormSize ToggleCollapse(const TFormSize& current, int32_t panelTop, int32_t panelHeight);
    // The hit test of a borderless window with rectangle Window at the
    // screen point (X, Y); Current is the answer so far, kept away from the
    // resize bands. A collapsed window is all caption.
    int32_t NCHitTest(int32_t current, int32_t x, int32_t y, const TRect& window) const;

    // Whether a window of Width x Height reports its size to be kept: not
    // collapsed or maximised and larger than 100 x 50.
    bool SaveSize(int32_t width, int32_t height) const;
    // Whether a kept size is applied: wider than 100 and higher than 50.
    static bool RestoreSizeApplies(int32_t width, int32_t height);

    // The caption: Text without a document, else the document's display
    // name ("( name )" while not pinned).
    void SetCaptionText(const std::string& text, const TAstroDocument* document);
    // SetCaptionText, then with a document and N > 0 "  [i/n]" (or "  [n]"
    // when I is not 1..N), nothing for a single window other than the first.
    void SetCaption(const std::string& text, const TAstroDocument* document, int32_t i, int32_t n);
};

// The last press on any tool window's caption (tick count, 1 after a double
// click, 0 none); tests start from 0.
void ResetCaptionLastPress();

} // namespace ov
