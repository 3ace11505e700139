#pragma once

#include "vcl/Events.h"
#include "vcl/KeyCodes.h"

#include <QKeyEvent>

namespace ov::vcl {

// The Windows virtual-key number of a Qt key: letters and digits are their
// upper-case codes, keys with the keypad modifier are the numeric-pad keys, and
// the shifted digits and punctuation of the US layout give the key they are
// on. 0 for keys without a number.
int32_t VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);
int32_t VirtualKeyOf(const QKeyEvent& event);

// The character a key event types (its first UTF-16 unit: 27 for Esc, 13 for
// Enter, 8 for Backspace), or 0 when it types none.
char16_t KeyCharOf(const QKeyEvent& event);

// Shift, Ctrl and Alt from the modifiers, and the held mouse buttons.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);

// True when none of Shift, Ctrl and Alt is held.
bool NoShiftCtrlAlt(const QKeyEvent& event);

// The VCL button of a Qt mouse button; false for the other buttons.
bool MouseButtonOf(Qt::MouseButton button, TMouseButton& result);

} // namespace ov::vcl
