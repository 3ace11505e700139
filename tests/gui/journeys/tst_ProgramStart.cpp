#include "gui/support/GuiTestMain.h"
#include "gui/support/ProgramFixture.h"

#include <QMdiSubWindow>
#include <QtTest>

#include <string>

using namespace ov;

namespace {

// The start and the end of the program as the journeys get them.
class TestProgramStart : public QObject
{
    Q_OBJECT

private slots:
    void TheProgramStartsReadyAndEndsByExit()
    {
        test::TProgramFixture program;
        TMainForm& main = program.Main();
        QVERIFY(main.isVisible());
        QVERIFY(main.isEnabled());
        QCOMPARE(main.windowTitle(), QString("Orvetica 9.0 - 64 bit"));
        QVERIFY(program.ActiveImage() == nullptr);
        QVERIFY(main.Item("Open1").Enabled());
        QVERIFY(!program.Ended());
        QVERIFY(program.ClickMenu("Exit1"));
        QVERIFY(program.Ended());
        QVERIFY(!main.isVisible());
        QVERIFY(program.UnansweredDialogs().empty());
    }

    // File › Open with the dialog answered; a cancelled dialog opens nothing.
    void FileOpenTakesTheAnsweredFile()
    {
        test::TProgramFixture program;
        QVERIFY(program.ClickMenu("Open1"));
        QCOMPARE(program.UnansweredDialogs().size(), size_t(1));
        QVERIFY(program.ActiveImage() == nullptr);
        program.AnswerFile(test::DataFile("fits/a8280271.fits"));
        QVERIFY(program.ClickMenu("Open1"));
        QVERIFY(program.ActiveImage() != nullptr);
        QVERIFY(program.Main().MdiArea.activeSubWindow()->windowTitle().contains("a8280271.fits"));
    }

    // A file on the command line opens once the splash has gone.
    void AFileOnTheCommandLineOpens()
    {
        test::TProgramFixture program({test::DataFile("fits/a8280271.fits")});
        QVERIFY(program.ActiveImage() != nullptr);
        QCOMPARE(program.Main().MDIChildCount(), 1);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestProgramStart)
#include "tst_ProgramStart.moc"
