#pragma once

#include <cstdint>
#include <string>

namespace ov::vcl {

// The program's message boxes, through the installed UiServices. Caption
// first, then Text. Error boxes are titled "ERROR" unless a device or window
// gives its own name.

// A box with the given MB_ flags; returns the id of the pressed button.
int32_t AppMessageBox(const std::string& caption, const std::string& text, uint32_t flags);
// OK button, error icon, task-modal, top-most.
void ShowErrorBox(const std::string& caption, const std::string& text);
// OK button, information icon, task-modal, top-most.
void ShowInfoBox(const std::string& caption, const std::string& text);
// OK button, warning icon, task-modal, top-most.
void ShowWarningBox(const std::string& caption, const std::string& text);
// OK and Cancel buttons, question icon, task-modal, top-most; IDOK (1) or
// IDCANCEL (2).
int32_t AskOkCancel(const std::string& caption, const std::string& text);
// The error box for a file that could not be written.
void ShowWriteErrorBox();
// The default beep that goes with rejected input.
void Beep();

} // namespace ov::vcl
