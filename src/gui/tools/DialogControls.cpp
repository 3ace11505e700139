/*
 * Sets up number fields, rows and the button bar of parameter dialogs by plain pixel arithmetic,
 * keeping no state between calls.
 */
#include "tools/DialogControls.h"

#include "app/HelpTopics.h"

#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "vcl/TForm.h"

namespace ov {

void SetUpNumEdit(TNumEdit& edit, double minimum, double maximum, double increment, double errValue,
                  bool whole, int32_t decimals)
{
    edit.MinValue = minimum;
    edit.MaxValue = maximum;
    edit.Increment = increment;
    edit.ErrValue = errValue;
    edit.AlwaysInteger = whole;
    edit.SetDecimals(decimals);
}

void PlaceRowControl(QWidget& widget, int32_t left, int32_t row, int32_t rowHeight, int32_t width)
{
    // Row 2 with a row height of 26 starts at 8 + 52 = 60 and is 22 high.
    widget.setGeometry(left, 8 + row * rowHeight, width, rowHeight - 4);
}

void PlaceDialogButtons(vcl::TForm& form, TXMButton& ok, TXMButton& cancel, TXMButton& help, int32_t top,
                        int32_t width)
{
    constexpr int32_t kButtonHeight = 26;
    help.SetText("Help");
    help.SetBitmapKind(TBitmapKind::bkHelp);
    // The help context is read at the click, so the form may set it after this call; the form is
    // held by reference and must outlive the button.
    help.OnClick = [&form](vcl::TComponent*) { ShowHelpContext(form.HelpContext); };
    help.setGeometry(8, top, 70, kButtonHeight);
    ok.SetText("OK");
    ok.SetDefault(true);
    // At a width of 300, OK spans 136 to 210 and Cancel 216 to 292, which leaves a margin of 8.
    ok.setGeometry(width - 164, top, 74, kButtonHeight);
    cancel.SetText("Cancel");
    cancel.Cancel = true;
    cancel.ModalResult = vcl::mrCancel;
    cancel.setGeometry(width - 84, top, 76, kButtonHeight);
    form.Position = vcl::poMainFormCenter;
    form.setFixedSize(width, top + kButtonHeight + 8);
}

} // namespace ov
