#pragma once

#include "ui/TFastBar.h"

namespace ov {

// The fast scroll bar along the bottom of an image viewport (200 x 16 when made).
class THFastBar : public TFastBar
{
public:
    explicit THFastBar(QWidget* parent = nullptr);

protected:
    void PaintArrows() override;
};

} // namespace ov
