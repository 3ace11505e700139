#pragma once

#include "vcl/TRect.h"

#include <cstdint>

namespace ov {

// A scroll bar of a viewport as the layout leaves it; the window copies it
// onto its bar control.
struct TViewportBar
{
    bool Visible = false;
    // 1 or more.
    int32_t Max = 400;
    float PageFraction = 0.25f;
    // 0 .. Max.
    int32_t Position = 0;
    // One arrow click.
    int32_t Step = 1;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    // Position clamped to 0 .. Max, as the bar control stores it.
    void SetPosition(int32_t position);
};

// What a viewport asks of the window that shows it.
class IViewportView
{
public:
    virtual ~IViewportView() = default;
    // The bars and the paint box have new bounds: place the controls.
    virtual void ApplyLayout() = 0;
    // Paint the paint box at the next paint event.
    virtual void InvalidatePaintBox() = 0;
    // Paint the paint box now (the owner's paint handler) and repaint the
    // visible bars.
    virtual void PaintPaintBox() = 0;
    // The client area's size now.
    virtual void GetClientSize(int32_t& width, int32_t& height) const = 0;
};

// The arithmetic of the zooming, scrolling image viewport: the zoom, the
// scroll offsets, where the paint box and the two scroll bars go inside the
// client area, and the conversions between paint-box pixels (top-down) and
// image pixels (row 0 at the bottom). The window (TImaPanel) keeps the client
// size up to date, copies the bars and paint-box bounds onto its controls in
// ApplyLayout and tells the viewport when the user moves a bar.
//
// All divisions are integer and truncate toward zero; s is the scale of the
// current zoom (see ZoomTable.h).
//
//   TViewport view;
//   view.ClientWidth = 506; view.ClientHeight = 506;
//   view.SetImageSizeAndZoom(1000, 1000, 0);   // bars, offsets, paint box
//   TPoint p = view.ScreenToImage(10, 10);     // the image pixel under (10, 10)
class TViewport
{
public:
    // Scroll bar thickness from the screen's pixels per inch.
    explicit TViewport(int32_t pixelsPerInch = 96);

    // Added to scroll targets by ScrollToImagePos when asked.
    int32_t BiasX = 0;
    int32_t BiasY = 0;
    int32_t ImageWidth = 50;
    int32_t ImageHeight = 50;
    int32_t ZoomIndex = 0;
    // The index before the last change: keeps the view centre on relayout.
    int32_t PrevZoomIndex = 0;
    // ppi x 8 / 96 + 8.
    int32_t BarSize = 16;
    // Tick count of the last fit.
    uint32_t FitTime = 0;
    // Set while the viewport moves its own bars.
    bool InLayout = false;
    // The bars may be shown.
    bool ShowBars = true;
    // The zoom was set by a fit; cleared by a zoom change and 150 ms after it.
    bool FitMode = false;
    // Image column and top-down image row at the paint box's top-left corner.
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;

    // The window's client area; read from the view, when there is one,
    // before every layout and fit.
    int32_t ClientWidth = 50;
    int32_t ClientHeight = 50;
    // The paint box's bounds inside the client area.
    int32_t PBoxLeft = 0;
    int32_t PBoxTop = 0;
    int32_t PBoxWidth = 50;
    int32_t PBoxHeight = 50;
    TViewportBar HBarState;
    TViewportBar VBarState;

    // The window that shows the viewport; none: nothing is placed or painted.
    IViewportView* View = nullptr;

    // --- Layout and zoom ---

    // Size and clamped zoom stored, PrevZoomIndex := the old zoom; no
    // relayout. Returns the zoom.
    int32_t SetImageSize(int32_t w, int32_t h, int32_t zoom);
    // SetImageSize, then SetZoom.
    void SetImageSizeAndZoom(int32_t w, int32_t h, int32_t zoom);
    // A new zoom with a relayout and a paint; an index beyond the limits is
    // taken as the limit, and nothing happens when the zoom is there already.
    void SetZoom(int32_t index);
    int32_t GetZoom() const { return ZoomIndex; }
    int32_t Scale() const;
    // Scale / 960.
    double GetScale() const;
    // The zoom percent, rounded.
    int32_t GetZoomPercent() const;
    // Unrounded.
    double ZoomPercent() const;

    // One index up or down; Coarse while zoomed out: ten indexes (in: up to
    // 0 when within ten of it; out: also from 0).
    void ZoomInStep(bool coarse);
    void ZoomOutStep(bool coarse);
    // The zoom-in and zoom-out commands; false at the limit.
    bool ZoomIn(bool indexSteps);
    bool ZoomOut(bool indexSteps);

    // The scale at which the image fits into W x H with a margin of 3 pixels
    // (Fill: fills it in one direction, half a bar more margin).
    int32_t FitScale(int32_t w, int32_t h, bool fill) const;
    void ZoomToFitSize(int32_t w, int32_t h, bool fill);
    void ZoomToFit();
    void ZoomToFill();
    // Fits at 1:1, with a bar shown or with the paint box more than 6 pixels
    // inside on the left and the top; else 1:1. True when it fitted.
    bool ZoomFitOrActual();
    // Zoomed out with the image 10 pixels smaller than W x H both ways.
    bool FitsInsideZoomedOut(int32_t w, int32_t h) const;
    // N screen pixels in image pixels under a damped zoom, 2 .. 99: the size
    // of a tool (brush, aperture) drawn on the screen.
    int32_t ZoomAdjustedSize(int32_t n) const;

    // Bars, offsets and paint-box bounds for the client size and the zoom.
    void UpdateLayout();

    // Scrolls so that the top-down image position (X, Y) is at the paint
    // box's top-left corner (plus BiasX, BiasY with AddBias); nothing with
    // OnlyWithBars while no bar is shown.
    void ScrollToImagePos(int32_t x, int32_t y, bool onlyWithBars, bool addBias);
    void SetOffsetBias(int32_t x, int32_t y);
    // Takes effect at the next layout.
    void SetShowBars(bool show) { ShowBars = show; }
    // Scrolls image pixel (X, Y) to the middle of the view; with
    // OnlyNearEdge only when it lies within a tenth of the paint box's
    // width + height of an edge.
    void CenterOn(int32_t x, int32_t y, int32_t imageWidth, int32_t imageHeight, bool onlyNearEdge);
    // The user moved a bar to Position.
    void HBarMoved(int32_t position);
    void VBarMoved(int32_t position);

    // --- Coordinates ---

    // The image pixel under paint-box pixel (X, Y).
    TPoint ScreenToImage(int32_t x, int32_t y) const;
    // The paint-box pixel at the centre of image pixel (X, Y).
    TPoint ImageToScreen(int32_t x, int32_t y) const;
    // The same for a point between pixels, rounded.
    TPoint ImageToScreenF(float x, float y) const;
    // ScreenToImage of a point of the client area.
    TPoint ClientToImage(int32_t x, int32_t y) const;
    // The image pixel at the paint box's centre.
    TPoint GetViewCenter() const;
    // The screen rectangle that covers image pixels X1..X2, Y1..Y2 whole.
    TRect ImageRectToScreen(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;

private:
    void SyncClientSize();
    void NotifyLayout();
    void NotifyInvalidate();
    void NotifyPaint();

    // The axes need scrolling (the image is wider / higher than the view),
    // whether or not the bars are shown.
    bool scrollX_ = false;
    bool scrollY_ = false;
};

} // namespace ov
