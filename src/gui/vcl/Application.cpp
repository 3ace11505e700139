#include "vcl/Application.h"

#include "vcl/MessageBoxes.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <exception>

namespace ov::vcl {

namespace {
// Guarded: a main window that goes away leaves null behind.
QPointer<QWidget>& MainWindow()
{
    static QPointer<QWidget> window;
    return window;
}
} // namespace

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowErrorBox("ERROR", error.what());
    } catch (...) {
        ShowErrorBox("ERROR", "Unknown error");
    }
    return false;
}

void ProcessMessages()
{
    QCoreApplication::processEvents();
}

QWidget* ApplicationMainWindow()
{
    return MainWindow().data();
}

void SetApplicationMainWindow(QWidget* window)
{
    MainWindow() = window;
}

} // namespace ov::vcl
