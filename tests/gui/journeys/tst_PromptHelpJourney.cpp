// A command's prompt shows its help button, and the button opens the
// command's page in the program's help window: Image › Rotate › Angle with
// an image open. The help window takes the mouse and the keys while the
// prompt is still open.

#include "gui/support/GuiTestMain.h"
#include "gui/support/ProgramFixture.h"

#include "app/dialogs/fHelp.h"
#include "base/options/TOVOptions.h"
#include "tools/TAsk1f.h"
#include "ui/CommandHelpContexts.h"
#include "vcl/FormRegistry.h"

#include <QPointer>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace ov;

namespace ov::test::tst_prompthelpjourney {

// The program's help folder with the contents page and Page as the help of
// the rotation by an angle; the program takes its help from there.
void WriteHelp(const TProgramFixture& program, const std::string& page,
               const std::vector<std::pair<std::string, std::string>>& others = {})
{
    namespace fs = std::filesystem;
    const fs::path help = fs::path(program.Path("program")) / "Help";
    fs::create_directories(help);
    std::ofstream(help / "index.html") << "<html><body>Contents of the help</body></html>";
    std::ofstream(help / (std::to_string(OperationHelpContext(81)) + ".html")) << page;
    for (const auto& [name, text] : others)
        std::ofstream(help / name) << text;
    GlobalOptions.ProgramFolder = (help.parent_path() / "").string();
}

// Where the help window shows the text Word, in the window's coordinates.
QPoint WhereShown(TFormHelp& window, const QString& word)
{
    QTextCursor cursor = window.Browser.document()->find(word);
    cursor.setPosition(cursor.selectionStart() + 1);
    const QPoint inViewport = window.Browser.cursorRect(cursor).center();
    return window.Browser.viewport()->mapTo(&window, inViewport);
}

} // namespace ov::test::tst_prompthelpjourney

namespace {

using namespace ov::test::tst_prompthelpjourney;

class TestPromptHelpJourney : public QObject
{
    Q_OBJECT

private slots:
    void TheAnglePromptOpensTheRotationPage()
    {
        test::TProgramFixture program;
        WriteHelp(program, "<html><body>Rotating an image by an angle</body></html>");

        program.AnswerFile(test::DataFile("fits/a8280271.fits"));
        QVERIFY(program.ClickMenu("Open1"));
        QVERIFY(program.ActiveImage() != nullptr);

        int prompts = 0;
        bool helpShown = false;
        QString page;
        program.AnswerForms([&](vcl::TForm& form) {
            auto* ask = dynamic_cast<TAsk1f*>(&form);
            if (ask == nullptr) return;
            ++prompts;
            helpShown = ask->ButHelp.isVisible();
            // The button stands inside the prompt, right of Cancel.
            helpShown = helpShown && ask->rect().contains(ask->ButHelp.geometry()) &&
                        ask->ButHelp.x() > ask->ButCa.geometry().right();
            QTest::mouseClick(&ask->ButHelp, Qt::LeftButton);
            test::TProgramFixture::Settle();
            if (TFormHelp* window = vcl::FindForm<TFormHelp>(); window != nullptr && window->isVisible())
                page = window->Browser.toPlainText();
            QTest::mouseClick(&ask->ButCa, Qt::LeftButton);
        });
        QVERIFY(program.ClickMenu("RotateAngle1"));
        QCOMPARE(prompts, 1);
        QVERIFY(helpShown);
        QVERIFY2(page.contains("Rotating an image by an angle"), qPrintable(page.left(200)));
        QVERIFY(program.UnansweredDialogs().empty());
    }

    // The help comes in front of the prompt that asked for it: a click on
    // one of its links and the keys it is given reach it while the prompt
    // waits behind, and the prompt answers as before once the help is done.
    void TheHelpOverThePromptTakesTheMouseAndTheKeys()
    {
        test::TProgramFixture program;
        WriteHelp(program,
                  "<html><body><p>Rotating an image by an angle: see <a href=\"more.html\">further</a>.</p>"
                  "</body></html>",
                  {{"more.html", "<html><body><p>Angles count counter-clockwise.</p></body></html>"}});
        program.AnswerFile(test::DataFile("fits/a8280271.fits"));
        QVERIFY(program.ClickMenu("Open1"));
        QVERIFY(program.ActiveImage() != nullptr);

        bool promptOpen = false;
        QPointer<TFormHelp> help;
        program.AnswerForms([&](vcl::TForm& form) {
            auto* ask = dynamic_cast<TAsk1f*>(&form);
            if (ask == nullptr) return;
            QTest::mouseClick(&ask->ButHelp, Qt::LeftButton);
            TFormHelp* window = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((window = vcl::FindForm<TFormHelp>()) != nullptr &&
                                         window->isVisible() && QApplication::activeWindow() == window,
                                     5000);
            QVERIFY(window->windowHandle() != nullptr);
            QVERIFY(window->Browser.toPlainText().contains("Rotating an image"));

            // The mouse follows a link.
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              WhereShown(*window, "further"));
            QTRY_VERIFY_WITH_TIMEOUT(window->Browser.toPlainText().contains("counter-clockwise"), 5000);

            // The keys select the page's text.
            window->Browser.setFocus();
            QTest::keyClick(window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
            QTRY_COMPARE_WITH_TIMEOUT(window->Browser.textCursor().selectedText(),
                                      QStringLiteral("Angles count counter-clockwise."), 5000);

            promptOpen = ask->isVisible() && QApplication::activeModalWidget() == ask;
            help = window;
            ask->Ed1.SetValue(12);
            QTest::mouseClick(&ask->ButOK, Qt::LeftButton);
        });
        QVERIFY(program.ClickMenu("RotateAngle1"));
        QVERIFY(promptOpen);
        QCOMPARE(vcl::FindForm<TAsk1f>()->Value, 12.0);
        // The help stays open once the prompt has closed.
        QVERIFY(help != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(help->isVisible(), 5000);
        QVERIFY(help->Browser.toPlainText().contains("counter-clockwise"));
        help->close();
        QVERIFY(program.UnansweredDialogs().empty());
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestPromptHelpJourney)
#include "tst_PromptHelpJourney.moc"
