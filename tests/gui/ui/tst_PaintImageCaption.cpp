#include "gui/support/GuiTestMain.h"

#include "documents/view/ChildGeometry.h"
#include "ui/PaintImageCaption.h"
#include "vcl/TCanvas.h"

#include <QtTest>

using namespace ov;

namespace {

// The colours of a rectangle of Image.
QSet<QRgb> ColoursIn(const QImage& image, const QRect& rect)
{
    QSet<QRgb> colours;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            colours.insert(image.pixel(x, y) & 0xFFFFFFu);
    return colours;
}

} // namespace

class TestPaintImageCaption : public QObject
{
    Q_OBJECT

private slots:
    void buttonsSitInTheStripAndTheHotOneIsLit()
    {
        QImage bar(400, 23, QImage::Format_RGB32);
        vcl::TCanvas canvas(bar);
        QImage strip;
        PaintImageCaption(canvas, 400, 23, strip, "#1 M31.fit", 3, false, true, true);
        QCOMPARE(strip.width(), kCaptionStripWidth);
        QCOMPARE(strip.height(), CaptionStripHeight(23));
        const int top = (23 - strip.height()) / 2;
        // The lit close button: the window system's red with a white cross.
        const QSet<QRgb> close = ColoursIn(bar, QRect(400 - 32, top, 32, strip.height()));
        QVERIFY(close.contains(0xE81123u));
        QVERIFY(close.contains(0xFFFFFFu));
        // The other buttons keep the caption's background with their glyph.
        const QRgb back = bar.pixel(200, 1) & 0xFFFFFFu;
        QVERIFY(!ColoursIn(bar, QRect(400 - 96, top, 32, strip.height())).contains(0xE81123u));
        QVERIFY(ColoursIn(bar, QRect(400 - 96, top, 32, strip.height())).contains(back));
        QCOMPARE(ColoursIn(bar, QRect(400 - 96, top, 32, strip.height())).size(), 2);
        // The text is drawn left of the strip.
        QVERIFY(ColoursIn(bar, QRect(0, 0, 100, 23)).size() > 1);

        // Not hot: no button is lit; inactive: another background.
        PaintImageCaption(canvas, 400, 23, strip, "#1 M31.fit", 3, false, false, false);
        QVERIFY(!ColoursIn(bar, QRect(400 - 32, top, 32, strip.height())).contains(0xE81123u));
        QVERIFY((bar.pixel(200, 1) & 0xFFFFFFu) != back);
    }

    void longTextIsShortenedInItsMiddle()
    {
        QImage image(10, 10, QImage::Format_RGB32);
        vcl::TCanvas canvas(image);
        const QString name = "#12 /very/long/folder/name/of/a/night/M31_0001.fits";
        QCOMPARE(ShortenTextMiddle(name, canvas, 2000, 8), name);
        QCOMPARE(ShortenTextMiddle("abc", canvas, 1, 8), QString("abc"));
        const QString shortened = ShortenTextMiddle(name, canvas, 150, 8);
        QVERIFY(shortened.contains("..."));
        const qsizetype keep = ((150 - 8) * name.size() / canvas.TextWidth(name)) / 2 - 1;
        QCOMPARE(shortened, name.left(keep) + "..." + name.right(keep));
        QVERIFY(shortened.endsWith(".fits"));
    }
};

ORVETICA_GUI_TEST_MAIN(TestPaintImageCaption)
#include "tst_PaintImageCaption.moc"
