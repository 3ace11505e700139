#pragma once

#include "vcl/TControl.h"
#include "vcl/TLabel.h"

#include <QWidget>

#include <cstdint>

namespace ov {

// Placing the controls of the forms built in code.

// A label of one line on Parent, its text beside a control whose top is Y.
inline vcl::TLabel* AddLabelAt(QWidget* parent, const char* text, int32_t x, int32_t y, int32_t w = 160)
{
    auto* label = new vcl::TLabel(parent);
    label->SetText(text);
    label->setGeometry(x, y + 3, w, 18);
    return label;
}

// Control at (X, Y), W x H; with Caption (not null) its text as well.
inline void PlaceControl(QWidget& control, const char* caption, int32_t x, int32_t y, int32_t w,
                         int32_t h = 22)
{
    if (auto* c = dynamic_cast<vcl::TControl*>(&control); c != nullptr && caption != nullptr)
        c->SetText(caption);
    control.setGeometry(x, y, w, h);
}

} // namespace ov
