// The information line under an image (minimum : maximum, B =, V =) as the
// themes show it: Ctrl+F8 (Dark) turns its bar dark with its texts readable
// on it, and Ctrl+F5 (Normal) brings the light bar back, texts still shown.

#include "gui/support/GuiTestMain.h"
#include "gui/support/ProgramFixture.h"

#include "documents/view/fChild.h"
#include "vcl/TLabel.h"

#include <QImage>
#include <QtTest>

#include <map>

using namespace ov;

namespace {

// The information line's bar as the window shows it: its background (the
// colour most of its pixels have) and how many of its pixels stand out from
// it as text does.
struct TBarLook
{
    int Background = 0; // grey level 0..255
    int TextPixels = 0;
};

TBarLook LookOfInfoLine(TMainChild& child)
{
    const QImage window = test::TProgramFixture::Grab(child);
    const QRect line(child.LabStat->mapTo(&child, QPoint(0, 0)), child.LabStat->size());
    std::map<QRgb, int> counts;
    for (int y = line.top(); y <= line.bottom(); ++y)
        for (int x = line.left(); x <= line.right(); ++x)
            ++counts[window.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (const auto& [colour, count] : counts)
        if (count > most) {
            most = count;
            background = colour;
        }
    TBarLook look{qGray(background), 0};
    for (const auto& [colour, count] : counts)
        if (std::abs(qGray(colour) - look.Background) > 96) look.TextPixels += count;
    return look;
}

class TestInfoLineThemeJourney : public QObject
{
    Q_OBJECT

private slots:
    void TheInfoLineFollowsTheTheme()
    {
        test::TProgramFixture program;
        program.AnswerFile(test::DataFile("fits/a8280271.fits"));
        QVERIFY(program.ClickMenu("Open1"));
        TMainChild* child = program.ActiveImage();
        QVERIFY(child != nullptr);
        QVERIFY(child->LabStat->isVisible());
        QVERIFY(child->LabStat->Text().contains("B = "));

        const TBarLook normal = LookOfInfoLine(*child);
        QVERIFY2(normal.Background > 128, qPrintable(QString::number(normal.Background)));
        QVERIFY(normal.TextPixels > 20);

        program.Key(Qt::Key_F8, Qt::ControlModifier);
        QVERIFY(program.Main().Item("UIDarkest1").Checked());
        const TBarLook dark = LookOfInfoLine(*child);
        QVERIFY2(dark.Background < 128, qPrintable(QString::number(dark.Background)));
        QVERIFY2(dark.TextPixels > 20, qPrintable(QString::number(dark.TextPixels)));

        program.Key(Qt::Key_F5, Qt::ControlModifier);
        QVERIFY(program.Main().Item("UINormal1").Checked());
        const TBarLook back = LookOfInfoLine(*child);
        QVERIFY2(back.Background > 128, qPrintable(QString::number(back.Background)));
        QVERIFY(back.TextPixels > 20);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestInfoLineThemeJourney)
#include "tst_InfoLineThemeJourney.moc"
