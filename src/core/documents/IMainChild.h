#pragma once

#include "vcl/KeyCodes.h"
#include "vcl/TRect.h"
#include "vcl/WindowState.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ov {

namespace vcl {
class TBitmap;
}
class TAstroDocument;

// The image window of a document as the document reaches it: the MDI child
// that shows one document, owns it and frees it when it is destroyed. The
// GUI's image window implements it; the document makes its window through
// the factory the GUI installs (SetMainChildFactory).
class IMainChild
{
public:
    virtual ~IMainChild() = default;

    // --- Creation and lifetime ---

    // The document shown and owned; null gives it up (a window that failed
    // to be set up must not free the document).
    virtual void SetDocument(TAstroDocument* document) = 0;
    virtual TAstroDocument* GetDocument() const = 0;
    // The window began to close; it is freed once control returns to the
    // event loop. Code that pumped messages tests this before it goes on.
    virtual bool IsClosing() const = 0;
    // The window system's handle of the window, never 0 while it lives
    // (image plug-ins receive it beside the window). Without a window system
    // the window's address stands for it.
    virtual uint64_t NativeHandle() const { return reinterpret_cast<uintptr_t>(this); }
    // Sizes the bitmaps and the window for the image at Zoom; Apply shows
    // that zoom at once. Raises when the bitmaps cannot be made.
    virtual void SetZoomAndResize(int32_t zoom, bool apply) = 0;
    // Picks the zoom at which the image fits the MDI client, then
    // SetZoomAndResize. Raises as that.
    virtual void ZoomToFitClient() = 0;
    // Frees the window once control returns to the event loop.
    virtual void Release() = 0;
    // Closes the window; its destruction frees the document.
    virtual void Close() = 0;
    // Side of the thumbnail (100, 150 or 200 pixels).
    virtual void SetThumbSize(int32_t size) = 0;
    virtual void AddToTabs() = 0;
    // Places a new window by the cascade rule.
    virtual void CascadePosition() = 0;
    virtual void Show() = 0;
    virtual void BringToFront() = 0;
    virtual void SetWindowState(vcl::TWindowState state) = 0;

    // --- Captions, texts and labels ---

    // Caption (display name and zoom), Window-menu item and tab strip.
    virtual void UpdateCaption() = 0;
    // Marks the window as chosen for a two-image operation.
    virtual void SetSelectedState(bool selected) = 0;
    virtual void SetInfoFontSize(bool large) = 0;
    // Size, memory, field and zoom texts in the main status bar.
    virtual void UpdateStatusLine() = 0;
    // The status texts for image pixel (X, Y); with StarFound the star
    // within Tolerance pixels is described.
    virtual void ShowCursorInfo(int32_t x, int32_t y, bool starFound, int32_t tolerance) = 0;
    // The label over the image (texts joined with " + ").
    virtual void ShowModeLabel(const std::string& text) = 0;
    virtual void HideModeLabel() = 0;

    // --- Rendering and painting ---

    // Renders the image into the display bitmap and repaints.
    virtual void RenderImage() = 0;
    // Repaints the panel from the display bitmap with every overlay.
    virtual void RedrawPanel() = 0;
    // Repaints the thumbnail.
    virtual void UpdateThumbnail() = 0;
    virtual bool ThumbnailShown() const = 0;
    virtual void ShowThumbnail() = 0;
    // A rectangle (a line) drawn instead of the document's selection until
    // the next rendering; Rect as SelRectFromRect reads it.
    virtual void SetHighlightRect(const TRect& rect) = 0;
    virtual void SetSecondHighlightRect(const TRect& rect) = 0;
    // Paints Window's display bitmap into this panel at the offset (X, Y).
    virtual void ShowOtherBitmap(IMainChild* window, int32_t x, int32_t y) = 0;
    // The star marks of the found stars are drawn.
    virtual bool StarMarksOn() const = 0;
    virtual void SetStarMarksOn(bool on) = 0;
    virtual void DrawStarMarks() = 0;
    // A temporary mark drawn on the panel (cleared by every full paint).
    virtual bool MarkShown() const = 0;
    virtual void SetMarkShown(bool shown) = 0;
    // A mark at image pixel (X, Y): with Centred a cross-hair after the view
    // scrolled to it (only when it lies near the edge with EdgeOnly), else a
    // small dotted cross.
    virtual void DrawMark(int32_t x, int32_t y, bool centred, bool edgeOnly) = 0;
    // The atlas cursor at a sky position (degrees), and its removal.
    virtual void ShowSkyCursor(double ra, double dec) = 0;
    virtual void ClearSkyCursor() = 0;
    // The compass, scale bar and grid drawn into Bitmap at its size and the
    // zoom percent.
    virtual void DrawMarks(vcl::TBitmap& bitmap, double zoomPercent) = 0;
    virtual vcl::TBitmap* IconBitmap() = 0;
    virtual vcl::TBitmap* DisplayBitmap() = 0;
    // Null while the window keeps no half-size bitmap.
    virtual vcl::TBitmap* HalfSizeBitmap() = 0;

    // --- Zoom and keys ---

    // The zoom index (-942..10, 0 = 1:1) and the scale factor.
    virtual int32_t ZoomLevel() const = 0;
    virtual double ZoomFactor() const = 0;
    virtual void SetPanelZoom(int32_t index) = 0;
    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    // Zoom that fits the image into the panel.
    virtual void ZoomReset() = 0;
    // Window size from image and zoom when the options ask for it.
    virtual void FitWindowIfOption() = 0;
    virtual void ShrinkWindowIfOption() = 0;
    // Image coordinates of the centre of the visible area.
    virtual TPoint GetViewCenter() const = 0;

    // --- Scrolling and look ---

    // The image column and top-down image row at the top-left corner of the
    // visible area.
    virtual TPoint ScrollOffset() const = 0;
    // Scrolls the top-down image position (X, Y), moved by the offset bias,
    // to the top-left corner of the visible area.
    virtual void ScrollToImagePos(int32_t x, int32_t y) = 0;
    // The shift every later ScrollToImagePos adds, so that windows scrolled
    // together keep their relative offsets.
    virtual void SetOffsetBias(int32_t x, int32_t y) = 0;
    // The background round the image at Percent brightness (negative: the
    // window-brightness option).
    virtual void ApplyWindowBrightness(int32_t percent) = 0;
    // The window's key handler; it may clear Key.
    virtual void FormKeyDown(int32_t& key, vcl::TShiftState shift) = 0;
    // A wheel turn over the window: zoom when the options say so for Shift,
    // else a step of the display levels. False for a zero turn.
    virtual bool FormMouseWheel(vcl::TShiftState shift, int32_t wheelDelta) = 0;
};

// Makes a new, hidden image window; null when it cannot be made.
using TMainChildFactory = std::function<IMainChild*()>;

// Installs the factory of image windows (none: documents get no windows).
void SetMainChildFactory(TMainChildFactory factory);
// A new window from the installed factory; null without one.
IMainChild* CreateMainChild();

} // namespace ov
