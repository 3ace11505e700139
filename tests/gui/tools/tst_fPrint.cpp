/*
 * Checks how the print form scales and places a bitmap with its title, first on an in-memory page
 * and then through a real PDF that the external pdftoppm program turns back into pixels. The
 * expected rectangle comes from PrintBitmapRect, and sample pixels just inside and outside its
 * edges are tested for red or white. A last test runs the form modally and follows the page
 * orientation from the printer into the box and back. Each test gets a new form, but the printer
 * behind vcl::Printer() is shared between them.
 */
#include "gui/support/GuiTestMain.h"

#include "tools/PrintGeometry.h"
#include "tools/fPrint.h"
#include "vcl/TPrinterSetupDialog.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ov;

namespace {

// A page rendered back from a PDF by pdftoppm at 72 dots per inch, one
// pixel per printer point.
QImage RasterisePdf(const QString& pdf, const QString& folder)
{
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                   QStringLiteral("-singlefile"), pdf, folder + QStringLiteral("/page")});
    // A null image stands for every failure: no start, more than 30 seconds, or a non-zero exit
    // code. A missing PNG gives one as well, since converting a null image keeps it null.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    return QImage(folder + QStringLiteral("/page.png")).convertToFormat(QImage::Format_RGB32);
}

// The limits leave room for small colour shifts in rendering, yet an edge pixel half blended with
// white, about (255, 128, 128), does not count as red.
bool IsRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}

bool IsWhite(QRgb c)
{
    return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240;
}

} // namespace

class TestPrint : public QObject
{
    Q_OBJECT

    std::unique_ptr<TFormPrint> form_;

private slots:
    void init() { form_.reset(vcl::CreateForm<TFormPrint>(nullptr)); }
    void cleanup()
    {
        // The hook is global and would otherwise stay in place for the next test. Cleanup also
        // runs after a failed check.
        vcl::SetModalHook(nullptr);
        form_.reset();
    }

    void scaleEditReadsWholePercent()
    {
        QCOMPARE(form_->Scale(), 100);
        // Values below the minimum are raised to it, so 3 reads as 5, while text that is no number
        // falls back to 100.
        form_->EdSca.setText(QStringLiteral("3"));
        QCOMPARE(form_->Scale(), 5);
        form_->EdSca.setText(QStringLiteral("50"));
        QCOMPARE(form_->Scale(), 50);
        form_->EdSca.setText(QStringLiteral("x"));
        QCOMPARE(form_->Scale(), 100);
    }

    void bitmapLandsInTheComputedRectangle()
    {
        QImage page(600, 800, QImage::Format_RGB32);
        page.fill(Qt::white);
        QImage bitmap(40, 40, QImage::Format_RGB32);
        bitmap.fill(Qt::red);
        form_->EdTit.setText(QString());
        {
            // The inner block ends the painter before the page's pixels are read.
            QPainter painter(&page);
            form_->PrintBitmap(painter, bitmap, 50);
            form_->PrintTitle(painter);
        }
        // The scale is a share of the page, not of the bitmap's own 40 pixels: 50 percent of 600
        // is 300 wide, and the square bitmap is 300 high too. Centring gives (600 - 300) / 2 = 150
        // and (800 - 300) / 2 = 250.
        const TRect r = PrintBitmapRect(600, 800, 40, 40, 50);
        QCOMPARE(r.Left, 150);
        QCOMPARE(r.Top, 250);
        QVERIFY(IsRed(page.pixel(r.Left, r.Top)));
        // Right and Bottom lie one past the last painted pixel, so the red corner is at minus 1
        // and the row at Bottom is already white.
        QVERIFY(IsRed(page.pixel(r.Right - 1, r.Bottom - 1)));
        QVERIFY(IsWhite(page.pixel(r.Left - 1, r.Top)));
        QVERIFY(IsWhite(page.pixel(r.Left, r.Bottom)));
        // No title: the top stays white.
        for (int32_t x = 0; x < 600; x += 3)
            QVERIFY(IsWhite(page.pixel(x, 8)));
    }

    void printsToAPdfWithTheTitleOnTop()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("pdftoppm (poppler-utils) is not installed: run scripts/setup");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // The same 72 dots per inch as the rasteriser, so a printer coordinate can be used
        // directly as a pixel position. Full page mode below makes coordinates start at the
        // paper's corner and not at the margins.
        printer.setResolution(72);
        printer.setFullPage(true);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        QImage bitmap(200, 100, QImage::Format_RGB32);
        bitmap.fill(Qt::red);
        form_->EdTit.setText(QStringLiteral("M31 test title"));
        form_->EdSca.setText(QStringLiteral("100"));
        QVERIFY(form_->PrintPage(printer, bitmap));

        const QImage page = RasterisePdf(pdf, dir.path());
        QVERIFY(!page.isNull());
        QCOMPARE(page.width(), printer.width());
        const TRect r = PrintBitmapRect(printer.width(), printer.height(), 200, 100, 100);
        QCOMPARE(r.Left, 0);
        QCOMPARE(r.Right, printer.width());
        const int32_t cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
        QVERIFY(IsRed(page.pixel(cx, cy)));
        // Sampling two or three pixels away from the edges allows for rounding when the PDF is
        // drawn again.
        QVERIFY(IsRed(page.pixel(cx, r.Top + 2)));
        QVERIFY(IsRed(page.pixel(cx, r.Bottom - 3)));
        QVERIFY(IsWhite(page.pixel(cx, r.Top - 3)));
        QVERIFY(IsWhite(page.pixel(cx, r.Bottom + 2)));
        // The title: dark pixels in the top band, about the centre.
        int32_t dark = 0, left = page.width(), right = 0;
        // The extremes start crossed, left at the page width and right at 0, so the first dark
        // pixel sets both.
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128) {
                    ++dark;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        QVERIFY(dark > 20);
        // The middle of the dark span may be up to 5 pixels off, as the ink of the glyphs need not
        // fill the text's box evenly.
        QVERIFY(std::abs((left + right) / 2 - page.width() / 2) < 6);
    }

    void okSetsThePrinterOrientation()
    {
        // The box is set to disagree with the printer on purpose. Finding index 0 in the hook then
        // proves that showing the form read the orientation, and not that the box kept its value.
        form_->CbOri.SetItemIndex(1);
        vcl::Printer().setPageOrientation(QPageLayout::Portrait);
        // Showing reads the printer's orientation back into the box.
        vcl::SetModalHook([](vcl::TForm& form) {
            auto& print = dynamic_cast<TFormPrint&>(form);
            QCOMPARE(print.CbOri.ItemIndex(), 0);
            print.CbOri.SetItemIndex(1);
            print.ButOkClick();
        });
        QCOMPARE(form_->ShowModal(), vcl::mrOk);
        QCOMPARE(vcl::Printer().pageLayout().orientation(), QPageLayout::Landscape);
        vcl::Printer().setPageOrientation(QPageLayout::Portrait);
    }
};

ORVETICA_GUI_TEST_MAIN(TestPrint)
#include "tst_fPrint.moc"
