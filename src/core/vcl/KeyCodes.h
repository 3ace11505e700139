#pragma once

#include <cstdint>
#include <initializer_list>

namespace ov::vcl {

// Windows virtual-key numbers: keys of events and of the key-state query keep
// them on every platform.
inline constexpr int32_t VK_SHIFT = 0x10;
inline constexpr int32_t VK_CONTROL = 0x11;
inline constexpr int32_t VK_MENU = 0x12; // Alt
inline constexpr int32_t VK_0 = 0x30;    // top-row digits 0..9: $30..$39
inline constexpr int32_t VK_9 = 0x39;
inline constexpr int32_t VK_NUMPAD0 = 0x60; // numeric pad 0..9: $60..$69
inline constexpr int32_t VK_NUMPAD9 = 0x69;

// 0..9 for the top-row digit and numeric-pad keys, -1 for any other key.
int32_t KeyToDigit(int32_t key);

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
