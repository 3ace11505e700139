#pragma once

#include <functional>

namespace ov {

// Handles the events waiting in the GUI thread's queue (the GUI installs the
// pump; without one nothing happens). Whoever pumps re-checks its documents
// with a TDocumentWatch afterwards.
void PumpMessages();
void SetMessagePump(std::function<void()> pump);

} // namespace ov
