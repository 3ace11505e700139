#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ov {

class TAstroDocument;

// The processing commands that run through modal dialogs.
class TOVMasterModalCommand
{
public:
    // The iterative deconvolution of Document (null: the active one): the
    // kernel dialog, then the deconvolution dialog on the document (its
    // duplicate when one-step operations duplicate). OK records history
    // event 12 with the dialog's text; otherwise the newest undo level a run
    // pushed comes back. Nothing while a live dialog is open.
    static void Deconvolution(TAstroDocument* document = nullptr);
    // Shows Lines in the text editor window under Caption (the GUI installs
    // the window with SetTextEditor; without one nothing is shown).
    static void TextEditor(const std::string& caption, const std::vector<std::string>& lines);
    static void
    SetTextEditor(std::function<void(const std::string&, const std::vector<std::string>&)> editor);

    // --- The macro definer (TOVMasterDefineMacro.cpp) ---
    // Edits the macro slots in the macro definer on the active document;
    // nothing when no definer window is installed.
    static void DefineMacro();
};

} // namespace ov
