// The dialogs the program keeps for the run (Find stars, Resize, Flip, Apply
// Macro, Preprocessing) open centred on the main window, frame and all, at
// every opening: the first as the later ones, and wherever the user has
// moved the main window meanwhile. On the desktop walk's window manager the
// frame is real; offscreen the test still sees the centring.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ProgramFixture.h"

#include "app/filters/fAppMacro.h"
#include "astrometry/fFindStars.h"
#include "dialogs/fFlip.h"
#include "dialogs/fResize.h"
#include "preprocessing/fPreproc.h"

#include <QtTest>

#include <cstdlib>
#include <string>
#include <vector>

using namespace ov;

namespace ov::test::tst_dialogplacejourney {

QString RectText(const QRect& rect)
{
    return QString("%1, %2 (%3 x %4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// How far the centre of Form's frame lies from that of Main's.
QPoint OffCentre(const QWidget& form, const QWidget& main)
{
    return form.frameGeometry().center() - main.frameGeometry().center();
}

} // namespace ov::test::tst_dialogplacejourney

namespace {

using namespace ov::test::tst_dialogplacejourney;

class TestDialogPlaceJourney : public QObject
{
    Q_OBJECT

private slots:
    void keptDialogsOpenCentredOnTheMainWindowEachTime()
    {
        test::TProgramFixture program;
        program.AnswerFile(test::DataFile("fits/a8280271.fits"));
        QVERIFY(program.ClickMenu("Open1"));
        QVERIFY(program.ActiveImage() != nullptr);

        struct TDialogCase
        {
            const char* Menu;
            bool (*Is)(const vcl::TForm&);
        };
        const std::vector<TDialogCase> cases = {
            {"FindStars1",
             [](const vcl::TForm& f) { return dynamic_cast<const TFormFindStars*>(&f) != nullptr; }},
            {"Resize1",
             [](const vcl::TForm& f) { return dynamic_cast<const TFormResample*>(&f) != nullptr; }},
            {"FlipBoth1", [](const vcl::TForm& f) { return dynamic_cast<const TFormFlip*>(&f) != nullptr; }},
            {"ApMacro1",
             [](const vcl::TForm& f) { return dynamic_cast<const TFormAppMacro*>(&f) != nullptr; }},
            {"PreProcess1",
             [](const vcl::TForm& f) { return dynamic_cast<const TFormPreproc*>(&f) != nullptr; }},
        };
        // The main window goes right and down, then further, between the
        // three openings of each dialog.
        const QPoint steps[] = {{0, 0}, {40, 24}, {-64, 16}};
        for (const TDialogCase& c : cases) {
            QRect firstClient;
            for (int opening = 0; opening < 3; ++opening) {
                QVERIFY(test::TProgramFixture::MoveWindow(program.Main(), steps[opening]));
                bool seen = false;
                QRect client;
                QString place;
                program.AnswerForms([&](vcl::TForm& form) {
                    if (!c.Is(form)) return;
                    seen = true;
                    QVERIFY(QTest::qWaitForWindowExposed(&form, test::kWindowSystemWait));
                    // The window manager frames the window and may move it a
                    // moment after it is mapped: the test waits for the
                    // centre it expects, and tells where it found the frame.
                    const bool centred = QTest::qWaitFor(
                        [&] {
                            const QPoint off = OffCentre(form, program.Main());
                            const bool framed = QGuiApplication::platformName() != QLatin1String("xcb") ||
                                                form.frameGeometry() != form.geometry();
                            return framed && std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1;
                        },
                        test::kWindowSystemWait);
                    client = form.geometry();
                    place = QString("%1, opening %2: frame %3, window %4, main window %5")
                                .arg(c.Menu)
                                .arg(opening + 1)
                                .arg(RectText(form.frameGeometry()), RectText(client),
                                     RectText(program.Main().frameGeometry()));
                    qInfo("%s", qPrintable(place));
                    QVERIFY2(centred, qPrintable(place));
                    form.SetModalResult(vcl::mrCancel);
                });
                QVERIFY2(program.ClickMenu(c.Menu), c.Menu);
                QVERIFY2(seen, c.Menu);
                if (QTest::currentTestFailed()) return;
                // The same size and the same place beside the main window.
                if (opening == 0) firstClient = client.translated(-program.Main().pos());
                QVERIFY2(client.translated(-program.Main().pos()) == firstClient, qPrintable(place));
            }
            QVERIFY(test::TProgramFixture::MoveWindow(program.Main(), -steps[1] - steps[2]));
        }
        QVERIFY(program.UnansweredDialogs().empty());
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestDialogPlaceJourney)
#include "tst_DialogPlaceJourney.moc"
