#pragma once

#include <cstdint>
#include <string>

namespace ov {

// The help of the program's windows: one page per help context in the
// "Help" folder beside the program, opened with the desktop's browser
// through the UI services.

// ProgramFolder + "Help/" + the context number + ".html".
std::string HelpContextAddress(int32_t context);
// Opens the page of Context; false when nothing could open it.
bool ShowHelpContext(int32_t context);

} // namespace ov
