#include "ui/TMyGauge.h"

#include <QString>

#include <algorithm>

namespace ov {

TMyGauge::TMyGauge(QWidget* parent) : TGraphicControl(parent)
{
    resize(100, 20);
}

void TMyGauge::SetMaxValue(int32_t maxValue)
{
    maxValue = std::max(maxValue, 1);
    if (maxValue == maxValue_) return;
    maxValue_ = maxValue;
    progress_ = std::min(progress_, maxValue_);
    Repaint();
}

void TMyGauge::SetProgress(int32_t progress)
{
    progress = std::clamp(progress, 0, maxValue_);
    if (progress == progress_) return;
    progress_ = progress;
    Repaint();
}

void TMyGauge::SetForeColor(vcl::TColor color)
{
    if (color == foreColor_) return;
    foreColor_ = color;
    Repaint();
}

void TMyGauge::SetBackColor(vcl::TColor color)
{
    if (color == backColor_) return;
    backColor_ = color;
    Repaint();
}

void TMyGauge::SetShowText(bool show)
{
    if (show == showText_) return;
    showText_ = show;
    Repaint();
}

void TMyGauge::Paint()
{
    vcl::TCanvas& canvas = Canvas();
    const int32_t w = Width();
    const int32_t h = Height();
    const int32_t filled = static_cast<int32_t>(int64_t{w} * progress_ / maxValue_);
    canvas.Brush.Style = vcl::bsSolid;
    canvas.Brush.Color = foreColor_;
    canvas.FillRect({0, 0, filled, h});
    canvas.Brush.Color = backColor_;
    canvas.FillRect({filled, 0, w, h});
    if (!showText_) return;
    const QString text = QString::number(int64_t{progress_} * 100 / maxValue_) + QStringLiteral(" %");
    canvas.Brush.Style = vcl::bsClear;
    canvas.TextOut((w - canvas.TextWidth(text)) / 2, (h - canvas.TextHeight(text)) / 2, text);
}

} // namespace ov
