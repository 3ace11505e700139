#pragma once

namespace ov {

// Puts in place the factories through which the live-filter launchers make
// their dialogs (SetLiveDialogFactory): each dialog made with no Qt parent
// and freed when it closes. Called once at program start.
void InstallLiveDialogs();

} // namespace ov
