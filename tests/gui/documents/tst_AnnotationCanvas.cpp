/*
 * Draws annotation texts onto black 32-bit bitmaps and judges them by counting pixels. TextOnly
 * builds a list of one text, DrawAnnotationList paints it through the installed text canvas, and
 * CountPixels sorts the result by colour and finds its bounds. Annotation rectangles count y from
 * the bottom while the counted rows run from the top, so the expected rows are the bitmap's height
 * less y.
 */
#include "gui/support/GuiTestMain.h"

#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "documents/annotations/AnnotationCanvas.h"
#include "documents/annotations/uAnnotate.h"
#include "vcl/TBitmap.h"

#include <QtTest>

using namespace ov;

namespace {

constexpr uint32_t kTextRgb = 0xF0F040; // $00RRGGBB
constexpr uint32_t kGround = 0x000000;

struct TCount
{
    int Text = 0;
    int Shadow = 0;
    int Other = 0;
    int TopBytes = 0;
    // The starting bounds are reversed, so the first painted pixel sets all four; with nothing
    // painted MaxX and MaxY stay -1.
    int MinX = 1 << 30, MaxX = -1, MinY = 1 << 30, MaxY = -1; // bitmap rows from the top
};

TCount CountPixels(const vcl::TBitmap& bitmap)
{
    // ShadowColorOf works on colours with red in the low byte and the bitmap holds red in the high
    // one, hence a swap on the way in and another on the way out.
    const uint32_t shadow = SwapRB(ShadowColorOf(SwapRB(kTextRgb)));
    TCount c;
    for (int32_t row = 0; row < bitmap.Height(); ++row) {
        // Row 0 here is the top one, which is Height - 1 from the bottom.
        const uint32_t* p = bitmap.Pixels32FromBottom(bitmap.Height() - 1 - row);
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            // Counted before black pixels are skipped, so a stray top byte is noticed on the
            // ground as well.
            c.TopBytes += (p[x] >> 24) != 0;
            const uint32_t rgb = p[x] & 0xFFFFFF;
            if (rgb == kGround) continue;
            c.MinX = std::min(c.MinX, x);
            c.MaxX = std::max(c.MaxX, x);
            c.MinY = std::min(c.MinY, row);
            c.MaxY = std::max(c.MaxY, row);
            if (rgb == kTextRgb)
                ++c.Text;
            else if (rgb == shadow)
                ++c.Shadow;
            else
                ++c.Other;
        }
    }
    return c;
}

TAnnotationList TextOnly(const char* text, uint8_t kind, uint8_t pos, int32_t style, TAnnRect rect)
{
    TAnnotationList list;
    auto a = std::make_unique<TAnnotation>();
    a->Kind = kind;
    a->TextPos = pos;
    a->Text = text;
    a->TextName = "DejaVu Sans";
    a->TextSize = 12;
    a->TextStyle = style;
    a->TextColor = kTextRgb;
    a->Rect = rect;
    // The list takes ownership of the annotation; a must not be used after this line.
    list.Add(std::move(a));
    return list;
}

} // namespace

class TestAnnotationCanvas : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ResetGlobalOptions();
        InstallAnnotationTextCanvas();
    }
    // The canvas maker is global, so it is removed after each test; init installs it again.
    void cleanup() { SetAnnotationTextCanvasMaker({}); }

    void aHaloSurroundsTheTextInTheShadowColour()
    {
        // The expectations differ by style: 4 must give shadow pixels, more than half as many as
        // the text's own, and 0 must give none.
        for (const int32_t style : {0, 4}) {
            vcl::TBitmap bitmap(120, 64, vcl::TPixelFormat::pf32bit);
            DrawAnnotationList(TextOnly("Mgy", akNone, atpCenter, style, {60, 30, 60, 30}), bitmap, {});
            const TCount c = CountPixels(bitmap);
            QVERIFY(c.Text > 10);
            if (style == 4) {
                QVERIFY(c.Shadow > c.Text / 2);
            } else {
                QCOMPARE(c.Shadow, 0);
            }
            // The surface's transparency byte stays 0 where text went.
            QCOMPARE(c.TopBytes, 0);
        }
    }

    void placesFollowTheReferencePoint()
    {
        // Rect (40, 20)-(80, 40) on 64 rows: "Top" puts the text's bottom at
        // row 64 - 40 - 5 = 19 from the top, "Down" its top at 64 - 20 + 3 = 47.
        {
            vcl::TBitmap bitmap(120, 64, vcl::TPixelFormat::pf32bit);
            DrawAnnotationList(TextOnly("Top", akNone, atpTop, 0, {40, 20, 80, 40}), bitmap, {});
            const TCount c = CountPixels(bitmap);
            QVERIFY(c.Text > 0);
            QVERIFY(c.MaxY < 19);
            // The text is centred on the rectangle's middle column, (40 + 80) / 2 = 60, so it has
            // pixels on both sides.
            QVERIFY(c.MinX < 60 && c.MaxX > 60);
        }
        {
            vcl::TBitmap bitmap(120, 80, vcl::TPixelFormat::pf32bit);
            DrawAnnotationList(TextOnly("Down", akNone, atpDown, 0, {40, 36, 80, 56}), bitmap, {});
            const TCount c = CountPixels(bitmap);
            QVERIFY(c.Text > 0);
            // This bitmap has 80 rows, and with the rectangle's lower edge at 36 the limit is
            // again row 47.
            QVERIFY(c.MinY >= 80 - 36 + 3);
        }
        {
            // "Left" ends 12 pixels left of the rectangle.
            vcl::TBitmap bitmap(120, 64, vcl::TPixelFormat::pf32bit);
            DrawAnnotationList(TextOnly("L", akNone, atpLeft, 0, {60, 20, 80, 40}), bitmap, {});
            const TCount c = CountPixels(bitmap);
            QVERIFY(c.Text > 0);
            // The rectangle starts at column 60, and 60 - 12 = 48.
            QVERIFY(c.MaxX < 48);
        }
    }

    void aTextBoxWrapsInsideItsRectangle()
    {
        vcl::TBitmap bitmap(200, 100, vcl::TPixelFormat::pf32bit);
        const TAnnRect r{20, 10, 120, 60};
        DrawAnnotationList(
            TextOnly("many words that will never fit into this small box at all, not even close", akTextBox,
                     atpTop, 4, r),
            bitmap, {});
        const TCount c = CountPixels(bitmap);
        QVERIFY(c.Text > 50);
        QVERIFY(c.MinX >= 20 && c.MaxX < 120);
        // With 100 rows, y from 10 to 60 becomes rows 39 up to but not including 89. The bounds
        // take in shadow pixels too, so the halo has to stay inside the box as well.
        QVERIFY(c.MinY >= 100 - 60 - 1 && c.MaxY < 100 - 10 - 1);
        // More than one line was written.
        QVERIFY(c.MaxY - c.MinY > 20);
        QCOMPARE(c.TopBytes, 0);
    }

    void withoutACanvasOnlyFiguresAreDrawn()
    {
        // With no maker installed the text is left out without an error, and an annotation of kind
        // akNone has no figure of its own, so the bitmap stays black.
        SetAnnotationTextCanvasMaker({});
        vcl::TBitmap bitmap(120, 64, vcl::TPixelFormat::pf32bit);
        DrawAnnotationList(TextOnly("Mgy", akNone, atpCenter, 4, {60, 30, 60, 30}), bitmap, {});
        const TCount c = CountPixels(bitmap);
        QCOMPARE(c.Text + c.Shadow + c.Other, 0);
    }
};

ORVETICA_GUI_TEST_MAIN(TestAnnotationCanvas)
#include "tst_AnnotationCanvas.moc"
