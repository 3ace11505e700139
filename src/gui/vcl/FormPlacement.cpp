#include "vcl/Application.h"
#include "vcl/KeyCodes.h"
#include "vcl/TForm.h"
#include "vcl/UiServices.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>

#include <algorithm>

namespace ov::vcl {

namespace {

// Left (or top) of a frame From..From+Size moved as little as needed into
// the range Low..High; a frame larger than the range keeps its start there.
int32_t MovedInto(int32_t from, int32_t size, int32_t low, int32_t high)
{
    if (from + size > high) from = high - size;
    return std::max(from, low);
}

} // namespace

bool TForm::ActiveIsEdit() const
{
    const QWidget* focused = focusWidget();
    return focused != nullptr && (qobject_cast<const QLineEdit*>(focused) != nullptr ||
                                  qobject_cast<const QPlainTextEdit*>(focused) != nullptr ||
                                  qobject_cast<const QTextEdit*>(focused) != nullptr);
}

void TForm::CenterOnForm(const QWidget* other)
{
    if (other == nullptr) return;
    move(other->x() + (other->width() - width()) / 2, other->y() + (other->height() - height()) / 2);
}

void TForm::PlaceAt(int32_t left, int32_t top)
{
    if (left == 0 && top == 0) return;
    IUiServices& ui = UiServices();
    if (ui.IsKeyDown(VK_SHIFT) && ui.IsKeyDown(VK_CONTROL)) return;
    Position = poDesigned;
    move(left, top);
    const QRect frame = frameGeometry();
    const QScreen* monitor = QGuiApplication::screenAt(frame.center());
    if (monitor == nullptr) monitor = screen();
    if (monitor == nullptr) return;
    const QRect area = monitor->geometry();
    const int32_t x = MovedInto(frame.left(), frame.width(), area.left(), area.right() + 1);
    const int32_t y = MovedInto(frame.top(), frame.height(), area.top(), area.bottom() + 1);
    if (x != frame.left() || y != frame.top()) move(pos() + QPoint(x - frame.left(), y - frame.top()));
}

void TForm::FillMainMonitor()
{
    const QWidget* main = ApplicationMainWindow();
    if (main == nullptr) return;
    const QScreen* monitor = QGuiApplication::screenAt(main->frameGeometry().center());
    if (monitor == nullptr) monitor = main->screen();
    if (monitor == nullptr) return;
    setAttribute(Qt::WA_ShowWithoutActivating);
    show();
    // The window with its frame covers the monitor.
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    setGeometry(monitor->geometry().marginsRemoved(margins));
}

} // namespace ov::vcl
