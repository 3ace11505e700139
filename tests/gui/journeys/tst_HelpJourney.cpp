// Help as a user meets it in the real program: Help › Help topics and the
// script window's Help show their pages in the program's help window, and
// the script page names the parameters of the built-in functions.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ProgramFixture.h"

#include "app/dialogs/fHelp.h"
#include "base/options/TOVOptions.h"
#include "script/fScript.h"
#include "ui/QKButton.h"
#include "vcl/FormRegistry.h"

#include <QMenu>
#include <QtTest>

#include <filesystem>

using namespace ov;

namespace {

class TestHelpJourney : public QObject
{
    Q_OBJECT

private slots:
    void HelpPagesShowInTheProgram()
    {
        test::TProgramFixture program;
        // The pages lie in the Help folder beside the program, as installed.
        namespace fs = std::filesystem;
        const fs::path folder = program.Path("program");
        fs::create_directories(folder / "Help");
        for (const char* page : {"index.html", "1200.html"})
            fs::copy_file(fs::path(ORVETICA_TEST_DATA) / ".." / ".." / "resources" / "help" / page,
                          folder / "Help" / page);
        GlobalOptions.ProgramFolder = folder.string() + "/";

        QVERIFY(program.ClickMenu("Guide1"));
        auto* help = vcl::FindForm<TFormHelp>();
        QVERIFY(help != nullptr && help->isVisible());
        QVERIFY2(help->Browser.toPlainText().contains("Header, histogram, statistics"),
                 qPrintable(help->Browser.toPlainText().left(200)));

        // The script window's menu, Help.
        QVERIFY(program.ClickMenu("DefineScript1"));
        TFormScript* script = ScriptWindow();
        QVERIFY(script != nullptr && script->isVisible());
        test::TProgramFixture::Activate(*script);
        QTest::mouseClick(script->ButMenu, Qt::LeftButton);
        QMenu* menu = script->MenuMain;
        QVERIFY(QTest::qWaitFor([menu] { return menu->isVisible(); }, 1000));
        QAction* helpItem = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == "Help") helpItem = action;
        QVERIFY(helpItem != nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(helpItem).center());
        test::TProgramFixture::Settle();
        QCOMPARE(vcl::FormsOf<TFormHelp>().size(), size_t(1));
        QVERIFY(help->isVisible());
        const QString page = help->Browser.toPlainText();
        // What each parameter is, and every function with the lists it takes.
        QVERIFY2(page.contains("image.gauss(sigma, opacity)"), qPrintable(page.left(300)));
        QVERIFY(page.contains("image.gauss(number, number)"));
        QVERIFY(page.contains("camera.start(number) or camera.start(number, number)"));
        QVERIFY(program.UnansweredDialogs().empty());
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestHelpJourney)
#include "tst_HelpJourney.moc"
