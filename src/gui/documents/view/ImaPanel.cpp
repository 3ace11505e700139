/*
 * Shows an image in a zooming, scrolling panel and lets its owner draw marks over it. The viewport
 * base holds the geometry and reaches the widgets through the view interface, which places the
 * paint box and the bars; bar movements go back to the viewport. Mouse positions are turned into
 * image pixels before the owner's handlers see them, and marks go the other way, from image pixels
 * to the paint box's buffer. Each drawing routine changes that buffer first and then asks for it
 * to be shown. A second, simpler control passes painting, hovering and resizing to callbacks and
 * keeps its keys to itself.
 */
#include "documents/view/ImaPanel.h"

#include "base/Colors.h"
#include "documents/drawing/LibBitmapCanvas.h"
#include "documents/view/ViewportBlit.h"
#include "documents/view/ZoomTable.h"
#include "platform/Clock.h"
#include "ui/THFastBar.h"
#include "ui/TVFastBar.h"
#include "vcl/KeyCodes.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Screen.h"
#include "vcl/ScreenCursors.h"
#include "vcl/TBitmap.h"
#include "vcl/TPaintBox.h"

#include <QKeyEvent>

#include <algorithm>

namespace ov {

namespace {

// Window colours ($BBGGRR) of the selection marks.
constexpr vcl::TColor kDotPen = 0xA0A0A0;
constexpr vcl::TColor kDotGaps = 0xE0E0E0;
// Red, as the low byte is the red one.
constexpr vcl::TColor kHighlightPen = 0x0000FF;
// The half-size bitmap is used up to this zoom percent (and at 50 %).
constexpr int32_t kHalfBitmapPercent = 41;
// The frame round the image.
constexpr int32_t kFrame = 3;

// Reverses PackPoint. The casts through unsigned types keep negative values: PackPoint(-1, 2) is
// 0x00000002FFFFFFFF, which unpacks to -1 and 2.
int32_t UnpackX(int64_t p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(p)));
}

int32_t UnpackY(int64_t p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(p) >> 32));
}

void SetBar(TFastBar& bar, const TViewportBar& state)
{
    // A very small panel can give negative lengths, which become 0 here.
    bar.SetBounds(state.Left, state.Top, std::max(state.Width, 0), std::max(state.Height, 0));
    bar.SetMax(state.Max);
    bar.PageFraction = state.PageFraction;
    bar.Position = state.Position;
    bar.SetStep(state.Step);
    bar.SetVisible(state.Visible);
    if (state.Visible) bar.Invalidate();
}

} // namespace

TImaPanel::TImaPanel(QWidget* parent)
    : TCustomControl(parent), TViewport(vcl::ScreenPixelsPerInch()), PBox(new vcl::TPaintBox(this)),
      HBar(new THFastBar(this)), VBar(new TVFastBar(this))
{
    // Set once the paint box and bars exist, because the view's methods use all three. The
    // children have this widget as their parent, so the destructor doesn't delete them.
    View = this;
    PBox->SetBounds(0, 0, 50, 50);
    PBox->OnPaint = [this](vcl::TComponent* sender) {
        // While InLayout is set, a paint event passes without calling the owner.
        if (!InLayout && OnPBoxPaint) OnPBoxPaint(sender);
    };
    PBox->OnMouseMove = [this](vcl::TComponent* sender, vcl::TShiftState shift, int32_t x, int32_t y) {
        if (!OnPBoxMouseMove) return;
        const TPoint p = ScreenToImage(x, y);
        OnPBoxMouseMove(sender, shift, p.x, p.y);
    };
    PBox->OnMouseDown = [this](vcl::TComponent* sender, vcl::TMouseButton button, vcl::TShiftState shift,
                               int32_t x, int32_t y) {
        if (!OnPBoxMouseDown) return;
        const TPoint p = ScreenToImage(x, y);
        OnPBoxMouseDown(sender, button, shift, p.x, p.y);
    };
    PBox->OnMouseUp = [this](vcl::TComponent* sender, vcl::TMouseButton button, vcl::TShiftState shift,
                             int32_t x, int32_t y) {
        if (!OnPBoxMouseUp) return;
        const TPoint p = ScreenToImage(x, y);
        OnPBoxMouseUp(sender, button, shift, p.x, p.y);
    };
    HBar->SetBounds(HBarState.Left, 0, 200, BarSize);
    VBar->SetBounds(0, VBarState.Top, BarSize, 200);
    // The bars stay hidden until a layout, through SetBar, makes them visible.
    HBar->SetVisible(false);
    VBar->SetVisible(false);
    HBar->OnMove = [this](vcl::TComponent*) { HBarMoved(HBar->Position); };
    VBar->OnMove = [this](vcl::TComponent*) { VBarMoved(VBar->Position); };
}

TImaPanel::~TImaPanel()
{
    // The viewport base is destroyed after this body has run, when this class's overrides are
    // gone. Clearing the pointer first leaves it nothing to call.
    View = nullptr;
}

void TImaPanel::resizeEvent(QResizeEvent* event)
{
    TCustomControl::resizeEvent(event);
    UpdateLayout();
}

void TImaPanel::GetClientSize(int32_t& width, int32_t& height) const
{
    width = this->width();
    height = this->height();
}

void TImaPanel::ApplyLayout()
{
    // Copies the geometry held by the viewport into the three widgets. The panel itself is then
    // invalidated, as its background and frame depend on the paint box's place.
    PBox->SetBounds(PBoxLeft, PBoxTop, PBoxWidth, PBoxHeight);
    SetBar(*HBar, HBarState);
    SetBar(*VBar, VBarState);
    FrameColor = Color;
    Invalidate();
}

void TImaPanel::InvalidatePaintBox()
{
    PBox->Invalidate();
}

void TImaPanel::PaintPaintBox()
{
    // Repaint draws at once, whereas InvalidatePaintBox only marks the box for a later paint.
    PBox->Repaint();
    if (HBar->Visible()) HBar->Repaint();
    if (VBar->Visible()) VBar->Repaint();
}

void TImaPanel::Paint()
{
    if (DebugBeep) {
        vcl::Beep();
        platform::SleepMs(200);
    }
    vcl::TCanvas& canvas = Canvas();
    canvas.Brush.Style = vcl::bsSolid;
    canvas.Brush.Color = Color;
    canvas.FillRect({0, 0, Width(), Height()});
    // Both colours are resolved first, so a system colour and a plain colour of the same value
    // count as equal and no frame is drawn.
    if (vcl::SysColor(FrameColor) != vcl::SysColor(Color)) {
        canvas.Brush.Color = FrameColor;
        // The whole enlarged rectangle is filled and the paint box covers its middle. With the box
        // at 10 and 100 wide, the fill runs from 7 up to 113, leaving 3 pixels on each side.
        canvas.FillRect({PBoxLeft - kFrame, PBoxTop - kFrame, PBoxLeft + PBoxWidth + kFrame,
                         PBoxTop + PBoxHeight + kFrame});
    }
    canvas.Brush.Color = BorderColor;
    canvas.FrameRect({0, 0, Width(), Height()});
}

// The colour lasts until ApplyLayout or UpdateColors sets the frame back to Color, so a lasting
// frame has to be set again after a layout.
void TImaPanel::SetFrameColor(vcl::TColor color)
{
    FrameColor = color;
    Repaint();
    if (HBar->Visible()) HBar->Repaint();
    if (VBar->Visible()) VBar->Repaint();
}

void TImaPanel::UpdateColors()
{
    FrameColor = Color;
    // The system colour has to be resolved before its channels can be darkened. The border is
    // therefore a fixed colour, and this method must run again after Color changes.
    BorderColor = ColorSub(vcl::SysColor(Color), 0x181818);
    HBar->TrackColor = Color;
    VBar->TrackColor = Color;
    Invalidate();
    HBar->Invalidate();
    VBar->Invalidate();
}

void TImaPanel::SetBarsThumbColor(vcl::TColor color)
{
    HBar->ThumbColor = color;
    VBar->ThumbColor = color;
    HBar->Invalidate();
    VBar->Invalidate();
}

void TImaPanel::SetMouseCapture(bool on)
{
    // Qt sends mouse events to the grabbing widget until it releases them, so each grab needs its
    // release.
    if (on)
        PBox->grabMouse();
    else
        PBox->releaseMouse();
}

void TImaPanel::SetScreenCursor(int32_t cursor)
{
    screenCursor_ = cursor;
    ApplyCursor();
}

void TImaPanel::TakeFocus()
{
    setFocus();
}

void TImaPanel::SetPBoxCursor(int32_t cursor)
{
    pboxCursor_ = cursor;
    ApplyCursor();
}

void TImaPanel::ApplyCursor()
{
    // A nonzero screen cursor wins and the box's own number is kept beneath it. With 3 as its own
    // and 7 as the screen cursor, 7 shows; SetScreenCursor(0) brings 3 back.
    PBox->setCursor(vcl::ScreenCursor(screenCursor_ != 0 ? screenCursor_ : pboxCursor_));
}

vcl::TCanvas& TImaPanel::PBoxCanvas()
{
    return PBox->Canvas();
}

void TImaPanel::ShowPBox()
{
    // Qt's update only queues the redraw, so several marks drawn in a row can reach the screen
    // together.
    PBox->update();
}

void TImaPanel::DrawDottedLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool highlight)
{
    vcl::TCanvas& canvas = PBoxCanvas();
    canvas.Pen.Style = vcl::psDot;
    canvas.Brush.Style = vcl::bsSolid;
    if (highlight) {
        canvas.Pen.Color = kHighlightPen;
        canvas.Pen.Mode = vcl::pmXor;
        // XOR with 0 leaves a pixel as it is, so the gaps don't show and only the red dashes
        // change the image.
        canvas.Brush.Color = 0;
    } else {
        canvas.Pen.Color = kDotPen;
        canvas.Pen.Mode = vcl::pmCopy;
        canvas.Brush.Color = kDotGaps;
    }
    canvas.Polyline({ImageToScreen(x1, y1), ImageToScreen(x2, y2)});
    canvas.Pen.Style = vcl::psSolid;
    canvas.Pen.Mode = vcl::pmCopy;
    ShowPBox();
}

void TImaPanel::DrawDottedLineP(int64_t p1, int64_t p2, bool highlight)
{
    // Both ends must have been packed with x in the low half, as PackPoint does.
    DrawDottedLine(UnpackX(p1), UnpackY(p1), UnpackX(p2), UnpackY(p2), highlight);
}

void TImaPanel::DrawImageLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The pen colour is whatever was set last, and the dotted routines leave theirs behind, so set
    // it before calling.
    PBoxCanvas().Polyline({ImageToScreen(x1, y1), ImageToScreen(x2, y2)});
    ShowPBox();
}

void TImaPanel::DrawSelection(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool highlight, bool ellipse)
{
    TRect r = ImageRectToScreen(x1, y1, x2, y2);
    vcl::TCanvas& canvas = PBoxCanvas();
    canvas.Pen.Style = vcl::psDot;
    canvas.Brush.Style = vcl::bsSolid;
    canvas.Brush.Color = highlight ? kXorGaps : kDotGaps;
    canvas.Pen.Color = highlight ? kXorPen : kDotPen;
    canvas.Pen.Mode = highlight ? vcl::pmXor : vcl::pmCopy;
    if (ellipse) {
        // A clear brush keeps the ellipse from being filled over the image.
        canvas.Brush.Style = vcl::bsClear;
        canvas.Ellipse(r.Left, r.Top, r.Right, r.Bottom);
        canvas.Brush.Style = vcl::bsSolid;
    } else if (SelectionFocusRect) {
        canvas.DrawFocusRect(r);
    } else {
        // The edges stay on the paint box when the rectangle reaches past it.
        if (r.Right >= PBoxWidth) --r.Right;
        if (r.Bottom >= PBoxHeight) --r.Bottom;
        // The vertical edges own the corners and the horizontal ones fit between them, since a
        // pixel drawn twice in XOR would vanish. With left 10, right 20, top 5 and bottom 15, the
        // verticals cover rows 5 to 15 and the horizontals columns 11 to 19.
        canvas.Polyline({{r.Left, r.Top}, {r.Left, r.Bottom + 1}});
        canvas.Polyline({{r.Right, r.Top}, {r.Right, r.Bottom + 1}});
        canvas.Polyline({{r.Left + 1, r.Top}, {r.Right, r.Top}});
        canvas.Polyline({{r.Left + 1, r.Bottom}, {r.Right, r.Bottom}});
        if (SelectionCross) DrawRectCross(x1, y1, x2, y2);
    }
    canvas.Pen.Style = vcl::psSolid;
    canvas.Pen.Mode = vcl::pmCopy;
    ShowPBox();
}

void TImaPanel::DrawSelectionP(int64_t p1, int64_t p2, bool highlight, bool ellipse)
{
    DrawSelection(UnpackX(p1), UnpackY(p1), UnpackX(p2), UnpackY(p2), highlight, ellipse);
}

void TImaPanel::DrawRectCross(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Corners outside the image are pulled in, so the cross is centred on the part within it. The
    // inner max keeps the range valid for an image of size 0.
    const auto clampX = [this](int32_t x) { return std::clamp(x, 0, std::max(ImageWidth - 1, 0)); };
    const auto clampY = [this](int32_t y) { return std::clamp(y, 0, std::max(ImageHeight - 1, 0)); };
    const TRect r = ImageRectToScreen(clampX(x1), clampY(y1), clampX(x2), clampY(y2));
    // Below 3 screen pixels either way there is no room for arms.
    if (r.Right - r.Left < 3 || r.Bottom - r.Top < 3) return;
    vcl::TCanvas& canvas = PBoxCanvas();
    canvas.Pen.Style = vcl::psDot;
    canvas.Pen.Mode = vcl::pmXor;
    canvas.Pen.Color = kXorPen;
    canvas.Brush.Style = vcl::bsClear;
    const int32_t cx = (r.Left + r.Right) / 2;
    const int32_t cy = (r.Top + r.Bottom) / 2;
    // Each arm starts 2 pixels from the centre and ends halfway to the edge. From 0 to 100 the
    // centre is 50, so the arms run from 48 to 25 and from 52 to 75.
    canvas.Polyline({{cx - 2, cy}, {(r.Left + cx) / 2, cy}});
    canvas.Polyline({{cx + 2, cy}, {(cx + r.Right) / 2, cy}});
    canvas.Polyline({{cx, cy - 2}, {cx, (r.Top + cy) / 2}});
    canvas.Polyline({{cx, cy + 2}, {cx, (cy + r.Bottom) / 2}});
    canvas.Pen.Style = vcl::psSolid;
    canvas.Pen.Mode = vcl::pmCopy;
    canvas.Brush.Style = vcl::bsSolid;
    ShowPBox();
}

void TImaPanel::DrawSelectionSquare(int32_t x, int32_t y, int32_t size, bool highlight, bool ellipse)
{
    // The corners are inclusive. Size 5 at 100 gives 98 to 102; size 4 gives 98 to 101, the extra
    // pixel going to the lower side.
    const int32_t x1 = x - size / 2;
    const int32_t y1 = y - size / 2;
    DrawSelection(x1, y1, x + size - size / 2 - 1, y + size - size / 2 - 1, highlight, ellipse);
}

namespace {

TBlitTarget BufferTarget(QImage& image)
{
    TBlitTarget target;
    target.Pixels = reinterpret_cast<uint32_t*>(image.bits());
    // The stride counts pixels, not bytes, hence the division by 4. The target only points into
    // the image, which must outlive it and have 32-bit pixels.
    target.Stride = static_cast<int32_t>(image.bytesPerLine() / 4);
    target.Width = image.width();
    target.Height = image.height();
    // Qt's 32-bit RGB pixels are opaque.
    target.OrMask = 0xFF000000u;
    return target;
}

} // namespace

void TImaPanel::BlitBitmap(const vcl::TBitmap& bitmap, int32_t xDest, int32_t yDest, bool halftone,
                           int32_t srcYOffset)
{
    // Averaging applies only when zoomed out. At 1:1 and above the nearest pixel is taken, even
    // with halftone on.
    const TBlitSampling sampling =
        halftone && ZoomIndex < 0 ? TBlitSampling::AreaAverage : TBlitSampling::Nearest;
    BlitZoomed(bitmap, OffsetX, OffsetY + srcYOffset, Scale(), sampling, BufferTarget(PBoxCanvas().Image()),
               xDest, yDest, PBoxWidth, PBoxHeight);
    ShowPBox();
}

void TImaPanel::BlitHalfBitmap(const vcl::TBitmap& halfBitmap, int32_t xDest, int32_t yDest,
                               int32_t srcYOffset)
{
    // Halving the offsets and doubling the scale keeps the same part of the image in the same
    // place: offset 200 becomes 100, and a 50 % zoom becomes 1:1.
    BlitZoomed(halfBitmap, OffsetX / 2, (OffsetY + srcYOffset) / 2, 2 * Scale(), TBlitSampling::AreaAverage,
               BufferTarget(PBoxCanvas().Image()), xDest, yDest, PBoxWidth, PBoxHeight);
    ShowPBox();
}

bool TImaPanel::ZoomByKey(int32_t key, bool indexSteps)
{
    // Letters are compared as capital key codes. The result tells the caller whether the key was
    // used, so other keys can be handled elsewhere.
    switch (key) {
    case 'F':
        ZoomToFit();
        return true;
    case 'G':
        ZoomToFill();
        return true;
    case 'R':
    case vcl::VK_NUMPAD0:
        SetZoom(0);
        return true;
    case vcl::VK_MULTIPLY:
        ZoomFitOrActual();
        return true;
    case vcl::VK_ADD:
    case vcl::VK_OEM_PLUS:
        ZoomIn(indexSteps);
        return true;
    case vcl::VK_SUBTRACT:
    case vcl::VK_OEM_MINUS:
        ZoomOut(indexSteps);
        return true;
    default:
        return false;
    }
}

void TImaPanel::PaintBitmap(const vcl::TBitmap& bitmap, const vcl::TBitmap* halfBitmap, int32_t srcYOffset)
{
    // At 50 % the half bitmap maps pixel for pixel. At 41 % it is still shrunk, to 82 % of its
    // size, while 45 % goes to the full bitmap, averaged.
    if (halfBitmap && (Scale() * 2 == kZoomUnit || GetZoomPercent() <= kHalfBitmapPercent))
        BlitHalfBitmap(*halfBitmap, 0, 0, srcYOffset);
    else
        BlitBitmap(bitmap, 0, 0, ZoomIndex < 0, srcYOffset);
}

THandlePanel::THandlePanel(QWidget* parent) : TCustomControl(parent)
{
    // Strong focus lets the control take the keyboard by a click as well as by Tab.
    setFocusPolicy(Qt::StrongFocus);
}

void THandlePanel::Paint()
{
    if (EraseBackground) {
        Canvas().Brush.Style = vcl::bsSolid;
        Canvas().Brush.Color = Color;
        Canvas().FillRect({0, 0, Width(), Height()});
    }
    if (OnPaint) OnPaint(this);
}

bool THandlePanel::event(QEvent* event)
{
    // Tab would move the focus on; this control takes it as a key.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Qt's own event handling uses Tab and Shift+Tab to change focus, so both are sent to
            // the key handler here, and returning true ends their handling.
            keyPressEvent(key);
            return true;
        }
    }
    return TCustomControl::event(event);
}

void THandlePanel::keyPressEvent(QKeyEvent* event)
{
    // The base runs first because it may leave the event ignored, and Qt would then offer it to
    // the parent; accepting must come last.
    TCustomControl::keyPressEvent(event);
    // Enter and Esc stay here instead of pressing the form's buttons.
    event->accept();
}

void THandlePanel::enterEvent(QEnterEvent* event)
{
    TCustomControl::enterEvent(event);
    if (OnMouseEnter) OnMouseEnter(this);
}

void THandlePanel::leaveEvent(QEvent* event)
{
    TCustomControl::leaveEvent(event);
    if (OnMouseLeave) OnMouseLeave(this);
}

void THandlePanel::resizeEvent(QResizeEvent* event)
{
    // As with entering and leaving, the base handles the event before the owner's callback runs.
    TCustomControl::resizeEvent(event);
    if (OnResize) OnResize(this);
}

} // namespace ov
