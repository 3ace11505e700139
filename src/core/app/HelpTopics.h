#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ov {

// The help of the program's windows: one page per help context in the
// "Help" folder beside the program, shown in the program's help window when
// one is installed, else opened with the desktop's browser through the UI
// services.

// ProgramFolder + "Help/": the folder of the help's pages.
std::string HelpFolder();
// HelpFolder() + the context number + ".html".
std::string HelpContextAddress(int32_t context);
// Opens the page of Context; false when nothing could open it. A page that
// is missing opens the table of contents instead; with that missing too, the
// "ERROR" box names the page asked for.
bool ShowHelpContext(int32_t context);
// The window that shows a help page (its path) and answers whether it did;
// an empty function gives the pages back to the desktop's browser.
void SetHelpViewer(std::function<bool(const std::string& path)> viewer);

// The help's table of contents ("Help/index.html") and its keyword index
// ("Help/keywords.html"), with the same fallback.
bool ShowHelpContents();
bool ShowHelpIndex();

// The application's help requests: the keyword index, or the page of a help
// context.
inline constexpr uint16_t HelpCommandContext = 1;
inline constexpr int64_t HelpDataIndex = 2;

// What the main window does with a help request: Data 2 opens the index;
// the context command opens the page of context Data, where 0 (the "Help
// topics" key) first asks ContextUnderMouse. A context that is still not a
// page (0, or -1 for nothing known under the mouse) opens the table of
// contents, so F1 over an empty place still leads somewhere. Other commands
// are left alone. True when a page was asked for.
bool HelpHandler(uint16_t command, int64_t data, const std::function<int32_t()>& contextUnderMouse);

} // namespace ov
