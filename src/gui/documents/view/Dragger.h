#pragma once

#include "base/TRect.h"
#include "vcl/Events.h"
#include "vcl/KeyCodes.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace ov {

class TImaPanel;

// A drag tool turns one mouse gesture on an image viewport into an effect.
// Positions given to a tool are image pixels, as the viewport reports them;
// the tools measure on the screen how far the mouse went. A gesture runs
// Begin and SetPosition at the press, Move at every move and Finish at the
// release; the owner then reads IsClick and frees the tool.
class TDragger
{
public:
    virtual ~TDragger() = default;

    TImaPanel* Panel = nullptr;
    // The panel's zoom index at Begin.
    int32_t StartZoom = 0;
    // The largest distance of the pointer from the press so far, in screen
    // pixels.
    double MaxTravel = 0.0;
    TPoint PressScreen{};
    TPoint StartPos{};
    TPoint CurrentPos{};
    // The panel's scroll offset at Begin (image column and top-down row).
    TPoint StartOffset{};
    bool DoubleClick = false;
    TPoint CurrentScreen{};

    virtual void Begin(TImaPanel* panel, int32_t x, int32_t y, vcl::TShiftState shift);
    // At the press after Begin: the paint-box position of the press.
    virtual void SetPosition(int32_t x, int32_t y, vcl::TShiftState shift);
    virtual void Move(int32_t x, int32_t y, vcl::TShiftState shift) = 0;
    // Button: the released one.
    virtual void Finish(int32_t x, int32_t y, vcl::TShiftState shift, vcl::TMouseButton button);
    // The gesture was a click rather than a drag.
    virtual bool IsClick() const = 0;
    virtual bool IsFinished() const { return true; }

protected:
    // The paint-box position of image pixel (X, Y).
    TPoint ScreenOf(int32_t x, int32_t y) const;
    void Travel(TPoint from, TPoint to);
};

// Pans the view twice as fast as the mouse moves; the cursor is hidden
// meanwhile.
class TDraggerPan : public TDragger
{
public:
    // The screen position of the mouse cursor at SetPosition.
    TPoint PressCursor{};

    void Begin(TImaPanel* panel, int32_t x, int32_t y, vcl::TShiftState shift) override;
    void SetPosition(int32_t x, int32_t y, vcl::TShiftState shift) override;
    void Move(int32_t x, int32_t y, vcl::TShiftState shift) override;
    void Finish(int32_t x, int32_t y, vcl::TShiftState shift, vcl::TMouseButton button) override;
    bool IsClick() const override { return MaxTravel < 4.0; }
};

// Zooms while the mouse moves up (in) or down (out): above 1:1 a step every
// 80 / 5.4 pixels, below it 5.4 index units a pixel. Measured with the screen
// position of the mouse cursor, since the view changes under the pointer.
class TDraggerZoom : public TDragger
{
public:
    // Cursor y at the last zoom step.
    int32_t LastStepY = 0;

    void Begin(TImaPanel* panel, int32_t x, int32_t y, vcl::TShiftState shift) override;
    void SetPosition(int32_t x, int32_t y, vcl::TShiftState shift) override;
    void Move(int32_t x, int32_t y, vcl::TShiftState shift) override;
    void Finish(int32_t x, int32_t y, vcl::TShiftState shift, vcl::TMouseButton button) override;
    bool IsClick() const override { return MaxTravel < 4.0; }
};

// The pan (0) and zoom (1) tools; null for another kind.
std::unique_ptr<TDragger> CreateDragger(int32_t kind);
inline constexpr int32_t kDraggerPan = 0;
inline constexpr int32_t kDraggerZoom = 1;

// The mouse drags of the viewports outside the image windows: the middle
// button zooms, the left and right buttons pan.
//
//   DragWithController(*panel, [this] { ShowZoom(); });
class TDragController
{
public:
    // The active tool; null between gestures.
    std::unique_ptr<TDragger> Dragger;
    // The press completed a double click.
    bool DoubleClick = false;

    // Starts a tool for the button; a tool still active is dropped with a
    // beep. Always true.
    bool BeginDrag(vcl::TMouseButton button, TImaPanel* panel, int32_t x, int32_t y);
    void DragMove(int32_t x, int32_t y);
    // Ends the gesture; with Focus and the left button the panel takes the
    // focus. The tool stays until Cancel.
    void EndDrag(vcl::TMouseButton button, int32_t x, int32_t y, bool focus);
    void Cancel() { Dragger.reset(); }
    bool IsZooming() const;
    bool IsPanning() const;
    // A right click that panned nothing: the caller opens its menu.
    bool PanFinished(vcl::TMouseButton button) const;
};

// The one drag controller of the program.
TDragController& DragController();

// Hands the mouse gestures on Panel's image to the drag controller; Moved,
// when given, runs after every move.
void DragWithController(TImaPanel& panel, std::function<void()> moved = {});

} // namespace ov
