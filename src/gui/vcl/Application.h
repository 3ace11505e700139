#pragma once

namespace ov::vcl {

// Handles the events waiting in the GUI thread's queue and returns. Code that
// pumps must not rely on a document or window it holds staying alive across
// the call: hold it in a QPointer or look it up again afterwards.
void ProcessMessages();

} // namespace ov::vcl
