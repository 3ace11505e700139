#pragma once

namespace ov {

// Installs the window of a device call that takes long (a park, a slew the
// mount answers only at its end, a connect): what it does, and Stop. It is
// modal, so the rest of the program waits for the device but keeps drawing
// and takes a termination request. Any other device call made on the GUI
// thread runs on a worker as well: for its first second the windows draw and
// their timers run, clicks and keys wait; after that it shows this window.
void InstallLongCallWait();

} // namespace ov
