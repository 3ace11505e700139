#pragma once

#include "vcl/KeyCodes.h"
#include "vcl/TBitmap.h"

#include <cstdint>
#include <functional>

class QWheelEvent;
class QWidget;

namespace ov {

class TAImage;
class TImaPanel;

// The frame panel of the autofocus and centring windows: the frame's bitmap
// on an image panel, its zoom keys and wheel, and the autozoom flag. Stretch
// changes the owner's display stretch by a number of notches.
//
//   TRunFrameView view{ImgPanel, [this](int32_t n) { engine_.ChangeStretch(n); }};
//   view.Show(*engine_.Frame);
class TRunFrameView
{
public:
    TRunFrameView(TImaPanel& panel, std::function<void(int32_t notches)> stretch);

    // The keys of the panel while it has the focus (Ctrl+F12 as numpad "*"):
    // PageUp and PageDown as one wheel notch, "F" fit with autozoom, "R" or
    // numpad 0 at 100 %, "*" between fit and 100 %, "+" and "-" zoom (fine
    // with Shift), F11 maximises Window or restores it. A key used becomes 0.
    void KeyDown(int32_t& key, vcl::TShiftState shift, QWidget& window);
    // The mouse wheel: one notch a turn of either sign.
    void Wheel(QWheelEvent* event);
    // One wheel notch up (+1) or down: zooms the panel when the wheel zooms
    // for Shift, else changes the stretch.
    void Notch(int32_t steps, vcl::TShiftState shift);
    // Renders Frame into the bitmap; after a size change the panel fits it
    // (autozoom) or takes the new size at its zoom.
    void Show(const TAImage& frame);
    bool PanelFocused() const;

    vcl::TBitmap Bitmap;
    bool Autozoom = false;

private:
    TImaPanel& panel_;
    std::function<void(int32_t)> stretch_;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

} // namespace ov
