#include "gui/support/GuiTestMain.h"
#include "gui/support/ProgramFixture.h"

#include "atlas/IFormChart.h"
#include "atlas/PlanetSeries.h"
#include "atlas/fChart.h"
#include "documents/view/ImaPanel.h"

#include <QMenu>
#include <QtTest>

#include <cmath>
#include <string>

using namespace ov;

namespace ov::test::tst_imagewindowjourneys {

// A 2MASS piece with its sky coordinates (a TAN projection).
const std::string kSolved = test::DataFile("fits/scale.fits");
// A frame in pixel coordinates only, with no place in the sky.
const std::string kUnsolved = test::DataFile("fits/fixed-1890.fits");

bool OpenByMenu(test::TProgramFixture& program, const std::string& path)
{
    program.AnswerFile(path);
    return program.ClickMenu("Open1") && program.ActiveImage() != nullptr;
}

// A right click without moving in the middle of the active image: its
// context menu, or null when none came up.
QMenu* RightClickImage(test::TProgramFixture& program)
{
    QWidget& box = *program.ActiveImage()->ImPanel->PBox;
    const QPoint middle = box.rect().center();
    QTest::mouseMove(&box, middle);
    QTest::mousePress(&box, Qt::RightButton, Qt::NoModifier, middle);
    QTest::mouseRelease(&box, Qt::RightButton, Qt::NoModifier, middle);
    test::TProgramFixture::Settle();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu != nullptr && menu->isVisible() ? menu : nullptr;
}

QAction* ItemOf(QMenu& menu, const QString& caption)
{
    for (QAction* action : menu.actions())
        if (action->text().remove('&') == caption) return action;
    return nullptr;
}

// Clicks an item of an open menu as a user does.
void Choose(QMenu& menu, QAction& item)
{
    const QPoint at = menu.actionGeometry(&item).center();
    QTest::mouseMove(&menu, at);
    QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, at);
    test::TProgramFixture::Settle();
}

} // namespace ov::test::tst_imagewindowjourneys

namespace iwj = ov::test::tst_imagewindowjourneys;

class TestImageWindowJourneys : public QObject
{
    Q_OBJECT

private slots:
    // The atlas draws the planets from the series the program ships.
    void initTestCase()
    {
        ResetPlanetSeries(std::string(ORVETICA_TEST_DATA) + "/../../resources/ephemerides");
    }
    void cleanupTestCase() { ResetPlanetSeries(); }

    // The image's context menu offers the star atlas for an image that
    // knows where it lies in the sky, and the atlas opens there.
    void TheAtlasOpensAtASolvedImageFromItsContextMenu()
    {
        test::TProgramFixture program;
        QVERIFY(iwj::OpenByMenu(program, iwj::kUnsolved));
        QMenu* menu = iwj::RightClickImage(program);
        QVERIFY(menu != nullptr);
        QAction* atlas = iwj::ItemOf(*menu, "Star Atlas");
        QVERIFY(atlas != nullptr);
        QVERIFY(!atlas->isEnabled());
        menu->close();

        QVERIFY(iwj::OpenByMenu(program, iwj::kSolved));
        double ra = 0.0;
        double dec = 0.0;
        QVERIFY(program.ActiveImage()->GetDocument()->GetTargetCoordinates(ra, dec));
        menu = iwj::RightClickImage(program);
        QVERIFY(menu != nullptr);
        atlas = iwj::ItemOf(*menu, "Star Atlas");
        QVERIFY(atlas != nullptr && atlas->isEnabled());
        iwj::Choose(*menu, *atlas);
        auto* chart = dynamic_cast<TFormChart*>(FormChart());
        QVERIFY(chart != nullptr);
        QVERIFY(chart->isVisible());
        double shownRa = 0.0;
        double shownDec = 0.0;
        chart->Engine.Chart->GetCentre(shownRa, shownDec);
        QVERIFY2(std::abs(shownRa - ra) < 1e-3 && std::abs(shownDec - dec) < 1e-3,
                 qPrintable(QString("%1 %2 / %3 %4")
                                .arg(shownRa, 0, 'f', 8)
                                .arg(shownDec, 0, 'f', 8)
                                .arg(ra, 0, 'f', 8)
                                .arg(dec, 0, 'f', 8)));
    }
};

ORVETICA_GUI_TEST_MAIN(TestImageWindowJourneys)
#include "tst_ImageWindowJourneys.moc"
