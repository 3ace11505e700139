#pragma once

namespace ov {

// The font, colours and style every window of the program is shown with,
// set once the application exists and before any window is made: the
// program itself, its window walks and the tests that measure its windows
// as a desktop shows them take the same.
void ApplyProgramLooks();

} // namespace ov
