/*
 * Gives the shared prompts their common translation, look, buttons and key handling.
 */
#include "tools/TAskPrompt.h"

#include "ui/TNumEdit.h"
#include "vcl/KeyCodes.h"
#include "vcl/TButton.h"

namespace ov {

TAskPrompt::TAskPrompt(QWidget* parent) : TForm(parent)
{
    Position = vcl::poMainFormCenter;
}

void TAskPrompt::FormCreate()
{
    QKLang1.TranslateOwner();
    PrepareLook();
}

void TAskPrompt::SetUpOkCancel(vcl::TButton& ok, vcl::TButton& cancel)
{
    ok.SetText("OK");
    ok.SetDefault(true);
    cancel.SetText("Cancel");
    cancel.ModalResult = vcl::mrCancel;
    cancel.Cancel = true;
}

// The handlers hold references to the buttons, so these must live as long as the edit can send key
// events; in TAsk1f all are members of one form.
void TAskPrompt::BindNumberKeys(TNumEdit& edit, vcl::TButton& ok, vcl::TButton& cancel)
{
    edit.OnKeyUp = [&ok](vcl::TComponent*, int32_t& key, vcl::TShiftState) {
        if (key != vcl::VK_RETURN) return;
        // Zeroing the key marks it as handled, so it has no further effect.
        key = 0;
        ok.setFocus();
        ok.Click();
    };
    edit.OnKeyDown = [&cancel](vcl::TComponent*, int32_t& key, vcl::TShiftState) {
        if (key != vcl::VK_ESCAPE) return;
        key = 0;
        cancel.setFocus();
        cancel.Click();
    };
}

} // namespace ov
