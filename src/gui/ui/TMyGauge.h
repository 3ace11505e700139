#pragma once

#include "vcl/SystemColors.h"
#include "vcl/TCustomControl.h"

#include <cstdint>

namespace ov {

// A horizontal progress gauge: the part Progress / MaxValue of the bar from
// the left in ForeColor, the rest in BackColor, with the percentage in the
// middle when ShowText. The setters repaint only when the value changes.
class TMyGauge : public vcl::TGraphicControl
{
public:
    explicit TMyGauge(QWidget* parent = nullptr);

    int32_t MaxValue() const { return maxValue_; }
    // At least 1; the progress is clamped into the new range.
    void SetMaxValue(int32_t maxValue);
    int32_t Progress() const { return progress_; }
    // Clamped to 0 .. MaxValue.
    void SetProgress(int32_t progress);
    vcl::TColor ForeColor() const { return foreColor_; }
    void SetForeColor(vcl::TColor color);
    vcl::TColor BackColor() const { return backColor_; }
    void SetBackColor(vcl::TColor color);
    bool ShowText() const { return showText_; }
    void SetShowText(bool show);

protected:
    void Paint() override;

private:
    int32_t maxValue_ = 100;
    int32_t progress_ = 0;
    vcl::TColor foreColor_ = vcl::clHighlight;
    vcl::TColor backColor_ = vcl::clBtnFace;
    bool showText_ = true;
};

} // namespace ov
