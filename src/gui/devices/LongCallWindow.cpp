/*
 * Gives a long device call a modal window with a Stop button, and keeps the GUI running meanwhile.
 * Begin builds the window and pushes it on a stack, Pump runs the event loop and answers whether
 * Stop was asked, and End removes the newest window. The stack lets a call begun from within
 * another's Pump have its own window and flag. Begin and End must therefore be paired, the last
 * begun ending first.
 */
#include "devices/LongCallWindow.h"

#include "devices/AscomDriver.h"
#include "vcl/Application.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace ov {

namespace {

struct TLongCallWindow
{
    // Turns null if the main window, its parent, destroys the dialog first; End then deletes null,
    // which does nothing.
    QPointer<QDialog> Dialog;
    // Shared with the dialog's handlers, which hold their own reference to the flag.
    std::shared_ptr<std::atomic<bool>> Stop = std::make_shared<std::atomic<bool>>(false);
};

std::vector<TLongCallWindow>& LongCallWindows()
{
    static std::vector<TLongCallWindow> windows;
    return windows;
}

} // namespace

void InstallLongCallWait()
{
    TLongCallWait wait;
    wait.Begin = [](const std::string& state) {
        TLongCallWindow window;
        auto* dialog = new QDialog(vcl::ApplicationMainWindow());
        dialog->setWindowTitle("Device");
        auto* layout = new QVBoxLayout(dialog);
        layout->addWidget(new QLabel(QString::fromStdString(state), dialog));
        auto* stop = new QPushButton("Stop", dialog);
        layout->addWidget(stop);
        const std::shared_ptr<std::atomic<bool>> flag = window.Stop;
        QObject::connect(stop, &QPushButton::clicked, dialog, [flag] { flag->store(true); });
        // Escape, the close button and a termination request all stop it.
        QObject::connect(dialog, &QDialog::rejected, dialog, [flag] { flag->store(true); });
        dialog->setModal(true);
        dialog->show();
        window.Dialog = dialog;
        LongCallWindows().push_back(std::move(window));
    };
    wait.Pump = [] {
        // User input is let in here, or Stop could not be clicked.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return !LongCallWindows().empty() && LongCallWindows().back().Stop->load();
    };
    wait.End = [] {
        if (LongCallWindows().empty()) return;
        delete LongCallWindows().back().Dialog.data();
        LongCallWindows().pop_back();
    };
    // Timers and painting go on; clicks and keys wait for the call's end.
    wait.Idle = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20); };
    SetLongCallWait(std::move(wait));
}

} // namespace ov
