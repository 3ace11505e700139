#pragma once

class QWidget;

namespace ov::vcl {

// Handles the events waiting in the GUI thread's queue and returns. Code that
// pumps must not rely on a document or window it holds staying alive across
// the call: hold it in a QPointer or look it up again afterwards.
void ProcessMessages();

// The program's main window, which forms placed at poMainFormCenter centre
// on; null while there is none.
QWidget* ApplicationMainWindow();
void SetApplicationMainWindow(QWidget* window);

} // namespace ov::vcl
