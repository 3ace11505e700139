/*
 * Every box goes through AppMessageBox to the installed UiServices; the helpers with a fixed style
 * differ in icon and buttons, and AskOkCancel alone of them passes the answer back.
 */
#include "vcl/MessageBoxes.h"

#include "vcl/UiServices.h"

namespace ov::vcl {

namespace {

// Added by the helpers, not by AppMessageBox, so a direct caller must include these bits itself to
// get the same behaviour.
constexpr uint32_t kTopTaskModal = MB_TASKMODAL | MB_TOPMOST;

} // namespace

int32_t AppMessageBox(const std::string& caption, const std::string& text, uint32_t flags)
{
    return UiServices().MessageBox(caption, text, flags);
}

void ShowErrorBox(const std::string& caption, const std::string& text)
{
    AppMessageBox(caption, text, MB_OK | MB_ICONERROR | kTopTaskModal);
}

void ShowInfoBox(const std::string& caption, const std::string& text)
{
    AppMessageBox(caption, text, MB_OK | MB_ICONINFORMATION | kTopTaskModal);
}

void ShowWarningBox(const std::string& caption, const std::string& text)
{
    AppMessageBox(caption, text, MB_OK | MB_ICONWARNING | kTopTaskModal);
}

int32_t AskOkCancel(const std::string& caption, const std::string& text)
{
    return AppMessageBox(caption, text, MB_OKCANCEL | MB_ICONQUESTION | kTopTaskModal);
}

void ShowWriteErrorBox()
{
    ShowErrorBox("ERROR", "Cannot write file to disk");
}

void Beep()
{
    UiServices().Beep();
}

} // namespace ov::vcl
