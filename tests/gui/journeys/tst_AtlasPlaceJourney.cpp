// Tools › Star Atlas closed with its × and opened again comes back where it
// was, frame and window alike: not a title bar lower (as the window system
// would put a window placed by its frame's corner), and not centred again on
// the main window the user has moved meanwhile. On the desktop walk's window
// manager the frame is real; offscreen the test still sees the centring.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ProgramFixture.h"

#include "atlas/fChart.h"
#include "vcl/FormRegistry.h"

#include <QtTest>

using namespace ov;

namespace ov::test::tst_atlasplacejourney {

QString Describe(const QRect& rect)
{
    return QString("%1, %2 (%3 x %4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// The atlas shown by Tools › Star Atlas, once the window system has put it
// in place (its frame drawn round it, where a window manager draws one).
TFormChart* OpenAtlas(TProgramFixture& program)
{
    if (!program.ClickMenu("Starchartshow1")) return nullptr;
    auto* atlas = vcl::FindForm<TFormChart>();
    if (atlas == nullptr || !atlas->isVisible() || !QTest::qWaitForWindowExposed(atlas, kWindowSystemWait))
        return nullptr;
    // A window manager tells the frame it drew a moment after the mapping.
    if (QGuiApplication::platformName() == QLatin1String("xcb") &&
        !QTest::qWaitFor([atlas] { return atlas->frameGeometry() != atlas->geometry(); }, kWindowSystemWait))
        return nullptr;
    return atlas;
}

} // namespace ov::test::tst_atlasplacejourney

namespace {

using namespace ov::test::tst_atlasplacejourney;

class TestAtlasPlaceJourney : public QObject
{
    Q_OBJECT

private slots:
    void theAtlasComesBackWhereItWas()
    {
        test::TProgramFixture program;
        program.ShipProgramTables();
        TFormChart* atlas = OpenAtlas(program);
        QVERIFY(atlas != nullptr);
        const QRect frame = atlas->frameGeometry();
        const QRect client = atlas->geometry();
        for (int i = 0; i < 2; ++i) {
            atlas->close();
            QVERIFY(QTest::qWaitFor([atlas] { return !atlas->isVisible(); }, test::kWindowSystemWait));
            // The user moves the main window before opening the atlas again:
            // the atlas opens once the main window is at its new place, so
            // that one centred on it again shows.
            QVERIFY(test::TProgramFixture::MoveWindow(program.Main(), QPoint(30, 20)));
            QCOMPARE(OpenAtlas(program), atlas);
            // The window manager may still move the frame it has just drawn.
            QTRY_VERIFY2_WITH_TIMEOUT(
                atlas->frameGeometry() == frame,
                qPrintable(Describe(atlas->frameGeometry()) + " instead of " + Describe(frame)),
                test::kWindowSystemWait);
            QVERIFY2(atlas->geometry() == client,
                     qPrintable(Describe(atlas->geometry()) + " instead of " + Describe(client)));
        }
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestAtlasPlaceJourney)
#include "tst_AtlasPlaceJourney.moc"
