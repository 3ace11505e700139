#pragma once

#include "atlas/SendKeyText.h"

#include <QFlags>
#include <Qt>

#include <string_view>

namespace ov {

// Key presses given to this program's focused control as Qt key events:
// what the on-screen keyboard and scripts type never reaches another
// program. Letters type lower case unless Ctrl or Alt is held, when they
// type nothing; the numeric pad's "+", "-", "/" and "." carry the keypad
// modifier.
class TQtKeySink : public IKeySink
{
public:
    void KeyDown(int32_t key) override;
    void KeyUp(int32_t key) override;

private:
    void Deliver(int32_t key, bool down);

    Qt::KeyboardModifiers held_;
};

// SendKeyText into the focused control of the program.
bool SendKeyTextToFocus(std::string_view text);

} // namespace ov
