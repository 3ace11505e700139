#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ov {

// The processing commands that run through modal dialogs.
class TOVMasterModalCommand
{
public:
    // Shows Lines in the text editor window under Caption (the GUI installs
    // the window with SetTextEditor; without one nothing is shown).
    static void TextEditor(const std::string& caption, const std::vector<std::string>& lines);
    static void
    SetTextEditor(std::function<void(const std::string&, const std::vector<std::string>&)> editor);
};

} // namespace ov
