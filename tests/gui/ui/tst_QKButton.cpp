/*
 * Drives check boxes, radio buttons, push buttons and speed buttons by code, mouse and key, and
 * checks their state, their OnClick calls and their painted pixels. Calls are gathered in a TLog
 * through Logger, so both their number and their order can be compared. Painted results are read
 * from the control's Buffer or from a grab, mostly on controls that are never shown; the slots
 * that test focus show a TButtonsForm and wait until it is active. There is no per-slot reset
 * here, so a slot that changes the colour scheme, the glyph strips or the look build must set them
 * back at its end.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/WidgetTestSupport.h"

#include "base/Colors.h"
#include "ui/ButtonLook.h"
#include "ui/Look.h"
#include "ui/QKButton.h"
#include "vcl/BitmapDraw.h"
#include "vcl/QtColors.h"
#include "vcl/TForm.h"
#include "vcl/TPanel.h"

#include <QtTest>

#include <string>
#include <vector>

using namespace ov;
using namespace ov::vcl;

namespace {

using TLog = std::vector<std::string>;

// The handler refers to the log but holds its own copy of the name, so the log has to exist for as
// long as clicks can come, while the name may be a temporary.
TNotifyEvent Logger(TLog& log, const std::string& name)
{
    return [&log, name](TComponent*) { log.push_back(name); };
}

// A glyph of Width x Height in one grey on white, the transparent colour.
TBitmap SolidGlyph(int32_t width, int32_t height, uint32_t grey)
{
    TBitmap glyph(width, height, TPixelFormat::pf32bit);
    // Multiplying by 0x010101 repeats one byte in all three channels, 0x40 becoming 0x404040, so a
    // grey must not exceed 0xFF. Only the pixel at (0, 0) stays white.
    for (int32_t row = 0; row < height; ++row)
        for (int32_t x = 0; x < width; ++x)
            SetBitmapColor(glyph, x, row, x == 0 && row == 0 ? 0xFFFFFFu : grey * 0x010101u);
    return glyph;
}

// A strip of Count cells of Side pixels on Key, cell i filled with grey
// Base + i.
TBitmap GreyStrip(int32_t count, int32_t side, uint32_t key, uint32_t base)
{
    TBitmap strip(count * side, side, TPixelFormat::pf32bit);
    for (int32_t row = 0; row < side; ++row)
        for (int32_t x = 0; x < count * side; ++x) {
            // The first pixel of each cell's top row carries the key colour, so every cell has its
            // own key corner.
            const bool corner = x % side == 0 && row == 0;
            // x / side is the cell's index: with cells of 8 and a base of 0x20, x 19 falls in cell
            // 2 and gets 0x222222.
            SetBitmapColor(strip, x, row,
                           corner ? key : (base + static_cast<uint32_t>(x / side)) * 0x010101u);
        }
    return strip;
}

// Presses and releases the left button at X, Y of a control.
void ClickAt(QWidget& control, int x, int y)
{
    // Press and release hit the same point; a release outside the control would be no click for a
    // speed button.
    QTest::mousePress(&control, Qt::LeftButton, {}, QPoint(x, y));
    QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(x, y));
}

// Red, Green and Blue share the form as parent and so make one radio group, while Apart sits in
// Other and belongs to none of them. The controls are members with a Qt parent: they are destroyed
// before the form's base class, and Apart before Other, so no parent tries to delete them. Keep
// Other declared above Apart.
class TButtonsForm : public TForm
{
public:
    TButtonsForm()
    {
        Box.setGeometry(10, 10, 120, 20);
        Red.setGeometry(10, 40, 120, 20);
        Green.setGeometry(10, 60, 120, 20);
        Blue.setGeometry(10, 80, 120, 20);
        Other.setGeometry(150, 40, 100, 40);
        Apart.setGeometry(0, 0, 90, 20);
        resize(300, 120);
    }

    // Box is declared first because a test expects it at the front of the form's components.
    TMyChkBox Box{this};
    TMyRadButton Red{this};
    TMyRadButton Green{this};
    TMyRadButton Blue{this};
    QWidget Other{this};
    TMyRadButton Apart{&Other};
};

class TestQKButton : public QObject
{
    Q_OBJECT

private slots:
    void checkBoxClicksWhenCodeChangesItsState()
    {
        TButtonsForm form;
        TLog log;
        form.Box.OnClick = Logger(log, "box");
        // The box starts unchecked, so this sets the state it already has and must call nothing.
        form.Box.SetChecked(false);
        QVERIFY(log.empty());
        form.Box.SetChecked(true);
        // The repeated call changes nothing, so the log still holds one entry.
        form.Box.SetChecked(true);
        QCOMPARE(log, TLog{"box"});
        QVERIFY(form.Box.Checked());
        // A check box reports unchecking as well; the radio buttons below do not.
        form.Box.SetChecked(false);
        QCOMPARE(log.size(), size_t{2});
        // Listed among the form's components like any control.
        QCOMPARE(form.Components().front(), static_cast<TComponent*>(&form.Box));
    }

    void checkBoxTogglesOnClicksAndSpace()
    {
        TButtonsForm form;
        form.show();
        form.activateWindow();
        // hasFocus() can be true only in an active window, so the clicks have to wait for it.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        TLog log;
        form.Box.OnClick = Logger(log, "box");
        // A double click, as the window system delivers it, is two clicks.
        QTest::mousePress(&form.Box, Qt::LeftButton, {}, QPoint(5, 10));
        QTest::mouseRelease(&form.Box, Qt::LeftButton, {}, QPoint(5, 10));
        QVERIFY(form.Box.Checked());
        QVERIFY(form.Box.hasFocus());
        QCOMPARE(log.size(), size_t{1});
        // In a real double click the second press arrives as MouseButtonDblClick in place of a
        // press. It is built by hand so that just this event and one release follow; a control
        // that heeded presses alone would miss the second toggle.
        QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(5, 10), form.Box.mapToGlobal(QPointF(5, 10)),
                           Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form.Box, &second);
        QTest::mouseRelease(&form.Box, Qt::LeftButton, {}, QPoint(5, 10));
        QVERIFY(!form.Box.Checked());
        QCOMPARE(log.size(), size_t{2});
        // Space goes through the key handling and counts as a click: the box is checked again and
        // the third call comes.
        QTest::keyClick(&form.Box, Qt::Key_Space);
        QVERIFY(form.Box.Checked());
        QCOMPARE(log.size(), size_t{3});
    }

    void radioButtonUnchecksItsSiblingsOnly()
    {
        TButtonsForm form;
        TLog log;
        form.Red.OnClick = Logger(log, "red");
        form.Green.OnClick = Logger(log, "green");
        form.Blue.OnClick = Logger(log, "blue");
        form.Apart.OnClick = Logger(log, "apart");
        // Apart is checked first, so that checking Red and Green could wrongly uncheck it and be
        // caught.
        form.Apart.SetChecked(true);
        form.Red.SetChecked(true);
        QCOMPARE(log, (TLog{"apart", "red"}));
        form.Green.SetChecked(true);
        QVERIFY(!form.Red.Checked());
        QVERIFY(form.Green.Checked());
        QVERIFY(form.Apart.Checked());
        // The sibling that was unchecked called nothing, and neither does
        // unchecking from code.
        QCOMPARE(log, (TLog{"apart", "red", "green"}));
        // Unchecking from code leaves the group with no button checked; no sibling steps in.
        form.Green.SetChecked(false);
        QCOMPARE(log.size(), size_t{3});
        QVERIFY(!form.Red.Checked() && !form.Green.Checked() && !form.Blue.Checked());
    }

    void clickOnTheCheckedRadioButtonCallsNothing()
    {
        TButtonsForm form;
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        TLog log;
        form.Red.OnClick = Logger(log, "red");
        form.Blue.OnClick = Logger(log, "blue");
        QTest::mouseClick(&form.Red, Qt::LeftButton, {}, QPoint(5, 10));
        QCOMPARE(log, TLog{"red"});
        // The second click finds Red checked already: no state changes, so no call comes.
        QTest::mouseClick(&form.Red, Qt::LeftButton, {}, QPoint(5, 10));
        QCOMPARE(log, TLog{"red"});
        QVERIFY(form.Red.Checked());
        QVERIFY(form.Red.hasFocus());
        // The key is sent straight to Blue, which takes the check from Red though Red held the
        // focus.
        QTest::keyClick(&form.Blue, Qt::Key_Space);
        QCOMPARE(log, (TLog{"red", "blue"}));
        QVERIFY(!form.Red.Checked());
        // Space follows the same rule as the mouse: on a checked radio button it calls nothing.
        QTest::keyClick(&form.Blue, Qt::Key_Space);
        QCOMPARE(log.size(), size_t{2});
    }

    void checkBoxBoxFollowsTheHeight()
    {
        TMyChkBox box;
        box.resize(60, 12);
        box.Repaint();
        // b = 11 and c = 11: the box from x 0 to 8 and from row 1 to 9.
        const QImage& image = box.Buffer();
        // 0xF0F0F0 less 0x464646 is 0xAAAAAA, the frame's grey on the light face.
        const TColor frame = ColorSub(0xF0F0F0, 0x464646);
        QCOMPARE(test::PixelColor(image, 0, 1), frame);
        QCOMPARE(test::PixelColor(image, 8, 9), frame);
        // Column 9 and, in the next line, row 0 lie just outside the box, so both still show the
        // face colour.
        QCOMPARE(test::PixelColor(image, 9, 5), TColor{0xF0F0F0});
        QCOMPARE(test::PixelColor(image, 4, 0), TColor{0xF0F0F0});
        QCOMPARE(test::PixelColor(image, 1, 2), TColor{0xECECEC});
        QCOMPARE(test::PixelColor(image, 4, 5), TColor{0xFFFFFF});
        // Checked: the tick's vertex round(0.65 x 2 + 0.35 x 7) = 4 on rows 6, 5, 4.
        box.SetChecked(true);
        // The buffer is read without a Repaint in between: SetChecked has to redraw by itself. Row
        // 7 below the tick is fill again, so the stroke is three pixels high here.
        QCOMPARE(test::PixelColor(box.Buffer(), 4, 6), TColor{0});
        QCOMPARE(test::PixelColor(box.Buffer(), 4, 4), TColor{0});
        QCOMPARE(test::PixelColor(box.Buffer(), 4, 7), TColor{0xFFFFFF});
        // Disabled: the frame blended toward the face, the fill in the face.
        box.setEnabled(false);
        box.Repaint();
        QCOMPARE(test::PixelColor(box.Buffer(), 0, 1), ColorBlend(frame, 0xF0F0F0, 186));
        QCOMPARE(test::PixelColor(box.Buffer(), 3, 7), TColor{0xF0F0F0});
        // A taller control keeps the 15-pixel box: rows 3 to 16, x 0 to 12.
        box.resize(60, 20);
        box.Repaint();
        // Column 12 at row 3 is the box's top right corner, still in the disabled blend, and
        // column 13 is face colour again.
        QCOMPARE(test::PixelColor(box.Buffer(), 12, 3), ColorBlend(frame, 0xF0F0F0, 186));
        QCOMPARE(test::PixelColor(box.Buffer(), 13, 3), TColor{0xF0F0F0});
    }

    void theFocusMarkNeedsACaption()
    {
        TButtonsForm form;
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        for (const bool withCaption : {false, true}) {
            form.Box.SetCaption(withCaption ? QStringLiteral("Stars") : QString());
            // Red takes the focus away first; in the second round Box would still hold it from the
            // first.
            form.Red.setFocus();
            form.Box.Repaint();
            // A deep copy keeps this picture apart from the buffer that the next painting changes.
            const QImage unfocused = form.Box.Buffer().copy();
            form.Box.setFocus();
            QVERIFY(form.Box.hasFocus());
            form.Box.Repaint();
            // The two pictures must differ exactly when there is a caption: without one, focus
            // leaves no trace.
            QCOMPARE(form.Box.Buffer() != unfocused, withCaption);
        }
    }

    void aRadioButtonInADisabledPanelIsDrawnGrey()
    {
        // The parents are declared above their buttons, so the buttons are destroyed first and the
        // parents have no child left to delete.
        QWidget top;
        TPanel panel(&top);
        QWidget plain(&top);
        TMyRadButton inPanel(&panel);
        TMyRadButton inPlain(&plain);
        for (TMyRadButton* radio : {&inPanel, &inPlain})
            radio->resize(80, 20);
        // The ring of s = 13 starts at (3, 3); (4, 3) lies on its top side.
        const TColor shadow = 0xA0A0A0;
        inPanel.Repaint();
        // 0xA0A0A0 less 0x101010 is 0x909090 on the ring, and the corner beside it is lighter,
        // 0xB0B0B0.
        QCOMPARE(test::PixelColor(inPanel.Buffer(), 4, 3), ColorSub(shadow, 0x101010));
        QCOMPARE(test::PixelColor(inPanel.Buffer(), 3, 3), ColorAdd(shadow, 0x101010));
        panel.SetEnabled(false);
        plain.setEnabled(false);
        // The button itself still reports enabled, so the grey ring, 0xA8A8A8, must come from
        // asking the panel while painting.
        QVERIFY(inPanel.Enabled());
        inPanel.Repaint();
        inPlain.Repaint();
        QCOMPARE(test::PixelColor(inPanel.Buffer(), 4, 3), ColorAdd(shadow, 0x080808));
        // Any other parent leaves the look to the button itself.
        QCOMPARE(test::PixelColor(inPlain.Buffer(), 4, 3), ColorSub(shadow, 0x101010));
        // Checked: the dot, its corners blended into the fill.
        inPlain.SetChecked(true);
        QCOMPARE(test::PixelColor(inPlain.Buffer(), 6, 9), TColor{0x545454});
        QCOMPARE(test::PixelColor(inPlain.Buffer(), 4, 7), ColorBlend(0x545454, 0xFFFFFF, 50));
    }

    void pushButtonGlyphsSitBesideOrInsteadOfTheCaption()
    {
        TXMButton button;
        button.resize(75, 23);
        button.SetBitmapKind(TBitmapKind::bkOk);
        TBitmap ok;
        LoadGlyph16(TBitmapKind::bkOk, ok);
        // The glyph's pixel (8, 1) serves as a marker to find the glyph on the button. Bitmap
        // pixels keep red and blue the other way round from TColor, hence the swap.
        const TColor disc = SwapRB(GetBitmapColor(ok, 8, 1));
        // Without a caption the glyph is centred: ((75 - 16 + 1) div 2, (23 - 16 + 1) div 2).
        QCOMPARE(test::PixelColor(button.grab().toImage(), 30 + 8, 4 + 1), disc);
        // With one, it sits at ((23 - 16) div 2 + OffX + 1, (23 - 16) div 2 + OffY).
        button.SetText(QStringLiteral("OK"));
        button.SetOffX(2);
        // 7 div 2 = 3, and 3 + 2 + 1 = 6 across; down it is 3, as OffY was not set.
        QCOMPARE(test::PixelColor(button.grab().toImage(), 6 + 8, 3 + 1), disc);
        button.SetDown(true);
        // A pressed button shifts its glyph one pixel right and one down, from (6, 3) to (7, 4).
        QCOMPARE(test::PixelColor(button.grab().toImage(), 7 + 8, 4 + 1), disc);
        // Help also names its strip icon.
        button.SetBitmapKind(TBitmapKind::bkHelp);
        // The icon's name is looked at after a painting, for which the grab is made.
        button.grab();
        QCOMPARE(button.IconName(), std::string("01_Help"));
        // Setting a bitmap makes a custom glyph of bkNone; an empty one goes back.
        TXMButton plain;
        plain.SetBitmap(SolidGlyph(4, 4, 0x40));
        QCOMPARE(plain.BitmapKind(), TBitmapKind::bkCustom);
        plain.SetBitmap(TBitmap());
        QCOMPARE(plain.BitmapKind(), TBitmapKind::bkNone);
    }

    void glyphsFollowTheSchemeToDarkAndBack()
    {
        // The strips differ in base, 0x20 against 0xC0, so one grey tells both which strip and
        // which cell a glyph came from.
        const TBitmap light = GreyStrip(4, 8, 0xF0F0F0, 0x20);
        const TBitmap dark = GreyStrip(4, 8, 0x505050, 0xC0);
        SetButtonGlyphStrips(&light, &dark);
        BuildSysColorSchemes();
        TXMButton inverted;
        inverted.resize(40, 23);
        inverted.SetBitmap(SolidGlyph(8, 8, 0x40));
        // INV asks for the button's own bitmap to be inverted in a dark scheme, not for a cell of
        // the strips.
        inverted.SetIconName("INV");
        TXMButton named;
        named.resize(40, 23);
        named.SetBitmap(SolidGlyph(8, 8, 0x40));
        // The number that starts the name picks the cell, counted from 0: 02 is cell 2, grey 0x22
        // in the light strip and 0xC2 in the dark one. The button's own 0x40 gives way to it.
        named.SetIconName("02_Lock");
        // The middle byte is green whichever way round red and blue are stored, and (3, 3) is well
        // clear of the key corner.
        const auto greenAt = [](const TXMButton& b) {
            return (GetBitmapColor(b.Bitmap(), 3, 3) >> 8) & 0xFF;
        };
        inverted.grab();
        named.grab();
        QCOMPARE(greenAt(inverted), 0x40u);
        QCOMPARE(greenAt(named), 0x22u);
        ApplySysColorScheme(5);
        inverted.grab();
        named.grab();
        // Inverted greys are taken from 305: 305 - 64 = 241, which is 0xF1.
        QCOMPARE(greenAt(inverted), 305u - 0x40u);
        QCOMPARE(greenAt(named), 0xC2u);
        // Going back must restore 0x40 exactly, as 305 - 241 = 64 does. The slots that follow
        // compare with the light face 0xF0F0F0 and need scheme 0 again.
        ApplySysColorScheme(0);
        inverted.grab();
        named.grab();
        QCOMPARE(greenAt(inverted), 0x40u);
        QCOMPARE(greenAt(named), 0x22u);
        // The strips are locals handed over by address, so they are withdrawn before they go out
        // of scope.
        SetButtonGlyphStrips(nullptr, nullptr);
    }

    void aNamedIconNeedsNoGlyphOfItsOwn()
    {
        // The pixel editor's and the browser's arrows name their icon only:
        // they were drawn blank.
        const TBitmap light = GreyStrip(4, 8, 0xF0F0F0, 0x20);
        const TBitmap dark = GreyStrip(4, 8, 0x505050, 0xC0);
        SetButtonGlyphStrips(&light, &dark);
        BuildSysColorSchemes();
        TXMButton named;
        named.resize(40, 23);
        named.SetIconName("02_Lock");
        named.grab();
        // The glyph is 8 pixels wide, one cell, not the 32 of the whole strip.
        QCOMPARE(named.Bitmap().Width(), 8);
        QCOMPARE((GetBitmapColor(named.Bitmap(), 3, 3) >> 8) & 0xFF, 0x22u);
        // A name the strips do not hold leaves the button without a glyph.
        TXMButton unknown;
        unknown.resize(40, 23);
        unknown.SetIconName("Sort");
        unknown.grab();
        QVERIFY(unknown.Bitmap().Width() <= 1);
        SetButtonGlyphStrips(nullptr, nullptr);
    }

    void pushButtonsLightUpUnderTheMouse()
    {
        TXMButton button;
        button.resize(75, 23);
        // QEnterEvent wants a local, a scene and a global position. The events are sent directly,
        // so the button need not be shown nor the real mouse moved.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&button, &enter);
        QVERIFY(button.Hot());
        QCoreApplication::sendEvent(&button, &leave);
        QVERIFY(!button.Hot());
        // Not in the Windows 7 look on a light window.
        SetLookBuild(5000);
        QCoreApplication::sendEvent(&button, &enter);
        QVERIFY(!button.Hot());
        // The look build is global; 0 ends the override for the slots after this one.
        SetLookBuild(0);
    }

    void speedButtonsOfAGroupTakeTurns()
    {
        QWidget parent;
        TSMyButton single(&parent);
        TSMyButton a(&parent);
        TSMyButton b(&parent);
        TSMyButton other(&parent);
        TLog log;
        single.OnClick = Logger(log, "single");
        a.OnClick = Logger(log, "a");
        for (TSMyButton* button : {&a, &b})
            button->SetGroupIndex(1);
        // The other button is put down in group 2 to show that clicks in group 1 do not lift it.
        other.SetGroupIndex(2);
        other.SetDown(true);

        // Without a group nothing stays down, but the click comes.
        single.SetDown(true);
        QVERIFY(!single.Down());
        ClickAt(single, 5, 5);
        QVERIFY(!single.Down());
        QCOMPARE(single.State(), TSMyButton::bsUp);
        QCOMPARE(log, TLog{"single"});

        // Without AllowAllUp a down button stays down when clicked again.
        ClickAt(a, 5, 5);
        QVERIFY(a.Down());
        ClickAt(a, 5, 5);
        QVERIFY(a.Down());
        // The click that changed nothing still called OnClick, unlike a click on a checked radio
        // button.
        QCOMPARE(log, (TLog{"single", "a", "a"}));
        // Pressing b lifts a. No handler is set on b, so the log stays at three entries up to the
        // end of the slot.
        ClickAt(b, 5, 5);
        QVERIFY(b.Down());
        QVERIFY(!a.Down());
        QVERIFY(other.Down());

        // AllowAllUp reaches the whole group, both ways.
        a.SetAllowAllUp(true);
        QVERIFY(b.AllowAllUp());
        QVERIFY(!other.AllowAllUp());
        // The button that is down may now be clicked up, which leaves the whole group up.
        ClickAt(b, 5, 5);
        QVERIFY(!b.Down());
        a.SetAllowAllUp(false);
        QVERIFY(!b.AllowAllUp());

        // A press released outside keeps the state and calls nothing.
        QTest::mousePress(&a, Qt::LeftButton, {}, QPoint(5, 5));
        // State shows how the button looks during a press, while Down() is settled at the release;
        // dragging out turns the look back to bsUp at once.
        QCOMPARE(a.State(), TSMyButton::bsDown);
        QTest::mouseMove(&a, QPoint(-5, 5));
        QCOMPARE(a.State(), TSMyButton::bsUp);
        QTest::mouseRelease(&a, Qt::LeftButton, {}, QPoint(-5, 5));
        QVERIFY(!a.Down());
        QCOMPARE(log.size(), size_t{3});
    }

    void speedButtonSettersKeepTheirRules()
    {
        TSMyButton button;
        QCOMPARE(button.width(), 23);
        QCOMPARE(button.height(), 22);
        QCOMPARE(button.Margin(), -1);
        // -1 is the lowest margin taken; a smaller value is ignored and the old one kept.
        button.SetMargin(-2);
        QCOMPARE(button.Margin(), -1);
        button.SetMargin(3);
        QCOMPARE(button.Margin(), 3);
        button.SetGlyph(SolidGlyph(8, 4, 0x40));
        // Painting cuts the 8-pixel glyph into two of 4 and keeps one. The count must drop to 1
        // with it, or the next painting would cut the remaining 4 pixels again.
        button.SetNumGlyphs(2);
        button.Repaint();
        QCOMPARE(button.Glyph().Width(), 4);
        QCOMPARE(button.NumGlyphs(), 1);
    }

    void speedButtonFacesAreBandedOrFlat()
    {
        TSMyButton button;
        button.resize(23, 22);
        button.Repaint();
        const QImage& up = button.Buffer();
        // Bands of min(22 div 16 + 1, 4) = 2 rows, lighter upward.
        QCOMPARE(test::PixelColor(up, 5, 20), TColor{0xF0F0F0});
        // Row 21 is the lower edge, rows 19 and 20 form the lowest band in 0xF0F0F0, and rows 17
        // and 18 the next, one step lighter.
        QCOMPARE(test::PixelColor(up, 5, 18), TColor{0xF1F1F1});
        QCOMPARE(test::PixelColor(up, 0, 10), TColor{0xFFFFFF});
        QCOMPARE(test::PixelColor(up, 22, 10), TColor{0xD0D0D0});
        QCOMPARE(test::PixelColor(up, 5, 21), TColor{0xD0D0D0});
        // Down in a group, on a mid grey.
        QWidget parent;
        TSMyButton down(&parent);
        down.SetColor(0x808080);
        down.SetGroupIndex(1);
        down.SetDown(true);
        down.Repaint();
        QCOMPARE(test::PixelColor(down.Buffer(), 5, 10), TColor{0xA4B4A4});
        // The edges change places when down: the left one is darker than the colour by 0x20 and
        // the right one lighter by 0x10, where the raised button had white left and grey right.
        QCOMPARE(test::PixelColor(down.Buffer(), 0, 10), TColor{0x606060});
        QCOMPARE(test::PixelColor(down.Buffer(), 22, 10), TColor{0x909090});
        // Flat and not hot: the colour alone.
        button.SetFlatEx(true);
        button.Repaint();
        QCOMPARE(test::PixelColor(button.Buffer(), 0, 0), TColor{0xF0F0F0});
        // Both corners show the plain colour, so neither bands nor edges are left.
        QCOMPARE(test::PixelColor(button.Buffer(), 22, 21), TColor{0xF0F0F0});
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestQKButton)
#include "tst_QKButton.moc"
