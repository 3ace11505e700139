// View › Statistics rolled onto its image with Esc and brought back again and
// again, as a user does through an evening: the window comes back at its
// size each time (not at its minimum), and the next statistics window opened
// from the View menu keeps that size.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ProgramFixture.h"

#include "tools/fStats.h"
#include "vcl/FormRegistry.h"

#include <QtTest>

#include <string>
#include <vector>

using namespace ov;

namespace ov::test::tst_toolwindowrollupjourney {

const std::string kStarField = DataFile("fits/a8280271.fits");

// Esc in the image window, which has the keys.
void EscapeInImage(TProgramFixture& program)
{
    TMainChild* image = program.ActiveImage();
    QVERIFY(image != nullptr);
    TProgramFixture::Activate(program.Main());
    image->setFocus();
    QTest::keyClick(image, Qt::Key_Escape);
    TProgramFixture::Settle();
}

QString Describe(const QSize& size)
{
    return QString("%1 x %2").arg(size.width()).arg(size.height());
}

} // namespace ov::test::tst_toolwindowrollupjourney

namespace {

using namespace ov::test::tst_toolwindowrollupjourney;

class TestToolWindowRollUpJourney : public QObject
{
    Q_OBJECT

private slots:
    void statisticsComeBackAtTheirSizeAfterRollingUp()
    {
        test::TProgramFixture program;
        program.AnswerFile(kStarField);
        QVERIFY(program.ClickMenu("Open1"));
        QVERIFY(program.ClickMenu("Statistics1"));
        TFormStats* statistics = vcl::FindForm<TFormStats>();
        QVERIFY(statistics != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(statistics));
        const QSize size = statistics->size();
        QVERIFY2(size.width() > statistics->minimumWidth() && size.height() > statistics->minimumHeight(),
                 qPrintable(Describe(size)));

        for (int i = 0; i < 8; ++i) {
            EscapeInImage(program);
            QTRY_VERIFY(!statistics->isVisible());
            EscapeInImage(program);
            QTRY_VERIFY(statistics->isVisible());
            QVERIFY(QTest::qWaitForWindowExposed(statistics));
            // The main window takes the keys back: the statistics window,
            // deactivated, keeps its size for the next one.
            test::TProgramFixture::Activate(program.Main());
            QTRY_COMPARE(statistics->windowHandle()->geometry().size(), statistics->size());
            QVERIFY2(statistics->size() == size,
                     qPrintable(QString("%1: %2").arg(i).arg(Describe(statistics->size()))));
        }

        QVERIFY(program.ClickMenu("Statistics1"));
        const std::vector<TFormStats*> all = vcl::FormsOf<TFormStats>();
        QCOMPARE(all.size(), size_t(2));
        QVERIFY(QTest::qWaitForWindowExposed(all[1]));
        QVERIFY2(all[1]->size() == size, qPrintable(Describe(all[1]->size())));
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestToolWindowRollUpJourney)
#include "tst_ToolWindowRollUpJourney.moc"
