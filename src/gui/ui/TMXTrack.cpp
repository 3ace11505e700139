/*
 * Keeps an integer value within a range and shows it as a knob on a groove, horizontal or
 * vertical. ValueToPixel and PixelToValue convert between value and place along the bar, and both
 * painting and mouse handling rest on them. A press on the knob starts a drag that MouseMove
 * follows; a press beside it and the keys go through StepBy. These user paths call OnChange and
 * then repaint, while SetValue repaints only. All drawing uses bar coordinates, so one set of code
 * serves both directions.
 */
#include "ui/TMXTrack.h"

#include "base/Colors.h"
#include "vcl/Rounding.h"

#include <QFocusEvent>

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

constexpr int32_t KnobSize = 16;
// The visible knob: a 9 x 9 disc in the knob bitmap's top-left corner, grey
// levels; 0 is transparent.
constexpr int32_t DiscSize = 9;
constexpr int32_t DiscRadius = 4;
constexpr uint8_t DiscGreys[DiscSize][DiscSize] = {
    {0, 0, 0x9e, 0x93, 0x93, 0x93, 0x9e, 0, 0},
    {0, 0x9e, 0xc3, 0xeb, 0xe8, 0xe4, 0xb6, 0x9e, 0},
    {0x9e, 0xc0, 0xe8, 0xe5, 0xe1, 0xde, 0xda, 0xae, 0x7e},
    {0x93, 0xe6, 0xe2, 0xde, 0xdb, 0xd7, 0xd4, 0xd0, 0x73},
    {0x93, 0xe0, 0xdc, 0xd8, 0xd4, 0xd1, 0xcd, 0xc9, 0x73},
    {0x93, 0xd9, 0xd6, 0xd2, 0xce, 0xca, 0xc7, 0xc3, 0x73},
    {0x9e, 0xab, 0xcf, 0xcc, 0xc8, 0xc4, 0xc0, 0x99, 0x7e},
    {0, 0x9e, 0xa3, 0xc5, 0xc1, 0xbe, 0x98, 0x7e, 0},
    {0, 0, 0x9e, 0x73, 0x73, 0x73, 0x7e, 0, 0},
};

constexpr vcl::TColor FocusShade = 0x101010;
constexpr vcl::TColor DarkEdgeShade = 0x808080;
constexpr vcl::TColor LightEdgeShade = 0x303030;

QImage MakeThumbBitmap()
{
    // A new QImage holds undefined pixels, so it is cleared first; qRgb then makes the disc's
    // pixels opaque.
    QImage knob(KnobSize, KnobSize, QImage::Format_ARGB32);
    knob.fill(Qt::transparent);
    for (int32_t y = 0; y < DiscSize; ++y)
        for (int32_t x = 0; x < DiscSize; ++x)
            if (const uint8_t grey = DiscGreys[y][x]) knob.setPixel(x, y, qRgb(grey, grey, grey));
    return knob;
}

// Drawing in bar coordinates: A along the bar, C across it; a vertical bar
// swaps them.
class TBarPainter
{
public:
    TBarPainter(vcl::TCanvas& canvas, bool vertical) : canvas_(canvas), vertical_(vertical) {}

    void MoveTo(int32_t a, int32_t c) { vertical_ ? canvas_.MoveTo(c, a) : canvas_.MoveTo(a, c); }
    void LineTo(int32_t a, int32_t c) { vertical_ ? canvas_.LineTo(c, a) : canvas_.LineTo(a, c); }
    void Fill(int32_t a0, int32_t c0, int32_t a1, int32_t c1, vcl::TColor color)
    {
        canvas_.Brush.Color = color;
        canvas_.Brush.Style = vcl::bsSolid;
        canvas_.FillRect(vertical_ ? TRect{c0, a0, c1, a1} : TRect{a0, c0, a1, c1});
    }
    void Draw(int32_t a, int32_t c, const QImage& image)
    {
        vertical_ ? canvas_.Draw(c, a, image) : canvas_.Draw(a, c, image);
    }

private:
    vcl::TCanvas& canvas_;
    bool vertical_;
};

} // namespace

TMXTrack::TMXTrack(QWidget* parent) : TCustomControl(parent), knob_(MakeThumbBitmap())
{
    resize(160, 20);
}

void TMXTrack::SetMinValue(int32_t value)
{
    if (value == minValue_) return;
    minValue_ = value;
    // The other limit moves first, because std::clamp in SetValue needs minValue_ <= maxValue_.
    // With 0..10 at 5, a new minimum of 20 gives the range 20..20 and the value 20.
    maxValue_ = std::max(maxValue_, value);
    SetValue(value_);
}

void TMXTrack::SetMaxValue(int32_t value)
{
    if (value == maxValue_) return;
    maxValue_ = value;
    minValue_ = std::min(minValue_, value);
    SetValue(value_);
}

void TMXTrack::SetValue(int32_t value)
{
    value_ = std::clamp(value, minValue_, maxValue_);
    // Repaints even when the value stayed the same, since a changed limit moves the knob as well.
    Repaint();
}

void TMXTrack::SetMarks(int32_t marks)
{
    marks_ = marks;
    Invalidate();
}

void TMXTrack::SetBarColor(vcl::TColor color)
{
    if (color == barColor_) return;
    barColor_ = color;
    // Also when hidden: the buffer must not keep the old colour for the next show.
    Invalidate();
}

void TMXTrack::SetEnabledLook(bool enabled)
{
    SetBarColor(EnabledBackColor(enabled));
}

void TMXTrack::SetVertical(bool vertical)
{
    if (vertical == vertical_) return;
    // The widget keeps its size; only the roles of width and height swap in Length and Thickness.
    vertical_ = vertical;
    Invalidate();
}

void TMXTrack::SetFlipMarks(bool flip)
{
    if (flip == flipMarks_) return;
    flipMarks_ = flip;
    Invalidate();
}

int32_t TMXTrack::KnobOffset() const
{
    // Centred by the visible disc, not by the larger bitmap that holds it.
    return std::max(0, (Thickness() - DiscSize) / 2);
}

int32_t TMXTrack::ValueToPixel(int32_t value) const
{
    const int64_t span = std::max(Length() - DiscSize, 1);
    const int64_t range = std::max<int64_t>(int64_t{maxValue_} - minValue_, 1);
    const int64_t offset = (int64_t{value} - minValue_) * span;
    // On a bar of 160 pixels the knob's centre has 151 pixels of way. In the range 0..10 the value
    // 4 lies at 4 * 151 / 10 = 60.4, rounded to 60, plus 4 = 64; PixelToValue(64) gives 3.97,
    // rounded back to 4.
    const int32_t pixel = RoundClamped(static_cast<double>(offset) / static_cast<double>(range)) + DiscRadius;
    // Not std::clamp, whose limits must not cross: on a bar shorter than 9 pixels the upper limit
    // falls below DiscRadius, and then it wins.
    return std::min(std::max(pixel, DiscRadius), Length() - DiscRadius - 1);
}

int32_t TMXTrack::PixelToValue(int32_t pixel) const
{
    const int64_t span = std::max(Length() - DiscSize, 1);
    const int64_t range = int64_t{maxValue_} - minValue_;
    const double steps = static_cast<double>(int64_t{pixel} - DiscRadius) *
                         static_cast<double>(std::max<int64_t>(range, 1)) / static_cast<double>(span);
    // Clamped before rounding, so that no pixel reaches an undefined conversion.
    if (steps <= 0) return minValue_;
    // When both limits are equal, range is 0 and every pixel past the first test ends here, with
    // the one possible value.
    if (steps >= static_cast<double>(range)) return maxValue_;
    return static_cast<int32_t>(minValue_ + RoundInt64(steps));
}

void TMXTrack::AddToValue(int64_t delta)
{
    value_ = static_cast<int32_t>(std::clamp<int64_t>(int64_t{value_} + delta, minValue_, maxValue_));
}

void TMXTrack::StepBy(int64_t delta)
{
    AddToValue(delta);
    // Called before the repaint, so that a handler which sets the value again has its result
    // painted.
    if (OnChange) OnChange(this);
    Repaint();
}

void TMXTrack::Paint()
{
    // The whole bar is painted every time: the buffer keeps the picture, so a
    // repaint while dragging costs no flicker.
    const int32_t length = Length();
    const int32_t thickness = Thickness();
    const int32_t t = KnobOffset();
    // The focus shade is added to both edge shades, which darkens the groove's outline; 0x80 +
    // 0x10 and 0x30 + 0x10 carry into no neighbouring channel.
    const vcl::TColor focus = hasFocus() ? FocusShade : 0;
    const vcl::TColor face = vcl::SysColor(vcl::clBtnFace);
    vcl::TCanvas& canvas = Canvas();
    canvas.Pen.Mode = vcl::pmCopy;
    TBarPainter bar(canvas, vertical_);

    bar.Fill(1, t + 3, length - 1, t + 6, vcl::SysColor(barColor_));
    canvas.Pen.Color = ColorSub(face, DarkEdgeShade + focus);
    bar.MoveTo(0, t + 5);
    bar.LineTo(0, t + 2);
    bar.LineTo(length, t + 2);
    canvas.Pen.Color = ColorSub(face, LightEdgeShade + focus);
    bar.MoveTo(0, t + 6);
    bar.LineTo(length - 1, t + 6);
    bar.LineTo(length - 1, t + 2);

    // The face fills wipe the old ticks and the parts of the old knob outside the groove, so the
    // ticks and the knob must be drawn after them, the knob last to lie on top.
    bar.Fill(0, 0, length, t + 2, face);
    // The max keeps the rectangle from turning inside out on a bar thinner than t + 7.
    bar.Fill(0, t + 7, length, std::max(thickness, t + 7), face);
    PaintTicks(t);
    bar.Draw(ValueToPixel(value_) - DiscRadius, t, knob_);
}

void TMXTrack::PaintTicks(int32_t t)
{
    if (marks_ < 2) return;
    const int32_t first = ValueToPixel(minValue_);
    const int32_t last = ValueToPixel(maxValue_);
    const double spacing = static_cast<double>(last - first + 1) / marks_;
    // Also covers equal limits, where first and last coincide and the spacing is at most one half.
    if (spacing < 2) return;
    const int32_t from = flipMarks_ ? t + 11 : t - 1;
    const int32_t to = flipMarks_ ? t + 8 : t - 4;
    Canvas().Pen.Color = vcl::clBtnShadow;
    TBarPainter bar(Canvas(), vertical_);
    // Each tick from the first position, not by adding up the spacing, so
    // that no rounding drift moves the later ticks.
    for (int32_t k = 0;; ++k) {
        // With 5 marks on a 160-pixel bar, first is 4, last 155 and the spacing 30.4. The ticks
        // fall on 4, 34, 64, 95 and 125, and the sixth, at 156, is held to 155 and ends the loop.
        const double x = std::min(first + k * spacing, static_cast<double>(last));
        const auto pixel = static_cast<int32_t>(x);
        bar.MoveTo(pixel, from);
        bar.LineTo(pixel, to);
        if (x >= last) break;
    }
}

void TMXTrack::MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (isEnabled() && isVisible()) setFocus(Qt::MouseFocusReason);
    const int32_t pointer = vertical_ ? y : x;
    const int32_t knob = ValueToPixel(value_);
    const int32_t grip = pointer - knob;
    if (std::abs(grip) <= DiscRadius) {
        dragging_ = true;
        // The distance from the knob's centre is kept, so the knob does not jump to the pointer
        // when the drag begins.
        grip_ = grip;
        return;
    }
    StepBy(pointer > knob ? int64_t{Increment} : -int64_t{Increment});
}

void TMXTrack::MouseMove(vcl::TShiftState shift, int32_t x, int32_t y)
{
    TCustomControl::MouseMove(shift, x, y);
    if (!dragging_) return;
    const int32_t value = PixelToValue((vertical_ ? y : x) - grip_);
    // Several pixels can share one value; moves between them raise no OnChange.
    if (value == value_) return;
    value_ = value;
    if (OnChange) OnChange(this);
    Repaint();
}

void TMXTrack::MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    dragging_ = false;
}

void TMXTrack::KeyDown(int32_t& key, vcl::TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    // Widened before doubling, so that twice a large Increment does not overflow.
    const int64_t step = Increment;
    switch (key) {
    case vcl::VK_LEFT:
        StepBy(-step);
        break;
    case vcl::VK_RIGHT:
        StepBy(step);
        break;
    case vcl::VK_UP:
    case vcl::VK_PRIOR:
        StepBy(-2 * step);
        break;
    case vcl::VK_DOWN:
    case vcl::VK_NEXT:
        StepBy(2 * step);
        break;
    default:
        break;
    }
}

void TMXTrack::focusInEvent(QFocusEvent* event)
{
    TCustomControl::focusInEvent(event);
    // Paint draws the groove's edges darker with the focus, so gaining or losing it needs a new
    // picture.
    Invalidate();
}

void TMXTrack::focusOutEvent(QFocusEvent* event)
{
    TCustomControl::focusOutEvent(event);
    Invalidate();
}

} // namespace ov
