#pragma once

#include "documents/ChildWindowState.h"
#include "vcl/Events.h"
#include "vcl/TBitmap.h"

#include <QPoint>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class QWidget;

namespace ov {

namespace vcl {
class TCanvas;
class TCustomControl;
} // namespace vcl

class TChildWindowFrameFilter;

// The caption and placement helper each docked tool window (star list, zoom,
// header, statistics, 3-D view, histogram, history) owns. The window is a
// frameless Qt::Tool form with a painted caption panel on top (four buttons:
// lock, collapse, maximise, close) and its content below; this object lays
// them out, paints the caption and the frame, turns caption mouse actions
// into results (TCaptionResult) for the window to act on, collapses the
// window to its caption, resizes it from its edges, and keeps it at a fixed
// offset from the main window so that it moves with it.
//
//   void TFormStats::FormCreate()
//   {
//       ChildWindow.Setup(*this, *PanTop, *Client, CountOfMyKind() + 1, 0, 120);
//       ChildWindow.SetCaptionFont(*PanTop);
//       ChildWindow.RestoreSize(*this, SavedWidth, SavedHeight);
//   }
//   void TFormStats::FormShow() { ChildWindow.PlaceFromMain(*this); }
//   PanTop->OnMouseUp = [this](auto, vcl::TMouseButton b, auto, int32_t x, int32_t) {
//       switch (ChildWindow.CaptionMouseUp(*PanTop, b, x)) { case crClose: Close(); ... }
//   };
//
// Placement follows the main window as the window system reports it; under
// X11 that is exact. On a native Wayland session the compositor places
// top-level windows itself, so following the main window and snapping have
// no effect there.
class TChildWindow : public TChildWindowState
{
public:
    TChildWindow();
    ~TChildWindow();
    TChildWindow(const TChildWindow&) = delete;
    TChildWindow& operator=(const TChildWindow&) = delete;

    // The button strip: 120 pixels wide (four cells of 30), as high as the
    // caption panel.
    vcl::TBitmap CaptionBitmap;
    // The window's content below the caption.
    QPointer<QWidget> ClientControl;

    // Lays the window out: the caption panel at (6, 3), as wide as the
    // window less 12 and 3 pixels higher than designed; the content below
    // it with the same margins to the bottom less 6; both follow the
    // window's size. The window becomes a frameless tool window, Pinned and
    // not collapsed, at the offset of Slot (the windows of its kind open,
    // plus one: up to four cascade by 8 pixels) plus Dx, OffsetY below the
    // main window's top.
    void Setup(QWidget& form, vcl::TCustomControl& captionPanel, QWidget& client, int32_t slot, int32_t dx,
               int32_t offsetY);
    // Moves the window to its offset from the main window (no hot or
    // pressed button); its size is kept as the saved size.
    void PlaceFromMain(QWidget& form);
    // Moves the window to its offset, keeping its size (the main window
    // moved).
    void ApplyOffset(QWidget& form);
    // The offset becomes the window's position less the main window's.
    void StoreOffset(QWidget& form);
    // After the user moved the window: the main window's dock snapping, then
    // StoreOffset.
    void Moved(QWidget& form);
    // StoreOffset while the window is active and the main window is visible,
    // not minimised and without the focus.
    void FollowMain(QWidget& form);
    // The window becomes active or inactive: frame and caption repaint.
    void Activate(QWidget& form, vcl::TCustomControl& captionPanel);
    void Deactivate(QWidget& form, vcl::TCustomControl& captionPanel);
    // Collapses the window to its caption (the content hidden, no minimum
    // size) or expands it to the size and minimum size it had.
    void ToggleCollapse(QWidget& form, vcl::TCustomControl& captionPanel, QWidget& client);
    // The hit test at the screen point Global (HTLEFT ... HTBOTTOMRIGHT in
    // the resize bands, HTCAPTION everywhere when collapsed, else Current).
    int32_t NCHitTest(const QWidget& form, int32_t current, QPoint global) const;
    // Lets the window system move (HTCAPTION) or resize the window from the
    // edge Hit names; false for any other answer, or where the window
    // system cannot.
    static bool StartSystemSizeMove(QWidget& form, int32_t hit);

    // The caption mouse events of the caption panel (X in its pixels).
    void CaptionMouseDown(QWidget& form, vcl::TCustomControl& captionPanel, vcl::TMouseButton button,
                          int32_t x);
    void CaptionMouseMove(vcl::TCustomControl& captionPanel, int32_t x);
    int32_t CaptionMouseUp(vcl::TCustomControl& captionPanel, vcl::TMouseButton button, int32_t x);
    void CaptionMouseLeave(vcl::TCustomControl& captionPanel);

    // The window's size into Width and Height, unless collapsed, maximised
    // or 100 x 50 and smaller; RestoreSize applies a size wider than 100 and
    // higher than 50.
    void SaveSize(const QWidget& form, int32_t& width, int32_t& height) const;
    void RestoreSize(QWidget& form, int32_t width, int32_t height) const;
    // "Segoe UI" 9 points when installed, else "Tahoma" 8 points.
    static void SetCaptionFont(QWidget& captionPanel);

    // Paints the caption bar on the panel's canvas (with the hot button) and
    // shows it; ButtonsOnly repaints the strip alone.
    void PaintCaption(vcl::TCustomControl& captionPanel, bool buttonsOnly);
    // Paints the window's frame and background; call it from the window's
    // paint event.
    void PaintFrame(QWidget& form) const;

private:
    int32_t StripStart(const vcl::TCustomControl& captionPanel) const;
    int32_t CellWidth() const { return CaptionBitmap.Width() / 4; }

    std::unique_ptr<TChildWindowFrameFilter> filter_;
};

// Paints a tool window's caption bar Width x Height: the background of the
// active or inactive caption, unless ButtonsOnly the text left of the
// strip (shortened in its middle), then the strip's four cells in
// CaptionBitmap (lock glyph LockGlyph, collapse, maximise, close; button
// HotButton lit) drawn at the bar's right end.
void PaintCaptionBar(vcl::TCanvas& canvas, vcl::TBitmap& captionBitmap, const vcl::TBitmap& lockGlyph,
                     int32_t hotButton, int32_t width, int32_t height, bool active, bool buttonsOnly,
                     const QString& text);
// A tool window's frame: an outline in the caption frame colour around the
// caption background.
void PaintChildFrame(vcl::TCanvas& canvas, int32_t width, int32_t height, bool active);

} // namespace ov
