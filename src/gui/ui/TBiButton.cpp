/*
 * Turns a press on either half of the control into an immediate click followed by timed repeats,
 * and paints the two halves with their arrows. MouseDown records the held half and starts the
 * timer before it fires OnButtonClick; RepeatTick fires it again until MouseUp clears the flags or
 * the mouse is no longer held. Click handlers and Paint both read the held flags, so these are set
 * before either runs. The face and arrow colours are offsets from the system button face and are
 * worked out anew at each paint.
 */
#include "ui/TBiButton.h"

#include "base/Colors.h"
#include "ui/NumEditLogic.h"
#include "vcl/TTimer.h"

#include <algorithm>

namespace ov {

using vcl::TColor;

namespace {

// One setting for all the buttons; changing it repaints none of them, so it shows at their next
// paint.
bool gSpinModernStyle = false;

constexpr uint32_t kFirstRepeatMs = 500;
constexpr uint32_t kRepeatMs = 100;
// Below this red byte a colour belongs to the dark look.
constexpr TColor kDarkRed = 112;

// Shade numbers of the arrow cells, 4 × 7 pixels, -1 = not drawn.
constexpr int8_t kArrowRight[7][4] = {{3, -1, -1, -1}, {3, 2, -1, -1}, {3, 2, 2, -1},  {3, 2, 1, 0},
                                      {2, 1, 0, -1},   {1, 0, -1, -1}, {0, -1, -1, -1}};
constexpr int8_t kArrowLeft[7][4] = {{-1, -1, -1, 2}, {-1, -1, 3, 2}, {-1, 3, 2, 2},  {3, 2, 2, 1},
                                     {-1, 2, 1, 1},   {-1, -1, 1, 0}, {-1, -1, -1, 0}};

// Red is the low byte of a TColor, and it alone decides: 111 is dark, 112 is not. C must be an
// actual colour, so callers pass system colours through SysColor first.
bool IsDark(TColor c)
{
    return (c & 0xFF) < kDarkRed;
}

// The colour of arrow shade I (0..3).
TColor ArrowShade(int32_t i, bool held, bool grey)
{
    // In the light look a higher shade number is darker: with a face of 0xF0F0F0, shade 0 gives
    // 0x888888 and shade 3 gives 0xF0F0F0 - 0xA4A4A4 = 0x4C4C4C. In the dark look the base is
    // lighter than the face, and the number takes a little off it. The window colour, not the
    // face, tells the looks apart.
    const TColor b = vcl::SysColor(vcl::clBtnFace);
    const bool light = !IsDark(vcl::SysColor(vcl::clWindow));
    const auto step = static_cast<TColor>(i) * 0x040404u;
    TColor shade;
    if (grey)
        shade = light ? ColorSub(b, 0x3C3C3Cu + step) : ColorSub(ColorAdd(b, 0x3C3C3C), step);
    else
        shade = light ? ColorSub(b, 0x686868u + static_cast<TColor>(i) * 0x141414u)
                      : ColorSub(ColorAdd(b, 0x848484), step);
    // Blue is the high byte, so a held arrow gains 0x40 of blue and 0x10 of green.
    return held ? ColorAdd(shade, 0x401000) : shade;
}

// The rectangle from (L, T) to (R, B), both corners included, filled.
void FillInclusive(vcl::TCanvas& canvas, int32_t l, int32_t t, int32_t r, int32_t b, TColor color)
{
    // The brush must be put back: PaintFace reads its colour as the base of each half, and the
    // second half would otherwise start from the last edge colour of the first.
    const TColor saved = canvas.Brush.Color;
    canvas.Brush.Color = color;
    canvas.FillRect(TRect{l, t, r + 1, b + 1});
    canvas.Brush.Color = saved;
}

// The four edges of R (corners included): top and left in TopLeft, bottom and
// right in BottomRight.
void PaintEdges(vcl::TCanvas& canvas, const TRect& r, TColor topLeft, TColor bottomRight)
{
    // Top and left are painted last, so the two corners they share with the other edges, top right
    // and bottom left, take TopLeft.
    FillInclusive(canvas, r.Left, r.Bottom, r.Right, r.Bottom, bottomRight);
    FillInclusive(canvas, r.Right, r.Top, r.Right, r.Bottom, bottomRight);
    FillInclusive(canvas, r.Left, r.Top, r.Right, r.Top, topLeft);
    FillInclusive(canvas, r.Left, r.Top, r.Left, r.Bottom, topLeft);
}

} // namespace

bool SpinModernStyle()
{
    return gSpinModernStyle;
}

void SetSpinModernStyle(bool on)
{
    gSpinModernStyle = on;
}

TBiButton::TBiButton(QWidget* parent) : TBiButton(parent, vcl::ParentForm(parent)) {}

TBiButton::TBiButton(QWidget* parent, vcl::TCustomForm* owner) : TCustomControl(parent, owner)
{
    resize(24, 16);
}

TBiButton::~TBiButton() = default;

void TBiButton::SetDrawGradient(bool on)
{
    drawGradient_ = on;
    Invalidate();
}

void TBiButton::MouseDown(vcl::TMouseButton button, vcl::TShiftState, int32_t x, int32_t)
{
    if (button != vcl::mbLeft) return;
    pressX_ = x;
    multiplier_ = 1;
    // With a width of 24, x from 0 to 11 is the left half and 12 to 23 the right; exactly one flag
    // is set.
    downPressed_ = x < width() / 2;
    upPressed_ = !downPressed_;
    Repaint();
    // The timer is made at the first press and kept for later ones. Its handler captures this,
    // which is sound because the button owns the timer.
    if (!repeatTimer_) {
        repeatTimer_ = std::make_unique<vcl::TTimer>(nullptr);
        repeatTimer_->OnTimer = [this](vcl::TComponent*) { RepeatTick(); };
    }
    // The interval is set at each press because the previous hold may have left it at the shorter
    // repeat time.
    repeatTimer_->SetInterval(kFirstRepeatMs);
    repeatTimer_->SetEnabled(true);
    FocusTheControl();
    if (OnButtonClick) OnButtonClick(this);
}

void TBiButton::MouseMove(vcl::TShiftState, int32_t x, int32_t)
{
    // Moving fires no click; the new multiplier counts from the next repeat on.
    if (upPressed_ || downPressed_) multiplier_ = SpinDragMultiplier(pressX_, x, downPressed_);
}

void TBiButton::MouseUp(vcl::TMouseButton button, vcl::TShiftState, int32_t, int32_t)
{
    // Releasing another button does not end a hold of the left one.
    if (button != vcl::mbLeft) return;
    upPressed_ = false;
    downPressed_ = false;
    // A drag's multiplier belongs to that hold: keyboard and wheel steps of
    // the edit read it too and must not inherit it.
    multiplier_ = 1;
    Repaint();
    if (repeatTimer_) repeatTimer_->SetEnabled(false);
}

bool TBiButton::HoldsMouse() const
{
    // A disabled or hidden widget is never given the release, as a window
    // losing the mouse capture never sees it.
    return MouseCapture() && isEnabled() && isVisible();
}

void TBiButton::RepeatTick()
{
    repeatTimer_->SetInterval(kRepeatMs);
    // Stops repeats whose release will not arrive, for example when a handler has disabled or
    // hidden the button.
    if ((!upPressed_ && !downPressed_) || !HoldsMouse()) {
        repeatTimer_->SetEnabled(false);
        return;
    }
    try {
        if (OnButtonClick) OnButtonClick(this);
    } catch (...) {
        // Without this a failing handler would be called again, and fail again, at every interval.
        repeatTimer_->SetEnabled(false);
        throw;
    }
}

void TBiButton::FocusTheControl()
{
    QWidget* control = focusControl_;
    // Only a control that accepts focus by Tab is given it; one with click focus alone is passed
    // over.
    if (!control || !(control->focusPolicy() & Qt::TabFocus)) return;
    if (!control->isEnabled() || !control->isVisible() || control->hasFocus()) return;
    control->setFocus(Qt::OtherFocusReason);
}

void TBiButton::Paint()
{
    const int32_t w = width();
    const int32_t h = height();
    const int32_t half = w / 2;
    TColor face = vcl::SysColor(vcl::clBtnFace);
    if (IsDark(face)) face = ColorAdd(face, 0x080808);
    Canvas().Brush.Color = face;
    // While one half is held, only its own face is painted and the other half gets just its arrow.
    // With a width of 24 the faces span 0..11 and 12..23, and the arrows are centred on 6 and 18.
    if (!upPressed_) PaintFace(TRect{0, 0, half - 1, h - 1}, downPressed_);
    if (!downPressed_) PaintFace(TRect{half, 0, w - 1, h - 1}, upPressed_);
    PaintArrow(half / 2, h / 2, false, downPressed_);
    PaintArrow(half + half / 2, h / 2, true, upPressed_);
}

void TBiButton::PaintFace(const TRect& r, bool pressed)
{
    if (drawGradient_)
        PaintGradientFace(r, Canvas().Brush.Color, pressed);
    else
        PaintFramedFace(r, Canvas().Brush.Color, pressed);
}

void TBiButton::PaintFramedFace(const TRect& r, TColor c, bool pressed)
{
    const bool enabled = !ArrowsGrey;
    // Grey arrows win over the press for the fill, but a pressed half still gets its pressed edge
    // below.
    const TColor fill = !enabled ? c : pressed ? ColorAdd(c, 0x301000) : ColorAdd(c, 0x080808);
    FillInclusive(Canvas(), r.Left, r.Top, r.Right, r.Bottom, fill);
    if (pressed) {
        const TColor edge = ColorAdd(ColorSub(c, 0x202020), 0x300000);
        PaintEdges(Canvas(), r, edge, edge);
        return;
    }
    const TColor light = ColorSub(c, 0x101010);
    PaintEdges(Canvas(), r, light, SpinModernStyle() ? light : ColorSub(c, 0x585858));
}

void TBiButton::PaintGradientFace(const TRect& r, TColor c, bool pressed)
{
    if (pressed) {
        FillInclusive(Canvas(), r.Left, r.Top, r.Right, r.Bottom, ColorAdd(c, 0x243424));
        PaintEdges(Canvas(), r, ColorSub(c, 0x202020), ColorAdd(c, 0x101010));
        return;
    }
    // Bands are 1 pixel high below a height of 16, 2 from 16 and 3 from 32 on. They are laid from
    // the bottom up, each one step lighter: a height of 16 gives eight bands, the lowest in C and
    // the top one 7 steps above it. The last band is cut at the top edge.
    const int32_t band = std::min(height() / 16 + 1, 3);
    TColor shade = c;
    for (int32_t bottom = r.Bottom; bottom >= r.Top; bottom -= band) {
        FillInclusive(Canvas(), r.Left, std::max(r.Top, bottom - band + 1), r.Right, bottom, shade);
        shade = ColorAdd(shade, 0x010101);
    }
    PaintEdges(Canvas(), r, ColorAdd(c, 0x101010), ColorSub(c, 0x202020));
}

void TBiButton::PaintArrow(int32_t cx, int32_t cy, bool right, bool held)
{
    const auto& cells = right ? kArrowRight : kArrowLeft;
    for (int32_t row = 0; row < 7; ++row)
        for (int32_t col = 0; col < 4; ++col) {
            const int8_t shade = cells[row][col];
            // The cells cover columns cx - 2 to cx + 1 and rows cy - 3 to cy + 3; a cell of -1
            // leaves the face as it is.
            if (shade >= 0)
                Canvas().SetPixel(cx - 2 + col, cy - 3 + row, ArrowShade(shade, held, ArrowsGrey));
        }
}

} // namespace ov
