/*
 * Lets the user pick one of a few captions and gives the picked caption back to the caller.
 * FormCreate makes twelve buttons up front; SetButtons then shows as many as are needed and
 * PlaceButton sizes the box to them, so both run before ShowModal. A click stores its index in
 * ChosenIndex and ends the modal loop, and InputButtonDialog turns that index back into a caption.
 */
#include "script/fScriptInput.h"

#include "script/ScriptDialogRules.h"
#include "ui/QKButton.h"
#include "ui/TranslatedText.h"

#include <QLabel>

#include <memory>

namespace ov {

namespace {

constexpr int32_t kInputButtonWidth = 109;
constexpr int32_t kInputButtonHeight = 57;
constexpr int32_t kInputDesignWidth = 486;
constexpr int32_t kInputDesignHeight = 234;

} // namespace

TFormScriptInput::TFormScriptInput(QWidget* parent) : vcl::TForm(parent)
{
    Position = vcl::poMainFormCenter;
    KeyPreview = true;
}

void TFormScriptInput::FormCreate()
{
    SetText(TranslatedText("Input"));
    setFixedSize(kInputDesignWidth, kInputDesignHeight);
    LabQuestion = new QLabel(this);
    LabQuestion->move(8, 8);
    for (int32_t i = 0; i < 12; ++i) {
        auto* button = new TXMButton(this);
        button->setGeometry(InputButtonLeft(i), InputButtonTop(i), kInputButtonWidth, kInputButtonHeight);
        // The index is captured by value, because the loop variable is gone by the time a button
        // is clicked.
        button->OnClick = [this, i](vcl::TComponent*) {
            ChosenIndex = i;
            SetModalResult(vcl::mrOk);
        };
        Buttons[static_cast<size_t>(i)] = button;
    }
    PrepareLook();
}

void TFormScriptInput::FormKeyPress(char16_t& key)
{
    if (key != 27) return;
    key = 0;
    SetModalResult(vcl::mrCancel);
}

void TFormScriptInput::SetButtons(const std::vector<std::string>& captions)
{
    // Visits all twelve buttons, so those beyond the new list are hidden; captions after the
    // twelfth are ignored.
    for (size_t i = 0; i < Buttons.size(); ++i) {
        Buttons[i]->setVisible(i < captions.size());
        if (i < captions.size()) Buttons[i]->SetText(QString::fromStdString(captions[i]));
    }
}

void TFormScriptInput::PlaceButton(const std::string& prompt, int32_t captions)
{
    LabQuestion->setText(QString::fromStdString(prompt));
    // The label takes its new size first, since its width goes into the size of the box.
    LabQuestion->adjustSize();
    const TInputButtonSize size = InputButtonDialogSize(captions, width(), LabQuestion->width());
    setFixedSize(size.Width, size.Height);
}

std::string InputButtonDialog(const std::string& prompt, const std::vector<std::string>& captions)
{
    if (captions.empty()) return {};
    const std::unique_ptr<TFormScriptInput> dialog(vcl::CreateForm<TFormScriptInput>());
    // With 15 captions only the first 12 get buttons, and count also bounds the index checked
    // below.
    const size_t count = std::min<size_t>(captions.size(), 12);
    dialog->SetButtons(
        std::vector<std::string>(captions.begin(), captions.begin() + static_cast<std::ptrdiff_t>(count)));
    dialog->PlaceButton(prompt, static_cast<int32_t>(count));
    if (dialog->ShowModal() != vcl::mrOk || dialog->ChosenIndex < 0 ||
        dialog->ChosenIndex >= static_cast<int32_t>(count))
        return {};
    return captions[static_cast<size_t>(dialog->ChosenIndex)];
}

} // namespace ov
