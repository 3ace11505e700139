#pragma once

#include "vcl/SystemColors.h"
#include "vcl/TCustomControl.h"

#include <QString>

#include <cstdint>

namespace ov {

// The progress bar of the program: a rounded, shaded bar filled from the
// left by the share (Progress - MinValue) / (MaxValue - MinValue), with the
// percentage (or CaptionText) in the middle when ShowText. The setters
// repaint at once when the value changes.
//
//   TMyGauge gauge{this};
//   gauge.SetMaxValue(exposureMs);
//   gauge.SetProgress(elapsedMs);
//   gauge.CaptionText = "Pause";   // shown instead of the percentage
//   gauge.Invalidate();            // CaptionText does not repaint by itself
class TMyGauge : public vcl::TGraphicControl
{
public:
    // 200 x 20.
    explicit TMyGauge(QWidget* parent = nullptr);

    int32_t MinValue() const { return minValue_; }
    // Raises Progress to it when below.
    void SetMinValue(int32_t value);
    int32_t MaxValue() const { return maxValue_; }
    // Lowers Progress to it when above.
    void SetMaxValue(int32_t value);
    int32_t Progress() const { return progress_; }
    // Clamped to MinValue .. MaxValue.
    void SetProgress(int32_t progress);
    bool ShowText() const { return showText_; }
    void SetShowText(bool show);
    // The filled part.
    vcl::TColor ForeColor() const { return foreColor_; }
    void SetForeColor(vcl::TColor color);
    // Added to the upper half of the filled part.
    vcl::TColor ForeIncrColor() const { return foreIncrColor_; }
    void SetForeIncrColor(vcl::TColor color);
    // The empty part.
    vcl::TColor BackColor() const { return backColor_; }
    void SetBackColor(vcl::TColor color);

    // Shown instead of the percentage when not empty; setting it does not
    // repaint.
    QString CaptionText;
    // Taken per channel from BackColor; setting it does not repaint.
    vcl::TColor BackShade = 0;

    // The filled share, 0..1 (0 when MinValue = MaxValue).
    float Fraction() const;
    // The last column of the filled part (1 for an empty bar).
    int32_t FilledWidth() const;

protected:
    void Paint() override;

private:
    void PaintFrame(vcl::TCanvas& canvas, int32_t right, int32_t h);

    int32_t minValue_ = 0;
    int32_t maxValue_ = 1000;
    int32_t progress_ = 0;
    bool showText_ = true;
    vcl::TColor foreColor_ = 0x28D008;
    vcl::TColor foreIncrColor_ = 0x701880;
    vcl::TColor backColor_ = 0xCCCCCC;
};

} // namespace ov
