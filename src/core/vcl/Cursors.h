#pragma once

namespace ov::vcl {

// The application-wide cursor, through the installed UiServices.

// Each window's own cursor again (normally the arrow).
void CursorDefault();
// The hourglass while the program is busy.
void CursorWait();
// The arrow with a small hourglass while work goes on in the background.
void CursorAppStart();

} // namespace ov::vcl
