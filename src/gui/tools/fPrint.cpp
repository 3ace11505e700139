/*
 * Lays one bitmap and its title on a printer page, and runs the dialog that sets the title,
 * orientation and scale. OK only stores the orientation in the shared printer and closes the
 * dialog; the caller then calls PrintPage, which reads the title and scale from the edits at that
 * moment. The adapter at the end gives the print command the same dialog through an interface, so
 * the title and the last document are held in one shared form.
 */
#include "tools/fPrint.h"

#include "documents/IMainChild.h"
#include "documents/uAstroDoc.h"
#include "tools/IFormPrint.h"
#include "tools/PrintGeometry.h"
#include "ui/ScreenScale.h"
#include "ui/TranslatedText.h"
#include "vcl/Application.h"
#include "vcl/FormFactory.h"
#include "vcl/FormRegistry.h"
#include "vcl/QtUiServices.h"
#include "vcl/TPrinterSetupDialog.h"

#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

namespace ov {

namespace {

// A distance in the page's own dots, like the page widths and heights taken from the paint device,
// so it is smaller on paper at a higher resolution.
constexpr int32_t kPrintTitleTop = 4;
constexpr int32_t kPrintTitlePoints = 8;

} // namespace

TFormPrint::TFormPrint(QWidget* parent) : vcl::TForm(parent)
{
    SetCaption(TranslatedText("Print"));
    KeyPreview = true;
    setFixedSize(ScaleByDpi(360), ScaleByDpi(150));
    labtit.setText(TranslatedText("&Title"));
    labtit.setGeometry(ScaleByDpi(10), ScaleByDpi(12), ScaleByDpi(80), ScaleByDpi(20));
    EdTit.setGeometry(ScaleByDpi(95), ScaleByDpi(10), ScaleByDpi(255), ScaleByDpi(22));
    labtit.setBuddy(&EdTit);
    labori.setText(TranslatedText("&Orientation"));
    labori.setGeometry(ScaleByDpi(10), ScaleByDpi(42), ScaleByDpi(80), ScaleByDpi(20));
    // The order is fixed: ShowPrinterOrientation and ButOkClick take item 0 as portrait and item 1
    // as landscape.
    CbOri.AddItem(TranslatedText("Portrait"));
    CbOri.AddItem(TranslatedText("Landscape"));
    CbOri.SetItemIndex(0);
    CbOri.setGeometry(ScaleByDpi(95), ScaleByDpi(40), ScaleByDpi(120), ScaleByDpi(22));
    labori.setBuddy(&CbOri);
    labscale.setText(TranslatedText("Scale %"));
    labscale.setGeometry(ScaleByDpi(10), ScaleByDpi(72), ScaleByDpi(80), ScaleByDpi(20));
    EdSca.MinValue = 5;
    EdSca.MaxValue = 100;
    EdSca.Increment = 5;
    EdSca.AlwaysInteger = true;
    EdSca.SetValue(100);
    EdSca.setGeometry(ScaleByDpi(95), ScaleByDpi(70), ScaleByDpi(70), ScaleByDpi(22));
    ButOk.SetCaption(TranslatedText("OK"));
    ButOk.setGeometry(ScaleByDpi(10), ScaleByDpi(112), ScaleByDpi(80), ScaleByDpi(26));
    ButOk.OnClick = [this](vcl::TComponent*) { ButOkClick(); };
    ButCa.SetCaption(TranslatedText("Cancel"));
    ButCa.setGeometry(ScaleByDpi(96), ScaleByDpi(112), ScaleByDpi(80), ScaleByDpi(26));
    ButCa.OnClick = [this](vcl::TComponent*) { SetModalResult(vcl::mrCancel); };
    ButPrinter.SetCaption(QStringLiteral(" ") + TranslatedText("Printer") + QStringLiteral(" .."));
    ButPrinter.setGeometry(ScaleByDpi(240), ScaleByDpi(112), ScaleByDpi(110), ScaleByDpi(26));
    ButPrinter.OnClick = [this](vcl::TComponent*) { ButPrinterClick(); };
    QKLang1.TranslateOwner();
}

int32_t TFormPrint::Scale() const
{
    return PrintScaleFromText(EdSca.text().toStdString());
}

// Centres the dialog on the main window, if there is one. The orientation is read again at each
// show because the printer is shared and can change between two shows.
void TFormPrint::FormShow()
{
    if (const QWidget* main = vcl::ApplicationMainWindow())
        move(main->geometry().center() - QPoint(width() / 2, height() / 2));
    ShowPrinterOrientation();
    EdTit.setFocus();
}

void TFormPrint::ShowPrinterOrientation()
{
    const bool portrait = vcl::Printer().pageLayout().orientation() == QPageLayout::Portrait;
    CbOri.SetItemIndex(portrait ? 0 : 1);
}

// The setup works on the printer itself, so its orientation replaces whatever the box showed
// before, including a choice not yet confirmed with OK.
void TFormPrint::ButPrinterClick()
{
    PSDlg.Execute();
    ShowPrinterOrientation();
}

// The orientation must reach the printer before the dialog returns, since the caller starts
// painting right after it and the page size follows from it.
void TFormPrint::ButOkClick()
{
    vcl::Printer().setPageOrientation(CbOri.ItemIndex() == 0 ? QPageLayout::Portrait
                                                             : QPageLayout::Landscape);
    SetModalResult(vcl::mrOk);
}

void TFormPrint::FormKeyPress(char16_t& key)
{
    // 27 is Escape. Setting the key to 0 keeps the edit that has the focus from handling it as
    // well.
    if (key != 27) return;
    key = 0;
    ButCa.setFocus();
    SetModalResult(vcl::mrCancel);
}

void TFormPrint::PrintBitmap(QPainter& painter, const QImage& bitmap, int32_t scalePercent)
{
    const QPaintDevice* page = painter.device();
    if (page == nullptr) return;
    const TRect r =
        PrintBitmapRect(page->width(), page->height(), bitmap.width(), bitmap.height(), scalePercent);
    // An empty rectangle leaves nothing to draw.
    if (r.Right <= r.Left || r.Bottom <= r.Top) return;
    painter.drawImage(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), bitmap);
}

void TFormPrint::PrintTitle(QPainter& painter)
{
    const QString title = EdTit.text();
    const QPaintDevice* page = painter.device();
    if (title.isEmpty() || page == nullptr) return;
    QFont font = painter.font();
    font.setPointSize(kPrintTitlePoints);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Measured for the page, not the screen: 8 points are many more dots on a printer, and screen
    // metrics would put the title off centre.
    const QFontMetrics metrics(font, page);
    const int32_t x = (page->width() - metrics.horizontalAdvance(title)) / 2;
    // drawText takes the baseline, hence the added ascent. With a page 4800 dots wide, a title of
    // 800 and an ascent of 100, the text starts at x 2000 with its baseline at y 104.
    painter.drawText(x, kPrintTitleTop + metrics.ascent(), title);
}

bool TFormPrint::PrintPage(QPagedPaintDevice& device, const QImage& bitmap)
{
    QPainter painter;
    if (!painter.begin(&device)) return false;
    // The title comes second so that it stays readable where the bitmap reaches the top of the
    // page.
    PrintBitmap(painter, bitmap, Scale());
    PrintTitle(painter);
    return painter.end();
}

TFormPrint* FormPrint()
{
    if (TFormPrint* form = vcl::FindForm<TFormPrint>()) return form;
    return vcl::CreateForm<TFormPrint>(nullptr);
}

namespace {

// The shared dialog as the print command sees it; the dialog itself lives
// among the shared forms.
class TPrintCommandDialog : public IFormPrint
{
public:
    TAstroDocument* LastDocument() const override
    {
        const TFormPrint* form = FormPrint();
        return form != nullptr ? form->LastDocument : nullptr;
    }
    void SetTitle(const std::string& title, TAstroDocument* document) override
    {
        TFormPrint* form = FormPrint();
        form->EdTit.SetText(QString::fromStdString(title));
        form->LastDocument = document;
    }
    vcl::TModalResult ShowModal() override { return FormPrint()->ShowModal(); }
    // False when the document has no view, the view has no bitmap, or the printer cannot be
    // painted on.
    bool PrintDocumentBitmap(TAstroDocument& document) override
    {
        vcl::TBitmap* bitmap = document.View != nullptr ? document.View->DisplayBitmap() : nullptr;
        return bitmap != nullptr && FormPrint()->PrintPage(vcl::Printer(), vcl::ImageOfBitmap(*bitmap));
    }
};

} // namespace

void InstallFormPrint()
{
    vcl::TFormFactory<IFormPrint>::Install([] { return std::make_unique<TPrintCommandDialog>(); });
}

} // namespace ov
