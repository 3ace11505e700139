/*
 * Paints histogram bars, axis, background and transfer curves into in-memory images and reads
 * pixels back. A case wraps a QImage in a TCanvas, calls the drawing function it is about and
 * compares the result with fixed values or with the height, colour and scale helpers that come
 * with the drawing code. Where pixels are counted or searched for, the image is filled black
 * first, because a new QImage holds undefined pixels and a second drawing would add to the first.
 */
#include "gui/support/GuiTestMain.h"

#include "base/Colors.h"
#include "base/image/TAImage.h"
#include "tools/HistogramDrawing.h"
#include "tools/uHistogram.h"
#include "vcl/TCanvas.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace ov;

namespace {

// Counts exact colour matches in rows 0 to height - 1. Gaps do not show in the count, so a test
// that cares where a bar stands also reads a pixel by position.
int32_t CountInColumn(const vcl::TCanvas& canvas, int32_t x, int32_t height, vcl::TColor colour)
{
    int32_t n = 0;
    for (int32_t y = 0; y < height; ++y)
        if (canvas.Pixel(x, y) == colour) ++n;
    return n;
}

} // namespace

class TestHistogramDrawing : public QObject
{
    Q_OBJECT

private slots:
    void BarsAreLogHeightPlusOnePixels()
    {
        // With W - 2 = 400 passed as the span, one bin takes one column and bin n lands in column
        // n + 1: bins 10 and 20 are read at 11 and 21.
        constexpr int32_t W = 402, H = 200;
        QImage bitmap(W, H, QImage::Format_RGB32);
        bitmap.fill(Qt::black);
        vcl::TCanvas canvas(bitmap);
        std::vector<uint32_t> main(kHistogramArraySize, 0), red(kHistogramArraySize, 0),
            blue(kHistogramArraySize, 0);
        main[10] = 1;
        main[20] = 5000;
        const int64_t total = 640 * 480;
        DrawHistogramBars(canvas, main, red, blue, total, W - 2, W, H, false, false);
        const vcl::TColor mono = ColorSub(ColorAdd(vcl::SysColor(vcl::clBtnFace), 0x808080), 0x181010);
        const float k = HistogramCountScale(total), m = HistogramHeightFactor(H);
        // A bar of height h covers h + 1 pixels, so a filled bin whose height comes out as 0 still
        // shows one. An empty bin paints nothing here, as column 12 shows.
        QCOMPARE(CountInColumn(canvas, 11, H, mono), HistogramLogHeight(1, k, m, false) + 1);
        QCOMPARE(CountInColumn(canvas, 21, H, mono), HistogramLogHeight(5000, k, m, false) + 1);
        QCOMPARE(canvas.Pixel(21, H - 1), mono);
        QCOMPARE(CountInColumn(canvas, 12, H, mono), 0);
        QCOMPARE(CountInColumn(canvas, 0, H, mono), 0);
    }

    void ColourBarsAreTintedAndSplitIntoStrips()
    {
        constexpr int32_t W = 102, H = 300;
        QImage bitmap(W, H, QImage::Format_RGB32);
        bitmap.fill(Qt::black);
        vcl::TCanvas canvas(bitmap);
        std::vector<uint32_t> main(kHistogramArraySize, 0), red(kHistogramArraySize, 0),
            blue(kHistogramArraySize, 0);
        // The expected tint takes the sum 600 + 300 + 0 = 900 as its last argument. The single bar
        // gets its height from main (300), not from the larger red bin.
        main[5] = 300, red[5] = 600, blue[5] = 0;
        DrawHistogramBars(canvas, main, red, blue, 1000, W - 2, W, H, true, false);
        const float k = 1.0f, m = HistogramHeightFactor(H);
        const vcl::TColor tint = HistogramBarColour(600, 300, 0, 900);
        QCOMPARE(CountInColumn(canvas, 6, H, tint), HistogramLogHeight(300, k, m, false) + 1);

        bitmap.fill(Qt::black);
        DrawHistogramBars(canvas, main, red, blue, 1000, W - 2, W, H, true, true);
        // In strips a channel has its own bar and colour, and -1 marks the channels that take no
        // part. The bars stand on rows 99, 199 and 299: red on top, then main, then blue.
        QCOMPARE(CountInColumn(canvas, 6, H, HistogramBarColour(600, -1, -1, 900)),
                 HistogramLogHeight(600, k, m, true) + 1);
        QCOMPARE(canvas.Pixel(6, H / 3 - 1), HistogramBarColour(600, -1, -1, 900));
        QCOMPARE(canvas.Pixel(6, 2 * H / 3 - 1), HistogramBarColour(-1, 300, -1, 900));
        // An empty blue channel still gets its bar base: v = round(4) = 4 is a zero bar of one pixel.
        QCOMPARE(canvas.Pixel(6, H - 1), HistogramBarColour(-1, -1, 0, 900));
    }

    void AxisLinesFallOnTheComputedColumns()
    {
        constexpr int32_t W = 400, H = 120;
        QImage bitmap(W, H, QImage::Format_RGB32);
        bitmap.fill(Qt::black);
        vcl::TCanvas canvas(bitmap);
        DrawHistogramAxis(canvas, W, H, 65535, 0);
        const vcl::TColor pen = 0x605040;
        std::vector<int32_t> lines;
        for (int32_t x = 0; x < W; ++x)
            if (canvas.Pixel(x, H - 1) == pen) lines.push_back(x);
        std::vector<int32_t> expected;
        // A line sits at round(399 / 65535 * s) + 1: s = 10000 gives 60.88, so 61 and column 62; s
        // = 60000 gives 365.30, so column 366.
        for (int32_t s = 10000; s <= 60000; s += 10000)
            expected.push_back(static_cast<int32_t>(std::nearbyint(399.0 / 65535 * s)) + 1);
        QCOMPARE(lines, expected);
        // A label starts just left of each line, an eighth of the height down: text pixels that
        // stand clearly out of the black ground in the label's box, and none far below it. How
        // bright a glyph gets depends on the face, so no exact colour is asked for.
        const auto isInk = [&canvas](int32_t x, int32_t y) {
            const vcl::TColor c = canvas.Pixel(x, y);
            return (c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF) > 3 * 0x20;
        };
        for (const int32_t line : expected) {
            int32_t inBox = 0, below = 0;
            // For the first line, column 62, the box spans columns 57 to 73 and rows 15 to 30, and
            // ink counts as stray from row 39 down; the rows between are not judged. The line's
            // own column is skipped, since its pen is bright enough to pass as ink.
            for (int32_t y = 0; y < H; ++y)
                for (int32_t x = line - 5; x < line + 12; ++x) {
                    if (x == line || !isInk(x, y)) continue;
                    if (y >= H / 8 && y < H / 8 + 16)
                        ++inBox;
                    else if (y >= H / 8 + 24)
                        ++below;
                }
            QVERIFY2(inBox >= 6, qPrintable(QStringLiteral("no label at column %1").arg(line)));
            QCOMPARE(below, 0);
        }
        // A view far from 0 still draws its grid without walking up from 0.
        bitmap.fill(Qt::black);
        DrawHistogramAxis(canvas, W, H, 1.0, 1e14);
        int32_t far = 0;
        for (int32_t x = 0; x < W; ++x)
            far += canvas.Pixel(x, H - 1) == pen ? 1 : 0;
        QVERIFY(far > 0);
    }

    void BackgroundBandsDarkenDownward()
    {
        QImage bitmap(50, 96, QImage::Format_RGB32);
        vcl::TCanvas canvas(bitmap);
        DrawHistogramBackground(canvas, 50, 96, true);
        // Row 1 has the full low byte, 0x68 = 104, and row 95 has 104 - 47 = 57, which fits a loss
        // of one every two rows (95 / 2 = 47).
        QCOMPARE(canvas.Pixel(10, 1), static_cast<vcl::TColor>(0x202068));
        QCOMPARE(canvas.Pixel(10, 95), static_cast<vcl::TColor>(0x202068 - 47));
        QCOMPARE(canvas.Pixel(0, 50), static_cast<vcl::TColor>(0x402020));
        QCOMPARE(canvas.Pixel(10, 0), static_cast<vcl::TColor>(0x402020));
        DrawHistogramBackground(canvas, 50, 96, false);
        QCOMPARE(canvas.Pixel(10, 1), static_cast<vcl::TColor>(0x682020));
    }

    void CurveMarksItsUserPoints()
    {
        constexpr int32_t W = 258, H = 200;
        TAImage image;
        image.Resize(8, 8, false);
        image.Visu.Curve.Count = 2;
        image.Visu.Curve.X[0] = 0.25f, image.Visu.Curve.Y[0] = 0.5f;
        image.Visu.Curve.X[1] = 0.75f, image.Visu.Curve.Y[1] = 0.9f;
        image.SetLevels(0, 256, kUserCurveKind);
        QImage bitmap(W, H, QImage::Format_RGB32);
        bitmap.fill(Qt::black);
        vcl::TCanvas canvas(bitmap);
        TCurveMarkers markers;
        // The -7 is a sentinel: with two points only entries 0 and 1 may be written, so entry 2
        // must still hold it.
        markers.X.fill(-7);
        DrawTransferCurve(canvas, image, MakeCurveMarker(), W, H, 256, 0, false, markers);
        // Points at ADU 64 and 192: marked at the first column past them.
        QCOMPARE(markers.X[0], 65);
        QCOMPARE(markers.X[1], 193);
        QCOMPARE(markers.X[2], -7);
        QVERIFY(markers.Y[1] < markers.Y[0]);
        // The curve is drawn: some column between the points is lit.
        QVERIFY(CountInColumn(canvas, 128, H, 0) < H);
    }

    void StripsRepeatTheCurveInEachThird()
    {
        constexpr int32_t W = 130, H = 300;
        TAImage image;
        image.Resize(8, 8, false);
        image.SetLevels(0, 128, 0);
        QImage bitmap(W, H, QImage::Format_RGB32);
        bitmap.fill(Qt::black);
        vcl::TCanvas canvas(bitmap);
        DrawTransferCurveStrips(canvas, image, W, H, 128, 0);
        // Column 64 shows ADU 64, level 127.5: the line crosses the middle of
        // each strip, so each third holds lit pixels and they repeat with
        // the strip offset (H + 1) div 3.
        std::vector<int32_t> lit;
        for (int32_t y = 0; y < H; ++y)
            if (canvas.Pixel(64, y) != 0) lit.push_back(y);
        // QVERIFY leaves the test here when nothing is lit, and front() below needs a non-empty
        // vector.
        QVERIFY(!lit.empty());
        const int32_t strip = (H + 1) / 3;
        for (int32_t s = 0; s < 3; ++s) {
            const bool inStrip = std::any_of(
                lit.begin(), lit.end(), [&](int32_t y) { return y >= s * strip && y < (s + 1) * strip; });
            QVERIFY(inStrip);
        }
        // The loop has shown a lit row in the first strip, so front() is below 100 and front() +
        // 100 stays inside the image.
        QCOMPARE(canvas.Pixel(64, lit.front()), canvas.Pixel(64, lit.front() + strip));
    }
};

ORVETICA_GUI_TEST_MAIN(TestHistogramDrawing)
#include "tst_HistogramDrawing.moc"
