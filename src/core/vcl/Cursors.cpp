/*
 * Passes each request straight to UiServices; no nesting count or previous cursor is kept here.
 */
#include "vcl/Cursors.h"

#include "vcl/UiServices.h"

namespace ov::vcl {

void CursorDefault()
{
    UiServices().SetCursor(TCursorKind::Default);
}

void CursorWait()
{
    UiServices().SetCursor(TCursorKind::Wait);
}

void CursorAppStart()
{
    UiServices().SetCursor(TCursorKind::AppStart);
}

} // namespace ov::vcl
