#pragma once

namespace ov {

// The two calls that report the end of a long image operation to the wait
// window through the image-progress hook (ImageProgress).

// Reports completion (1 of 1) and leaves the wait window as it is; true unless
// the user cancelled. Plane drivers return this answer.
bool ProgressHookFull();

// Reports completion and closes the wait window when it is shown. Operations
// that process several planes call it once at their very end; it never removes
// the hook, which belongs to the main window.
void ProgressHookClear();

} // namespace ov
