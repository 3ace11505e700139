#pragma once

#include <QIcon>

namespace ov {

// The program's icon, drawn rather than read from a file so that it is there
// however the program was installed: a night sky with one bright star. The
// windows take it from the application, maximised image windows in the
// menu bar included.
QIcon ProgramIcon();

} // namespace ov
