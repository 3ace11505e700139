// View › Statistics acts on the active image: with none open, neither the
// item nor its toolbar button makes a statistics window.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ProgramFixture.h"

#include "tools/fStats.h"
#include "vcl/FormRegistry.h"

#include <QtTest>

using namespace ov;

namespace {

class TestStatisticsJourney : public QObject
{
    Q_OBJECT

private slots:
    // No image, an image, the image closed again.
    void statisticsOpensOnlyForAnOpenImage()
    {
        test::TProgramFixture program;
        QVERIFY(!program.ClickMenu("Statistics1"));
        QVERIFY(!program.ClickButton("Statistics1"));
        QVERIFY(vcl::FormsOf<TFormStats>().empty());

        program.AnswerFile(test::DataFile("fits/a8280271.fits"));
        QVERIFY(program.ClickMenu("Open1"));
        QVERIFY(program.ClickMenu("Statistics1"));
        QCOMPARE(vcl::FormsOf<TFormStats>().size(), size_t(1));
        QVERIFY(vcl::FormsOf<TFormStats>()[0]->isVisible());

        QVERIFY(program.ClickMenu("FileClose1"));
        QCOMPARE(program.Main().MDIChildCount(), 0);
        const size_t left = vcl::FormsOf<TFormStats>().size();
        QVERIFY(!program.ClickMenu("Statistics1"));
        QVERIFY(!program.ClickButton("Statistics1"));
        QCOMPARE(vcl::FormsOf<TFormStats>().size(), left);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestStatisticsJourney)
#include "tst_StatisticsJourney.moc"
