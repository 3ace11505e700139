// A command's prompt shows its help button, and the button opens the
// command's page in the program's help window: Image › Rotate › Angle with
// an image open.

#include "gui/support/GuiTestMain.h"
#include "gui/support/ProgramFixture.h"

#include "app/dialogs/fHelp.h"
#include "base/options/TOVOptions.h"
#include "tools/TAsk1f.h"
#include "ui/CommandHelpContexts.h"
#include "vcl/FormRegistry.h"

#include <QtTest>

#include <filesystem>
#include <fstream>
#include <string>

using namespace ov;

namespace {

class TestPromptHelpJourney : public QObject
{
    Q_OBJECT

private slots:
    void TheAnglePromptOpensTheRotationPage()
    {
        test::TProgramFixture program;
        namespace fs = std::filesystem;
        const fs::path help = fs::path(program.Path("program")) / "Help";
        fs::create_directories(help);
        std::ofstream(help / "index.html") << "<html><body>Contents of the help</body></html>";
        std::ofstream(help / (std::to_string(OperationHelpContext(81)) + ".html"))
            << "<html><body>Rotating an image by an angle</body></html>";
        GlobalOptions.ProgramFolder = (help.parent_path() / "").string();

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
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestPromptHelpJourney)
#include "tst_PromptHelpJourney.moc"
