#pragma once

#include "base/TSelRect.h"
#include "vcl/KeyCodes.h"
#include "vcl/TRect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ov {

class TAstroDocument;
class TImg32;
class TViewport;

// Screen cursor numbers a tool sets over the whole program while it runs.
inline constexpr int32_t kCursorNone = -1;
inline constexpr int32_t kCursorScreenDefault = 0;
inline constexpr int32_t kCursorSizeAll = -22;

// What a drag tool needs of the viewport it works on: the viewport's
// arithmetic (conversions, offsets and bias, zoom, scale, bars, paint-box
// size), the XOR rubber bands, the two selection switches, an explicit
// mouse grab and the program-wide cursor. The image viewport implements it;
// tests give a recording fake over a plain TViewport.
class IDragPanel
{
public:
    virtual ~IDragPanel() = default;

    virtual TViewport& Viewport() = 0;
    // The selection round pixels X1..X2, Y1..Y2; with Highlight in XOR.
    virtual void DrawSelection(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool highlight,
                               bool ellipse) = 0;
    // A dotted line between two image pixels; with Highlight in XOR.
    virtual void DrawDottedLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool highlight) = 0;
    // Rectangle selections also draw a cross at their centre.
    virtual void SetSelectionCross(bool on) = 0;
    // Rectangle selections are drawn as a focus frame.
    virtual void SetSelectionFocusRect(bool on) = 0;
    // Every mouse event goes to the panel, even with no button down. Only a
    // gesture that spans several clicks asks for it: while a button is down
    // the window system's implicit grab already holds the mouse.
    virtual void SetMouseCapture(bool on) = 0;
    // The cursor over the whole program (kCursorScreenDefault: each window
    // its own again).
    virtual void SetScreenCursor(int32_t cursor) = 0;
    virtual void TakeFocus() = 0;
};

// A drag tool turns one mouse gesture on an image viewport into an effect.
// Positions given to a tool are image pixels (rows from the bottom), as the
// viewport reports them; the tools measure on the screen how far the mouse
// went.
//
//   std::unique_ptr<TDragger> tool = CreateDragger(kind);
//   tool->Begin(panel, document, x, y, shift);
//   tool->SetPosition(x, y, shift);
//   ... tool->Move(x, y, shift) at every move ...
//   tool->Finish(x, y, shift, button);
//   if (tool->IsFinished()) { bool click = tool->IsClick(); tool.reset(); }
//
// A tool that is not finished (the mask path) takes further presses as
// SetPosition, moves as Move and releases as Finish.
class TDragger
{
public:
    virtual ~TDragger() = default;

    IDragPanel* Panel = nullptr;
    // Null for viewports of other windows.
    TAstroDocument* Document = nullptr;
    int32_t StartZoom = 0;
    // The largest distance of the pointer from the press so far, in
    // paint-box pixels.
    double MaxTravel = 0.0;
    TPoint PressScreen{};
    TPoint StartPos{};
    TPoint CurrentPos{};
    // The panel's scroll offset at Begin (image column and top-down row).
    TPoint StartOffset{};
    bool DoubleClick = false;
    TPoint CurrentScreen{};
    // The arrow keys the auto-scroll timer sends (37..40, 0 none) and their
    // modifiers.
    uint16_t ScrollKeyX = 0;
    uint16_t ScrollKeyY = 0;
    vcl::TShiftState ScrollShift;

    virtual void AutoScroll(int32_t x, int32_t y);
    virtual void Begin(IDragPanel* panel, TAstroDocument* document, int32_t x, int32_t y,
                       vcl::TShiftState shift);
    virtual void SetPosition(int32_t x, int32_t y, vcl::TShiftState shift);
    virtual void Move(int32_t x, int32_t y, vcl::TShiftState shift) = 0;
    // Button: the released one.
    virtual void Finish(int32_t x, int32_t y, vcl::TShiftState shift, vcl::TMouseButton button);
    // Draws the rubber band in XOR: a second call erases it.
    virtual void DrawFeedback() {}
    virtual bool IsClick() const = 0;
    virtual std::string StatusText() const { return {}; }
    virtual bool IsFinished() const { return true; }
    virtual void GetCenter(int32_t& x, int32_t& y) const;

    int32_t Dx() const { return CurrentPos.x - StartPos.x; }
    int32_t Dy() const { return CurrentPos.y - StartPos.y; }

protected:
    TViewport& View() const;
    // The paint-box position of image pixel (X, Y).
    TPoint ScreenOf(int32_t x, int32_t y) const;
    // CurrentScreen := the paint-box position of (X, Y), and the travel.
    void TrackTravel(int32_t x, int32_t y);
};

// Pans the view twice as fast as the mouse moves, the cursor hidden.
class TDraggerPan : public TDragger
{
public:
    // The screen position of the mouse cursor at SetPosition.
    TPoint PressCursor{};

    void Begin(IDragPanel* panel, TAstroDocument* document, int32_t x, int32_t y,
               vcl::TShiftState shift) override;
    void SetPosition(int32_t x, int32_t y, vcl::TShiftState shift) override;
    void Move(int32_t x, int32_t y, vcl::TShiftState shift) override;
    void Finish(int32_t x, int32_t y, vcl::TShiftState shift, vcl::TMouseButton button) override;
    bool IsClick() const override { return MaxTravel < 4.0; }
};

// Zooms while the mouse moves up (in) or down (out): above 1:1 a step every
// 80 / 5.4 pixels, below it 5.4 index units a pixel. Measured with the
// screen position of the mouse cursor, since the view changes under it.
class TDraggerZoom : public TDragger
{
public:
    int32_t LastStepY = 0;

    void Begin(IDragPanel* panel, TAstroDocument* document, int32_t x, int32_t y,
               vcl::TShiftState shift) override;
    void SetPosition(int32_t x, int32_t y, vcl::TShiftState shift) override;
    void Move(int32_t x, int32_t y, vcl::TShiftState shift) override;
    void Finish(int32_t x, int32_t y, vcl::TShiftState shift, vcl::TMouseButton button) override;
    bool IsClick() const override { return MaxTravel < 4.0; }
};

// A rectangle selection (an ellipse with the ellipse mask tool); with
// selected points it picks the points inside instead.
class TDraggerRect : public TDragger
{
public:
    void Begin(IDragPanel* panel, TAstroDocument* document, int32_t x, int32_t y,
               vcl::TShiftState shift) override;
    void Move(int32_t x, int32_t y, vcl::TShiftState shift) override;
    void Finish(int32_t x, int32_t y, vcl::TShiftState shift, vcl::TMouseButton button) override;
    void DrawFeedback() override;
    bool IsClick() const override { return MaxTravel < 5.0; }
    std::string StatusText() const override;

protected:
    // The rubber band follows (X, Y) (a square with Ctrl).
    void MoveBand(int32_t x, int32_t y, vcl::TShiftState shift);
};

// Moves the rectangle selection (Ctrl press on one).
class TDraggerRectMove : public TDragger
{
public:
    void Begin(IDragPanel* panel, TAstroDocument* document, int32_t x, int32_t y,
               vcl::TShiftState shift) override;
    void Move(int32_t x, int32_t y, vcl::TShiftState shift) override;
    void Finish(int32_t x, int32_t y, vcl::TShiftState shift, vcl::TMouseButton button) override;
    void DrawFeedback() override;
    bool IsClick() const override { return false; }
    std::string StatusText() const override;
    void GetCenter(int32_t& x, int32_t& y) const override;

private:
    TSelRect Moved() const;
};

// A line selection; Ctrl makes it horizontal, vertical or diagonal.
class TDraggerLine : public TDraggerRect
{
public:
    void Move(int32_t x, int32_t y, vcl::TShiftState shift) override;
    void Finish(int32_t x, int32_t y, vcl::TShiftState shift, vcl::TMouseButton button) override;
    void DrawFeedback() override;
    std::string StatusText() const override;
};

// A mask polygon drawn over several clicks (or freehand with the button
// held). It closes on a click on its last vertex or a right release; a
// middle release drops it; a double click on the first vertex clears the
// mask.
class TDraggerMaskPath : public TDraggerLine
{
public:
    static constexpr int32_t MaxVertices = 5000;

    ~TDraggerMaskPath() override;

    bool Finished = false;
    bool ButtonDown = false;
    int32_t FreehandCount = 0;
    int32_t Count = 0;
    // Until when a press on the first vertex completes a double click
    // (MsClock milliseconds).
    double Stamp = 0.0;
    // Vertices[1..Count]; slot 0 unused.
    std::vector<TPoint> Vertices;

    void Begin(IDragPanel* panel, TAstroDocument* document, int32_t x, int32_t y,
               vcl::TShiftState shift) override;
    void SetPosition(int32_t x, int32_t y, vcl::TShiftState shift) override;
    void Move(int32_t x, int32_t y, vcl::TShiftState shift) override;
    void Finish(int32_t x, int32_t y, vcl::TShiftState shift, vcl::TMouseButton button) override;
    void DrawFeedback() override;
    bool IsClick() const override { return false; }
    std::string StatusText() const override;
    bool IsFinished() const override { return Finished; }

private:
    bool captured_ = false;
    void Capture(bool on);
};

// Moves the mask; the window draws its outline shifted meanwhile.
class TDraggerMaskMove : public TDragger
{
public:
    void Begin(IDragPanel* panel, TAstroDocument* document, int32_t x, int32_t y,
               vcl::TShiftState shift) override;
    void Move(int32_t x, int32_t y, vcl::TShiftState shift) override;
    void Finish(int32_t x, int32_t y, vcl::TShiftState shift, vcl::TMouseButton button) override;
    void DrawFeedback() override;
    bool IsClick() const override { return false; }
    std::string StatusText() const override;
    TPoint Displacement() const { return {Dx(), Dy()}; }
};

// Paints the mask with the brush into the window's display bitmap; the
// marked pixels become the mask at the release. A double click clears it.
class TDraggerMaskBrush : public TDragger
{
public:
    TDraggerMaskBrush();
    ~TDraggerMaskBrush() override;

    std::unique_ptr<TImg32> Surface;
    int32_t LastX = 0;
    int32_t LastY = 0;

    void Begin(IDragPanel* panel, TAstroDocument* document, int32_t x, int32_t y,
               vcl::TShiftState shift) override;
    void SetPosition(int32_t x, int32_t y, vcl::TShiftState shift) override;
    void Move(int32_t x, int32_t y, vcl::TShiftState shift) override;
    void Finish(int32_t x, int32_t y, vcl::TShiftState shift, vcl::TMouseButton button) override;
    bool IsClick() const override { return false; }

private:
    bool attached_ = false;
};

// The mask from the pixels near the clicked value (connected with Fill).
class TDraggerMaskFillPick : public TDragger
{
public:
    void SetPosition(int32_t x, int32_t y, vcl::TShiftState shift) override;
    void Move(int32_t x, int32_t y, vcl::TShiftState shift) override;
    void Finish(int32_t x, int32_t y, vcl::TShiftState shift, vcl::TMouseButton button) override;
    bool IsClick() const override { return MaxTravel < 4.0; }
};

// Moves the selected annotations, or one corner of the last selected.
class TDraggerAnnotate : public TDragger
{
public:
    // 0 the whole selection, 1..4 a corner handle.
    int32_t Corner = 0;

    void Begin(IDragPanel* panel, TAstroDocument* document, int32_t x, int32_t y,
               vcl::TShiftState shift) override;
    void SetPosition(int32_t x, int32_t y, vcl::TShiftState shift) override;
    void Move(int32_t x, int32_t y, vcl::TShiftState shift) override;
    bool IsClick() const override { return MaxTravel < 4.0; }
};

inline constexpr int32_t kDraggerPan = 0;
inline constexpr int32_t kDraggerZoom = 1;
inline constexpr int32_t kDraggerRect = 2;
inline constexpr int32_t kDraggerRectMove = 3;
inline constexpr int32_t kDraggerLine = 4;
inline constexpr int32_t kDraggerMaskPath = 5;
inline constexpr int32_t kDraggerMaskMove = 6;
inline constexpr int32_t kDraggerMaskBrush = 7;
inline constexpr int32_t kDraggerMaskFillPick = 8;
inline constexpr int32_t kDraggerAnnotate = 9;

// A new tool of the kind; null for a kind outside 0..9.
std::unique_ptr<TDragger> CreateDragger(int32_t kind);

// Whether a press at (X, Y) completes a double click with the last click
// of the brush, the fill tool or the drag controller; it becomes the last
// click either way.
bool IsRepeatedClick(int32_t x, int32_t y);
// Forgets the last click (tests).
void ResetLastClick();

// The mouse drags of the viewports outside the image windows: the middle
// button zooms, the left and right buttons pan.
class TDragController
{
public:
    std::unique_ptr<TDragger> Dragger;
    // The press completed a double click.
    bool DoubleClick = false;

    // Starts a tool for the button; a tool still active is dropped with a
    // beep. Always true.
    bool BeginDrag(vcl::TMouseButton button, IDragPanel* panel, int32_t x, int32_t y);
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

} // namespace ov
