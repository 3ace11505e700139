/*
 * Paints the caption, frame and title strip of an image window into in-memory pictures and
 * compares chosen pixels with colours worked out from the current system colours. The pictures
 * start filled with test::kUntouched, so a pixel the painter left alone can be told from one it
 * painted. PaintWindow makes the 300 x 200 picture for the caption slots, and HasInk stands in
 * where glyphs or letters have no pixel that could be foretold. Two further slots check how
 * captions are shortened, by character count and by pixel width. The UI services and the system
 * colours are global and are set afresh before each slot, so a slot may change the colours without
 * undoing it.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/WidgetTestSupport.h"

#include "base/Colors.h"
#include "documents/view/ChildGeometry.h"
#include "ui/CaptionGlyphs.h"
#include "ui/PaintImageCaption.h"
#include "ui/TDMFile.h"
#include "vcl/QtColors.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TBitmap.h"
#include "vcl/TCanvas.h"
#include "vcl/UiServices.h"

#include <QtTest>

using namespace ov;

namespace paint_image_caption_test {

// Whether a rectangle holds a colour other than Back.
bool HasInk(const QImage& image, const QRect& rect, vcl::TColor back)
{
    // QRect's bottom() and right() are the last row and column inside it, hence <=: QRect(4, 1,
    // 100, 20) visits x 4 to 103 and y 1 to 20.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (test::PixelColor(image, x, y) != back) return true;
    // An empty rectangle ends here too, since neither loop runs.
    return false;
}

// A 300 x 200 window with a 4-pixel frame and a 24-pixel caption.
constexpr TCaptionFrame kFrame{300, 4, 0, 24};

// The caller owns the button bitmap, so its size can be read after painting and one bitmap can
// serve several calls. Hot counts from 1: 3 lights the third button, 2 the second, and with 0 none
// is lit.
QImage PaintWindow(vcl::TBitmap& buttons, int32_t hot, bool minimised, bool active, bool buttonsOnly)
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(vcl::ToQColor(test::kUntouched));
    vcl::TCanvas canvas(image);
    PaintImageCaption(canvas, kFrame, 200, buttons, "#1 M31.fit", 0, hot, minimised, active, buttonsOnly);
    return image;
}

} // namespace paint_image_caption_test

using namespace paint_image_caption_test;

class TestPaintImageCaption : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each slot, so dark colours set by one slot do not reach the next.
    void init()
    {
        vcl::SetUiServices(&ui_);
        vcl::ResetSystemColors();
    }
    // The pointer is taken back while ui_ still exists; the global must not outlast this object.
    void cleanup() { vcl::SetUiServices(nullptr); }

    void captionButtonsAndFrame()
    {
        TDMFile data;
        vcl::TBitmap buttons;
        const QImage image = PaintWindow(buttons, 3, false, true, false);
        QCOMPARE(buttons.Width(), kCaptionStripWidth);
        QCOMPARE(buttons.Height(), CaptionStripHeight(24));
        const vcl::TColor back = CaptionBackColor(true);
        // Three cells of 32 pixels end at the 4-pixel right frame, so the strip starts at x 200.
        const int strip = 300 - 4 - 96;
        // Cells of 32: the third lit, each with its glyph in the middle.
        QCOMPARE(test::PixelColor(image, strip + 1, 1), back);
        // 65 = 2 x 32 + 1 is the second column of the third cell, left of its glyph, where the lit
        // background shows.
        QCOMPARE(test::PixelColor(image, strip + 65, 1), ColorAdd(back, 0x101010));
        QVERIFY(HasInk(image, QRect(strip + 8, 2, 16, 16), back));
        // The lit cell is measured against its own lighter colour; against the plain caption
        // colour its bare background would already count as ink.
        QVERIFY(HasInk(image, QRect(strip + 72, 2, 16, 16), ColorAdd(back, 0x101010)));
        // Below the strip, down to the caption's foot, the caption's colour.
        for (int y = CaptionStripHeight(24); y < 24; ++y)
            for (int x = strip; x < 296; ++x)
                QCOMPARE(test::PixelColor(image, x, y), back);
        // The text left of the buttons; frame strips and the outline.
        QVERIFY(HasInk(image, QRect(4, 1, 100, 20), back));
        // The opposite corners (0, 0) and (299, 199) show that the outline runs round the whole
        // window, not round the caption alone.
        QCOMPARE(test::PixelColor(image, 0, 0), CaptionFrameColor(back, true));
        QCOMPARE(test::PixelColor(image, 299, 199), CaptionFrameColor(back, true));
        QCOMPARE(test::PixelColor(image, 2, 100), back);
        QCOMPARE(test::PixelColor(image, 297, 100), back);
        // Row 197 lies in the bottom frame strip, rows 196 to 199.
        QCOMPARE(test::PixelColor(image, 150, 197), back);
        // The window's content is left alone.
        QCOMPARE(test::PixelColor(image, 150, 100), test::kUntouched);
    }

    void minimisedAndButtonsOnly()
    {
        TDMFile data;
        vcl::TBitmap buttons;
        // Both pictures use the same hot button and activity, so a difference between them can
        // come from the minimised flag alone.
        const QImage normal = PaintWindow(buttons, 0, false, false, false);
        const QImage minimised = PaintWindow(buttons, 0, true, false, false);
        const int strip = 300 - 4 - 96;
        // The first button restores; no bottom strip; inactive background.
        QVERIFY(normal.copy(strip, 0, 32, 20) != minimised.copy(strip, 0, 32, 20));
        // The 64 columns from the second cell on must match exactly: the flag changes the first
        // button's glyph and no other.
        QCOMPARE(normal.copy(strip + 32, 0, 64, 20), minimised.copy(strip + 32, 0, 64, 20));
        QCOMPARE(test::PixelColor(minimised, 150, 197), test::kUntouched);
        QCOMPARE(test::PixelColor(minimised, strip + 1, 1), CaptionBackColor(false));
        const QImage strips = PaintWindow(buttons, 2, false, false, true);
        // With buttonsOnly set, the title area left of the strip is not painted at all.
        QCOMPARE(test::PixelColor(strips, 50, 10), test::kUntouched);
        QCOMPARE(test::PixelColor(strips, strip + 33, 1), ColorAdd(CaptionBackColor(false), 0x101010));

        // Inactive in the dark look: a little lighter.
        vcl::SetSystemColor(vcl::COLOR_WINDOW, 0x202020);
        // The colours change before both the painting and the expected value, so CaptionBackColor
        // is asked under the dark colours as well.
        vcl::SetSystemColor(vcl::COLOR_BTNFACE, 0x303030);
        const QImage dark = PaintWindow(buttons, 0, false, false, false);
        QCOMPARE(test::PixelColor(dark, 2, 100), ColorAdd(CaptionBackColor(false), 0x060606));
    }

    void minimisedCaptionsKeepTheirEnds()
    {
        // The leading # goes, four characters and the last two before the extension stay, joined
        // by two dots: "12 m" + ".." + "ng", eight characters in all.
        QCOMPARE(MinimisedCaptionText("#12 m31_long.fits"), QString("12 m..ng"));
        // The head still holds the name's own dot, "abc.", while the tail "bc" is taken before the
        // extension; with the joining dots that makes three in a row.
        QCOMPARE(MinimisedCaptionText("abc.fit"), QString("abc...bc"));
        QCOMPARE(MinimisedCaptionText("#123456"), QString("1234..56"));
        // A dot at the very start begins no extension, so the tail comes from the end of the whole
        // name.
        QCOMPARE(MinimisedCaptionText(".hidden1"), QString(".hid..n1"));
        // Six characters are short enough to stay as they are, and then the # stays too.
        QCOMPARE(MinimisedCaptionText("#1 M31"), QString("#1 M31"));
    }

    void titleStripsCloseAndOutline()
    {
        TDMFile data;
        QImage image(200, 20, QImage::Format_RGB32);
        image.fill(vcl::ToQColor(test::kUntouched));
        vcl::TCanvas canvas(image);
        vcl::TBitmap bitmap;
        PaintImageTitleStrip(canvas, 200, 20, 2, bitmap, "M31 and its very long name", true, false, true);
        // The strip's background is the button face less 0x10 in each channel; the outline takes
        // off another 0x14, and in the first call adds 0x28 to the highest byte.
        const vcl::TColor d = ColorSub(vcl::SysColor(vcl::clBtnFace), 0x101010);
        QCOMPARE(bitmap.Width(), 20);
        QCOMPARE(test::PixelColor(image, 0, 0), ColorAdd(ColorSub(d, 0x141414), 0x280000));
        QCOMPARE(test::PixelColor(image, 5, 5), d);
        QVERIFY(HasInk(image, QRect(10, 2, 100, 16), d));
        QVERIFY(HasInk(image, QRect(178, 1, 20, 18), d));
        QCOMPARE(test::PixelColor(image, 199, 19), ColorAdd(ColorSub(d, 0x141414), 0x280000));
        // Without text the text area keeps what was there.
        image.fill(vcl::ToQColor(test::kUntouched));
        // All three flags are turned round against the first call: the text is left out, the
        // outline loses its tint and the button cell is lit by 0x101010.
        PaintImageTitleStrip(canvas, 200, 20, 2, bitmap, "M31", false, true, false);
        QCOMPARE(test::PixelColor(image, 50, 10), test::kUntouched);
        QCOMPARE(test::PixelColor(image, 0, 0), ColorSub(d, 0x141414));
        QCOMPARE(test::PixelColor(image, 179, 1), ColorAdd(d, 0x101010));
    }

    void longTextIsShortenedInItsMiddle()
    {
        QImage image(10, 10, QImage::Format_RGB32);
        vcl::TCanvas canvas(image);
        const QString name = "#12 /very/long/folder/name/of/a/night/M31_0001.fits";
        QCOMPARE(ShortenTextMiddle(name, canvas, 2000, 8), name);
        // A very short text comes back whole even when it cannot fit the width.
        QCOMPARE(ShortenTextMiddle("abc", canvas, 1, 8), QString("abc"));
        // A width below 30 counts as 30.
        QCOMPARE(ShortenTextMiddle(name, canvas, 10, 8), ShortenTextMiddle(name, canvas, 30, 8));
        const QString shortened = ShortenTextMiddle(name, canvas, 150, 8);
        // The same whole-number steps as the expected result needs. If the 51 characters measured
        // 306 pixels, 142 x 51 / 306 gives 23, half of that 11, less one 10 characters kept at
        // each end.
        const qsizetype keep = ((150 - 8) * name.size() / canvas.TextWidth(name)) / 2 - 1;
        QCOMPARE(shortened, name.left(keep) + "..." + name.right(keep));
        QVERIFY(shortened.endsWith(".fits"));
        // With no width left the formula gives -1. QString::left would return the whole text for a
        // negative count, so the dots alone show that this case is held at nothing.
        QCOMPARE(ShortenTextMiddle("WWWWWWWWWWWW", canvas, 30, 30), QString("..."));
    }

private:
    vcl::TRecordingUiServices ui_;
};

ORVETICA_GUI_TEST_MAIN(TestPaintImageCaption)
#include "tst_PaintImageCaption.moc"
