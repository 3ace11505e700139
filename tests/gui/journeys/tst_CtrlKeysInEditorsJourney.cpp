// Keys pressed with Ctrl in the program's text editors, as a user presses
// them: the FITS header (View › FITS Header), the script window (Macro ›
// Define Script) and a text window (Tools › Text Editor). A Ctrl key zooms,
// selects, copies or does nothing; it never types its character, not even
// the main keyboard's plus, which takes Shift on a US keyboard.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ProgramFixture.h"

#include "astrometry/fText.h"
#include "script/fScript.h"
#include "tools/fHeader.h"
#include "vcl/FormRegistry.h"
#include "vcl/TTextEditor.h"

#include <QtTest>

#include <string>

using namespace ov;

namespace ov::test::tst_ctrlkeysineditorsjourney {

const std::string kHeaderImage = DataFile("fits/a8280271.fits");

struct TCtrlKey
{
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    const char* Name;
};

constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// Keys with a character of their own that Ctrl turns into a command or into
// nothing: font zoom, select all and copy, and keys no editor binds.
const TCtrlKey kCtrlKeys[] = {
    {Qt::Key_Plus, kCtrlShift, "Ctrl+Shift+plus"},
    {Qt::Key_Plus, kCtrl, "Ctrl+plus"},
    {Qt::Key_Minus, kCtrl, "Ctrl+minus"},
    {Qt::Key_Plus, kCtrl | Qt::KeypadModifier, "Ctrl+keypad plus"},
    {Qt::Key_0, kCtrl, "Ctrl+0"},
    {Qt::Key_Equal, kCtrl, "Ctrl+="},
    {Qt::Key_Underscore, kCtrlShift, "Ctrl+Shift+_"},
    {Qt::Key_Asterisk, kCtrlShift, "Ctrl+Shift+*"},
    {Qt::Key_Question, kCtrlShift, "Ctrl+Shift+?"},
    {Qt::Key_1, kCtrl, "Ctrl+1"},
    {Qt::Key_Space, kCtrl, "Ctrl+space"},
    {Qt::Key_A, kCtrl, "Ctrl+A"},
    {Qt::Key_C, kCtrl, "Ctrl+C"},
};

// Each key of the table, one after the other, into the editor that has the
// keys; the text stays as it was after every one.
void PressCtrlKeys(TProgramFixture& program, vcl::TTextEditor& editor)
{
    const QString before = editor.text();
    QVERIFY(!before.isEmpty());
    for (const TCtrlKey& key : kCtrlKeys) {
        QCOMPARE(QApplication::focusWidget(), &editor);
        program.Key(key.Key, key.Modifiers);
        QVERIFY2(editor.text() == before,
                 qPrintable(QString("%1 made the line \"%2\"")
                                .arg(key.Name, QString::fromStdString(editor.Line(editor.CaretRow())))));
    }
}

// A click on the text of Row, at Column.
void ClickInText(vcl::TTextEditor& editor, int row, int column)
{
    const long position = editor.positionFromLineIndex(row, column);
    const QPoint at(
        static_cast<int>(editor.SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0UL, position)),
        static_cast<int>(editor.SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, position)) +
            editor.textHeight(row) / 2);
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    TProgramFixture::Settle();
}

} // namespace ov::test::tst_ctrlkeysineditorsjourney

namespace {

using namespace ov::test::tst_ctrlkeysineditorsjourney;

class TestCtrlKeysInEditorsJourney : public QObject
{
    Q_OBJECT

private slots:
    // The value of the NAXIS2 card of an open image's header.
    void ctrlKeysTypeNothingIntoTheHeader()
    {
        test::TProgramFixture program;
        program.AnswerFile(kHeaderImage);
        QVERIFY(program.ClickMenu("Open1"));
        QVERIFY(program.ClickMenu("Header1"));
        auto* header = vcl::FindForm<TFormHeader>();
        QVERIFY(header != nullptr && header->isVisible());
        test::TProgramFixture::Activate(*header);
        vcl::TTextEditor& editor = *header->MemoHeader;
        int row = 0;
        while (row < editor.LineCount() && !editor.Line(row).starts_with("NAXIS2"))
            ++row;
        QVERIFY(row < editor.LineCount());
        ClickInText(editor, row, 10);
        QCOMPARE(editor.CaretRow(), row);
        PressCtrlKeys(program, editor);
        QVERIFY(program.UnansweredDialogs().empty());
    }

    void ctrlKeysTypeNothingIntoTheScript()
    {
        test::TProgramFixture program;
        QVERIFY(program.ClickMenu("DefineScript1"));
        TFormScript* script = ScriptWindow();
        QVERIFY(script != nullptr && script->isVisible());
        test::TProgramFixture::Activate(*script);
        vcl::TTextEditor& editor = *script->MemoSource;
        QTest::mouseClick(editor.viewport(), Qt::LeftButton);
        QTest::keyClicks(&editor, "print 1");
        test::TProgramFixture::Settle();
        ClickInText(editor, 0, 6);
        PressCtrlKeys(program, editor);
        QVERIFY(program.UnansweredDialogs().empty());
    }

    void ctrlKeysTypeNothingIntoATextWindow()
    {
        test::TProgramFixture program;
        QVERIFY(program.ClickMenu("Texteditor1"));
        const auto windows = vcl::FormsOf<TFormText>();
        QCOMPARE(static_cast<int>(windows.size()), 1);
        TFormText& text = *windows.front();
        QVERIFY(text.isVisible());
        test::TProgramFixture::Activate(text);
        QTest::mouseClick(text.REdit.viewport(), Qt::LeftButton);
        QTest::keyClicks(&text.REdit, "NAXIS2  =   600");
        test::TProgramFixture::Settle();
        ClickInText(text.REdit, 0, 12);
        PressCtrlKeys(program, text.REdit);
        QVERIFY(program.UnansweredDialogs().empty());
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestCtrlKeysInEditorsJourney)
#include "tst_CtrlKeysInEditorsJourney.moc"
