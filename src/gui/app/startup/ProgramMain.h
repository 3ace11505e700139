#pragma once

namespace ov {

// The program: decides with the other running instances whether to start at
// all (a file is handed to a running instance and this process ends), then
// the splash, the main window and the shared windows, and the event loop
// until the main window closes. SIGTERM closes the main window as the user
// would. Returns the process's exit code.
int ProgramMain(int argc, char** argv);

} // namespace ov
