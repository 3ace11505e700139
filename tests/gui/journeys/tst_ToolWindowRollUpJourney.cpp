// View › Statistics rolled onto its image with Esc and brought back again and
// again, as a user does through an evening: the window comes back at its
// size and its place each time (not at its minimum, not at the screen's
// corner), Esc, Esc needs no click on the image in between, and the next
// statistics window opened from the View menu keeps that size.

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

// The user clicks the image window: it has the keys. The window system may
// still be giving them to the statistics window it has just mapped, so the
// user clicks until the image keeps them.
void FocusImage(TProgramFixture& program)
{
    TMainChild* image = program.ActiveImage();
    QVERIFY(image != nullptr);
    const auto imageHasKeys = [image] {
        const QWidget* focus = QApplication::focusWidget();
        return focus != nullptr && (focus == image || image->isAncestorOf(focus));
    };
    QVERIFY(QTest::qWaitFor(
        [&] {
            if (imageHasKeys()) return true;
            program.Main().activateWindow();
            image->setFocus();
            return false;
        },
        kWindowSystemWait));
}

// Esc where the user's keys go, with nothing clicked before it.
void Escape(TProgramFixture& program)
{
    program.Key(Qt::Key_Escape);
}

QString Describe(const QSize& size)
{
    return QString("%1 x %2").arg(size.width()).arg(size.height());
}

QString Describe(const QPoint& point)
{
    return QString("%1, %2").arg(point.x()).arg(point.y());
}

QString DescribeFocus()
{
    QString chain;
    for (const QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget())
        chain += QString("%1(%2) < ").arg(w->metaObject()->className(), w->objectName());
    const QWidget* active = QApplication::activeWindow();
    return QString("focus: %1 active: %2").arg(chain, active != nullptr ? active->windowTitle() : "none");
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
        QVERIFY(QTest::qWaitForWindowExposed(statistics, test::kWindowSystemWait));
        const QSize size = statistics->size();
        QVERIFY2(size.width() > statistics->minimumWidth() && size.height() > statistics->minimumHeight(),
                 qPrintable(Describe(size)));

        const QPoint place = statistics->frameGeometry().topLeft();

        FocusImage(program);
        for (int i = 0; i < 8; ++i) {
            Escape(program);
            QTRY_VERIFY2(!statistics->isVisible(), qPrintable(QString("%1: %2").arg(i).arg(DescribeFocus())));
            Escape(program);
            QTRY_VERIFY2(statistics->isVisible(), qPrintable(QString("%1: %2").arg(i).arg(DescribeFocus())));
            QVERIFY(QTest::qWaitForWindowExposed(statistics, test::kWindowSystemWait));
            // The window system has mapped it where it ends up.
            QTRY_COMPARE(statistics->windowHandle()->geometry().size(), statistics->size());
            QTRY_VERIFY2(statistics->frameGeometry().topLeft() == place,
                         qPrintable(QString("%1: at %2, was at %3")
                                        .arg(i)
                                        .arg(Describe(statistics->frameGeometry().topLeft()))
                                        .arg(Describe(place))));
            QTRY_VERIFY2(statistics->size() == size,
                         qPrintable(QString("%1: %2").arg(i).arg(Describe(statistics->size()))));
        }
        // The main window takes the keys back: the statistics window,
        // deactivated, keeps its size for the next one.
        test::TProgramFixture::Activate(program.Main());

        QVERIFY(program.ClickMenu("Statistics1"));
        const std::vector<TFormStats*> all = vcl::FormsOf<TFormStats>();
        QCOMPARE(all.size(), size_t(2));
        QVERIFY(QTest::qWaitForWindowExposed(all[1], test::kWindowSystemWait));
        QTRY_VERIFY2(all[1]->size() == size, qPrintable(Describe(all[1]->size())));
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestToolWindowRollUpJourney)
#include "tst_ToolWindowRollUpJourney.moc"
