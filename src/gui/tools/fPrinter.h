#pragma once

#include "ui/TQKLang.h"
#include "vcl/TButton.h"
#include "vcl/TForm.h"
#include "vcl/TPrinterSetupDialog.h"

namespace ov {

// "Print": the confirmation the printing windows ask before they print, with
// the printer setup one click away. They print only when it returns OK.
//
//   if (EnsureFormPrinter().ShowModal() == vcl::mrOk) PrintChart(vcl::Printer());
class TFormPrinter : public vcl::TForm
{
public:
    explicit TFormPrinter(QWidget* parent = nullptr);

    vcl::TButton ButOk{this};
    vcl::TButton ButPrn{this};
    vcl::TButton ButCa{this};
    vcl::TPrinterSetupDialog PRDlg{this};
    TQKLang QKLang1{this};

protected:
    void FormCreate() override;
    void FormShow() override;
};

// The print confirmation, made on first use.
TFormPrinter& EnsureFormPrinter();

} // namespace ov
