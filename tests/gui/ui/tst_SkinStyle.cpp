/*
 * Checks the skin of borders, frames, group boxes, bevels and page controls in two ways. The
 * painters are first called on blank pictures of known size, where pixels filled with
 * test::kUntouched show what must stay unpainted. Real widgets are then grabbed to see that they
 * use the same painters, and that their Tag and the global options are read again at the next
 * painting. The style is installed once for the whole run, while system colours and options are
 * reset before each slot, so slots may change both freely.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/WidgetTestSupport.h"

#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "ui/SkinColors.h"
#include "ui/SkinStyle.h"
#include "ui/TBevel.h"
#include "ui/TPageControl.h"
#include "vcl/QtColors.h"
#include "vcl/TCanvas.h"
#include "vcl/TComboBox.h"
#include "vcl/TEdit.h"
#include "vcl/TGroupBox.h"
#include "vcl/TListBox.h"
#include "vcl/TMemo.h"
#include "vcl/TTextEditor.h"

#include <QApplication>
#include <QtTest>

using namespace ov;

namespace skin_style_test {

// Starts a picture in the marker colour, so that a test can also prove that a pixel was not
// painted.
QImage Blank(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(vcl::ToQColor(test::kUntouched));
    return image;
}

// Asks for the face colour anew at each call, so expected values follow a system colour changed
// within a slot.
vcl::TColor BtnFace()
{
    return vcl::SysColor(vcl::clBtnFace);
}

} // namespace skin_style_test

using namespace skin_style_test;

class TestSkinStyle : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, ahead of all slots, so the style is in place before the first widget is made.
    void initTestCase() { InstallSkinStyle(); }
    void init()
    {
        vcl::ResetSystemColors();
        // Slots switch SkinPages and SkinControls off; without this reset the next slot would
        // start with them off.
        ResetGlobalOptions();
    }

    void flatBordersInLightAndDarkFaces()
    {
        QImage image = Blank(20, 10);
        vcl::TCanvas canvas(image);
        PaintFlatBorder(canvas, 20, 10);
        QCOMPARE(test::PixelColor(image, 0, 0), FlatBorderColors(BtnFace()).Outer);
        QCOMPARE(test::PixelColor(image, 19, 9), FlatBorderColors(BtnFace()).Outer);
        QCOMPARE(test::PixelColor(image, 1, 1), FlatBorderColors(BtnFace()).Inner);
        // The border is two pixels wide, outer and inner line, and the content from (2, 2) on is
        // left alone.
        QCOMPARE(test::PixelColor(image, 2, 2), test::kUntouched);
        vcl::SetSystemColor(vcl::COLOR_BTNFACE, 0x303030);
        PaintFlatBorder(canvas, 20, 10);
        // On the dark face 0x303030 the outer line is lighter by 0x28 and the inner one darker by
        // 0x14. The second painting goes over the first, so these pixels must be covered fully.
        QCOMPARE(test::PixelColor(image, 0, 5), vcl::TColor{0x585858});
        QCOMPARE(test::PixelColor(image, 1, 5), vcl::TColor{0x1C1C1C});
    }

    void underlineBorderIsAShadowFrameAndABottomLine()
    {
        QImage image = Blank(20, 10);
        vcl::TCanvas canvas(image);
        PaintUnderlineBorder(canvas, 20, 10);
        const vcl::TColor shadow = vcl::SysColor(vcl::clBtnShadow);
        QCOMPARE(test::PixelColor(image, 0, 0), shadow);
        QCOMPARE(test::PixelColor(image, 19, 4), shadow);
        // The corner (0, 9) belongs to both the frame and the bottom line; the line has to be
        // drawn last to win it.
        QCOMPARE(test::PixelColor(image, 0, 9), UnderlineBorderColor(BtnFace()));
        QCOMPARE(test::PixelColor(image, 10, 9), UnderlineBorderColor(BtnFace()));
        // The frame is a single pixel wide, unlike the flat border's two.
        QCOMPARE(test::PixelColor(image, 1, 1), test::kUntouched);
    }

    void comboFramesTheirButtonAndArrow()
    {
        QImage image = Blank(100, 22);
        vcl::TCanvas canvas(image);
        PaintSkinFrame(canvas, 100, 22, true, true, 16);
        QCOMPARE(test::PixelColor(image, 0, 0), ComboFrameColors(BtnFace(), true).Outer);
        QCOMPARE(test::PixelColor(image, 1, 1), ComboFrameColors(BtnFace(), true).Inner);
        QCOMPARE(test::PixelColor(image, 50, 10), test::kUntouched);
        // The button from 100 - 16 - 2 = 82 in the face colour with the arrow
        // centred at cx = (100 + 82 - 1) div 2 = 90, tip at cy = 13.
        QCOMPARE(test::PixelColor(image, 84, 5), BtnFace());
        const vcl::TColor arrow = ColorSub(BtnFace(), 0x909090);
        QCOMPARE(test::PixelColor(image, 90, 13), arrow);
        // The arrow is filled: seven pixels wide on row 10, from x 87 to 93, and down to one tip
        // pixel on row 13.
        QCOMPARE(test::PixelColor(image, 90, 11), arrow);
        QCOMPARE(test::PixelColor(image, 87, 10), arrow);
        QCOMPARE(test::PixelColor(image, 93, 10), arrow);
        QCOMPARE(test::PixelColor(image, 90, 14), BtnFace());
        // Disabled, and right to left: no button area.
        image = Blank(100, 22);
        vcl::TCanvas disabled(image);
        // The same size with both flags off: the frame takes its disabled colour, and the place
        // where the button was stays unpainted.
        PaintSkinFrame(disabled, 100, 22, false, false, 16);
        QCOMPARE(test::PixelColor(image, 0, 0), ComboFrameColors(BtnFace(), false).Outer);
        QCOMPARE(test::PixelColor(image, 84, 5), test::kUntouched);
    }

    void groupCaptionsInterruptTheFrame()
    {
        QImage image = Blank(120, 60);
        vcl::TCanvas canvas(image);
        // The frame's top line runs through the middle of the caption, so its row depends on the
        // font's height and is worked out, not fixed.
        const int32_t line = canvas.TextHeight("0") / 2 - 1;
        // Two blanks end the caption: its last columns show the background.
        const QString caption = "Stars  ";
        // The caption's gap starts 8 pixels in, so its end follows from the measured text width.
        const int32_t gapEnd = 8 + canvas.TextWidth(caption);
        PaintGroupBoxSkin(canvas, 120, 60, caption, false, 0xE0E0E0);
        const vcl::TColor color = GroupBoxLineColor(BtnFace());
        QCOMPARE(test::PixelColor(image, 4, line), color);
        QCOMPARE(test::PixelColor(image, 0, 40), color);
        QCOMPARE(test::PixelColor(image, 119, 59), color);
        // Two pixels before the gap's end lies in the closing blanks, where no letter can hide the
        // background; one pixel past it the line goes on.
        QCOMPARE(test::PixelColor(image, gapEnd - 2, line), vcl::TColor{0xE0E0E0});
        QCOMPARE(test::PixelColor(image, gapEnd + 1, line), color);
        // Right to left: the gap ends 8 pixels from the right.
        image = Blank(120, 60);
        vcl::TCanvas rtl(image);
        PaintGroupBoxSkin(rtl, 120, 60, caption, true, 0xE0E0E0);
        QCOMPARE(test::PixelColor(image, 4, line), color);
        // Here the gap ends at x 112: column 110 is still background, and column 113 is line
        // again.
        QCOMPARE(test::PixelColor(image, 120 - 8 - 2, line), vcl::TColor{0xE0E0E0});
        QCOMPARE(test::PixelColor(image, 120 - 7, line), color);
    }

    void bevelsAreSingleLines()
    {
        const vcl::TColor color = BevelLineColor(BtnFace());
        // On is a pixel the shape must paint and Off one it must leave. An On of -1 marks a shape
        // that paints nothing, as the spacer.
        struct TCase
        {
            TBevelShape Shape;
            QPoint On;
            QPoint Off;
        };
        // The picture is 10 x 5, so the right line lies in column 9 and the bottom line in row 4.
        for (const TCase& c :
             {TCase{TBevelShape::bsBox, {9, 4}, {5, 2}}, TCase{TBevelShape::bsTopLine, {5, 0}, {5, 4}},
              TCase{TBevelShape::bsBottomLine, {5, 4}, {5, 0}},
              TCase{TBevelShape::bsLeftLine, {0, 2}, {9, 2}}, TCase{TBevelShape::bsRightLine, {9, 2}, {0, 2}},
              TCase{TBevelShape::bsSpacer, {-1, -1}, {0, 0}}}) {
            QImage image = Blank(10, 5);
            vcl::TCanvas canvas(image);
            PaintBevelSkin(canvas, 10, 5, c.Shape);
            // The guard keeps the spacer's (-1, -1) from being read, as it lies outside the
            // picture.
            if (c.On.x() >= 0) QCOMPARE(test::PixelColor(image, c.On.x(), c.On.y()), color);
            QCOMPARE(test::PixelColor(image, c.Off.x(), c.Off.y()), test::kUntouched);
        }
        // The widget: flat always, the platform's sunken lines with Tag 999.
        TBevel bevel;
        bevel.resize(40, 20);
        bevel.SetShape(TBevelShape::bsTopLine);
        QCOMPARE(test::PixelColor(bevel.grab().toImage(), 20, 0), color);
        // Tag is a plain field and setting it repaints nothing; the grab that follows paints anew
        // and finds it.
        bevel.Tag = 999;
        QCOMPARE(test::PixelColor(bevel.grab().toImage(), 20, 0), vcl::SysColor(vcl::clBtnShadow));
    }

    void pageControlsFollowTheirTags()
    {
        // Two tabs fill x 2 to 120, and the third ends at x 0, as a tab scrolled out to the left
        // would.
        const std::vector<TPageTab> tabs = {
            {{2, 2, 60, 22}, "Files"}, {{60, 2, 120, 22}, "Stack"}, {{-70, 2, 0, 22}, "Hidden"}};
        const TPageControlColors colors = PageControlColors(BtnFace(), 0);
        for (int32_t tag : {0, 10, 15}) {
            QImage image = Blank(200, 100);
            vcl::TCanvas canvas(image);
            PaintPageControl(canvas, 200, 100, tag, tabs, 0);
            const bool sides = tag != 10 && tag != 15;
            // Comparing two truth values tests both ways at once: the side lines must be there
            // with tag 0 and missing with 10 and 15.
            QCOMPARE(test::PixelColor(image, 0, 50) == colors.Outer, sides);
            QCOMPARE(test::PixelColor(image, 199, 50) == colors.Outer, sides);
            // Tag 10 drops the sides but keeps the bottom edge; tag 15 drops that as well.
            QCOMPARE(test::PixelColor(image, 100, 99) != test::kUntouched, tag != 15);
            // The header line right of the last tab.
            QCOMPARE(test::PixelColor(image, 150, 22), PageControlColors(BtnFace(), tag).Tab);
        }
        // The current tab is raised and open towards its page; a tab out
        // of view is not painted.
        QImage image = Blank(200, 100);
        vcl::TCanvas canvas(image);
        PaintPageControl(canvas, 200, 100, 0, tabs, 0);
        // The current tab is painted from row 0, though its rectangle starts at row 2: it stands
        // two pixels higher than the others.
        QCOMPARE(test::PixelColor(image, 30, 0), colors.Tab);
        // Row 22 is the header line. Under the current tab it shows the face colour, which joins
        // tab and page, while the other tab keeps the line.
        QCOMPARE(test::PixelColor(image, 30, 22), BtnFace());
        QCOMPARE(test::PixelColor(image, 90, 22), colors.Tab);
        QCOMPARE(test::PixelColor(image, 0, 10), test::kUntouched);
        // The shade steps down row by row. The plain tab starts at row 1 with step 0 and is at
        // step 3 on row 4; the raised tab has reached step 3 on row 1 already.
        QCOMPARE(test::PixelColor(image, 30, 1), TabHeaderShade(BtnFace(), true, false, 3));
        QCOMPARE(test::PixelColor(image, 90, 1), TabHeaderShade(BtnFace(), false, false, 0));
        QCOMPARE(test::PixelColor(image, 90, 4), TabHeaderShade(BtnFace(), false, false, 3));

        // The widget paints it while SkinPages is on.
        TPageControl pages;
        pages.resize(200, 120);
        // The control takes ownership of the pages added, so they need no delete.
        pages.addTab(new QWidget, "Files");
        pages.addTab(new QWidget, "Stack");
        pages.show();
        // The tabs get their places when the shown widget is laid out; before that, tabRect could
        // not be relied on.
        QCoreApplication::processEvents();
        // tabRect counts from the tab bar's corner and the grabbed picture from the control's, so
        // the bar's position is added. Tab 1 is used because it is not the current one.
        const QRect tab = pages.tabBar()->tabRect(1).translated(pages.tabBar()->pos());
        QImage shown = pages.grab().toImage();
        QCOMPARE(test::PixelColor(shown, tab.center().x(), tab.top()), colors.Tab);
        QVERIFY(!pages.TabScrollerVisible());
        // The option is read while painting, so the next grab shows the change without any call to
        // the widget.
        GlobalOptions.Misc.SkinPages = false;
        shown = pages.grab().toImage();
        QVERIFY(test::PixelColor(shown, tab.center().x(), tab.top()) != colors.Tab);
        // Tabs that do not fit get the scroll arrows.
        for (int i = 0; i < 12; ++i)
            pages.addTab(new QWidget, QStringLiteral("Page %1").arg(i));
        // The scroll arrows depend on the new layout, so waiting events are handled before they
        // are asked for.
        QCoreApplication::processEvents();
        QVERIFY(pages.TabScrollerVisible());
    }

    void textEditorHasLinesOnceItHoldsText()
    {
        vcl::TTextEditor editor;
        // A new editor counts as having no lines, although a Qt text document always holds one
        // empty block.
        QVERIFY(!editor.HasLines());
        editor.SetLines({"SIMPLE  =                    T"});
        QVERIFY(editor.HasLines());
        // A lone line break is one empty line.
        editor.setText(QStringLiteral("\r\n"));
        QVERIFY(editor.HasLines());
        editor.clear();
        QVERIFY(!editor.HasLines());
    }

    void controlsTakeTheSkinAtEveryPaint()
    {
        // The expected colour is taken once; the system colours do not change in this slot.
        const vcl::TColor outer = FlatBorderColors(BtnFace()).Outer;
        vcl::TListBox list;
        list.resize(100, 80);
        vcl::TMemo memo;
        memo.resize(100, 80);
        vcl::TEdit edit;
        edit.resize(100, 24);
        for (QWidget* widget : std::initializer_list<QWidget*>{&list, &memo, &edit}) {
            const QImage image = widget->grab().toImage();
            QCOMPARE(test::PixelColor(image, 0, 0), outer);
            QCOMPARE(test::PixelColor(image, 1, 1), FlatBorderColors(BtnFace()).Inner);
        }
        // Tag 999 keeps the platform's border.
        list.Tag = 999;
        // What the platform draws is not known here, so the test asks just that it differs from
        // the skin's colour.
        QVERIFY(test::PixelColor(list.grab().toImage(), 0, 0) != outer);
        list.Tag = 0;
        // Switched off: the platform's borders, read at the next paint.
        GlobalOptions.Misc.SkinControls = false;
        QVERIFY(test::PixelColor(list.grab().toImage(), 0, 0) != outer);
        QVERIFY(test::PixelColor(edit.grab().toImage(), 0, 0) != outer);

        // On again for the text editor, whose skinned borders are tested first.
        GlobalOptions.Misc.SkinControls = true;

        // The text editor: the flat border, the underline border with Tag
        // 10, the platform's with Tag 999 or the option off.
        vcl::TTextEditor editor;
        editor.resize(120, 60);
        QImage shown = editor.grab().toImage();
        QCOMPARE(test::PixelColor(shown, 0, 0), outer);
        QCOMPARE(test::PixelColor(shown, 1, 1), FlatBorderColors(BtnFace()).Inner);
        QCOMPARE(test::PixelColor(shown, 119, 59), outer);
        editor.Tag = 10;
        shown = editor.grab().toImage();
        // The top left corner and the left side have the shadow colour and the bottom row the
        // underline colour, the same picture PaintUnderlineBorder gives.
        QCOMPARE(test::PixelColor(shown, 0, 0), vcl::SysColor(vcl::clBtnShadow));
        QCOMPARE(test::PixelColor(shown, 0, 30), vcl::SysColor(vcl::clBtnShadow));
        QCOMPARE(test::PixelColor(shown, 60, 59), UnderlineBorderColor(BtnFace()));
        editor.Tag = 999;
        QVERIFY(test::PixelColor(editor.grab().toImage(), 0, 0) != outer);
        editor.Tag = 0;
        // Tag is back at 0, so the change seen here comes from the option alone. It stays off for
        // the group box below.
        GlobalOptions.Misc.SkinControls = false;
        QVERIFY(test::PixelColor(editor.grab().toImage(), 0, 0) != outer);

        // Group boxes stay flat without the option.
        vcl::TGroupBox group;
        group.resize(120, 60);
        group.SetText("Stars");
        const QImage box = group.grab().toImage();
        QCOMPARE(test::PixelColor(box, 0, 40), GroupBoxLineColor(BtnFace()));
        // The combo box takes its skinned frame with the option on, so it is switched back before
        // the combo is grabbed.
        GlobalOptions.Misc.SkinControls = true;

        vcl::TComboBox combo;
        combo.resize(120, 24);
        combo.AddItem("Mean");
        QCOMPARE(test::PixelColor(combo.grab().toImage(), 0, 0), ComboFrameColors(BtnFace(), true).Outer);
    }
};

// The class with Q_OBJECT is declared in this source, not in a header, so the moc output has to be
// included after it.
ORVETICA_GUI_TEST_MAIN(TestSkinStyle)
#include "tst_SkinStyle.moc"
