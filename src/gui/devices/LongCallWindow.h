#pragma once

namespace ov {

// Installs the window of a device call that takes long (a park, a slew the
// mount answers only at its end, a connect): what it does, and Stop. It is
// modal, so the rest of the program waits for the device but keeps drawing
// and takes a termination request.
void InstallLongCallWait();

} // namespace ov
