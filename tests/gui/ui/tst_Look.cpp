/*
 * Checks that colour schemes, dark title bars, screen scaling and the disabled look reach the
 * controls that should show them. Tests change process-wide state, then read the result back from
 * palettes, control colours, grabbed pixels or small fakes that record what they were told. Since
 * that state outlives a test, cleanup puts the colours, the title bar flag and the resolution
 * back. The dark editor state is not among these, so a test that turns it on also turns it off
 * before it ends.
 */
#include "gui/support/GuiTestMain.h"

#include "ui/ButtonLook.h"
#include "ui/Look.h"
#include "ui/QKButton.h"
#include "ui/TBiButton.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "ui/TWindowsDarkBorder.h"
#include "vcl/BitmapDraw.h"
#include "vcl/ControlColors.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/SystemColors.h"
#include "vcl/SystemMetrics.h"
#include "vcl/SystemPalette.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TListBox.h"
#include "vcl/TMainWindowForm.h"
#include "vcl/TMemo.h"
#include "vcl/TTextEditor.h"
#include "vcl/UiServices.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QStyle>
#include <QtTest>

#include <memory>
#include <vector>

using namespace ov;

namespace look_test {

struct TAttributeCall
{
    const void* Window;
    int32_t Attribute;
    int32_t Value;
};

// Takes the place of the window manager: it reports itself as loaded and notes what would have
// been set. The vector belongs to the test, which can therefore read the calls after handing the
// sink over.
class TRecordingSink : public IWindowAttributeSink
{
public:
    explicit TRecordingSink(std::vector<TAttributeCall>& calls) : calls_(calls) {}
    bool Load() override { return true; }
    void SetAttribute(const void* window, int32_t attribute, int32_t value) override
    {
        calls_.push_back({window, attribute, value});
    }

private:
    std::vector<TAttributeCall>& calls_;
};

// A 16 x 16 glyph in one grey on white.
vcl::TBitmap Glyph16()
{
    vcl::TBitmap glyph(16, 16, vcl::TPixelFormat::pf32bit);
    for (int32_t row = 0; row < 16; ++row)
        for (int32_t x = 0; x < 16; ++x)
            vcl::SetBitmapColor(glyph, x, row, x == 0 && row == 0 ? 0xFFFFFFu : 0x404040u);
    return glyph;
}

class TLookForm : public vcl::TForm
{
public:
    TLookForm()
    {
        Memo.setGeometry(0, 0, 100, 50);
        List.setGeometry(0, 60, 100, 50);
        for (TXMButton* b : {&Plain, &Inverted, &Named})
            b->SetBitmap(Glyph16());
        // The two names mark different cases when glyphs are doubled: a button named INV is still
        // treated as having a plain bitmap, while 02_Lock keeps its glyph at 16 pixels.
        Inverted.SetIconName("INV");
        Named.SetIconName("02_Lock");
        Speed.SetGlyph(Glyph16());
    }

    // The controls are members with the form as their Qt parent. They are destroyed before the
    // form's base part and leave its child list then, so the parent does not delete them again.
    vcl::TMemo Memo{this};
    vcl::TListBox List{this};
    TXMButton Plain{this};
    TXMButton Inverted{this};
    TXMButton Named{this};
    TSMyButton Speed{this};
};

// An editor that is neither memo nor list. It is reached through IEditorColors and joins its form
// as a TControl, so the tests see whether the form passes the colours on to such a control.
class TFakeEditor : public QWidget, public vcl::TControl, public vcl::IEditorColors
{
public:
    explicit TFakeEditor(QWidget* parent) : QWidget(parent), vcl::TControl(*this, vcl::ParentForm(parent)) {}
    void SetEditorColors(vcl::TColor back, vcl::TColor text) override
    {
        Back = back;
        Text = text;
    }
    vcl::TColor Back = 0;
    vcl::TColor Text = 0;
};

// Shares no base class with a chart axis: SetChartGridColor needs just a method of this name, so
// the spelling of setGridLineColor must stay as it is.
class TFakeAxis
{
public:
    void setGridLineColor(const QColor& color) { Color = color; }
    QColor Color;
};

// The editor's colour of a Scintilla style element.
vcl::TColor ScintillaColor(const vcl::TTextEditor& editor, unsigned int message, unsigned long style = 0)
{
    // Scintilla packs a colour with red in the low byte, as a TColor does, so a cast is enough.
    // Messages without a style, such as the one for the caret, get 0.
    return static_cast<vcl::TColor>(editor.SendScintilla(message, style));
}

vcl::TColor PaletteColor(const QWidget& widget, QPalette::ColorRole role)
{
    return vcl::FromQColor(widget.palette().color(QPalette::Active, role));
}

} // namespace look_test

class TestLook : public QObject
{
    Q_OBJECT

private slots:
    void init() { vcl::SetUiServices(&ui_); }

    // Undoes whatever a test may have changed, even one that stopped at a failed check. The order
    // counts for the colours: they go back to their defaults first, and the application palette is
    // then filled from them.
    void cleanup()
    {
        ui_.ScreenPpi = 96;
        vcl::SetUiServices(nullptr);
        vcl::SetFormsDarkTitleBar(false);
        SetWindowsDarkBorder(nullptr);
        vcl::ResetSystemColors();
        vcl::ApplySystemColorsToApplication();
        BuildSysColorSchemes();
        SetLookBuild(0);
    }

    void theDarkSchemeReachesThePaletteAndTheDrawnButtons()
    {
        BuildSysColorSchemes();
        TSMyButton speed;
        speed.resize(23, 22);
        // Paints the light face into the button's buffer now, so that the later grab can show that
        // the scheme change replaced it.
        speed.Repaint();
        TXMButton push;
        push.resize(75, 23);
        QCOMPARE(vcl::FromQRgb(speed.Buffer().pixel(5, 20)), vcl::TColor{0xF0F0F0});

        ApplySysColorScheme(5);
        QCOMPARE(vcl::FromQColor(QApplication::palette().color(QPalette::Window)), vcl::TColor{0x3E3E3E});
        QCOMPARE(vcl::FromQColor(QApplication::palette().color(QPalette::Base)), vcl::TColor{0x242424});
        // The speed button waits for its next paint, then shows the dark face.
        QCOMPARE(vcl::FromQRgb(speed.grab().toImage().pixel(5, 20)), vcl::TColor{0x3E3E3E});
        // The push button takes the dark painter: its corner is the face.
        QCOMPARE(CurrentFaceLook(), TFaceLook::Dark);
        QCOMPARE(vcl::FromQRgb(push.grab().toImage().pixel(0, 0)), vcl::TColor{0x3E3E3E});

        // Numbers outside the nine tables change nothing.
        ApplySysColorScheme(9);
        ApplySysColorScheme(-1);
        QCOMPARE(vcl::SysColor(vcl::clBtnFace), vcl::TColor{0x3E3E3E});
        ApplySysColorScheme(0);
        QCOMPARE(vcl::SysColor(vcl::clBtnFace), vcl::TColor{0xF0F0F0});
    }

    void titleBarsFollowTheDarkState()
    {
        using namespace look_test;
        std::vector<TAttributeCall> calls;
        SetWindowsDarkBorder(std::make_unique<TWindowsDarkBorder>(std::make_unique<TRecordingSink>(calls),
                                                                  [] { return 19041; }));
        TLookForm framed;
        TLookForm frameless;
        frameless.setWindowFlag(Qt::FramelessWindowHint);
        // Light before any dark request: nothing is asked of the window manager.
        framed.PrepareLook();
        QVERIFY(calls.empty());
        QVERIFY(!framed.DarkTitleBar());

        // The switch reaches the forms that exist at this moment. A single recorded call shows
        // both that the framed window was asked and that the frameless one was passed over. Value
        // -1 turns the dark bar on, 0 turns it off.
        vcl::SetAllFormsDarkTitleBar(true);
        QVERIFY(vcl::FormsDarkTitleBar());
        QVERIFY(framed.DarkTitleBar());
        QVERIFY(!frameless.DarkTitleBar());
        QCOMPARE(calls.size(), size_t{1});
        QCOMPARE(calls[0].Window, static_cast<const void*>(&framed.Widget()));
        QCOMPARE(calls[0].Attribute, 20);
        QCOMPARE(calls[0].Value, -1);

        // A form made while dark bars are on takes one.
        TLookForm later;
        // This form did not exist when all forms were switched, so PrepareLook has to pick up the
        // standing state.
        later.PrepareLook();
        QVERIFY(later.DarkTitleBar());
        QCOMPARE(calls.back().Value, -1);

        vcl::SetAllFormsDarkTitleBar(false);
        QVERIFY(!framed.DarkTitleBar());
        QVERIFY(!later.DarkTitleBar());
        QCOMPARE(calls.back().Attribute, 20);
        QCOMPARE(calls.back().Value, 0);
    }

    void prepareLookDoublesGlyphsFrom175Percent()
    {
        using namespace look_test;
        ui_.ScreenPpi = 144; // 150 %
        TLookForm at150;
        at150.PrepareLook();
        QCOMPARE(at150.Plain.Bitmap().Width(), 16);
        QCOMPARE(at150.Speed.Glyph().Width(), 16);

        ui_.ScreenPpi = 168; // 175 %
        // The resolution must be set before PrepareLook runs, as that is where the glyphs are
        // doubled: 168 / 96 = 1.75 turns 16 pixels into 32, while 144 / 96 = 1.5 left them alone.
        TLookForm at175;
        at175.PrepareLook();
        QCOMPARE(at175.Plain.Bitmap().Width(), 32);
        QCOMPARE(at175.Inverted.Bitmap().Width(), 32);
        QCOMPARE(at175.Named.Bitmap().Width(), 16);
        QCOMPARE(at175.Speed.Glyph().Width(), 32);

        // Without the speed-button glyphs, only the drawn buttons double.
        TLookForm drawnOnly;
        drawnOnly.PrepareLook(false, true);
        QCOMPARE(drawnOnly.Plain.Bitmap().Width(), 32);
        QCOMPARE(drawnOnly.Speed.Glyph().Width(), 16);

        // A built-in glyph is rebuilt from its kind, then doubled.
        TXMButton ok(&drawnOnly);
        ok.SetBitmapKind(TBitmapKind::bkOk);
        drawnOnly.PrepareLook(false, true);
        QCOMPARE(ok.Bitmap().Width(), 32);
    }

    void theEnabledLookGreysInputsAndKeepsNumberEditsEnabled()
    {
        using look_test::PaletteColor;
        vcl::TForm form;
        vcl::TGroupBox group(&form);
        TMyChkBox box(&group);
        TNumEdit number(&group);
        vcl::TEdit edit(&group);
        vcl::TLabel label(&group);
        TMXTrack track(&group);
        TXMButton button(&group);

        // The call on the group treats its children by kind. The number edit just looks disabled,
        // with grey colours and grey arrows, and can still take the focus; the push button is
        // really disabled.
        group.SetInputsEnabledLook(false);
        QVERIFY(number.isEnabled());
        QVERIFY(number.focusPolicy() != Qt::NoFocus);
        QVERIFY(number.Button()->ArrowsGrey);
        QCOMPARE(PaletteColor(number, QPalette::Base), vcl::TColor{0xF0F0F0});
        QCOMPARE(PaletteColor(number, QPalette::Text), vcl::TColor{0x6D6D6D});
        QCOMPARE(PaletteColor(label, QPalette::WindowText), vcl::TColor{0x6D6D6D});
        QVERIFY(!button.Enabled());
        // Not an input of that kind: the edit, the check box and the bar stay.
        QVERIFY(box.Enabled());
        // The second argument is what ControlColor returns when the control has no colour of its
        // own, so getting 0x123456 back proves that the edit was not touched.
        QCOMPARE(vcl::ControlColor(edit, 0x123456), vcl::TColor{0x123456});
        QCOMPARE(track.BarColor(), vcl::TColor{vcl::clWindow});

        // This call covers more kinds than the one before: the edit and the bar now turn grey as
        // well. The check box is named as the exception and stays enabled.
        group.SetChildrenEnabledLook(false, &box);
        QVERIFY(box.Enabled());
        QCOMPARE(vcl::ControlColor(edit), vcl::clBtnFace);
        QCOMPARE(track.BarColor(), vcl::clBtnFace);
        group.SetChildrenEnabledLook(true);
        QVERIFY(button.Enabled());
        QVERIFY(!number.Button()->ArrowsGrey);
        QCOMPARE(vcl::ControlColor(edit), vcl::clWindow);
        QCOMPARE(PaletteColor(label, QPalette::WindowText), vcl::TColor{0});

        // A null entry in the list is passed over, and the check box, spared above, is now
        // disabled.
        vcl::SetControlsEnabledLook({&box, nullptr}, false);
        QVERIFY(!box.Enabled());
    }

    void controlColoursFollowTheScheme()
    {
        using look_test::PaletteColor;
        vcl::TEdit edit;
        vcl::SetControlColor(edit, vcl::clBtnFace);
        QCOMPARE(PaletteColor(edit, QPalette::Base), vcl::TColor{0xF0F0F0});
        // The edit was given the symbolic clBtnFace, not a fixed colour. Once the new value is
        // applied to the application, its palette follows without another SetControlColor.
        vcl::SetSystemColor(vcl::COLOR_BTNFACE, 0x3E3E3E);
        vcl::ApplySystemColorsToApplication();
        QCOMPARE(PaletteColor(edit, QPalette::Base), vcl::TColor{0x3E3E3E});
    }

    void editorsTurnDarkOnceForEveryForm()
    {
        using namespace look_test;
        TLookForm form;
        TFakeEditor editor(&form);
        vcl::TMainWindowForm main;
        vcl::TMemo mainMemo(&main);
        vcl::SetAllFormsEditorsDark(true);
        QVERIFY(vcl::EditorsDark());
        QCOMPARE(vcl::ControlColor(form.Memo), vcl::TColor{0x383838});
        QCOMPARE(vcl::ControlFontColor(form.List), vcl::TColor{0xFFFFFF});
        QCOMPARE(editor.Back, vcl::TColor{0x383838});
        QCOMPARE(editor.Text, vcl::TColor{0xFFFFFF});
        // The main window keeps its editors.
        QCOMPARE(vcl::ControlColor(mainMemo, 0x123456), vcl::TColor{0x123456});
        // The same state again changes nothing.
        vcl::SetControlColor(form.Memo, 0x111111);
        // The colour set by hand serves as a probe: had the dark colours been applied a second
        // time, 0x111111 would be gone. Turning dark off below does replace it, with clWindow.
        form.SetEditorsDark(true);
        QCOMPARE(vcl::ControlColor(form.Memo), vcl::TColor{0x111111});
        vcl::SetAllFormsEditorsDark(false);
        QCOMPARE(vcl::ControlColor(form.Memo), vcl::clWindow);
        QCOMPARE(editor.Text, vcl::clWindowText);
    }

    void textEditorsTurnDarkAndBack()
    {
        using namespace look_test;
        using Sci = QsciScintillaBase;
        vcl::TForm form;
        vcl::TTextEditor editor(&form);
        editor.resize(240, 90);
        // The first character has a colour of its own; the rest takes the
        // editor's.
        editor.OnLineAttributes = [](int32_t, const std::string&, std::vector<vcl::TCharAttr>& attrs) {
            if (!attrs.empty()) attrs[0].Fore = 0x0000FF;
        };
        editor.SetLines({"abc"});
        editor.Restyle();
        // The style number at the first character is asked for anew at each use, as a restyle may
        // hand out another one.
        const auto spanStyle = [&editor] {
            return static_cast<unsigned long>(editor.SendScintilla(Sci::SCI_GETSTYLEAT, 0UL));
        };
        const auto paper = [&editor] { return vcl::FromQColor(editor.grab().toImage().pixelColor(200, 70)); };

        vcl::SetAllFormsEditorsDark(true);
        // Scintilla keeps colours per style, and changing the default style does not by itself
        // change the others. The default, the text style 0, the line number margin and the caret
        // are therefore checked one by one.
        QCOMPARE(ScintillaColor(editor, Sci::SCI_STYLEGETBACK, Sci::STYLE_DEFAULT), vcl::TColor{0x383838});
        QCOMPARE(ScintillaColor(editor, Sci::SCI_STYLEGETFORE, Sci::STYLE_DEFAULT), vcl::TColor{0xFFFFFF});
        QCOMPARE(ScintillaColor(editor, Sci::SCI_STYLEGETBACK, 0), vcl::TColor{0x383838});
        QCOMPARE(ScintillaColor(editor, Sci::SCI_STYLEGETFORE, 0), vcl::TColor{0xFFFFFF});
        QCOMPARE(ScintillaColor(editor, Sci::SCI_GETCARETFORE), vcl::TColor{0xFFFFFF});
        QCOMPARE(ScintillaColor(editor, Sci::SCI_STYLEGETBACK, Sci::STYLE_LINENUMBER), vcl::TColor{0x383838});
        QCOMPARE(ScintillaColor(editor, Sci::SCI_STYLEGETFORE, Sci::STYLE_LINENUMBER), vcl::TColor{0xFFFFFF});
        // The first character must have a style apart from 0. Its red text survives both switches,
        // while the background behind it goes along with the editor's.
        QVERIFY(spanStyle() != 0);
        QCOMPARE(ScintillaColor(editor, Sci::SCI_STYLEGETFORE, spanStyle()), vcl::TColor{0x0000FF});
        QCOMPARE(ScintillaColor(editor, Sci::SCI_STYLEGETBACK, spanStyle()), vcl::TColor{0x383838});
        QCOMPARE(paper(), vcl::TColor{0x383838});
        QCOMPARE(vcl::ControlColor(editor), vcl::TColor{0x383838});

        vcl::SetAllFormsEditorsDark(false);
        QCOMPARE(ScintillaColor(editor, Sci::SCI_STYLEGETBACK, Sci::STYLE_DEFAULT), vcl::TColor{0xFFFFFF});
        QCOMPARE(ScintillaColor(editor, Sci::SCI_STYLEGETFORE, 0), vcl::TColor{0x000000});
        QCOMPARE(ScintillaColor(editor, Sci::SCI_GETCARETFORE), vcl::TColor{0x000000});
        QCOMPARE(ScintillaColor(editor, Sci::SCI_STYLEGETBACK, Sci::STYLE_LINENUMBER), vcl::TColor{0xFFFFFF});
        QCOMPARE(ScintillaColor(editor, Sci::SCI_STYLEGETFORE, spanStyle()), vcl::TColor{0x0000FF});
        QCOMPARE(ScintillaColor(editor, Sci::SCI_STYLEGETBACK, spanStyle()), vcl::TColor{0xFFFFFF});
        QCOMPARE(paper(), vcl::TColor{0xFFFFFF});

        // Light is the window colour of the scheme in force, followed when
        // the scheme changes as a memo's is.
        vcl::SetSystemColor(vcl::COLOR_WINDOW, 0xE0E8F0);
        // Setting the system colour alone does not recolour the editor; this call does. The three
        // channels of 0xE0E8F0 differ, so a swap of red and blue would show up.
        vcl::ReapplyControlColors();
        QCOMPARE(ScintillaColor(editor, Sci::SCI_STYLEGETBACK, Sci::STYLE_DEFAULT), vcl::TColor{0xE0E8F0});
        QCOMPARE(paper(), vcl::TColor{0xE0E8F0});
    }

    void textEditorSelectionTakesTheHighlight()
    {
        vcl::TForm form;
        vcl::TTextEditor editor(&form);
        editor.resize(240, 90);
        // The text is made of spaces, so no letter can cover the pixel read at (20, 8): it shows
        // the bare selection colour. The pixel at (200, 70) lies outside the text, on the editor's
        // own background.
        editor.SetLines({"                    "});
        editor.selectAll();
        editor.SetEditorColors(0x383838, 0xFFFFFF);
        const QImage image = editor.grab().toImage();
        QCOMPARE(vcl::FromQColor(image.pixelColor(20, 8)), vcl::SysColor(vcl::clHighlight));
        QCOMPARE(vcl::FromQColor(image.pixelColor(200, 70)), vcl::TColor{0x383838});
    }

    void joinedButtonsOverlapByOnePixel()
    {
        QWidget parent;
        TXMButton a(&parent);
        TXMButton b(&parent);
        TXMButton c(&parent);
        a.setGeometry(10, 0, 30, 23);
        b.setGeometry(45, 0, 30, 23);
        c.setGeometry(80, 0, 30, 23);
        // A button is widened to end one pixel past the start of the next: a gets 45 - 10 + 1 = 36
        // and b gets 80 - 45 + 1 = 36. The last keeps its 30, and just the two outer ends stay
        // round.
        JoinButtonRow({&a, &b, &c});
        QCOMPARE(a.width(), 36);
        QCOMPARE(b.width(), 36);
        QCOMPARE(c.width(), 30);
        QVERIFY(a.RoundLeft && !a.RoundRight);
        QVERIFY(!b.RoundLeft && !b.RoundRight);
        QVERIFY(!c.RoundLeft && c.RoundRight);
        // Joined sides are square in the Windows 11 look.
        const QImage image = a.grab().toImage();
        // The rounded left corner lets the face colour show at the very edge, while the square
        // right one, at x = 35 of 36, is covered by the border.
        QCOMPARE(vcl::FromQRgb(image.pixel(0, 0)), vcl::TColor{0xF0F0F0});
        QVERIFY(vcl::FromQRgb(image.pixel(35, 0)) != vcl::TColor{0xF0F0F0});
    }

    void systemMetricsComeFromTheStyle()
    {
        const QStyle* style = QApplication::style();
        // The expected values are asked from the running style and screen, so the table holds on
        // different machines. Both frame sizes come from one Qt metric, and index 2 in the last
        // row must give 0.
        const std::pair<int32_t, int32_t> metrics[] = {
            {vcl::SM_CXMENUCHECK, style->pixelMetric(QStyle::PM_IndicatorWidth)},
            {vcl::SM_CYMENUCHECK, style->pixelMetric(QStyle::PM_IndicatorHeight)},
            {vcl::SM_CYCAPTION, style->pixelMetric(QStyle::PM_TitleBarHeight)},
            {vcl::SM_CXFRAME, style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth)},
            {vcl::SM_CYFRAME, style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth)},
            {vcl::SM_CXSCREEN, QGuiApplication::primaryScreen()->geometry().width()},
            {vcl::SM_CYSCREEN, QGuiApplication::primaryScreen()->geometry().height()},
            {2, 0},
        };
        for (const auto& [index, value] : metrics)
            QCOMPARE(vcl::GetSystemMetrics(index), value);
        // Fusion's check indicator is smaller than the box's 15 pixels.
        QVERIFY(vcl::GetSystemMetrics(vcl::SM_CXMENUCHECK) > 0);
    }

    void listsAndCalendarsTakeTheirSizesAndColours()
    {
        QComboBox combo;
        combo.addItems({QStringLiteral("a"), QStringLiteral("b")});
        ui_.ScreenPpi = 144;
        SetComboItemHeight(combo);
        const QModelIndex first = combo.model()->index(0, 0);
        // The height is read from the delegate of the popup view, which is where Qt asks for the
        // size of a row.
        QCOMPARE(combo.view()->itemDelegate()->sizeHint(QStyleOptionViewItem(), first).height(), 25);

        QCalendarWidget calendar;
        SetCalendarColors(calendar);
        auto* title = calendar.findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
        // The title bar is found by Qt's internal object name. The check ends the test if that
        // lookup fails, before the pointer is used below.
        QVERIFY(title);
        QCOMPARE(vcl::FromQColor(title->palette().color(QPalette::Window)), vcl::TColor{0xC8A820});
        QCOMPARE(vcl::FromQColor(calendar.palette().color(QPalette::Disabled, QPalette::Text)),
                 vcl::TColor{0x696969});

        look_test::TFakeAxis axis;
        SetChartGridColor(axis);
        QCOMPARE(vcl::FromQColor(axis.Color), ColorBlend(0x000000, 0xFFFFFF, 80));
    }

    void fontStepsOnQtFonts()
    {
        QFont font;
        double step = 0;
        SetFontSizeStep(font, step);
        QCOMPARE(font.pixelSize(), 13);
        int32_t key = vcl::VK_OEM_PLUS;
        // The key is passed by reference, and a handled key comes back as 0 so that nobody else
        // acts on it. With Shift added the combination is refused and the key stays as it was.
        QVERIFY(!HandleFontZoomKey(key, {vcl::ssCtrl, vcl::ssShift}, font, 0, step));
        QCOMPARE(key, vcl::VK_OEM_PLUS);
        QVERIFY(HandleFontZoomKey(key, {vcl::ssCtrl}, font, 0, step));
        QCOMPARE(key, 0);
        QCOMPARE(font.pixelSize(), 14);
        // Works on the same step as the key above: after both it stands at 1.0, and the font has
        // grown from 13 to 15 pixels.
        ChangeFontSizeStep(font, true, step);
        QCOMPARE(step, 1.0);
        QCOMPARE(font.pixelSize(), 15);
    }

private:
    vcl::TRecordingUiServices ui_;
};

ORVETICA_GUI_TEST_MAIN(TestLook)
#include "tst_Look.moc"
