#pragma once

#include "vcl/Events.h"
#include "vcl/TCustomControl.h"

namespace ov::vcl {

// A drawing area whose owner paints it: OnPaint draws with Canvas into the
// paint box's screen buffer, which paintEvent only copies (so marks drawn in
// XOR between paints stay until the next OnPaint).
class TPaintBox : public TGraphicControl
{
public:
    explicit TPaintBox(QWidget* parent = nullptr) : TGraphicControl(parent) {}

    TNotifyEvent OnPaint;

protected:
    void Paint() override
    {
        if (OnPaint) OnPaint(this);
    }
};

} // namespace ov::vcl
