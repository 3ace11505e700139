#pragma once

#include "vcl/Events.h"
#include "vcl/TCustomControl.h"
#include "vcl/TRect.h"
#include "vcl/TTimer.h"

#include <cstdint>

namespace ov {

// The frame shade taken off the track colour.
inline constexpr vcl::TColor FastBarDarkShade = 0x1C1C1C;
// The shade added to the track colour for the buttons and the thumb: less on
// a light track (red channel above 71) than on a dark one.
vcl::TColor FastBarFaceShade(vcl::TColor color);

// A light scroll bar without a window handle, as the zoomable image viewport
// places along its edges: an arrow button at each end and a thumb between
// them whose length shows PageFraction. Clicks on the buttons step, clicks on
// the track page, both repeating every 100 ms while the button is held
// (paging stops once the thumb is under the pointer); the thumb can be
// dragged. OnMove follows every change of Position. THFastBar and TVFastBar
// are the horizontal and vertical bars; below, "along" is x or y.
class TFastBar : public vcl::TGraphicControl
{
public:
    // 0..Max. The viewport may set it directly (without OnMove).
    int32_t Position = 100;
    // The move of one arrow click (see SetStep).
    int32_t Step = 1;
    // The visible part of the whole: the thumb's length and the page jump.
    float PageFraction = 0.25f;
    vcl::TColor TrackColor = vcl::clBtnFace;
    // Added per channel to the thumb and button face.
    vcl::TColor ThumbColor = 0;

    vcl::TNotifyEvent OnMove;

    // The highest position, always 1 or more: the thumb's place is divided by it.
    int32_t Max() const { return max_; }
    void SetMax(int32_t max);

    // Stores Position clamped to 0..Max; OnMove when it changed.
    void SetPosition(int32_t position);
    // Step, with values of 0 or less taken as 1.
    void SetStep(int32_t step);
    // One Step back (true) or forward (false), and a repaint: the viewport's
    // arrow keys.
    void MoveClick(bool back);

    struct TThumb
    {
        int32_t Start = 0;  // along the bar
        int32_t Length = 0; // at least 16
    };
    TThumb ThumbRect() const;
    // Shorter than 48 pixels: no room for a thumb; the buttons still step.
    bool TooSmall() const;

    // The timer that repeats a press off the thumb while the button is held.
    const vcl::TTimer& RepeatTimer() const { return repeatTimer_; }

protected:
    TFastBar(QWidget* parent, bool vertical);

    // The black arrows on both buttons.
    virtual void PaintArrows() = 0;

    void Paint() override;
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y) override;
    void MouseMove(vcl::TShiftState shift, int32_t x, int32_t y) override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y) override;

private:
    int32_t Length() const { return vertical_ ? Height() : Width(); }
    // The part of the bar from From to To along it, across its whole thickness.
    TRect Span(int32_t from, int32_t to) const;
    // Position + Delta, clamped.
    void MoveBy(int64_t delta);
    // A press at At along the bar, or a repeat of it: steps, pages or grabs
    // the thumb; true when it grabbed the thumb.
    bool ClickAt(int32_t at);
    void RepeatTick();

    bool vertical_;
    int32_t max_ = 400;
    bool dragging_ = false;
    // The pointer's position minus the thumb's start at the grab.
    int32_t grip_ = 0;
    // Where the repeated press went down.
    int32_t pressedAt_ = 0;
    vcl::TTimer repeatTimer_;
};

} // namespace ov
