#pragma once

#include "vcl/TForm.h"

#include <array>
#include <string>
#include <vector>

class QLabel;

namespace ov {

class TXMButton;

// The button-choice box of a script: a prompt over up to twelve buttons in
// rows of four.
class TFormScriptInput : public vcl::TForm
{
public:
    explicit TFormScriptInput(QWidget* parent = nullptr);

    QLabel* LabQuestion = nullptr;
    std::array<TXMButton*, 12> Buttons{};
    int32_t ChosenIndex = -1;

    // Shows buttons 0 to N-1 with the captions.
    void SetButtons(const std::vector<std::string>& captions);
    // The prompt, and the client size that fits the buttons shown.
    void PlaceButton(const std::string& prompt, int32_t captions);

protected:
    void FormCreate() override;
    void FormKeyPress(char16_t& key) override;
};

// The caption of the button pressed; empty when the box was closed by
// Escape or its close box, or when there are no captions.
std::string InputButtonDialog(const std::string& prompt, const std::vector<std::string>& captions);

} // namespace ov
