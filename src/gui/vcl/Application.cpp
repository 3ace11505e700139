#include "vcl/Application.h"

#include "vcl/MessageBoxes.h"
#include "vcl/TForm.h"
#include "vcl/ThreadQueue.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <vector>

namespace ov::vcl {

namespace {
// Guarded: a main window that goes away leaves null behind.
QPointer<QWidget>& MainWindow()
{
    static QPointer<QWidget> window;
    return window;
}
} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Posting a queued call to the application object wakes its loop from any
    // thread; the loop then runs everything queued so far.
    SetSynchronizeWakeUp([this] {
        QMetaObject::invokeMethod(
            this, [] { CheckSynchronize(); }, Qt::QueuedConnection);
    });
}

TApplication::~TApplication()
{
    SetSynchronizeWakeUp({});
}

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

namespace {

// The button of a box that says no: Cancel or Abort, else No, else the
// box's own escape button (an OK alone).
QAbstractButton* BoxRefusingButton(QMessageBox& box)
{
    for (const QMessageBox::ButtonRole role : {QMessageBox::RejectRole, QMessageBox::NoRole})
        for (QAbstractButton* button : box.buttons())
            if (box.buttonRole(button) == role) return button;
    if (box.escapeButton() != nullptr) return box.escapeButton();
    return box.buttons().size() == 1 ? box.buttons().front() : nullptr;
}

void CancelOneModal(QWidget& modal)
{
    if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
        if (QAbstractButton* button = BoxRefusingButton(*box)) {
            button->click();
            return;
        }
    }
    // A form takes mrCancel from its close; other dialogs are rejected.
    if (dynamic_cast<TForm*>(&modal) == nullptr)
        if (auto* dialog = qobject_cast<QDialog*>(&modal)) {
            dialog->reject();
            return;
        }
    modal.close();
}

} // namespace

void CancelModalWindows()
{
    std::vector<QPointer<QWidget>> tried;
    // Open menus first: they lie above everything and run loops of their own.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (std::find(tried.begin(), tried.end(), popup) != tried.end()) return;
        tried.emplace_back(popup);
        popup->close();
    }
    while (QWidget* modal = QApplication::activeModalWidget()) {
        // A form that waits for its loop, or refuses, stays the top one.
        if (std::find(tried.begin(), tried.end(), modal) != tried.end()) return;
        tried.emplace_back(modal);
        CancelOneModal(*modal);
    }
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
