#pragma once

#include "vcl/UiServices.h"

#include <QMessageBox>

#include <memory>
#include <string>

namespace ov::vcl {

// The box TQtUiServices::MessageBox shows, configured but not yet shown:
// Caption as window title, Text as plain text, buttons and icon from the MB_
// flags with the first button as default, application-modal, and above other
// windows for MB_TOPMOST.
std::unique_ptr<QMessageBox> CreateMessageBox(const std::string& caption, const std::string& text,
                                              uint32_t flags);

// The Windows button id of a standard button; 0 for buttons without one.
int32_t ButtonIdOf(QMessageBox::StandardButton button);

// Whether Modifiers hold the key with the virtual-key number (VK_SHIFT,
// VK_CONTROL, VK_MENU); false for every other key.
bool ModifiersHoldKey(Qt::KeyboardModifiers modifiers, int32_t virtualKey);

// The services on Qt Widgets; needs a QApplication.
class TQtUiServices : public IUiServices
{
public:
    TQtUiServices() = default;
    TQtUiServices(const TQtUiServices&) = delete;
    TQtUiServices& operator=(const TQtUiServices&) = delete;
    ~TQtUiServices() override;

    int32_t MessageBox(const std::string& caption, const std::string& text, uint32_t flags) override;
    // Wait and AppStart put an application override cursor in place; Default
    // removes it, so every widget shows its own cursor again.
    void SetCursor(TCursorKind kind) override;
    bool IsKeyDown(int32_t virtualKey) override;
    void Beep() override;

private:
    bool overriding_ = false;
};

} // namespace ov::vcl
