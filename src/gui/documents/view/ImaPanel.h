#pragma once

#include "documents/view/TViewport.h"
#include "documents/view/uDragger.h"
#include "vcl/Events.h"
#include "vcl/SystemColors.h"
#include "vcl/TCustomControl.h"

#include <cstdint>

namespace ov {

class THFastBar;
class TVFastBar;

namespace vcl {
class TBitmap;
class TPaintBox;
} // namespace vcl

// A point packed into 64 bits: x in the low half, y in the high half.
inline int64_t PackPoint(int32_t x, int32_t y)
{
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(y)) << 32 |
                                static_cast<uint32_t>(x));
}

// The zooming, scrolling image viewport: a panel holding the paint box the
// owner draws the display bitmap on and two fast scroll bars, laid out and
// converted by the TViewport it is. The owner gives the image size, paints
// in OnPBoxPaint (normally with PaintBitmap, then its overlays) and receives
// the paint box's mouse events in image pixels (rows from the bottom). It
// knows nothing of documents: image windows, blink, full-screen, focus and
// guide displays all show their images through it.
//
// The paint box keeps what was drawn on it in its screen buffer: the marks
// the Draw… calls add (dotted and XOR lines, selections) stay until the next
// OnPBoxPaint, and a mark drawn twice in XOR is gone again.
//
//   panel->OnPBoxPaint = [&](vcl::TComponent*) { panel->PaintBitmap(bitmap, &half, 0); };
//   panel->SetImageSizeAndZoom(width, height, 0);
//   panel->ZoomToFit();
class TImaPanel : public vcl::TCustomControl, public TViewport, public IDragPanel, private IViewportView
{
public:
    explicit TImaPanel(QWidget* parent = nullptr);
    ~TImaPanel() override;

    // Beeps and waits 200 ms at every paint, to see how often it paints.
    bool DebugBeep = false;
    // Rectangle selections also draw a cross at their centre.
    bool SelectionCross = false;
    // Rectangle selections are drawn as a focus frame.
    bool SelectionFocusRect = false;
    // The background round the image.
    vcl::TColor Color = vcl::clBtnFace;
    // The 3-pixel frame round the image (drawn when it differs from Color).
    vcl::TColor FrameColor = vcl::clBtnFace;
    // The one-pixel border of the panel.
    vcl::TColor BorderColor = vcl::clBtnFace;

    vcl::TPaintBox* PBox;
    THFastBar* HBar;
    TVFastBar* VBar;

    // The paint box's paint event: the owner draws the image and its marks.
    vcl::TNotifyEvent OnPBoxPaint;
    // The paint box's mouse events with x and y in image pixels.
    vcl::TMouseMoveEvent OnPBoxMouseMove;
    vcl::TMouseEvent OnPBoxMouseDown;
    vcl::TMouseEvent OnPBoxMouseUp;

    void SetFrameColor(vcl::TColor color);
    // Frame := Color, border := Color 24 darker per channel, bars' tracks := Color.
    void UpdateColors();
    void SetBarsThumbColor(vcl::TColor color);

    // --- Drawing on the paint box, in image pixels ---

    // A dotted line, grey over light grey; with Highlight in red XOR.
    void DrawDottedLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool highlight) override;
    void DrawDottedLineP(int64_t p1, int64_t p2, bool highlight);
    // A line in the paint box canvas's current pen.
    void DrawImageLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // The rectangle (or the ellipse inside it) round pixels X1..X2, Y1..Y2,
    // dotted; with Highlight in XOR, so drawing it again removes it.
    void DrawSelection(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool highlight, bool ellipse) override;
    void DrawSelectionP(int64_t p1, int64_t p2, bool highlight, bool ellipse);
    // Four short dotted XOR arms round the centre of the rectangle.
    void DrawRectCross(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // The selection of a Size x Size square centred on (X, Y).
    void DrawSelectionSquare(int32_t x, int32_t y, int32_t size, bool highlight, bool ellipse);

    // --- What the drag tools ask (IDragPanel) ---

    TViewport& Viewport() override { return *this; }
    void SetSelectionCross(bool on) override { SelectionCross = on; }
    void SetSelectionFocusRect(bool on) override { SelectionFocusRect = on; }
    // The paint box grabs the mouse (Qt's own grab holds it while a button
    // is down).
    void SetMouseCapture(bool on) override;
    // A screen cursor number over the paint box in place of its own; 0
    // gives it its own back.
    void SetScreenCursor(int32_t cursor) override;
    void TakeFocus() override;
    // The paint box's own cursor, a screen cursor number.
    void SetPBoxCursor(int32_t cursor);
    int32_t PBoxCursor() const { return pboxCursor_; }

    // --- The display bitmap (rendered at 1:1, rows from the bottom) ---

    // The bitmap at the zoom over the whole paint box, its top-left at (XDest,
    // YDest), from the offsets (the row offset plus SrcYOffset); zoomed out
    // with Halftone each screen pixel averages the bitmap pixels it covers.
    void BlitBitmap(const vcl::TBitmap& bitmap, int32_t xDest, int32_t yDest, bool halftone,
                    int32_t srcYOffset);
    // The same from a bitmap of half the size, always averaged.
    void BlitHalfBitmap(const vcl::TBitmap& halfBitmap, int32_t xDest, int32_t yDest, int32_t srcYOffset);
    // The half-size bitmap at exactly 50 % or at 41 % and below, when there
    // is one; else the bitmap, averaged when zoomed out.
    void PaintBitmap(const vcl::TBitmap& bitmap, const vcl::TBitmap* halfBitmap, int32_t srcYOffset);

    // The zoom keys of the dialogs with a preview: F fits, G fills, R and
    // numpad 0 show 1:1, numpad * toggles fit and 1:1, + and - (main or
    // numpad) zoom in and out (IndexSteps as ZoomIn). False, the zoom
    // untouched, for any other key.
    bool ZoomByKey(int32_t key, bool indexSteps);

protected:
    void Paint() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // IViewportView
    void ApplyLayout() override;
    void InvalidatePaintBox() override;
    void PaintPaintBox() override;
    void GetClientSize(int32_t& width, int32_t& height) const override;

    int32_t pboxCursor_ = 0;
    int32_t screenCursor_ = 0;
    void ApplyCursor();

    // Draws on the paint box's buffer and shows it.
    vcl::TCanvas& PBoxCanvas();
    void ShowPBox();
};

// Routes the paint box's mouse events (image pixels) of Panel to three
// members of Owner, which may be private to it:
//
//   RoutePBoxMouse(*ImPanel, this, &TMainChild::ImPanelPBoxMouseDown, &TMainChild::ImPanelPBoxMouseMove,
//                  &TMainChild::ImPanelPBoxMouseUp);
template <typename Owner>
void RoutePBoxMouse(TImaPanel& panel, Owner* owner,
                    void (Owner::*down)(vcl::TMouseButton, vcl::TShiftState, int32_t, int32_t),
                    void (Owner::*move)(vcl::TShiftState, int32_t, int32_t),
                    void (Owner::*up)(vcl::TMouseButton, vcl::TShiftState, int32_t, int32_t))
{
    panel.OnPBoxMouseDown = [owner, down](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState shift,
                                          int32_t x, int32_t y) { (owner->*down)(button, shift, x, y); };
    panel.OnPBoxMouseMove = [owner, move](vcl::TComponent*, vcl::TShiftState shift, int32_t x, int32_t y) {
        (owner->*move)(shift, x, y);
    };
    panel.OnPBoxMouseUp = [owner, up](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState shift,
                                      int32_t x, int32_t y) { (owner->*up)(button, shift, x, y); };
}

// A small focusable drawn control that tool windows use as a caption strip
// or drawing area. It takes every key, arrows, Tab, Enter and Esc included.
class THandlePanel : public vcl::TCustomControl
{
public:
    explicit THandlePanel(QWidget* parent = nullptr);

    // Fill the control with Color before each paint; otherwise a paint draws
    // over what the last one left.
    bool EraseBackground = false;
    vcl::TColor Color = vcl::clBtnFace;

    vcl::TNotifyEvent OnPaint;
    vcl::TNotifyEvent OnMouseEnter;
    vcl::TNotifyEvent OnMouseLeave;
    vcl::TNotifyEvent OnResize;

protected:
    void Paint() override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace ov
