#pragma once

namespace ov {

// Puts in place the factories through which the live-filter launchers make
// their dialogs (SetLiveDialogFactory): each dialog made with no Qt parent
// and freed when it closes; and the modal dialogs that ask an operation's
// parameters for the filter manager. Called once at program start.
void InstallLiveDialogs();

} // namespace ov
