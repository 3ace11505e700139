#include "gui/support/GuiTestMain.h"

#include "vcl/QtColors.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TCanvas.h"

#include <QtTest>

#include <cmath>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>

using namespace ov;
using namespace ov::vcl;

namespace {

constexpr TColor kBack = 0x102030;
constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;

QImage Blank(int w = 20, int h = 16)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(ToQRgb(kBack));
    return image;
}

using TPixels = std::set<std::pair<int, int>>;

// The pixels that are not the background.
TPixels Changed(const TCanvas& canvas, const QImage& image)
{
    TPixels changed;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (canvas.Pixel(x, y) != kBack) changed.insert({x, y});
    return changed;
}

// The pixels of a line as the error-term walk steps from its start, every
// one of them, kept where they fall on a W x H image.
TPixels WalkedLine(QPoint from, QPoint to, int w, int h)
{
    TPixels pixels;
    long long x = from.x(), y = from.y();
    const long long dx = std::llabs(to.x() - x), dy = -std::llabs(to.y() - y);
    const long long sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
    long long err = dx + dy;
    while (x != to.x() || y != to.y()) {
        if (x >= 0 && y >= 0 && x < w && y < h) pixels.insert({static_cast<int>(x), static_cast<int>(y)});
        const long long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    return pixels;
}

TPixels RectPixels(int l, int t, int r, int b)
{
    TPixels pixels;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
            pixels.insert({x, y});
    return pixels;
}

class TestCanvas : public QObject
{
    Q_OBJECT

private slots:
    void linesLeaveOutTheirEndPoint_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QList<QPoint>>("pixels");
        QTest::newRow("right") << QPoint(2, 3) << QPoint(6, 3)
                               << QList<QPoint>{{2, 3}, {3, 3}, {4, 3}, {5, 3}};
        QTest::newRow("left") << QPoint(6, 3) << QPoint(2, 3)
                              << QList<QPoint>{{6, 3}, {5, 3}, {4, 3}, {3, 3}};
        QTest::newRow("up") << QPoint(1, 5) << QPoint(1, 2) << QList<QPoint>{{1, 5}, {1, 4}, {1, 3}};
        QTest::newRow("diagonal") << QPoint(0, 0) << QPoint(3, 3) << QList<QPoint>{{0, 0}, {1, 1}, {2, 2}};
        QTest::newRow("steep") << QPoint(0, 0) << QPoint(1, 4)
                               << QList<QPoint>{{0, 0}, {0, 1}, {1, 2}, {1, 3}};
        QTest::newRow("a point") << QPoint(4, 4) << QPoint(4, 4) << QList<QPoint>{};
        QTest::newRow("clipped") << QPoint(-2, 1) << QPoint(2, 1) << QList<QPoint>{{0, 1}, {1, 1}};
        QTest::newRow("beside the image")
            << QPoint(-5, -9) << QPoint(-1000000000, 1000000000) << QList<QPoint>{};
    }

    void linesLeaveOutTheirEndPoint()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QList<QPoint>, pixels);
        QImage image = Blank();
        TCanvas canvas(image);
        canvas.Pen.Color = kRed;
        canvas.MoveTo(from.x(), from.y());
        canvas.LineTo(to.x(), to.y());
        TPixels expected;
        for (const QPoint& p : pixels)
            expected.insert({p.x(), p.y()});
        QCOMPARE(Changed(canvas, image), expected);
        for (const auto& [x, y] : expected)
            QCOMPARE(canvas.Pixel(x, y), kRed);
        QCOMPARE(canvas.PenPos().x, to.x());
        QCOMPARE(canvas.PenPos().y, to.y());
    }

    void polylineDrawsEachCornerOnce()
    {
        // A closed outline by LineTo: in XOR mode a corner drawn twice would
        // come back to the background.
        QImage image = Blank();
        TCanvas canvas(image);
        canvas.Pen.Color = kRed;
        canvas.Pen.Mode = pmXor;
        canvas.MoveTo(2, 2);
        canvas.LineTo(8, 2);
        canvas.LineTo(8, 6);
        canvas.LineTo(2, 6);
        canvas.LineTo(2, 2);
        TPixels frame = RectPixels(2, 2, 9, 7);
        for (const auto& p : RectPixels(3, 3, 8, 6))
            frame.erase(p);
        QCOMPARE(Changed(canvas, image), frame);
        QCOMPARE(canvas.Pixel(2, 2), kBack ^ kRed);
    }

    void xorPenTwiceRestoresThePixels()
    {
        QImage image = Blank();
        TCanvas canvas(image);
        canvas.SetPixel(5, 5, 0xABCDEF);
        const QImage before = image.copy();
        canvas.Pen.Color = 0x00FF00;
        canvas.Pen.Mode = pmXor;
        for (int pass = 0; pass < 2; ++pass) {
            canvas.MoveTo(0, 5);
            canvas.LineTo(20, 5);
            if (pass == 0) {
                QCOMPARE(canvas.Pixel(5, 5), TColor{0xABCDEF ^ 0x00FF00});
                QCOMPARE(canvas.Pixel(0, 5), kBack ^ 0x00FF00);
            }
        }
        QCOMPARE(image, before);
    }

    void notXorPenInvertsTheXor()
    {
        QImage image = Blank();
        TCanvas canvas(image);
        canvas.Pen.Color = 0x0F0F0F;
        canvas.Pen.Mode = pmNotXor;
        canvas.MoveTo(0, 0);
        canvas.LineTo(1, 0);
        QCOMPARE(canvas.Pixel(0, 0), TColor{~(kBack ^ 0x0F0F0Fu) & 0xFFFFFFu});
    }

    void fillRectAndFrameRectLeaveOutRightAndBottom()
    {
        QImage image = Blank();
        TCanvas canvas(image);
        canvas.Brush.Color = kBlue;
        canvas.FillRect(TRect{2, 3, 6, 5});
        QCOMPARE(Changed(canvas, image), RectPixels(2, 3, 6, 5));

        image = Blank();
        canvas.FrameRect(TRect{1, 1, 5, 5});
        TPixels frame = RectPixels(1, 1, 5, 5);
        for (const auto& p : RectPixels(2, 2, 4, 4))
            frame.erase(p);
        QCOMPARE(Changed(canvas, image), frame);

        // Empty and reversed rectangles draw nothing; a rectangle over the
        // edge is clipped.
        image = Blank();
        canvas.FillRect(TRect{5, 5, 5, 9});
        canvas.FrameRect(TRect{8, 8, 4, 4});
        QCOMPARE(Changed(canvas, image), TPixels{});
        canvas.FillRect(TRect{-3, -3, 1, 2});
        QCOMPARE(Changed(canvas, image), RectPixels(0, 0, 1, 2));
    }

    void fillRectIgnoresThePenMode()
    {
        QImage image = Blank();
        TCanvas canvas(image);
        canvas.Pen.Mode = pmXor;
        canvas.Brush.Color = kBlue;
        canvas.FillRect(TRect{0, 0, 2, 2});
        canvas.FillRect(TRect{0, 0, 2, 2});
        QCOMPARE(canvas.Pixel(1, 1), kBlue);
    }

    void rectangleOutlinesWithThePenAndFillsWithTheBrush()
    {
        QImage image = Blank();
        TCanvas canvas(image);
        canvas.Pen.Color = kRed;
        canvas.Brush.Color = kBlue;
        canvas.Rectangle(2, 2, 7, 6);
        QCOMPARE(Changed(canvas, image), RectPixels(2, 2, 7, 6));
        for (int x = 2; x < 7; ++x) {
            QCOMPARE(canvas.Pixel(x, 2), kRed);
            QCOMPARE(canvas.Pixel(x, 5), kRed);
        }
        QCOMPARE(canvas.Pixel(2, 3), kRed);
        QCOMPARE(canvas.Pixel(6, 4), kRed);
        QCOMPARE(canvas.Pixel(3, 3), kBlue);
        QCOMPARE(canvas.Pixel(5, 4), kBlue);

        // A clear brush leaves the inside; XOR twice restores everything.
        image = Blank();
        canvas.Brush.Style = bsClear;
        canvas.Rectangle(TRect{2, 2, 7, 6});
        QCOMPARE(canvas.Pixel(4, 3), kBack);
        QCOMPARE(canvas.Pixel(6, 5), kRed);
        canvas.Pen.Mode = pmXor;
        canvas.Brush.Style = bsSolid;
        const QImage before = image.copy();
        canvas.Rectangle(0, 0, 9, 9);
        QCOMPARE(canvas.Pixel(4, 4), kBack ^ kBlue);
        canvas.Rectangle(0, 0, 9, 9);
        QCOMPARE(image, before);
    }

    void ellipseStaysInsideItsRectangle()
    {
        QImage image = Blank(30, 30);
        TCanvas canvas(image);
        canvas.Pen.Color = kRed;
        canvas.Brush.Color = kBlue;
        canvas.Ellipse(4, 6, 15, 21); // 11 x 15 pixels: columns 4..14, rows 6..20
        const TPixels changed = Changed(canvas, image);
        int minX = 99, maxX = -1, minY = 99, maxY = -1;
        for (const auto& [x, y] : changed) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        QCOMPARE(minX, 4);
        QCOMPARE(maxX, 14);
        QCOMPARE(minY, 6);
        QCOMPARE(maxY, 20);
        QCOMPARE(canvas.Pixel(9, 13), kBlue); // centre
        QCOMPARE(canvas.Pixel(4, 13), kRed);  // left edge, middle row
        QCOMPARE(canvas.Pixel(4, 6), kBack);  // corners stay
        QCOMPARE(canvas.Pixel(14, 20), kBack);
    }

    // Arcs and Bezier curves are outlines in the pen within the same box as
    // the ellipse; a full arc closes, a half arc keeps to its side.
    void arcsAndBeziersOutlineInThePen()
    {
        QImage image = Blank(40, 40);
        TCanvas canvas(image);
        canvas.Pen.Color = kRed;
        canvas.Arc(10, 10, 31, 31, 20, 10, 20, 10);
        const TPixels full = Changed(canvas, image);
        QVERIFY(full.size() > 40);
        for (const auto& [x, y] : full) {
            QCOMPARE(canvas.Pixel(x, y), kRed);
            QVERIFY(std::fabs(std::hypot(x - 20.0, y - 20.0) - 10.0) <= 1.0);
        }
        QCOMPARE(canvas.Pixel(20, 20), kBack);
        // Counter-clockwise from the left to the right: the lower half.
        image = Blank(40, 40);
        canvas.Arc(10, 10, 31, 31, 0, 20, 40, 20);
        for (const auto& [x, y] : Changed(canvas, image))
            QVERIFY(y >= 19);
        QVERIFY(!Changed(canvas, image).empty());

        // Four quarter arcs with the circle constant trace the same circle.
        image = Blank(40, 40);
        const int k = 6; // 10 x 0.5523, rounded
        const TPoint pts[13] = {{10, 20},     {10, 20 - k}, {20 - k, 10}, {20, 10},     {20 + k, 10},
                                {30, 20 - k}, {30, 20},     {30, 20 + k}, {20 + k, 30}, {20, 30},
                                {20 - k, 30}, {10, 20 + k}, {10, 20}};
        canvas.PolyBezier(pts, 13);
        const TPixels bezier = Changed(canvas, image);
        QVERIFY(bezier.size() > 40);
        for (const auto& [x, y] : bezier)
            QVERIFY(std::fabs(std::hypot(x - 20.0, y - 20.0) - 10.0) <= 1.0);
    }

    void pixelsReadAndWriteInVclOrder()
    {
        QImage image = Blank(4, 3);
        TCanvas canvas(image);
        canvas.SetPixel(1, 2, 0x123456);
        QCOMPARE(canvas.Pixel(1, 2), TColor{0x123456});
        // $00BBGGRR on the canvas is RGB 56 34 12 in the image.
        QCOMPARE(QColor(image.pixel(1, 2)), QColor(0x56, 0x34, 0x12));
        canvas.SetPixel(4, 0, kRed);
        canvas.SetPixel(-1, 0, kRed);
        QCOMPARE(canvas.Pixel(4, 0), CLR_INVALID);
        QCOMPARE(canvas.Pixel(0, -1), CLR_INVALID);
        QCOMPARE(Changed(canvas, image), (TPixels{{1, 2}}));
        // System colours resolve through the system-colour table.
        canvas.SetPixel(0, 0, clBtnFace);
        QCOMPARE(canvas.Pixel(0, 0), SysColor(clBtnFace));
    }

    void otherFormatsAreConvertedToThirtyTwoBits()
    {
        QImage image(5, 5, QImage::Format_RGB888);
        image.fill(Qt::black);
        TCanvas canvas(image);
        QCOMPARE(image.format(), QImage::Format_RGB32);
        canvas.SetPixel(2, 2, kRed);
        QCOMPARE(QColor(image.pixel(2, 2)), QColor(Qt::red));
    }

    void textMetricsComeFromTheBundledFont()
    {
        QImage image = Blank();
        TCanvas canvas(image);
        // 9 points at 96 pixels per inch: 12 pixels per em. DejaVu Sans has
        // 2048 units per em; "l" advances 569 units (3.33 px), "W" 2025
        // (11.87 px); ascent 1901 and descent 483 units.
        QCOMPARE(canvas.Font.ToQFont().pixelSize(), 12);
        QCOMPARE(canvas.TextWidth(QStringLiteral("llllll")), 20);
        QCOMPARE(canvas.TextWidth(QStringLiteral("WW")), 24);
        QCOMPARE(canvas.TextHeight(QStringLiteral("Wg")), 14);
        canvas.Font.Size = 18;
        QCOMPARE(canvas.Font.ToQFont().pixelSize(), 24);
        QVERIFY(canvas.TextWidth(QStringLiteral("WW")) > 45);

        // Points follow the screen's resolution as the services report it.
        TRecordingUiServices ui;
        ui.ScreenPpi = 144;
        SetUiServices(&ui);
        QCOMPARE(canvas.Font.ToQFont().pixelSize(), 36);
        canvas.Font.Size = 0;
        QCOMPARE(canvas.Font.ToQFont().pixelSize(), 18);
        SetUiServices(nullptr);
    }

    void textOutFillsItsCellUnlessTheBrushIsClear()
    {
        QImage image = Blank(80, 30);
        TCanvas canvas(image);
        canvas.Brush.Color = kBlue;
        canvas.Font.Color = kRed;
        const QString text = QStringLiteral("Hx");
        const int w = canvas.TextWidth(text);
        const int h = canvas.TextHeight(text);
        canvas.TextOut(10, 5, text);
        const TPixels changed = Changed(canvas, image);
        QCOMPARE(changed, RectPixels(10, 5, 10 + w, 5 + h));
        int ink = 0;
        for (const auto& [x, y] : changed)
            if (canvas.Pixel(x, y) != kBlue) ++ink;
        QVERIFY(ink > 10);

        image = Blank(80, 30);
        canvas.Brush.Style = bsClear;
        canvas.TextOut(10, 5, text);
        const TPixels inked = Changed(canvas, image);
        QVERIFY(!inked.empty());
        for (const auto& [x, y] : inked) {
            QVERIFY(x >= 10 && x < 10 + w);
            QVERIFY(y >= 5 && y < 5 + h);
        }
        QVERIFY(inked.size() < RectPixels(10, 5, 10 + w, 5 + h).size());
    }

    void clippedLinesDrawTheWholeLinesPixels()
    {
        // Lines from far outside: the clipped line must be the very pixels
        // of the whole line that fall on the image.
        std::mt19937 random(5);
        std::uniform_int_distribution<int> near(-30, 50);
        std::uniform_int_distribution<int> far(-4000, 4000);
        for (int i = 0; i < 400; ++i) {
            const bool farOut = i % 2 == 0;
            const QPoint from(farOut ? far(random) : near(random), farOut ? far(random) : near(random));
            const QPoint to(near(random), farOut ? far(random) : near(random));
            QImage image = Blank();
            TCanvas canvas(image);
            canvas.Pen.Color = kRed;
            canvas.MoveTo(from.x(), from.y());
            canvas.LineTo(to.x(), to.y());
            QCOMPARE(Changed(canvas, image), WalkedLine(from, to, image.width(), image.height()));
        }
    }

    void dottedPensDrawRunsOfThreeAcrossTheirLines()
    {
        QImage image = Blank(30, 4);
        TCanvas canvas(image);
        canvas.Pen.Color = kRed;
        canvas.Pen.Style = psDot;
        canvas.Brush.Color = kBlue;
        canvas.MoveTo(0, 1);
        canvas.LineTo(4, 1);
        canvas.LineTo(12, 1); // the pattern runs on
        for (int x = 0; x < 12; ++x)
            QCOMPARE(canvas.Pixel(x, 1), (x / 3) % 2 == 0 ? kRed : kBlue);
        QCOMPARE(canvas.Pixel(12, 1), kBack);
        // A MoveTo starts it anew; a clear brush leaves the gaps alone.
        canvas.Brush.Style = bsClear;
        canvas.MoveTo(20, 2);
        canvas.LineTo(27, 2);
        const TColor expected[] = {kRed, kRed, kRed, kBack, kBack, kBack, kRed};
        for (int i = 0; i < 7; ++i)
            QCOMPARE(canvas.Pixel(20 + i, 2), expected[i]);
        // Clipped at the left, the pattern keeps its place on the line.
        canvas.Brush.Style = bsSolid;
        canvas.MoveTo(-4, 3);
        canvas.LineTo(5, 3);
        for (int x = 0; x < 5; ++x)
            QCOMPARE(canvas.Pixel(x, 3), ((x + 4) / 3) % 2 == 0 ? kRed : kBlue);
    }

    void focusFramesInvertEveryOtherBorderPixel()
    {
        QImage image = Blank();
        TCanvas canvas(image);
        const QImage before = image.copy();
        canvas.DrawFocusRect({2, 3, 9, 8});
        TPixels expected;
        for (int y = 3; y < 8; ++y)
            for (int x = 2; x < 9; ++x)
                if ((x == 2 || x == 8 || y == 3 || y == 7) && (x + y) % 2 == 0) expected.insert({x, y});
        QCOMPARE(Changed(canvas, image), expected);
        QCOMPARE(canvas.Pixel(2, 4), kBack ^ 0xFFFFFFu);
        canvas.DrawFocusRect({2, 3, 9, 8});
        QCOMPARE(image, before);
        canvas.DrawFocusRect({-1000000, -1000000, 1000000, 1000000});
        canvas.DrawFocusRect({-1000000, -1000000, 1000000, 1000000});
        QCOMPARE(image, before);
    }

    void polylinesJoinTheirPoints()
    {
        QImage image = Blank();
        TCanvas canvas(image);
        canvas.Pen.Color = kRed;
        canvas.Polyline({{1, 1}, {4, 1}, {4, 3}});
        QCOMPARE(Changed(canvas, image), (TPixels{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}}));
        QCOMPARE(canvas.PenPos().x, 4);
        QCOMPARE(canvas.PenPos().y, 3);
    }

    void drawKeepsTheCanvasUnderTransparentPixels()
    {
        QImage knob(3, 3, QImage::Format_ARGB32);
        knob.fill(Qt::transparent);
        knob.setPixel(1, 1, qRgb(0x9e, 0x9e, 0x9e));
        QImage image = Blank();
        TCanvas canvas(image);
        canvas.Draw(4, 5, knob);
        QCOMPARE(Changed(canvas, image), (TPixels{{5, 6}}));
        QCOMPARE(canvas.Pixel(5, 6), TColor{0x9E9E9E});
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestCanvas)
#include "tst_TCanvas.moc"
