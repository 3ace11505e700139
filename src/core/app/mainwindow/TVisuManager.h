#pragma once

#include "base/display/TAPalette.h"
#include "documents/drawing/TImg32.h"

#include <cstdint>

namespace ov {

class TAImage;
class TAstroDocument;

// How the display bar turns threshold values into handle heights and back:
// a logarithmic scale over the image's range, or, for an image whose noise
// straddles zero, two such scales meeting at the middle of the bar.
struct TVisuScale
{
    double Min = 0.0;
    double Max = 0.0;
    bool Symmetric = false;
    // The usable height: the bar's height less one handle.
    double Height = 0.0;

    double PositionOf(double value) const;
    double ValueAt(double position) const;
    // A constant image has no scale: its black handle sits at the bottom,
    // its white at the top, and every position means its one value.
    bool Constant() const { return !(Max > Min); }
};

// The display bar: the active image's palette as a vertical strip with the
// white handle (high threshold) left of it and the black handle (low
// threshold) right of it. Positions are heights above the bar's bottom row.
class TVisuManager
{
public:
    static constexpr int32_t kHandleHeight = 20;

    // With a bitmap of its own, which the window paints.
    TImg32 Bitmap{true};
    TAPalette Palette;
    int32_t StartY = 0;
    // 0 none, 1 black, 2 white.
    int32_t Handle = 0;
    float BlackPosition = 0.0f;
    float WhitePosition = 0.0f;
    float StartPosition = 0.0f;
    float Speed = 1.0f;
    // The mouse height the last drag step handled; a move without vertical
    // change does nothing.
    int32_t LastDragY = -9999;
    // Where the last press was, for the double click on the strip.
    int32_t LastPressX = -1;

    TVisuManager();

    // The bar's size (at least 2 x 2), with the handles at placeholder
    // heights until an image is loaded; renders with ButtonFace ($00RRGGBB).
    void SetSize(int32_t width, int32_t height, uint32_t buttonFace);
    int32_t UsableHeight() const { return Bitmap.Height - kHandleHeight; }
    // Both handles from Image's display thresholds; with no image the black
    // one at the bottom and the white one at the top.
    void LoadFromImage(const TAImage* image);
    void Render(uint32_t buttonFace);

    // A left or right press at (X, Y) (Y from the top, as the mouse gives
    // it): takes the handle under it, or steps the threshold beside it.
    // StepOnly (the histogram stretch window is open) always steps.
    // Returns the handle taken (0 when it stepped or did nothing).
    int32_t Press(bool rightButton, bool ctrl, int32_t x, int32_t y, bool stepOnly, TAstroDocument* document);
    // Mouse moved to Y during a drag.
    void Drag(int32_t y, TAstroDocument* document);
    void EndDrag() { Handle = 0; }
    // The last press lay on the strip: a double click there opens a palette.
    bool PressedOnStrip() const;

    // The handle a press at (X, Y) takes; 0 for none.
    int32_t PickHandle(int32_t x, int32_t y) const;
    void Step(int32_t x, int32_t y, TAstroDocument* document) const;

private:
    TVisuScale ScaleOf(const TAImage& image) const;
    int32_t StripLeft() const { return (Bitmap.Width - 9) / 2; }
};

} // namespace ov
