#include "vcl/Application.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace ov::vcl {

namespace {
// Guarded: a main window that goes away leaves null behind.
QPointer<QWidget>& MainWindow()
{
    static QPointer<QWidget> window;
    return window;
}
} // namespace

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
