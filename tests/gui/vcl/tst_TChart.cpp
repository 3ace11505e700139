#include "gui/support/GuiTestMain.h"
#include "gui/support/PdfTools.h"

#include "vcl/RecordingUiServices.h"
#include "vcl/TBitmap.h"
#include "vcl/TChart.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ov;
using namespace ov::vcl;

namespace ov::test::tst_tchart {

int32_t CountColour(const QImage& image, QRgb colour)
{
    int32_t n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu);
    return n;
}

} // namespace ov::test::tst_tchart

class TestTChart : public QObject
{
    Q_OBJECT

    TRecordingUiServices ui_;

private slots:
    void init() { SetUiServices(&ui_); }
    void cleanup() { SetUiServices(nullptr); }

    // A magnitude chart: the brighter (smaller) value is drawn higher, and a
    // press on a marker names its series and point.
    void invertedAxisAndPointClicks()
    {
        TChart chart;
        chart.resize(400, 300);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        chart.Data.LeftAxis.Inverted = true;
        chart.Data.LeftAxis.SetMinMax(8, 14);
        auto& stars = chart.Data.AddSeries(TChartSeriesKind::Point);
        stars.PointerSize = 4;
        stars.AddXY(0.5, 9);
        stars.AddXY(1.0, 13, 0x000000FF);
        chart.Refresh();

        const QPointF bright = chart.ValuePosition(0.5, 9);
        const QPointF faint = chart.ValuePosition(1.0, 13);
        QVERIFY(bright.y() < faint.y());
        QVERIFY(bright.x() < faint.x());

        int32_t clickedIndex = -2;
        TChartSeries* clickedSeries = nullptr;
        Qt::MouseButton clickedButton = Qt::NoButton;
        int32_t background = 0;
        chart.OnClickSeries = [&](TChartSeries& s, int32_t index, Qt::MouseButton button,
                                  Qt::KeyboardModifiers, QPoint) {
            clickedSeries = &s;
            clickedIndex = index;
            clickedButton = button;
        };
        chart.OnClickBackground = [&](Qt::MouseButton, Qt::KeyboardModifiers, QPoint) { ++background; };
        QWidget* canvas = chart.childAt(faint.toPoint());
        QVERIFY(canvas);
        QTest::mouseClick(canvas, Qt::RightButton, {},
                          canvas->mapFrom(&chart, faint.toPoint() + QPoint(2, -2)));
        QCOMPARE(clickedSeries, &stars);
        QCOMPARE(clickedIndex, 1);
        QCOMPARE(clickedButton, Qt::RightButton);
        QCOMPARE(chart.Clicked(0, (bright + QPointF(20, 20)).toPoint()), -1);
        QTest::mouseClick(canvas, Qt::LeftButton, {},
                          canvas->mapFrom(&chart, (bright + QPointF(20, 20)).toPoint()));
        QCOMPARE(background, 1);

        // The per-point colour is drawn, and zooming keeps the centre.
        QVERIFY(test::tst_tchart::CountColour(chart.Picture(), qRgb(255, 0, 0)) > 20);
        chart.ZoomPercent(200);
        QCOMPARE(chart.Data.ShownRange(true).Min, 9.5);
        chart.UndoZoom();
        QCOMPARE(chart.Data.ShownRange(true).Max, 14.0);
    }

    void exportsCopiesAndPrints()
    {
        TChart chart;
        chart.resize(320, 200);
        chart.Data.Title = {"Growth: north row", "second row"};
        chart.Data.BottomAxis.Title = "Pixels";
        auto& line = chart.Data.AddSeries(TChartSeriesKind::FastLine);
        line.SeriesColor = 0x00A00000; // blue
        for (int i = 0; i < 50; ++i)
            line.AddXY(i, i % 7);
        chart.Refresh();

        const QImage picture = chart.Picture(300, 180);
        QCOMPARE(picture.size(), QSize(300, 180));
        QVERIFY(test::tst_tchart::CountColour(picture, qRgb(0, 0, 160)) > 50);

        QTemporaryDir dir;
        const QString bmp = dir.filePath(QStringLiteral("chart.bmp"));
        QVERIFY(chart.SaveToBitmapFile(bmp.toStdString()));
        const QImage back(bmp);
        QCOMPARE(back.size(), QSize(320, 200));
        QCOMPARE(back.depth(), 32); // Qt reads 24-bit BMPs as 32-bit images
        QVERIFY(!chart.SaveToBitmapFile(dir.filePath(QStringLiteral("no/such/folder.bmp")).toStdString()));

        chart.CopyToClipboardBitmap();
        QVERIFY(ui_.ClipboardBitmap);
        QCOMPARE(ui_.ClipboardBitmap->Width(), 320);

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
        printer.setOutputFileName(pdf);
        QVERIFY(chart.Print(printer));
        const QString text = test::PdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Growth: north row")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("second row")));
        QVERIFY(text.contains(QStringLiteral("Pixels")));
    }

    // A point's label is written on the chart; a null point's label, or the
    // label of a hidden series, is not.
    void pointLabelsAreWrittenBesideTheirPoints()
    {
        TChart chart;
        chart.resize(400, 240);
        auto& line = chart.Data.AddSeries(TChartSeriesKind::FastLine);
        line.PointsVisible = true;
        for (int i = 0; i < 3; ++i)
            line.AddXY(i, 10 + i);
        line.SetLabel(1, "Vega 00:14");
        line.SetLabel(line.AddNullXY(3, 12), "Deneb 01:12");
        auto& hidden = chart.Data.AddSeries(TChartSeriesKind::FastLine);
        hidden.AddXY(1, 11);
        hidden.SetLabel(0, "Altair 02:00");
        hidden.Visible = false;
        chart.Refresh();

        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
        printer.setOutputFileName(pdf);
        QVERIFY(chart.Print(printer));
        const QString text = test::PdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Vega 00:14")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Deneb")));
        QVERIFY(!text.contains(QStringLiteral("Altair")));
    }
};

ORVETICA_GUI_TEST_MAIN(TestTChart)
#include "tst_TChart.moc"
