#pragma once

#include <cstdint>
#include <initializer_list>

namespace ov::vcl {

// Windows virtual-key numbers: keys of events and of the key-state query keep
// them on every platform.
inline constexpr int32_t VK_BACK = 0x08;
inline constexpr int32_t VK_TAB = 0x09;
inline constexpr int32_t VK_RETURN = 0x0D;
inline constexpr int32_t VK_SHIFT = 0x10;
inline constexpr int32_t VK_CONTROL = 0x11;
inline constexpr int32_t VK_MENU = 0x12; // Alt
inline constexpr int32_t VK_PAUSE = 0x13;
inline constexpr int32_t VK_CAPITAL = 0x14;
inline constexpr int32_t VK_ESCAPE = 0x1B;
inline constexpr int32_t VK_SPACE = 0x20;
inline constexpr int32_t VK_PRIOR = 0x21; // Page Up
inline constexpr int32_t VK_NEXT = 0x22;  // Page Down
inline constexpr int32_t VK_END = 0x23;
inline constexpr int32_t VK_HOME = 0x24;
inline constexpr int32_t VK_LEFT = 0x25;
inline constexpr int32_t VK_UP = 0x26;
inline constexpr int32_t VK_RIGHT = 0x27;
inline constexpr int32_t VK_DOWN = 0x28;
inline constexpr int32_t VK_SNAPSHOT = 0x2C;
inline constexpr int32_t VK_INSERT = 0x2D;
inline constexpr int32_t VK_DELETE = 0x2E;
inline constexpr int32_t VK_0 = 0x30; // top-row digits 0..9: $30..$39
inline constexpr int32_t VK_9 = 0x39;
// Letters A..Z are their upper-case character codes $41..$5A.
inline constexpr int32_t VK_A = 0x41;
inline constexpr int32_t VK_Z = 0x5A;
inline constexpr int32_t VK_APPS = 0x5D;    // context-menu key
inline constexpr int32_t VK_NUMPAD0 = 0x60; // numeric pad 0..9: $60..$69
inline constexpr int32_t VK_NUMPAD9 = 0x69;
inline constexpr int32_t VK_MULTIPLY = 0x6A; // numeric pad operators
inline constexpr int32_t VK_ADD = 0x6B;
inline constexpr int32_t VK_SEPARATOR = 0x6C;
inline constexpr int32_t VK_SUBTRACT = 0x6D;
inline constexpr int32_t VK_DECIMAL = 0x6E;
inline constexpr int32_t VK_DIVIDE = 0x6F;
inline constexpr int32_t VK_F1 = 0x70; // function keys F1..F24: $70..$87
inline constexpr int32_t VK_F24 = 0x87;
inline constexpr int32_t VK_NUMLOCK = 0x90;
inline constexpr int32_t VK_SCROLL = 0x91;
inline constexpr int32_t VK_LMENU = 0xA4; // the left Alt key
// Punctuation keys, named after the US layout.
inline constexpr int32_t VK_OEM_1 = 0xBA;      // ;:
inline constexpr int32_t VK_OEM_PLUS = 0xBB;   // =+
inline constexpr int32_t VK_OEM_COMMA = 0xBC;  // ,<
inline constexpr int32_t VK_OEM_MINUS = 0xBD;  // -_
inline constexpr int32_t VK_OEM_PERIOD = 0xBE; // .>
inline constexpr int32_t VK_OEM_2 = 0xBF;      // /?
inline constexpr int32_t VK_OEM_3 = 0xC0;      // `~
inline constexpr int32_t VK_OEM_4 = 0xDB;      // [{
inline constexpr int32_t VK_OEM_5 = 0xDC;      // \|
inline constexpr int32_t VK_OEM_6 = 0xDD;      // ]}
inline constexpr int32_t VK_OEM_7 = 0xDE;      // '"

// 0..9 for the top-row digit and numeric-pad keys, -1 for any other key.
int32_t KeyToDigit(int32_t key);

// The button of a mouse press or release.
enum TMouseButton : uint8_t
{
    mbLeft,
    mbRight,
    mbMiddle
};

// The modifier keys and mouse buttons held with a mouse or key event.
enum TShiftStateItem : uint8_t
{
    ssShift,
    ssAlt,
    ssCtrl,
    ssLeft,
    ssRight,
    ssMiddle,
    ssDouble
};

// A set of TShiftStateItem: TShiftState{ssShift, ssCtrl}.
class TShiftState
{
public:
    constexpr TShiftState() = default;
    constexpr TShiftState(std::initializer_list<TShiftStateItem> items)
    {
        for (TShiftStateItem item : items)
            Include(item);
    }

    constexpr bool Contains(TShiftStateItem item) const { return (bits_ & Bit(item)) != 0; }
    constexpr TShiftState& Include(TShiftStateItem item)
    {
        bits_ = static_cast<uint8_t>(bits_ | Bit(item));
        return *this;
    }
    constexpr TShiftState& Exclude(TShiftStateItem item)
    {
        bits_ = static_cast<uint8_t>(bits_ & ~Bit(item));
        return *this;
    }
    constexpr bool operator==(const TShiftState&) const = default;

private:
    static constexpr uint8_t Bit(TShiftStateItem item) { return static_cast<uint8_t>(1u << item); }
    uint8_t bits_ = 0;
};

// True when Shift holds neither Shift nor Ctrl; Alt and the buttons do not matter.
constexpr bool NoShiftCtrlHeld(TShiftState shift)
{
    return !shift.Contains(ssShift) && !shift.Contains(ssCtrl);
}

// The multiplier for one step of a value control: Ctrl and Shift 0.25, Ctrl
// alone 0.5, Shift alone 2, neither 1.
constexpr double ModifierStepFactor(bool ctrl, bool shift)
{
    if (ctrl) return shift ? 0.25 : 0.5;
    return shift ? 2.0 : 1.0;
}

} // namespace ov::vcl
