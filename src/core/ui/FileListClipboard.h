#pragma once

#include <string>
#include <vector>

namespace ov {

// File lists travel between the image browser, the macro-apply window and
// the preprocessing window as clipboard text: the line "#Files", then one
// full path a line.

// "#Files" and Paths, a line each.
std::string FilesClipboardText(const std::vector<std::string>& paths);
// The lines of the clipboard text after its first one: the paths of a
// "#Files" text.
std::vector<std::string> ClipboardFileLines();

// The clipboard holds a text of at least six characters that does not begin
// with "#Files"; false for no text, a shorter one or a file list.
bool ClipboardNotFileList();
// The clipboard holds a text whose block (the text and its terminator) is 5
// to 999,999 bytes long.
bool ClipboardHasText();

} // namespace ov
