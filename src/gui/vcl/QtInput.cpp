#include "vcl/QtInput.h"

#include <algorithm>
#include <iterator>

namespace ov::vcl {

namespace {

struct TKeyPair
{
    int QtKey;
    int32_t Vk;
};

constexpr TKeyPair kNamedKeys[] = {
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Menu, VK_APPS},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    // Shifted digits of the US layout.
    {Qt::Key_Exclam, VK_0 + 1},
    {Qt::Key_At, VK_0 + 2},
    {Qt::Key_NumberSign, VK_0 + 3},
    {Qt::Key_Dollar, VK_0 + 4},
    {Qt::Key_Percent, VK_0 + 5},
    {Qt::Key_AsciiCircum, VK_0 + 6},
    {Qt::Key_Ampersand, VK_0 + 7},
    {Qt::Key_ParenLeft, VK_0 + 9},
    {Qt::Key_ParenRight, VK_0},
    // Punctuation keys.
    {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
};

// Keys that name a numeric-pad key with the keypad modifier and another key
// without it.
struct TPadKey
{
    int QtKey;
    int32_t PadVk;
    int32_t MainVk;
};

constexpr TPadKey kPadKeys[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY, VK_0 + 8},  {Qt::Key_Plus, VK_ADD, VK_OEM_PLUS},
    {Qt::Key_Minus, VK_SUBTRACT, VK_OEM_MINUS}, {Qt::Key_Period, VK_DECIMAL, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_DIVIDE, VK_OEM_2},
};

} // namespace

int32_t VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return (keypad ? VK_NUMPAD0 : VK_0) + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return VK_A + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + (qtKey - Qt::Key_F1);
    const auto* pad = std::find_if(std::begin(kPadKeys), std::end(kPadKeys),
                                   [qtKey](const TPadKey& p) { return p.QtKey == qtKey; });
    if (pad != std::end(kPadKeys)) return keypad ? pad->PadVk : pad->MainVk;
    const auto* named = std::find_if(std::begin(kNamedKeys), std::end(kNamedKeys),
                                     [qtKey](const TKeyPair& p) { return p.QtKey == qtKey; });
    return named == std::end(kNamedKeys) ? 0 : named->Vk;
}

int32_t VirtualKeyOf(const QKeyEvent& event)
{
    return VirtualKeyOf(event.key(), event.modifiers());
}

char16_t KeyCharOf(const QKeyEvent& event)
{
    const QString text = event.text();
    return text.isEmpty() ? u'\0' : static_cast<char16_t>(text.at(0).unicode());
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState shift;
    if (modifiers.testFlag(Qt::ShiftModifier)) shift.Include(ssShift);
    if (modifiers.testFlag(Qt::ControlModifier)) shift.Include(ssCtrl);
    if (modifiers.testFlag(Qt::AltModifier)) shift.Include(ssAlt);
    if (buttons.testFlag(Qt::LeftButton)) shift.Include(ssLeft);
    if (buttons.testFlag(Qt::RightButton)) shift.Include(ssRight);
    if (buttons.testFlag(Qt::MiddleButton)) shift.Include(ssMiddle);
    return shift;
}

bool MouseButtonOf(Qt::MouseButton button, TMouseButton& result)
{
    switch (button) {
    case Qt::LeftButton:
        result = mbLeft;
        return true;
    case Qt::RightButton:
        result = mbRight;
        return true;
    case Qt::MiddleButton:
        result = mbMiddle;
        return true;
    default:
        return false;
    }
}

bool NoShiftCtrlAlt(const QKeyEvent& event)
{
    return (event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
}

} // namespace ov::vcl
