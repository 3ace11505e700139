#include "gui/support/GuiTestMain.h"
#include "gui/support/WidgetTestSupport.h"

#include "base/Colors.h"
#include "ui/ListHelpers.h"
#include "ui/ListPainters.h"
#include "vcl/QtColors.h"
#include "vcl/TCanvas.h"
#include "vcl/TComboBox.h"
#include "vcl/TListBox.h"

#include <QtTest>

#include <memory>
#include <vector>

using namespace ov;

namespace list_painters_test {

// The darkest grey level (sum of the channels) inside a rectangle: text
// drawn there darkens it.
int Darkest(const QImage& image, const QRect& rect)
{
    int darkest = 3 * 255;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            darkest = std::min(darkest, qRed(p) + qGreen(p) + qBlue(p));
        }
    return darkest;
}

// An owner-drawn list 400 x 200 whose canvas has been painted once, so the
// painters can be called directly on it.
struct TPaintedList
{
    explicit TPaintedList(const QStringList& items)
    {
        list.SetStyle(vcl::lbOwnerDrawFixed);
        list.SetItemHeight(18);
        list.resize(400, 200);
        for (const QString& item : items)
            list.AddItem(item);
        list.show();
        QCoreApplication::processEvents();
        list.viewport()->grab();
    }
    // Paints item Index with Paint and returns the canvas picture.
    QImage Paint(int32_t index, const std::function<void(const TRect&)>& paint)
    {
        // The canvas as the list prepares it for an item.
        vcl::TCanvas& canvas = list.Canvas();
        canvas.Brush.Color = vcl::clWindow;
        canvas.Brush.Style = vcl::bsSolid;
        canvas.Font.Color = vcl::clWindowText;
        const TRect rect = list.ItemRect(index);
        paint(rect);
        return list.Canvas().Image().copy();
    }

    vcl::TListBox list;
};

} // namespace list_painters_test

using namespace list_painters_test;

class TestListPainters : public QObject
{
    Q_OBJECT

private slots:
    void init() { vcl::ResetSystemColors(); }

    void fileItemsShowTheirMarkAndSelection()
    {
        TPaintedList painted(
            {"m31_0001.fits", "m31_0002.fits", "a_very_long_file_name_of_the_night_0003.fits"});
        TFileItem plain{};
        plain.Time = 45000.5;
        plain.Size = int64_t{3} * 1024 * 1024 * 1024;
        TFileItem marked = plain;
        marked.Marked = true;
        painted.list.SetObject(0, &plain);
        painted.list.SetObject(1, &marked);
        const int32_t column = 200;
        const auto paint = [&](int32_t index, vcl::TOwnerDrawState state) {
            return painted.Paint(index, [&](const TRect& rect) {
                DrawFileListItem(painted.list, index, rect, state, vcl::clWindowText, ldStrong, column);
            });
        };
        const TRect r0 = painted.list.ItemRect(0);
        QImage image = paint(0, 0);
        // Plain: the window colour, a line in the face colour at the bottom
        // and before the column.
        const vcl::TColor face = vcl::SysColor(vcl::clBtnFace);
        QCOMPARE(test::PixelColor(image, 398 - 4, r0.Top + 1), vcl::SysColor(vcl::clWindow));
        QCOMPARE(test::PixelColor(image, 100, r0.Bottom - 1), face);
        QCOMPARE(test::PixelColor(image, column - 1, r0.Top + 2), face);
        // The column holds the date and size text.
        QVERIFY(Darkest(image, QRect(column, r0.Top, 150, 14)) < 200);

        // Selected (strong) and marked.
        const TRect r1 = painted.list.ItemRect(1);
        image = paint(1, vcl::odSelected);
        QCOMPARE(test::PixelColor(image, 398 - 4, r1.Top + 1), FileListItemColor(true, false, true, true));
        QVERIFY(FileListItemColor(true, false, true, true) != FileListItemColor(true, false, false, true));
        // Focused: the focus frame instead of the column line.
        image = paint(0, vcl::odSelected | vcl::odFocused);
        QVERIFY(test::PixelColor(image, column - 1, r0.Top + 2) != face);

        // An entry without a record shows no column text.
        const TRect r2 = painted.list.ItemRect(2);
        image = paint(2, 0);
        QCOMPARE(Darkest(image, QRect(column + 1, r2.Top, 150, 14)), 3 * 255);
        // The long name is shortened to end before the column.
        QCOMPARE(Darkest(image, QRect(column - 10, r2.Top, 9, 14)), 3 * 255);
    }

    void fontEntriesUseTheirFaceOrTheFallback()
    {
        vcl::TComboBox fonts;
        fonts.SetOwnerDraw(true);
        fonts.SetItemHeight(18);
        for (const char* name : {"DejaVu Sans", "Wingdings", ""})
            fonts.AddItem(QString::fromLatin1(name));
        fonts.resize(200, 22);
        fonts.show();
        fonts.grab();
        vcl::TCanvas& canvas = fonts.Canvas();
        const TRect rect{0, 0, 180, 18};
        // The face each entry was written in, and the colour behind it.
        const auto paint = [&](int32_t index, vcl::TOwnerDrawState state, bool symbolRule) {
            DrawFontListItem(fonts, index, rect, state, QStringLiteral("Courier New"), symbolRule);
            return std::pair{canvas.Font.Name, test::PixelColor(canvas.Image(), 178, 1)};
        };
        QCOMPARE(paint(0, 0, true), std::pair(QStringLiteral("DejaVu Sans"), vcl::SysColor(vcl::clWindow)));
        QCOMPARE(paint(0, vcl::odFocused, true).second, PaleBlueColor3());
        // A symbol font shows its name readably only under the rule.
        QCOMPARE(paint(1, vcl::odSelected, true), std::pair(QStringLiteral("Courier New"), PaleBlueColor3()));
        QCOMPARE(paint(1, 0, false).first, QStringLiteral("Wingdings"));
        // An empty name writes "?" in the fallback face.
        QCOMPARE(paint(2, 0, true).first, QStringLiteral("Courier New"));
        QVERIFY(Darkest(canvas.Image(), QRect(2, 1, 12, 16)) < 3 * 200);
        // A row too low for any face's letters takes the fallback face too.
        DrawFontListItem(fonts, 0, {0, 0, 180, 4}, 0, QStringLiteral("Courier New"), false);
        QCOMPARE(canvas.Font.Name, QStringLiteral("Courier New"));
    }

    void headerCardsShadeEveryOtherRowAndGreyTheirComments()
    {
        TPaintedList painted({"SIMPLE  =                    T / conforms to FITS standard",
                              "EXPTIME =                 30.0 / exposure time in seconds"});
        const auto paint = [&](int32_t index) {
            return painted.Paint(
                index, [&](const TRect& rect) { DrawHeaderListItem(painted.list, index, rect, 0); });
        };
        const vcl::TColor window = vcl::SysColor(vcl::clWindow);
        QImage image = paint(0);
        const TRect r0 = painted.list.ItemRect(0);
        QCOMPARE(test::PixelColor(image, 395, r0.Top + 1), window);
        image = paint(1);
        const TRect r1 = painted.list.ItemRect(1);
        QCOMPARE(test::PixelColor(image, 395, r1.Top + 1), ColorSub(window, 0x080808));
        // Keyword in window text, the comment in grey text.
        vcl::TCanvas& canvas = painted.list.Canvas();
        const int32_t valueX = canvas.TextWidth("MMMMMMMM ");
        const int32_t commentX = valueX + canvas.TextWidth("30.0") + 3;
        const int keyword = Darkest(image, QRect(3, r1.Top, valueX - 10, 16));
        const int comment = Darkest(image, QRect(commentX, r1.Top, 150, 16));
        QVERIFY(keyword < 100);
        QVERIFY(comment > keyword + 100);
    }

    void keyValueItemsGreyTheirBracketValues()
    {
        TPaintedList painted({"Camera|<none>", "Camera|ZWO"});
        const TRect r0 = painted.list.ItemRect(0);
        const TRect r1 = painted.list.ItemRect(1);
        const int32_t column = (r0.Left + r0.Right - 4) / 2;
        const auto valueDarkness = [&](int32_t index, TListDrawOptions options) {
            const QImage image = painted.Paint(index, [&](const TRect& rect) {
                DrawKeyValueListItem(painted.list, index, rect, 0, vcl::clWindowText, options);
            });
            return Darkest(image, QRect(column, painted.list.ItemRect(index).Top, 60, 14));
        };
        QVERIFY(valueDarkness(0, ldGreyBracketValues) > valueDarkness(0, 0) + 100);
        QVERIFY(valueDarkness(1, ldGreyBracketValues) < 100);
        // Selected: the pale blue tint, stronger with ldStrong.
        QImage image = painted.Paint(1, [&](const TRect& rect) {
            DrawKeyValueListItem(painted.list, 1, rect, vcl::odSelected, vcl::clWindowText, ldStrong);
        });
        QCOMPARE(test::PixelColor(image, 395, r1.Top + 1), PaleBlueColor2());
        image = painted.Paint(1, [&](const TRect& rect) {
            DrawKeyValueListItem(painted.list, 1, rect, vcl::odSelected, vcl::clWindowText, 0);
        });
        QCOMPARE(test::PixelColor(image, 395, r1.Top + 1), PaleBlueColor());
    }

    void plainItemsTintsSeparatorsAndProgress()
    {
        TPaintedList painted(
            {"/data/m31_0001.fits", "_._o_._2", "/data/m31_0002.fits", "/data/m31_0003.fits"});
        const auto paint = [&](int32_t index, vcl::TOwnerDrawState state, TListDrawOptions options) {
            return painted.Paint(index, [&](const TRect& rect) {
                DrawListItem(painted.list, index, rect, state, vcl::clWindowText, options);
            });
        };
        // A separator: a line in the blue text colour, interrupted by its title.
        const TRect r1 = painted.list.ItemRect(1);
        QImage image = paint(1, 0, ldFileNames);
        const int32_t lineY = r1.Top + painted.list.Canvas().TextHeight(" # 2 ") / 2;
        QCOMPARE(test::PixelColor(image, r1.Left + 5, lineY), BlueTextColor());
        QCOMPARE(test::PixelColor(image, r1.Right - 5, lineY), BlueTextColor());
        QVERIFY(test::PixelColor(image, 200, lineY) != BlueTextColor() ||
                test::PixelColor(image, 198, lineY) != BlueTextColor());

        // The green tint; the framed tint with its frame.
        const TRect r0 = painted.list.ItemRect(0);
        image = paint(0, vcl::odSelected, ldGreen);
        QCOMPARE(test::PixelColor(image, 395, r0.Top + 3), PaleGreenColor());
        image = paint(0, vcl::odSelected, ldFrame);
        QCOMPARE(test::PixelColor(image, 395, r0.Top + 3), PaleBlueColor2());
        QCOMPARE(test::PixelColor(image, 395, r0.Top), ColorSub(PaleBlueColor2(), 0x181818));

        // Progress: items up to the current one are done (red), later ones not.
        painted.list.SetItemIndex(2);
        const TRect r3 = painted.list.ItemRect(3);
        image = paint(0, 0, ldProgress);
        QCOMPARE(test::PixelColor(image, 395, r0.Top + 3), PaleRedColor());
        image = paint(3, 0, ldProgress);
        QCOMPARE(test::PixelColor(image, 395, r3.Top + 3), vcl::SysColor(vcl::clWindow));
    }

    void listTextIsCentredOnTheBrush()
    {
        QImage image(100, 30, QImage::Format_RGB32);
        image.fill(Qt::black);
        vcl::TCanvas canvas(image);
        canvas.Brush.Color = 0x00FFFF;
        DrawListText("Ab", canvas, {0, 0, 100, 30});
        QCOMPARE(test::PixelColor(image, 0, 0), vcl::TColor{0x00FFFF});
        QCOMPARE(test::PixelColor(image, 99, 29), vcl::TColor{0x00FFFF});
        QCOMPARE(test::PixelColor(image, 1, 15), vcl::TColor{0x00FFFF});
        const int32_t top = (30 - canvas.TextHeight("PTpg")) / 2;
        QVERIFY(Darkest(image, QRect(2, top, 20, canvas.TextHeight("Ab"))) < 3 * 200);
        QCOMPARE(Darkest(image, QRect(2, 0, 90, top)), 255 * 2);
    }
};

ORVETICA_GUI_TEST_MAIN(TestListPainters)
#include "tst_ListPainters.moc"
