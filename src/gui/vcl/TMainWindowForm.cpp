/*
 * Turns the main window's show and close events into the form's hooks.
 */
#include "vcl/TMainWindowForm.h"

#include <QCloseEvent>
#include <QShowEvent>

namespace ov::vcl {

TMainWindowForm::TMainWindowForm(QWidget* parent)
    : QMainWindow(parent), TCustomForm(static_cast<QWidget&>(*this))
{
}

void TMainWindowForm::Show()
{
    show();
    raise();
    activateWindow();
}

void TMainWindowForm::showEvent(QShowEvent* event)
{
    // The window system's own shows, such as a restore after minimising, run no hooks.
    if (!event->spontaneous()) ShowHooks();
    QMainWindow::showEvent(event);
}

void TMainWindowForm::closeEvent(QCloseEvent* event)
{
    CloseHooks(*event);
}

} // namespace ov::vcl
