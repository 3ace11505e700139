/*
 * Turns presses, drags and timer ticks on a scroll bar into changes of Position, and paints the
 * bar from it. A press goes through ClickAt, which either grabs the thumb or moves the bar; unless
 * it grabbed the thumb, MouseDown starts the timer, whose ticks send the same point through
 * ClickAt again. Steps, page jumps and drags all end in SetPosition, which clamps and calls
 * OnMove. MouseMove looks at both dragging_ and the timer, and MouseUp resets both.
 */
#include "ui/TFastBar.h"

#include "base/Colors.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <limits>

namespace ov {

namespace {

constexpr int32_t ButtonSize = 16;
// Below this length the track has no room for a thumb.
constexpr int32_t MinLengthForThumb = 48;
constexpr int32_t MinThumbLength = 16;
constexpr uint32_t RepeatPeriodMs = 100;
// A held press repeats first after twice the period, so that a plain click
// moves the bar once.
constexpr uint32_t FirstRepeatMs = 2 * RepeatPeriodMs;
// A page jump is this part of the visible part of the whole.
constexpr double PageJumpFraction = 0.8;

int32_t ClampToInt32(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

vcl::TColor FastBarFaceShade(vcl::TColor color)
{
    return (color & 0xFF) > 71 ? 0x282828 : 0x383838;
}

TFastBar::TFastBar(QWidget* parent, bool vertical) : TGraphicControl(parent), vertical_(vertical)
{
    repeatTimer_.SetEnabled(false);
    repeatTimer_.SetInterval(RepeatPeriodMs);
    repeatTimer_.OnTimer = [this](vcl::TComponent*) { RepeatTick(); };
}

void TFastBar::SetMax(int32_t max)
{
    max_ = std::max(max, 1);
}

void TFastBar::SetPosition(int32_t position)
{
    // Compared after clamping, so a button held at the end of the range raises no further OnMove.
    const int32_t clamped = std::clamp(position, 0, max_);
    if (clamped == Position) return;
    Position = clamped;
    if (OnMove) OnMove(this);
}

void TFastBar::SetStep(int32_t step)
{
    Step = std::max(step, 1);
}

void TFastBar::MoveBy(int64_t delta)
{
    // Summed in 64 bits, since Position plus a large Step can exceed int32_t before the clamp.
    SetPosition(static_cast<int32_t>(std::clamp<int64_t>(int64_t{Position} + delta, 0, max_)));
}

void TFastBar::MoveClick(bool back)
{
    MoveBy(back ? -int64_t{Step} : int64_t{Step});
    Repaint();
}

TFastBar::TThumb TFastBar::ThumbRect() const
{
    const int32_t track = Length() - 2 * ButtonSize;
    TThumb thumb;
    thumb.Length = std::max(RoundClamped(static_cast<double>(PageFraction) * track), MinThumbLength);
    // The free way of the thumb is scaled by Position / max_. A bar of 200 pixels has a track of
    // 168, a quarter page makes the thumb 42 long, and position 100 of 400 starts it at 126 * 100
    // / 400 + 16 = 47, the fraction dropped.
    thumb.Start = ClampToInt32(int64_t{track - thumb.Length} * Position / max_ + ButtonSize);
    return thumb;
}

bool TFastBar::TooSmall() const
{
    // At exactly 48 pixels the two buttons leave a track of 16, which the smallest thumb fills.
    return Length() < MinLengthForThumb;
}

TRect TFastBar::Span(int32_t from, int32_t to) const
{
    return vertical_ ? TRect{0, from, Width(), to} : TRect{from, 0, to, Height()};
}

void TFastBar::Paint()
{
    const int32_t length = Length();
    const vcl::TColor track = vcl::SysColor(TrackColor);
    const vcl::TColor frame = ColorSub(track, FastBarDarkShade);
    const vcl::TColor face = ColorAdd(ColorAdd(track, FastBarFaceShade(track)), vcl::SysColor(ThumbColor));
    vcl::TCanvas& canvas = Canvas();
    canvas.Pen.Mode = vcl::pmCopy;
    canvas.Brush.Style = vcl::bsSolid;

    // The buttons are painted every time, also while a press repeats: the
    // buffer may have been made anew for a new size.
    canvas.Pen.Color = frame;
    canvas.Brush.Color = face;
    canvas.Rectangle(Span(0, ButtonSize));
    canvas.Rectangle(Span(length - ButtonSize, length));
    canvas.Pen.Color = 0x000000;
    PaintArrows();

    canvas.Brush.Color = track;
    if (TooSmall()) {
        canvas.FillRect(Span(ButtonSize, length - ButtonSize));
        return;
    }
    const TThumb thumb = ThumbRect();
    const int32_t thumbEnd = ClampToInt32(int64_t{thumb.Start} + thumb.Length);
    // The track is filled on either side of the thumb and not under it, since the thumb's own fill
    // covers that part.
    canvas.FillRect(Span(ButtonSize, thumb.Start));
    canvas.FillRect(Span(thumbEnd, length - ButtonSize));
    canvas.Brush.Color = face;
    canvas.FillRect(Span(thumb.Start, thumbEnd));
    canvas.Brush.Color = frame;
    canvas.FrameRect(Span(thumb.Start, thumbEnd));
}

bool TFastBar::ClickAt(int32_t at)
{
    const int32_t length = Length();
    if (at < ButtonSize) {
        MoveBy(-int64_t{Step});
    } else if (at > length - ButtonSize) {
        MoveBy(Step);
    } else if (TooSmall()) {
        return false;
    } else {
        const TThumb thumb = ThumbRect();
        if (thumb.Start < at && at < int64_t{thumb.Start} + thumb.Length) {
            dragging_ = true;
            grip_ = at - thumb.Start;
            return true;
        }
        // With a quarter page and a maximum of 400 a jump is 0.25 * 0.8 * 400 = 80. The side of
        // the thumb's middle on which the press lies gives the direction.
        const int64_t jump = RoundClamped(static_cast<double>(PageFraction) * PageJumpFraction * max_);
        MoveBy(at > int64_t{thumb.Start} + thumb.Length / 2 ? jump : -jump);
    }
    Repaint();
    return false;
}

void TFastBar::MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    const int32_t at = vertical_ ? y : x;
    if (ClickAt(at)) return;
    pressedAt_ = at;
    repeatTimer_.SetInterval(FirstRepeatMs);
    repeatTimer_.SetEnabled(true);
}

void TFastBar::RepeatTick()
{
    if (repeatTimer_.Interval() != RepeatPeriodMs) repeatTimer_.SetInterval(RepeatPeriodMs);
    // Once the thumb has come under the pointer the tick grabs it instead of
    // paging, and every later tick again: the bar stays until the release.
    ClickAt(pressedAt_);
}

void TFastBar::MouseMove(vcl::TShiftState shift, int32_t x, int32_t y)
{
    TGraphicControl::MouseMove(shift, x, y);
    // A repeat tick that finds the thumb under the pointer sets dragging_ too, so the running
    // timer is what keeps the bar still until the release.
    if (!dragging_ || repeatTimer_.Enabled()) return;
    const int32_t travel =
        std::max(RoundClamped((1.0 - static_cast<double>(PageFraction)) * (Length() - 2 * ButtonSize)), 1);
    // Inverse of ThumbRect: with the 200-pixel bar above, travel is 0.75 * 168 = 126. A pointer at
    // 110 that holds the thumb 10 pixels from its start gives 110 - 10 - 16 = 84, hence position
    // 84 * 400 / 126 = 266.
    const int64_t along = int64_t{vertical_ ? y : x} - grip_ - ButtonSize;
    SetPosition(ClampToInt32(along * max_ / travel));
    Repaint();
}

void TFastBar::MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y)
{
    TGraphicControl::MouseUp(button, shift, x, y);
    dragging_ = false;
    repeatTimer_.SetEnabled(false);
    Repaint();
}

} // namespace ov
