#pragma once

#include <QApplication>

class QWidget;

namespace ov::vcl {

// The program's application object: an exception that leaves an event
// handler, a timer or a menu action is caught before it reaches the event
// loop and shown in the "ERROR" box; the program goes on. While it exists,
// calls that worker threads queue for the main thread (vcl::QueueOnMainThread)
// run in its event loop.
class TApplication : public QApplication
{
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;
};

// Handles the events waiting in the GUI thread's queue and returns. Code that
// pumps must not rely on a document or window it holds staying alive across
// the call: hold it in a QPointer or look it up again afterwards.
void ProcessMessages();

// Closes the open menus, then the open modal boxes and dialogs, the top one
// first, as their Cancel does: a box without Cancel takes its No, Abort or
// only button, a form its ModalResult mrCancel (its FormCloseQuery may
// refuse, and the forms below it wait). Each box's own loop returns once
// control is back in it.
void CancelModalWindows();

// The program's main window, which forms placed at poMainFormCenter centre
// on; null while there is none.
QWidget* ApplicationMainWindow();
void SetApplicationMainWindow(QWidget* window);

} // namespace ov::vcl
