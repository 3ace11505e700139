/*
 * Checks the drawing routines for canvases and bitmaps pixel by pixel. Each test paints on a small
 * image of one colour, then reads single pixels, counts a colour, or compares the image with a
 * copy or with a second image drawn another way. Blended repeats the gamma formula so that the
 * blending and smooth-line tests share one source for expected values. Nothing is carried from one
 * test to the next except the system colours, which init resets.
 */
#include "gui/support/GuiTestMain.h"

#include "base/Colors.h"
#include "documents/drawing/LibBitmapCanvas.h"
#include "documents/drawing/TPolyDrawer.h"
#include "vcl/BitmapDraw.h"
#include "vcl/QtColors.h"
#include "vcl/TBitmap.h"
#include "vcl/TCanvas.h"

#include <QtTest>

#include <cmath>
#include <set>
#include <utility>

using namespace ov;
using namespace ov::vcl;

namespace {

QImage Filled(TColor color, int w = 40, int h = 30)
{
    QImage image(w, h, QImage::Format_RGB32);
    // The fill goes through ToQRgb because a TColor keeps red in its low byte and a QRgb keeps it
    // in the high one.
    image.fill(ToQRgb(color));
    return image;
}

using TPixels = std::set<std::pair<int, int>>;

TPixels Differing(const QImage& a, const QImage& b)
{
    // Both images must have the same size, since the loop takes its limits from a alone.
    TPixels pixels;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) pixels.insert({x, y});
    return pixels;
}

// The channel value BlendPixelGamma gives.
int Blended(int channel, int k)
{
    // Light is added to the square of the channel and the root is taken after: 100 with k = 16200
    // gives the root of 26200, about 162. A negative sum counts as 0 and the result stops at 255.
    return std::min(255, static_cast<int>(std::nearbyint(std::sqrt(std::max(0, channel * channel + k)))));
}

class TestCanvasRoutines : public QObject
{
    Q_OBJECT

private slots:
    void init() { ResetSystemColors(); }

    void aBatchDrawsWhatItsSegmentsWould()
    {
        QImage batched = Filled(0);
        QImage direct = Filled(0);
        TCanvas a(batched);
        TCanvas b(direct);
        a.Pen.Color = b.Pen.Color = 0x00FFFF;
        TCanvasPolyTarget target(a);
        TPolyDrawer batch(target);
        // The first two segments share a point, the third runs upwards and the fourth starts
        // apart, so the batch has to handle both joined and broken paths.
        const int segments[][4] = {{1, 1, 10, 5}, {10, 5, 20, 25}, {3, 20, 3, 2}, {30, 1, 39, 29}};
        for (const auto& s : segments) {
            batch.AddSegment(s[0], s[1], s[2], s[3]);
            b.MoveTo(s[0], s[1]);
            b.LineTo(s[2], s[3]);
        }
        // Flush draws what the batch still holds; it has to come before the images are compared.
        batch.Flush();
        QCOMPARE(batched, direct);
    }

    void theXMarkerIsGoneWhenDrawnAgain()
    {
        QImage image = Filled(0x203040);
        const QImage before = image.copy();
        TCanvas canvas(image);
        // Drawing the same marker twice restores the image, so callers can erase it without
        // keeping the pixels beneath. That works only if both calls get the same centre and size.
        CanvasXMarker(canvas, 20, 15, 4);
        const TPixels marked = Differing(image, before);
        QVERIFY(!marked.empty());
        // The centre pixel stays free, the arms pass 4 pixels out at (24, 19), and they have ended
        // by 8 pixels out.
        QVERIFY(!marked.count({20, 15}));
        QVERIFY(marked.count({24, 19}));
        QVERIFY(!marked.count({28, 23})); // the stroke ends before 2 x size
        // The routine has to put the pen back to solid copying, or later drawing on this canvas
        // would change.
        QCOMPARE(canvas.Pen.Style, psSolid);
        QCOMPARE(canvas.Pen.Mode, pmCopy);
        CanvasXMarker(canvas, 20, 15, 4);
        QCOMPARE(image, before);
        // Centres far outside the image are accepted and leave it untouched.
        CanvasXMarker(canvas, 30000, 15, 4);
        CanvasXMarker(canvas, 10, -30000, 4);
        QCOMPARE(image, before);
    }

    void smallMarksHaveTheirShapes()
    {
        QImage image = Filled(0);
        const QImage before = image.copy();
        TCanvas canvas(image);
        canvas.Pen.Color = 0xFFFFFF;
        CanvasSmallDisk(canvas, 10, 10);
        // The disk is a 5 by 5 square without its corners: three columns of 5 pixels and two of 3,
        // 21 in all.
        TPixels disk;
        for (int x = 9; x <= 11; ++x)
            for (int y = 8; y <= 12; ++y)
                disk.insert({x, y});
        for (int y = 9; y <= 11; ++y) {
            disk.insert({8, y});
            disk.insert({12, y});
        }
        QCOMPARE(Differing(image, before), disk);

        QImage dots = Filled(0);
        TCanvas dotCanvas(dots);
        CanvasEllipsisDots(dotCanvas, 20, 10);
        const TPixels ellipsis = Differing(dots, before);
        // 15 pixels fit three dots of 5. The dot 6 to the right of the centre has pixels above and
        // below its middle, but none diagonally beside it, so it is a small plus.
        QCOMPARE(ellipsis.size(), size_t{15});
        QCOMPARE(dotCanvas.Pixel(14, 10), TColor{0x608860});
        QVERIFY(ellipsis.count({26, 9}) && ellipsis.count({26, 11}) && !ellipsis.count({25, 9}));
    }

    void blendingWorksInSquaredIntensity()
    {
        QImage image = Filled(0x646464, 4, 4);
        TCanvas canvas(image);
        // Strength 0.5 adds half of the full 32400 to the squared channel, so 100 becomes 162 and
        // not the midpoint to white.
        BlendPixelGamma(canvas, 1, 1, 0.5, false);
        // Multiplying by 0x010101 puts the same value in all three channels, a grey.
        QCOMPARE(canvas.Pixel(1, 1), TColor{0x010101u * Blended(100, 16200)});
        // Darkening a light pixel takes light away...
        QImage light = Filled(0xFFFFFF, 4, 4);
        TCanvas lightCanvas(light);
        BlendPixelGamma(lightCanvas, 1, 1, 1.0, true);
        QCOMPARE(lightCanvas.Pixel(1, 1), TColor{0x010101u * Blended(255, -28900)});
        // ...but a dark one, with a dark neighbour below right, is brightened.
        BlendPixelGamma(canvas, 2, 2, 1.0, true);
        // Full strength brightens 100 to 206 here although darkening was asked for; the neighbour
        // at (3, 3) is still 100, as only (1, 1) was changed before.
        QCOMPARE(canvas.Pixel(2, 2), TColor{0x010101u * Blended(100, 32400)});
        const QImage before = image.copy();
        // A negative strength and a point past the 4 pixel width are both ignored.
        BlendPixelGamma(canvas, 0, 0, -0.1, false);
        BlendPixelGamma(canvas, 9, 0, 1.0, false);
        QCOMPARE(image, before);
    }

    void smoothLinesShareTheirLightBetweenNeighbours()
    {
        QImage image = Filled(0);
        TCanvas canvas(image);
        // On a pixel row: full coverage along it, nothing beside it.
        CanvasLineSmooth(canvas, 2, 5, 30, 5, false);
        for (int x = 3; x < 30; ++x) {
            // Full coverage adds 32400 to 0, and the root of that is 180.
            QCOMPARE(canvas.Pixel(x, 5), TColor{0x010101u * Blended(0, 32400)});
            QCOMPARE(canvas.Pixel(x, 6), TColor{0});
        }
        // Half a pixel off a row: both rows half each.
        CanvasLineSmooth(canvas, 2, 10.5, 30, 10.5, false);
        // Coverage is split in 63 parts, so a line halfway between rows gives 32 to one and 31 to
        // the other: 128 on row 11 and 126 on row 10.
        const int half = Blended(0, static_cast<int>(std::nearbyint(32400.0 * 32 / 63)));
        QCOMPARE(canvas.Pixel(15, 11) & 0xFF, TColor(half));
        QCOMPARE(canvas.Pixel(15, 10) & 0xFF,
                 TColor(Blended(0, static_cast<int>(std::nearbyint(32400.0 * 31 / 63)))));
        // A steep line lights columns; a point draws nothing.
        CanvasLineSmooth(canvas, 35, 1, 35, 25, false);
        QVERIFY(canvas.Pixel(35, 12) != 0);
        QCOMPARE(canvas.Pixel(36, 12), TColor{0});
        // The copy is taken before both the zero-length line and the long one, so the count at the
        // end covers the two together.
        const QImage before = image.copy();
        CanvasLineSmooth(canvas, 20, 20, 20, 20, false);
        // A line from far away costs only its pixels on the canvas.
        CanvasLineSmooth(canvas, -1e12, 28, 1e12, 28, false);
        QVERIFY(canvas.Pixel(20, 28) != 0);
        // On the row exactly: the row below gets nothing.
        QCOMPARE(Differing(image, before).size(), size_t{40});
    }

    void haloTextHasAShadowAround()
    {
        QImage plain = Filled(0x808080, 80, 30);
        QImage halo = Filled(0x808080, 80, 30);
        TCanvas a(plain);
        TCanvas b(halo);
        a.Font.Color = b.Font.Color = 0xFFFFFF;
        CanvasTextOutHalo(a, 5, 5, QStringLiteral("M31"), false);
        CanvasTextOutHalo(b, 5, 5, QStringLiteral("M31"), true);
        // The same text is drawn with and without the halo; finding this colour in the second
        // image alone shows that it comes from the halo and not from the text or the grey ground.
        const TColor shadow = ShadowColorOf(0xFFFFFF);
        int shadowPixels = 0;
        int shadowWithoutHalo = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 80; ++x) {
                shadowPixels += b.Pixel(x, y) == shadow;
                shadowWithoutHalo += a.Pixel(x, y) == shadow;
            }
        QVERIFY(shadowPixels > 10);
        QCOMPARE(shadowWithoutHalo, 0);
        // The halo needs another text colour while it draws, so the font and brush are checked for
        // being restored.
        QCOMPARE(b.Font.Color, TColor{0xFFFFFF});
        QCOMPARE(b.Brush.Style, bsSolid);
    }

    void textIsKeptInsideItsRectangle()
    {
        QImage image = Filled(0, 200, 100);
        TCanvas canvas(image);
        const QString text = QStringLiteral("NGC 7000");
        const int tw = canvas.TextWidth(text);
        const int th = canvas.TextHeight(text);
        // x and y go in as the wanted middle of the text and come back as its top left corner.
        int x = 100, y = 50;
        FitTextInRect(canvas, text, 4, 4, 200, 100, x, y);
        QCOMPARE(x, 100 - tw / 2);
        QCOMPARE(y, 50 - th / 2);
        // A middle of (1, 99) would put the text over the left and bottom edges, so x is moved to
        // the margin of 4 and y to 95 less the text's height.
        x = 1;
        y = 99;
        FitTextInRect(canvas, text, 4, 4, 200, 100, x, y);
        QCOMPARE(x, 4);
        QCOMPARE(y, 100 - 4 - th - 1);
    }

    void checkBoxesAndTicks()
    {
        QImage image = Filled(0x123456, 40, 40);
        TCanvas canvas(image);
        CanvasCheckBox(canvas, 2, 2, 17, 17, false, false);
        // The three samples are the frame, the edge just inside it and the face. With both flags
        // set the frame turns from lighter than the button shadow to darker.
        QCOMPARE(canvas.Pixel(2, 2), ColorAdd(SysColor(clBtnShadow), 0x080808));
        QCOMPARE(canvas.Pixel(3, 3), ColorSub(SysColor(clBtnFace), 0x0C0C0C));
        QCOMPARE(canvas.Pixel(9, 9), SysColor(clBtnFace));
        CanvasCheckBox(canvas, 2, 2, 17, 17, true, true);
        QCOMPARE(canvas.Pixel(2, 2), ColorSub(SysColor(clBtnShadow), 0x080808));
        int ticked = 0;
        for (int y = 4; y < 15; ++y)
            for (int x = 4; x < 15; ++x)
                ticked += canvas.Pixel(x, y) == SysColor(clWindowText);
        QVERIFY(ticked > 10);

        // The tick goes to the right of column 20, clear of the box, and its green is counted
        // there alone.
        CanvasGreenTick(canvas, 20, 5, 39, 39);
        int green = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 20; x < 40; ++x)
                green += canvas.Pixel(x, y) == TColor{0x409840};
        QVERIFY(green > 20);
    }

    void chevronBadgesTakeTheirShape()
    {
        // The badge starts at 10 by 10 and is resized by the call, so its colour to keep has to be
        // read from the old bitmap first.
        TBitmap badge(10, 10, TPixelFormat::pf24bit);
        SetBitmapColor(badge, 0, 9, 0x112233); // the background to keep
        MakeChevronBitmap(100, 50, badge, 0x0000C0, QString());
        QCOMPARE(badge.Width(), 95);
        QCOMPARE(badge.Height(), 34);
        // Bitmap colours have red in the high byte, so each expected TColor is swapped before it
        // is compared.
        const uint32_t shape = SwapRB(DarkSubColor(0x0000C0, 0x383838));
        // The tips of the shape at both sides on the middle row, the body
        // in the middle, the background in the corners.
        QCOMPARE(GetBitmapColor(badge, 0, 17), SwapRB(ColorBlend(SysColor(clBtnFace), 0x0000C0, 128)));
        QCOMPARE(GetBitmapColor(badge, 94, 17), SwapRB(ColorBlend(SysColor(clBtnFace), 0x0000C0, 128)));
        QCOMPARE(GetBitmapColor(badge, 5, 2), uint32_t{0x112233});
        QCOMPARE(GetBitmapColor(badge, 47, 0), shape);
        // No text: an inner arrow inside each tip, from 0.47 x the height in.
        const uint32_t arrow = SwapRB(ColorBlend(SysColor(clWindowText), 0x0000C0, 112));
        // 0.47 x 34 is about 16, the first column of the left arrow.
        QCOMPARE(GetBitmapColor(badge, 16, 17), arrow);
        QCOMPARE(GetBitmapColor(badge, 94 - 20, 17), arrow);
        QCOMPARE(GetBitmapColor(badge, 47, 17), shape);

        TBitmap named(95, 34, TPixelFormat::pf24bit);
        MakeChevronBitmap(100, 50, named, 0x0000C0, QStringLiteral("Ha"));
        int others = 0;
        for (int row = 0; row < 34; ++row)
            for (int x = 20; x < 75; ++x)
                others += GetBitmapColor(named, x, row) != shape;
        // The columns from 20 to 74 leave out the tips, so pixels there that differ from the
        // shape's colour come from the text.
        QVERIFY(others > 20); // the text
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestCanvasRoutines)
#include "tst_CanvasRoutines.moc"
