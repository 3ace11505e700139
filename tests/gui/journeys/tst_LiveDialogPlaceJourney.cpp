// The live dialogs share one place. On a fresh configuration the first one
// opens centred on the main window where the window manager has put it;
// each later one opens where the one before was closed (by Esc, by its
// window's close, by Cancel), even after the main window has moved.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ProgramFixture.h"

#include "dialogs/LiveFilterForm.h"
#include "ui/ScreenScale.h"
#include "vcl/FormRegistry.h"

#include <QtTest>

#include <cstdlib>
#include <functional>
#include <vector>

using namespace ov;

namespace ov::test::tst_livedialogplacejourney {

QString FrameText(const QRect& rect)
{
    return QString("%1, %2 (%3 x %4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

bool Near(const QPoint& a, const QPoint& b, int32_t margin)
{
    return std::abs(a.x() - b.x()) <= margin && std::abs(a.y() - b.y()) <= margin;
}

// Where the first live dialog's frame begins: a box of 390 x 290 (at 96 dpi)
// centred on the main window's frame.
QPoint CentredPlace(const QWidget& main)
{
    const QRect frame = main.frameGeometry();
    return {frame.left() + (frame.width() - ScaleByDpi(390)) / 2,
            frame.top() + (frame.height() - ScaleByDpi(290)) / 2};
}

// The live dialog that a menu item opened, once the window manager has
// framed it (offscreen there is no frame to wait for).
TLiveFilterForm* OpenedDialog()
{
    TLiveFilterForm* form = nullptr;
    const bool framed = QTest::qWaitFor(
        [&] {
            form = vcl::FindForm<TLiveFilterForm>();
            return form != nullptr && form->isVisible() && form->windowHandle() != nullptr &&
                   form->windowHandle()->isExposed() &&
                   (QGuiApplication::platformName() != QLatin1String("xcb") ||
                    form->frameGeometry() != form->geometry());
        },
        test::kWindowSystemWait);
    return framed ? form : nullptr;
}

} // namespace ov::test::tst_livedialogplacejourney

namespace {

using namespace ov::test::tst_livedialogplacejourney;

class TestLiveDialogPlaceJourney : public QObject
{
    Q_OBJECT

private slots:
    void liveDialogsOpenCentredFirstThenWhereTheLastClosed()
    {
        test::TProgramFixture program;
        QWidget& main = program.Main();
        program.AnswerFile(test::DataFile("fits/a8280271.fits"));
        QVERIFY(program.ClickMenu("Open1"));
        QVERIFY(program.ActiveImage() != nullptr);

        struct TCase
        {
            const char* Menu;
            const char* Close;
            std::function<void(TLiveFilterForm&)> CloseIt;
        };
        const std::vector<TCase> cases = {
            {"Gauss1", "Esc", [](TLiveFilterForm& f) { QTest::keyClick(f.windowHandle(), Qt::Key_Escape); }},
            {"Unsharpmask1", "its window's close", [](TLiveFilterForm& f) { f.close(); }},
            {"DDP1", "Cancel", [](TLiveFilterForm& f) { QTest::mouseClick(&f.ButCa, Qt::LeftButton); }},
        };
        QPoint expected = CentredPlace(main);
        QString where = "centred on the main window at " + FrameText(main.frameGeometry());
        for (const TCase& c : cases) {
            QVERIFY2(program.ClickMenu(c.Menu), c.Menu);
            TLiveFilterForm* form = OpenedDialog();
            QVERIFY2(form != nullptr, c.Menu);
            // The window manager may still move the frame a moment after it
            // is mapped: the test waits for the place it expects.
            const bool placed = QTest::qWaitFor(
                [&] { return Near(form->frameGeometry().topLeft(), expected, 2); }, test::kWindowSystemWait);
            const QString seen = QString("%1: frame %2, expected at %3, %4 (%5)")
                                     .arg(c.Menu, FrameText(form->frameGeometry()))
                                     .arg(expected.x())
                                     .arg(expected.y())
                                     .arg(where);
            qInfo("%s", qPrintable(seen));
            QVERIFY2(placed, qPrintable(seen));

            // Closed, the next one opens where this one was; the main
            // window's move does not take it along.
            expected = form->frameGeometry().topLeft();
            where = QString("where %1 was closed by %2").arg(c.Menu, c.Close);
            c.CloseIt(*form);
            QTRY_VERIFY_WITH_TIMEOUT(vcl::FindForm<TLiveFilterForm>() == nullptr, test::kWindowSystemWait);
            QVERIFY(test::TProgramFixture::MoveWindow(main, QPoint(48, 32)));
            test::TProgramFixture::Settle();
        }
        QVERIFY(program.UnansweredDialogs().empty());
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestLiveDialogPlaceJourney)
#include "tst_LiveDialogPlaceJourney.moc"
