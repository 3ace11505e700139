#pragma once

namespace ov::vcl {

// The application-wide cursor, through the installed UiServices.

// Each window's own cursor again (normally the arrow).
void CursorDefault();
// The hourglass while the program is busy.
void CursorWait();
// The arrow with a small hourglass while work goes on in the background.
void CursorAppStart();

// The hourglass while the object lives: the normal cursor comes back however
// the work ends.
class THourglass
{
public:
    THourglass() { CursorWait(); }
    ~THourglass() { CursorDefault(); }
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;
};

} // namespace ov::vcl
