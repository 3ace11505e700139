/*
 * Turns virtual key codes into Qt key events and sends them to the widget that has the focus.
 * KeyDown and KeyUp keep track of Ctrl and Alt in held_, and Deliver adds them to each event, so a
 * modifier pressed on a sink stays in force until it is released on the same sink.
 * SendKeyTextToFocus makes a new sink for each call, so no modifier carries over to the next text.
 */
#include "atlas/QtKeySink.h"

#include "vcl/KeyCodes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace ov {

namespace {

struct TQtKey
{
    int32_t VirtualKey;
    int QtKey;
    const char* Text;
};

constexpr TQtKey kQtKeys[] = {
    {vcl::VK_CONTROL, Qt::Key_Control, ""}, {vcl::VK_LMENU, Qt::Key_Alt, ""},
    {vcl::VK_RETURN, Qt::Key_Return, "\r"}, {vcl::VK_SPACE, Qt::Key_Space, " "},
    {vcl::VK_TAB, Qt::Key_Tab, "\t"},       {vcl::VK_DOWN, Qt::Key_Down, ""},
    {vcl::VK_UP, Qt::Key_Up, ""},           {vcl::VK_LEFT, Qt::Key_Left, ""},
    {vcl::VK_RIGHT, Qt::Key_Right, ""},     {vcl::VK_ADD, Qt::Key_Plus, "+"},
    {vcl::VK_SUBTRACT, Qt::Key_Minus, "-"}, {vcl::VK_DIVIDE, Qt::Key_Slash, "/"},
    {vcl::VK_DECIMAL, Qt::Key_Period, "."}, {vcl::VK_ESCAPE, Qt::Key_Escape, "\x1b"},
    {vcl::VK_HOME, Qt::Key_Home, ""},       {vcl::VK_END, Qt::Key_End, ""},
    {vcl::VK_INSERT, Qt::Key_Insert, ""},   {vcl::VK_BACK, Qt::Key_Backspace, "\b"},
    {vcl::VK_DELETE, Qt::Key_Delete, ""},   {vcl::VK_PRIOR, Qt::Key_PageUp, ""},
    {vcl::VK_NEXT, Qt::Key_PageDown, ""},
};

bool IsKeypadKey(int32_t key)
{
    return key == vcl::VK_ADD || key == vcl::VK_SUBTRACT || key == vcl::VK_DIVIDE || key == vcl::VK_DECIMAL;
}

} // namespace

void TQtKeySink::KeyDown(int32_t key)
{
    // The modifier is recorded after its own press is sent, and KeyUp drops it before sending the
    // release, so neither event carries the key's own modifier.
    Deliver(key, true);
    if (key == vcl::VK_CONTROL) held_ |= Qt::ControlModifier;
    if (key == vcl::VK_LMENU) held_ |= Qt::AltModifier;
}

void TQtKeySink::KeyUp(int32_t key)
{
    if (key == vcl::VK_CONTROL) held_ &= ~Qt::KeyboardModifiers(Qt::ControlModifier);
    if (key == vcl::VK_LMENU) held_ &= ~Qt::KeyboardModifiers(Qt::AltModifier);
    Deliver(key, false);
}

void TQtKeySink::Deliver(int32_t key, bool down)
{
    // The focus is looked up for every key, so keys after a Tab go to the widget it moved to.
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr) return;
    int qtKey = 0;
    QString text;
    if (key >= vcl::VK_F1 && key < vcl::VK_F1 + 12) {
        qtKey = Qt::Key_F1 + (key - vcl::VK_F1);
    } else if (key >= '0' && key <= 'Z') {
        // Qt numbers these keys by their characters, as the virtual keys do.
        qtKey = key;
        // Letters arrive as capitals: 'A' (65) becomes 'a' (97), while digits stay as they are.
        text = QChar(key >= 'A' ? key - 'A' + 'a' : key);
    } else {
        for (const TQtKey& k : kQtKeys)
            if (k.VirtualKey == key) {
                qtKey = k.QtKey;
                text = QString::fromLatin1(k.Text);
            }
    }
    // Keys with no Qt counterpart here are dropped.
    if (qtKey == 0) return;
    if ((held_ & (Qt::ControlModifier | Qt::AltModifier)) != 0) text.clear();
    const Qt::KeyboardModifiers modifiers = held_ | (IsKeypadKey(key) ? Qt::KeypadModifier : Qt::NoModifier);
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, modifiers, text);
    QApplication::sendEvent(target, &event);
}

bool SendKeyTextToFocus(std::string_view text)
{
    TQtKeySink sink;
    return SendKeyText(text, sink);
}

} // namespace ov
