#pragma once

#include "ui/TFastBar.h"

namespace ov {

// The fast scroll bar along the right of an image viewport (16 x 200 when
// made); positions grow downward.
class TVFastBar : public TFastBar
{
public:
    explicit TVFastBar(QWidget* parent = nullptr);

protected:
    void PaintArrows() override;
};

} // namespace ov
