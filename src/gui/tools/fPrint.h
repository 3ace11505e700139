#pragma once

#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TComboBox.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TPrinterSetupDialog.h"

#include <QImage>

class QPagedPaintDevice;
class QPainter;

namespace ov {

class TAstroDocument;

// "Print": one bitmap on one page, centred and as large as the scale allows
// with its aspect kept, the title centred at the top. Made once among the
// shared dialogs. A caller sets the title (and LastDocument), shows it
// modally and on OK prints itself:
//
//   TFormPrint& print = *FormPrint();
//   print.EdTit.SetText(title);
//   print.LastDocument = nullptr;
//   if (print.ShowModal() == vcl::mrOk) print.PrintPage(vcl::Printer(), bitmap);
class TFormPrint : public vcl::TForm
{
public:
    explicit TFormPrint(QWidget* parent = nullptr);

    vcl::TLabel labtit{this};
    vcl::TEdit EdTit{this};
    vcl::TLabel labori{this};
    vcl::TComboBox CbOri{this};
    vcl::TLabel labscale{this};
    TNumEdit EdSca{this};
    TXMButton ButOk{this};
    TXMButton ButCa{this};
    TXMButton ButPrinter{this};
    vcl::TPrinterSetupDialog PSDlg{this};
    TQKLang QKLang1{this};

    // The document whose path the document print command last put into the
    // title; callers with titles of their own set it to none.
    TAstroDocument* LastDocument = nullptr;

    // The scale edit as whole percent, 5..100 (100 for a text that is no number).
    int32_t Scale() const;
    // The bitmap stretched into its place on the page Painter draws on; the
    // caller has begun the document.
    void PrintBitmap(QPainter& painter, const QImage& bitmap, int32_t scalePercent);
    // The title, when there is one, in 8 point, centred at y 4.
    void PrintTitle(QPainter& painter);
    // Begins a document on Device, prints the bitmap at the dialog's scale
    // and the title, and ends it; false when the device cannot be painted on.
    bool PrintPage(QPagedPaintDevice& device, const QImage& bitmap);

    void ButPrinterClick();
    void ButOkClick();

protected:
    void FormShow() override;
    void FormKeyPress(char16_t& key) override;

private:
    void ShowPrinterOrientation();
};

// The shared instance, made on first use.
TFormPrint* FormPrint();
// The print command reaches the shared instance through IFormPrint.
void InstallFormPrint();

} // namespace ov
