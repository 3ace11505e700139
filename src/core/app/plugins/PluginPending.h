#pragma once

#include "app/plugins/ImagePluginAbi.h"

namespace ov {

class TAstroDocument;

// The hand-over from the run of a dialog plug-in to its parameter dialog:
// the run fills them just before it calls pi_dialog; the first dialog set-up
// inside it takes them over and clears them. Empty between runs.
extern TAstroDocument* PendingPluginDocument;
extern pi_process_t PendingPluginProcess;
extern pi_event_t PendingPluginEvent;

// Empties the three (also after a run whose plug-in showed no dialog).
void ClearPendingPlugin();

} // namespace ov
