/*
 * Holds the three hand-over globals, which start null and go back to null together in
 * ClearPendingPlugin.
 */
#include "app/plugins/PluginPending.h"

namespace ov {

TAstroDocument* PendingPluginDocument = nullptr;
pi_process_t PendingPluginProcess = nullptr;
pi_event_t PendingPluginEvent = nullptr;

void ClearPendingPlugin()
{
    PendingPluginDocument = nullptr;
    PendingPluginProcess = nullptr;
    PendingPluginEvent = nullptr;
}

} // namespace ov
