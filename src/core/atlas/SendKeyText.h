#pragma once

#include <cstdint>
#include <string_view>

namespace ov {

// What receives the key presses of SendKeyText: virtual-key numbers going
// down and up, in order. The program gives the keys to its own focused
// control; tests record them.
class IKeySink
{
public:
    virtual ~IKeySink() = default;
    virtual void KeyDown(int32_t key) = 0;
    virtual void KeyUp(int32_t key) = 0;
};

// A key described by a text: an optional modifier and the key.
struct TKeyStroke
{
    // vcl::VK_CONTROL, vcl::VK_LMENU or 0 for none.
    int32_t Modifier = 0;
    int32_t Key = 0;
};

// Reads a key text, trimmed, in any case: an optional "CTRL+", "CONTROL+" or
// "ALT+", then "F1" to "F12" (two digits at most, clamped: "F13" is F12),
// "MENU" or "ALT", "RETURN" or "ENTER", "SPACE", "TAB", "DOWN", "UP",
// "LEFT", "RIGHT", "+", "-", "/" and "." (the numeric pad's keys), "ESC",
// "HOME", "END", "INS", "BACKSPACE", "DEL" or "DELETE", "PGUP" or "PAGEUP",
// "PGDOWN" or "PAGEDOWN", or one character "0" to "Z". False for anything
// else.
bool ParseKeyText(std::string_view text, TKeyStroke& stroke);

// Presses and releases the key of Text on Sink: the modifier goes down, the
// key down and up, the modifier up. False, with nothing sent, when the text
// names no key.
bool SendKeyText(std::string_view text, IKeySink& sink);

} // namespace ov
