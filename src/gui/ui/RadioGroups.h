#pragma once

#include <QString>

#include <cstdint>

class QWidget;

namespace ov {

// Radio groups of drawn radio buttons: the TMyRadButton children of one
// container, each with its own Tag, in creation order.

// Tag - Base of the first checked button; 0 when none is checked (the same
// as the value of the button tagged Base).
int32_t GetRadioGroupValue(const QWidget& container, int32_t base);
// Checks the first button tagged Value + Base (its OnClick runs); nothing
// when there is none.
void SetRadioGroupValue(QWidget& container, int32_t value, int32_t base);
// The caption of the first checked button; empty when none is checked.
QString GetCheckedRadioCaption(const QWidget& groupBox);
// One of the buttons has the focus.
bool RadioGroupFocused(const QWidget& groupBox);

} // namespace ov
