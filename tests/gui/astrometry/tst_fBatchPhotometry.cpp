/*
 * Checks the batch photometry window on a small synthetic run: flux expressions become chart
 * series, a calculation produces magnitudes, and results leave through the clipboard. One run of
 * six images is built in code and handed to a fresh form before each test, so the expected values
 * can be worked out by hand. The flux charts work directly on the table, while the magnitude chart
 * and the spreadsheet copy are used after ButCalcClick. Editor font size and the default locale
 * are shared by the whole process, so init and cleanup put them back.
 */
#include "gui/support/GuiTestMain.h"

#include "astrometry/fBatchPhotometry.h"
#include "base/options/TOVOptions.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TBitmap.h"

#include <QLocale>
#include <QtTest>

#include <memory>

using namespace ov;

namespace ov::test::tst_fbatchphotometry {

std::unique_ptr<TBatchPhotometry> ThreeStarRun()
{
    auto batch = std::make_unique<TBatchPhotometry>();
    for (int32_t i = 0; i < 6; ++i) {
        TBatchPhotometryItem& row = batch->NextRow();
        // Images are 0.01 day apart, that is 14.4 minutes. Star 0 rises from 1000 to 1050 while
        // the other two stay constant, which gives the tests both a changing and a flat curve.
        row.JD = 2460000.5 + i * 0.01;
        SetBatchPhotValue(row, 0, 1000.0 + 10 * i, 50);
        SetBatchPhotValue(row, 1, 500.0, 40);
        SetBatchPhotValue(row, 2, 800.0, 45);
    }
    return batch;
}

} // namespace ov::test::tst_fbatchphotometry

class TestFormBatchPhotometry : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;
    // Declared after ui_, so it is destroyed before the services it works with.
    std::unique_ptr<TFormBatchPhotometry> form_;

private slots:
    void init()
    {
        // Options are reset before the form is created because a new form takes its font step from
        // them.
        ResetGlobalOptions();
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
        form_.reset(vcl::CreateForm<TFormBatchPhotometry>(nullptr));
        form_->SetBatch(test::tst_fbatchphotometry::ThreeStarRun());
        form_->FillFluxTable();
    }
    void cleanup()
    {
        form_.reset();
        // The default locale belongs to the process, so the German one set by the spreadsheet test
        // would otherwise reach the tests after it.
        QLocale::setDefault(QLocale::c());
        vcl::SetUiServices(nullptr);
    }

    void fluxCurvesOfStarsAndRatios()
    {
        QVERIFY(form_->MemoFlux.Lines().front().starts_with("# Images = 6"));
        form_->EdFlux.SetText(QStringLiteral("#2/#1 #3"));
        QVERIFY(form_->ButFluxClick());
        const vcl::TChartData& data = form_->ChartFlux.Data;
        QCOMPARE(data.SeriesCount(), 2);
        // Expressions count stars from 1, so #2/#1 is columns 1 and 0 of the table: 500 / 1000 =
        // 0.5.
        QCOMPARE(data.Series(0).YValue(0), 0.5);
        // The chart's x is JD minus 2400000, here 60000.5. The point text further down shows the
        // true MJD, which is half a day less: 60000.0.
        QCOMPARE(data.Series(0).XValue(0), 60000.5);
        // A flat curve gets a point below and above at the last x.
        QCOMPARE(data.Series(1).Count(), 8);
        // Six measured points plus two helpers make 8; the last one lies one unit above the
        // constant 800.
        QCOMPARE(data.Series(1).YValue(7), 801.0);
        QCOMPARE(form_->PCMain.currentIndex(), 1);

        form_->EdFlux.SetText(QStringLiteral("#0"));
        QVERIFY(form_->ButFluxClick());
        form_->EdFlux.SetText(QString());
        QVERIFY(!form_->ButFluxClick());
        QCOMPARE(ui_->Beeps, 1);
        // The chart of the first expression is still there after "#0" and after the empty text:
        // two series, the first starting at 0.5. The empty text alone returns false, and one beep
        // has sounded in total.
        QCOMPARE(data.SeriesCount(), 2);
        QVERIFY(form_->PointInfo(false, 0, 0).starts_with("ADU = 0.5\rMJD = 60000.00000"));
    }

    void magnitudesOnAnInvertedAxisWithASmoothedCurve()
    {
        QVERIFY(!form_->ButMag.isEnabled());
        form_->ButCalcClick();
        QVERIFY(form_->ButMag.isEnabled());
        QCOMPARE(form_->PCMain.currentIndex(), 2);
        QCOMPARE(form_->MemoMag.Lines().front(), std::string("# Differential ensemble magnitude"));
        QVERIFY(form_->ButMagClick());
        QVERIFY(form_->ChartMag.Data.LeftAxis.Inverted);
        form_->Interpolation1Click(false);
        QCOMPARE(form_->ChartMag.Data.SeriesCount(), 2);
        // h = 1 for 6 points: the mean at points 1 to 4.
        QCOMPARE(form_->ChartMag.Data.Series(1).Count(), 4);
        form_->Interpolation1Click(true);
        // The second kind of interpolation replaces the first curve instead of adding a third
        // series, and it covers all six points.
        QCOMPARE(form_->ChartMag.Data.SeriesCount(), 2);
        QCOMPARE(form_->ChartMag.Data.Series(1).Count(), 6);
        form_->CopyGraph1Click();
        QVERIFY(ui_->ClipboardBitmap != nullptr);
    }

    // Ctrl with plus, minus and 0 in either editor step both editors' font
    // by the editors' half steps, and the step is remembered.
    void ctrlPlusMinusAndZeroStepBothEditorsFonts()
    {
        form_->show();
        const double start = form_->MemoFlux.EditorFont().pointSizeF();
        QTest::keyClick(&form_->MemoFlux, Qt::Key_Plus, Qt::ControlModifier);
        const double delta = GlobalOptions.Fonts.BatchSizeDelta;
        QVERIFY(delta == 0.5 || delta == 1.0);
        QVERIFY(form_->MemoFlux.EditorFont().pointSizeF() > start);
        QCOMPARE(form_->MemoMag.EditorFont(), form_->MemoFlux.EditorFont());
        // One step up followed by two steps down ends one step below the start, so the remembered
        // value has to turn negative. The keys go to the other editor to show that both share one
        // step.
        QTest::keyClick(&form_->MemoMag, Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(&form_->MemoMag, Qt::Key_Minus, Qt::ControlModifier);
        QVERIFY(GlobalOptions.Fonts.BatchSizeDelta < 0.0);
        QVERIFY(form_->MemoFlux.EditorFont().pointSizeF() < start);
        QCOMPARE(form_->MemoMag.EditorFont(), form_->MemoFlux.EditorFont());
        QTest::keyClick(&form_->MemoFlux, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(GlobalOptions.Fonts.BatchSizeDelta, 0.0);
        QCOMPARE(form_->MemoMag.EditorFont().pointSizeF(), start);
        // A new window starts at the remembered step.
        QTest::keyClick(&form_->MemoFlux, Qt::Key_Plus, Qt::ControlModifier);
        const QFont stepped = form_->MemoFlux.EditorFont();
        // The new form is built before reset destroys the old one, so the step must already be in
        // the options at the moment of the key press.
        form_.reset(vcl::CreateForm<TFormBatchPhotometry>(nullptr));
        QCOMPARE(form_->MemoMag.EditorFont().pointSizeF(), stepped.pointSizeF());
    }

    // With "UT" each measured point shows its date-time in the user's format.
    void utPointsAreLabelledWithTheirDateTime()
    {
        // Two presses move the choice on to "UT", which is also what enables the format field.
        QTest::keyClick(&form_->CBDate, Qt::Key_Down);
        QTest::keyClick(&form_->CBDate, Qt::Key_Down);
        QCOMPARE(form_->CBDate.Text(), QStringLiteral("UT"));
        QVERIFY(form_->EdFormat.isEnabled());
        form_->EdFormat.SetText(QStringLiteral("yy/mm/dd hh:nn"));
        form_->EdFlux.SetText(QStringLiteral("#1 #3"));
        form_->ButFlux.Click();
        const vcl::TChartData& data = form_->ChartFlux.Data;
        QCOMPARE(data.SeriesCount(), 2);
        QCOMPARE(data.Series(0).Points()[0].Label, std::string("23/02/25 00:00"));
        // JD 2460000.5 is midnight UT on 25 February 2023. The next image is 14 min 24 s later,
        // and the format has no seconds, so it reads 00:14. Image 5 is 0.05 day or 72 minutes
        // later: 01:12.
        QCOMPARE(data.Series(0).Points()[1].Label, std::string("23/02/25 00:14"));
        // The points that only keep a flat curve's axis open have none.
        QCOMPARE(data.Series(1).Count(), 8);
        QCOMPARE(data.Series(1).Points()[5].Label, std::string("23/02/25 01:12"));
        QCOMPARE(data.Series(1).Points()[6].Label, std::string());
        QCOMPARE(data.Series(1).Points()[7].Label, std::string());

        QTest::keyClick(&form_->CBDate, Qt::Key_Up);
        QTest::keyClick(&form_->CBDate, Qt::Key_Up);
        QVERIFY(!form_->EdFormat.isEnabled());
        // The chart is drawn again after leaving "UT", and its points then carry no label.
        form_->ButFlux.Click();
        QCOMPARE(form_->ChartFlux.Data.Series(0).Points()[0].Label, std::string());
    }

    void spreadsheetCopyInTheUsersSeparator()
    {
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        form_->ButCalcClick();
        form_->CopySheet1Click();
        // A German locale writes the decimal point as a comma. The first cell is the JD of the
        // first image, cells are parted by tabs and rows by CR LF, and no dot may remain anywhere
        // in the text.
        QVERIFY2(ui_->Clipboard.find("2460000,5\t") == 0, ui_->Clipboard.c_str());
        QVERIFY(ui_->Clipboard.find('.') == std::string::npos);
        QVERIFY(ui_->Clipboard.find("\r\n") != std::string::npos);
        // Nothing else of the program changed its separator.
        QCOMPARE(QString::number(1.5), QStringLiteral("1.5"));
    }
};

ORVETICA_GUI_TEST_MAIN(TestFormBatchPhotometry)
#include "tst_fBatchPhotometry.moc"
