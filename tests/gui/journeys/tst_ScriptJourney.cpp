// The script window as a user meets it in the real program: Macro › Define
// Script opens it, a short script is typed into its editor key by key and
// shows at a readable size, Run is clicked and the output pane shows what
// the script printed.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ProgramFixture.h"

#include "script/fScript.h"
#include "ui/QKButton.h"
#include "vcl/TMemo.h"
#include "vcl/TTextEditor.h"

#include <QtTest>

using namespace ov;

namespace ov::test::tst_scriptjourney {

// The height in pixels of what Editor draws: from the first row that holds
// anything but the paper to the last.
int InkHeight(vcl::TTextEditor& editor)
{
    const QImage shown = TProgramFixture::Grab(*editor.viewport());
    const QRgb paper = shown.pixel(shown.width() - 2, shown.height() - 2);
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != paper) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    return top < 0 ? 0 : bottom - top + 1;
}

} // namespace ov::test::tst_scriptjourney

namespace {

using namespace ov::test::tst_scriptjourney;

class TestScriptJourney : public QObject
{
    Q_OBJECT

private slots:
    void aTypedScriptRunsAndPrints()
    {
        test::TProgramFixture program;
        QVERIFY(program.ClickMenu("DefineScript1"));
        TFormScript* script = ScriptWindow();
        QVERIFY(script != nullptr && script->isVisible());
        QVERIFY(script->ButRun->isEnabled());
        QVERIFY(!script->ButStop->isEnabled());
        test::TProgramFixture::Activate(*script);

        // Whatever the editor held goes; the script is typed line by line.
        vcl::TTextEditor& editor = *script->MemoSource;
        QTest::mouseClick(editor.viewport(), Qt::LeftButton);
        QTest::keyClick(&editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&editor, Qt::Key_Delete);
        for (const char* line : {"for i = 1 to 3", "print i * i", "next", "print \"done\""}) {
            QTest::keyClicks(&editor, line);
            QTest::keyClick(&editor, Qt::Key_Return);
        }
        test::TProgramFixture::Settle();
        QCOMPARE(editor.text(),
                 QStringLiteral("for i = 1 to 3\r\nprint i * i\r\nnext\r\nprint \"done\"\r\n"));
        // The four lines and the caret's line are drawn at a size a user can
        // read, not a few pixels high each.
        const int inkHeight = InkHeight(editor);
        QVERIFY2(inkHeight >= 5 * 8, qPrintable(QString("the text is %1 px high").arg(inkHeight)));

        QTest::mouseClick(script->ButRun, Qt::LeftButton);
        for (int i = 0; i < 50 && script->MemoOutput->toPlainText().isEmpty(); ++i)
            program.Wait(200);
        QCOMPARE(script->MemoOutput->toPlainText(), QStringLiteral("1\n4\n9\ndone"));
        QVERIFY(!script->IsBusy());
        QVERIFY(script->ButRun->isEnabled());
        QVERIFY(!script->ButStop->isEnabled());
        QVERIFY(program.UnansweredDialogs().empty());
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestScriptJourney)
#include "tst_ScriptJourney.moc"
