/*
 * A small confirmation dialog: OK and Cancel close it through their modal results, and the caller
 * prints or not by the result.
 */
#include "tools/fPrinter.h"

#include "vcl/FormRegistry.h"

#include <QIcon>

namespace ov {

TFormPrinter& EnsureFormPrinter()
{
    if (TFormPrinter* form = vcl::FindForm<TFormPrinter>()) return *form;
    return *vcl::CreateForm<TFormPrinter>(nullptr);
}

TFormPrinter::TFormPrinter(QWidget* parent) : TForm(parent)
{
    Position = vcl::poMainFormCenter;
    vcl::TForm::SetCaption("Print");
    ButOk.setGeometry(12, 16, 80, 26);
    ButPrn.setGeometry(100, 16, 80, 26);
    ButCa.setGeometry(188, 16, 80, 26);
    ButOk.SetText("OK");
    ButOk.SetDefault(true);
    ButOk.ModalResult = vcl::mrOk;
    ButPrn.SetText("Setup");
    ButPrn.setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
    // This button has no ModalResult, so the dialog stays open after the setup and the user still
    // has to choose OK or Cancel.
    ButPrn.OnClick = [this](vcl::TComponent*) { PRDlg.Execute(); };
    ButCa.SetText("Cancel");
    ButCa.ModalResult = vcl::mrCancel;
    ButCa.Cancel = true;
    setFixedSize(280, 58);
}

void TFormPrinter::FormCreate()
{
    QKLang1.TranslateOwner();
    PrepareLook();
}

void TFormPrinter::FormShow()
{
    ButOk.setFocus();
}

} // namespace ov
