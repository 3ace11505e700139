/*
 * Asks a three-button question in one modal window that is reused from call to call.
 * AskThreeButtons fills in the texts, clears Result and shows the window; a button press stores
 * its number in Result and ends the modal loop with mrOk, which is how the caller tells an answer
 * from a plain close. The window is held through a QPointer, so its deletion by the owner or by
 * ReleaseAskThreeButtons leads to a new one at the next question.
 */
#include "preprocessing/AskThreeButtons.h"

#include "vcl/Application.h"

#include <QPointer>

namespace ov {

TAskThreeButtons::TAskThreeButtons(QWidget* parent) : TForm(parent)
{
    SetCaption("Preprocessing");
    Position = vcl::poMainFormCenter;
    LabMsg.setGeometry(16, 14, 330, 40);
    LabMsg.setWordWrap(true);
    const std::pair<TXMButton*, const char*> buttons[] = {
        {&But1, "Accept all"}, {&But2, "Skip"}, {&But3, "Stop"}};
    int32_t left = 16;
    int32_t tag = 1;
    for (const auto& [button, text] : buttons) {
        button->SetText(text);
        button->setGeometry(left, 64, 100, 28);
        // The tag is captured by value, so each button keeps its own number: 1 at x = 16, 2 at
        // 131, 3 at 246.
        button->OnClick = [this, tag](vcl::TComponent*) { ButClick(tag); };
        left += 115;
        ++tag;
    }
    setFixedSize(362, 106);
}

void TAskThreeButtons::FormCreate()
{
    QKLang1.TranslateOwner();
    PrepareLook(true, true);
}

void TAskThreeButtons::ButClick(int32_t tag)
{
    Result = tag;
    SetModalResult(vcl::mrOk);
}

namespace {

QPointer<TAskThreeButtons>& AskThreeButtonsInstance()
{
    static QPointer<TAskThreeButtons> form;
    return form;
}

} // namespace

TAskThreeButtons& AskThreeButtonsForm()
{
    // Made on the first question and kept, owned by the main window: later
    // questions keep the captions an earlier one gave.
    if (!AskThreeButtonsInstance())
        AskThreeButtonsInstance() = vcl::CreateForm<TAskThreeButtons>(vcl::ApplicationMainWindow());
    return *AskThreeButtonsInstance();
}

void ReleaseAskThreeButtons()
{
    // Deleting the form clears the QPointer by itself, and with no form made this deletes null,
    // which does nothing.
    delete AskThreeButtonsInstance().data();
}

int32_t AskThreeButtons(const std::string& caption, const std::string& message, const std::string& text1,
                        const std::string& text2, const std::string& text3)
{
    TAskThreeButtons& form = AskThreeButtonsForm();
    form.SetCaption(QString::fromStdString(caption));
    form.LabMsg.SetText(QString::fromStdString(message));
    if (!text1.empty() && !text2.empty() && !text3.empty()) {
        form.But1.SetText(QString::fromStdString(text1));
        form.But2.SetText(QString::fromStdString(text2));
        form.But3.SetText(QString::fromStdString(text3));
    }
    form.Result = 0;
    if (form.ShowModal() != vcl::mrOk) return 0;
    return form.Result;
}

} // namespace ov
