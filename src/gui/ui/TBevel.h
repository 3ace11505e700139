#pragma once

#include "ui/SkinStyle.h"
#include "vcl/TControl.h"

#include <QWidget>

namespace ov {

// A line or frame that groups controls visually, drawn as one flat line in
// a colour from the button face whatever its Style; with Tag 999 in the
// platform's sunken or raised lines. It takes no mouse input: clicks reach
// the controls under it.
class TBevel : public QWidget, public vcl::TControl
{
public:
    enum TBevelStyle : uint8_t
    {
        bsLowered,
        bsRaised
    };

    explicit TBevel(QWidget* parent = nullptr);

    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape shape);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBevelShape shape_ = TBevelShape::bsBox;
    TBevelStyle style_ = bsLowered;
};

} // namespace ov
