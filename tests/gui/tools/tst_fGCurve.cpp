/*
 * Checks the growth curve form: the charts and text page it builds from a table, and its zooming,
 * saving, copying, printing and point display. Before each test, init installs recording UI
 * services and hands the form a small table, so the tests start from filled pages. File dialogs
 * take their answers from a queue, and message boxes and clipboard contents are recorded there for
 * the checks.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/PdfTools.h"

#include "base/image/TBWImage.h"
#include "tools/fGCurve.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TPrinterSetupDialog.h"

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ov;

namespace ov::test::tst_fgcurve {

// Two stars and their mean, apertures 3..5.
std::unique_ptr<TBWImage> TwoStarTable()
{
    // A row is one curve, and aperture j uses columns 3j, 3j + 1 and 3j + 2, so apertures up to 5
    // need 3 * 6 = 18 columns. Row 0 at aperture 3 holds 1300, 9.0 and 13.0, the numbers expected
    // in the first data line of the text page.
    auto table = std::make_unique<TBWImage>();
    table->SetSize(18, 3);
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 3; j <= 5; ++j) {
            table->SetPixel(3 * j, i, 1000.0f * (i + 1) + 100.0f * j);
            table->SetPixel(3 * j + 1, i, 9.0f - 0.05f * (j - 3) * (i + 1));
            table->SetPixel(3 * j + 2, i, 10.0f + j + i);
        }
    return table;
}

} // namespace ov::test::tst_fgcurve

class TestGrowCurve : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;
    // The form uses the services through a plain pointer, so it has to be destroyed before ui_ is;
    // its place after ui_ ensures that too.
    std::unique_ptr<TFormGrowCurve> form_;

private slots:
    void init()
    {
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
        form_.reset(vcl::CreateForm<TFormGrowCurve>(nullptr));
        form_->SetCurves(test::tst_fgcurve::TwoStarTable());
    }
    void cleanup()
    {
        // The form goes while the services are still installed, so anything it calls on closing
        // finds them.
        form_.reset();
        vcl::SetModalHook(nullptr);
        vcl::SetUiServices(nullptr);
    }

    void computeFillsPagesAndSeries()
    {
        const QStringList lines = form_->Memo1.Lines();
        QCOMPARE(lines.size(), 17);
        QCOMPARE(lines[0], QStringLiteral("Star 1"));
        QCOMPARE(lines[12], QStringLiteral("Average"));
        QCOMPARE(lines[2], QStringLiteral(" 3         1300      9.000   13.00 "));
        // Smaller magnitudes are brighter, so the axis runs downwards to put bright values at the
        // top.
        QVERIFY(form_->Chart1.Data.LeftAxis.Inverted);
        QCOMPARE(form_->Chart1.Data.Series(1).Count(), 3);
        QCOMPARE(form_->Chart2.Data.Series(2).Count(), 0);
    }

    void wheelZoomsTheShownChartOnly()
    {
        form_->resize(488, 330);
        form_->show();
        const double before =
            form_->Chart1.Data.ShownRange(false).Max - form_->Chart1.Data.ShownRange(false).Min;
        // An angle delta of -120 is one wheel notch backwards. The event is sent to the form
        // itself, which has to pass it to the chart of the current page.
        QWheelEvent back(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::ShiftModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(form_.get(), &back);
        const double after =
            form_->Chart1.Data.ShownRange(false).Max - form_->Chart1.Data.ShownRange(false).Min;
        // Backward with Shift: (1 / 1.2)^(1/4) = 0.955 of the size, so the
        // span grows by its inverse.
        QVERIFY(std::fabs(after / before - std::pow(1.2, 0.25)) < 1e-9);
        QVERIFY(!form_->Chart2.Data.Zoomed());
    }

    void savesEachPageAndReportsAFailedWrite()
    {
        QTemporaryDir dir;
        const std::string bmp = dir.filePath(QStringLiteral("curve.bmp")).toStdString();
        // The answer must be queued before the click that opens the dialog. The number after the
        // file list is the chosen file type.
        ui_->FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{bmp}, 1});
        form_->ButSaveClick();
        QVERIFY(QFile::exists(QString::fromStdString(bmp)));
        QCOMPARE(ui_->FileDialogs.back().Params.Filter, std::string("Windows BMP  *.bmp|*.bmp"));

        form_->PCGro.setCurrentIndex(2);
        const std::string txt = dir.filePath(QStringLiteral("curve.txt")).toStdString();
        ui_->FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{txt}, 1});
        form_->ButSaveClick();
        QFile file(QString::fromStdString(txt));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file has CR LF line ends, while the same text on the clipboard has plain LF.
        QVERIFY(file.readAll().startsWith("Star 1\r\nAperture"));
        // Neither good save raised a box, so the single box counted below belongs to the failed
        // one.
        QVERIFY(ui_->Boxes.empty());

        // The folder doesn't exist, so the file cannot be created and the form must report it.
        ui_->FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{"/no/such/folder/c.txt"}, 1});
        form_->ButSaveClick();
        QCOMPARE(ui_->Boxes.size(), size_t{1});
        QCOMPARE(ui_->Boxes[0].Caption, std::string("ERROR"));
    }

    void copiesTheSelectionOrAllText()
    {
        form_->ButCopyClick();
        QVERIFY(ui_->ClipboardBitmap);
        form_->PCGro.setCurrentIndex(2);
        form_->ButCopyClick();
        QVERIFY(ui_->Clipboard.rfind("Star 1\n", 0) == 0);
        QTextCursor cursor = form_->Memo1.textCursor();
        cursor.setPosition(0);
        // KeepAnchor leaves the anchor at 0 while the cursor moves to 4, which selects the four
        // characters of Star.
        cursor.setPosition(4, QTextCursor::KeepAnchor);
        form_->Memo1.setTextCursor(cursor);
        form_->ButCopyClick();
        QCOMPARE(ui_->Clipboard, std::string("Star"));
        // Copying clears the selection, so another copy would take the whole text again.
        QVERIFY(!form_->Memo1.textCursor().hasSelection());
    }

    void dataPagePrintsAsAListing()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("data.pdf"));
        QPrinter& printer = vcl::Printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // Printing first opens a modal dialog, which is confirmed here.
        vcl::SetModalHook([](vcl::TForm& f) { f.SetModalResult(vcl::mrOk); });
        form_->PCGro.setCurrentIndex(2);
        form_->ButPrintClick();
        // The printer object is shared, so the file name is cleared before later users could print
        // to a path in the temporary folder, which is deleted when the test ends.
        printer.setOutputFileName(QString());
        const QString text = test::PdfText(pdf, true);
        QVERIFY2(text.contains(QStringLiteral("Average")), qPrintable(text));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("3 +1300 +9\\.000 +13\\.00"))));
    }

    void clickingAPointTellsItsValues()
    {
        form_->resize(488, 330);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        vcl::TChart& chart = form_->Chart1;
        // Apertures start at 3, so aperture 4 is point 1, with the magnitude 9.0 - 0.05 * 1 * 1 =
        // 8.950. The position depends on the real layout, hence the wait for the exposed window.
        const QPointF at = chart.ValuePosition(4, chart.Data.Series(0).YValue(1));
        // The click has to go to the inner widget under the point, in that widget's own
        // coordinates, so the chart position is mapped before use.
        QWidget* canvas = chart.childAt(at.toPoint());
        QVERIFY(canvas);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->mapFrom(&chart, at.toPoint()));
        QVERIFY2(ui_->Boxes.size() == 1, ui_->Boxes.empty() ? "none" : ui_->Boxes[0].Text.c_str());
        QCOMPARE(ui_->Boxes[0].Caption, std::string("Point"));
        QCOMPARE(ui_->Boxes[0].Text, std::string("Aperture = 4 pixels\rMagnitude = 8.950"));
    }
};

ORVETICA_GUI_TEST_MAIN(TestGrowCurve)
#include "tst_fGCurve.moc"
