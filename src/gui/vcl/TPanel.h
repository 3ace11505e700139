#pragma once

#include "vcl/SystemColors.h"
#include "vcl/TControl.h"

#include <QWidget>

#include <cstdint>

namespace ov::vcl {

enum TPanelBevel : uint8_t
{
    bvNone,
    bvLowered,
    bvRaised
};

// A container painted in Color with up to two bevels: the outer one at the
// edge, the inner one BorderWidth pixels inside it, and the caption centred.
// A bevel is one pixel: lowered draws the top and left lines in the button
// shadow and the bottom and right lines in the button highlight, raised the
// other way round. The client area (ClientRect) lies inside both.
class TPanel : public QWidget, public TControl
{
public:
    explicit TPanel(QWidget* parent = nullptr);

    QString Text() const override { return caption_; }
    void SetText(const QString& text) override;

    TPanelBevel BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TPanelBevel bevel);
    TPanelBevel BevelInner() const { return bevelInner_; }
    void SetBevelInner(TPanelBevel bevel);
    int32_t BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int32_t width);
    TColor Color() const { return color_; }
    void SetColor(TColor color);

    // The area inside the bevels and the border, in the panel's pixels.
    QRect ClientRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateMargins();

    QString caption_;
    TPanelBevel bevelOuter_ = bvRaised;
    TPanelBevel bevelInner_ = bvNone;
    int32_t borderWidth_ = 0;
    TColor color_ = clBtnFace;
};

} // namespace ov::vcl
