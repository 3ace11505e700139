#pragma once

#include "ui/QKButton.h"
#include "ui/TQKLang.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"

#include <cstdint>
#include <string>

namespace ov {

// A question with three answers ("Accept all", "Skip", "Stop" unless given
// others); the result is the Tag of the button pressed, 0 when the window
// was closed otherwise.
class TAskThreeButtons : public vcl::TForm
{
public:
    explicit TAskThreeButtons(QWidget* parent = nullptr);

    vcl::TLabel LabMsg{this};
    TXMButton But1{this};
    TXMButton But2{this};
    TXMButton But3{this};
    TQKLang QKLang1{this};

    int32_t Result = 0;

    void ButClick(int32_t tag);

protected:
    void FormCreate() override;
    void FormShow() override { Result = 0; }
};

// Asks the question captioned Caption; the three texts replace the buttons'
// captions only when all three are given. 1, 2 or 3 for the button pressed,
// 0 when the window was closed otherwise.
int32_t AskThreeButtons(const std::string& caption, const std::string& message, const std::string& text1,
                        const std::string& text2, const std::string& text3);
// The question's window, made on the first call (tests read its buttons).
TAskThreeButtons& AskThreeButtonsForm();
// Frees it (tests start afresh).
void ReleaseAskThreeButtons();

} // namespace ov
