// The star atlas as a user meets it in the real program, with the tables it
// ships: Tools › Star Atlas, its Find button, "M31" typed and OK; the chart
// is centred on Andromeda's galaxy. Zoomed out with its "-" button to a
// field where the first catalogue (switched on, not installed) would take
// over, the chart still shows the shipped stars around the galaxy and says
// once why the catalogue gives none: once in the program's run, whatever the
// user zooms, closes and opens again, and naming the folder the options page
// shows for the catalogue.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ProgramFixture.h"

#include "atlas/TAChart.h"
#include "atlas/fChart.h"
#include "atlas/fGoto.h"
#include "atlas/fOptionsChart.h"
#include "base/options/TOVOptions.h"
#include "vcl/FormRegistry.h"

#include <QLineEdit>
#include <QtTest>

#include <algorithm>
#include <vector>

using namespace ov;

namespace ov::test::tst_atlasjourney {

// The number of separate spots that are brighter in After than in Before:
// runs of touching pixels whose brightest channel rose by more than 60.
int BrightenedSpots(const QImage& before, const QImage& after)
{
    const int w = std::min(before.width(), after.width());
    const int h = std::min(before.height(), after.height());
    const auto level = [](QRgb p) { return std::max({qRed(p), qGreen(p), qBlue(p)}); };
    std::vector<char> lit(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            lit[static_cast<size_t>(y) * w + x] = level(after.pixel(x, y)) > level(before.pixel(x, y)) + 60;
    int spots = 0;
    std::vector<int> stack;
    for (int start = 0; start < w * h; ++start) {
        if (!lit[start]) continue;
        ++spots;
        lit[start] = 0;
        stack.assign(1, start);
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            const int x = at % w, y = at / w;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h || !lit[ny * w + nx]) continue;
                    lit[ny * w + nx] = 0;
                    stack.push_back(ny * w + nx);
                }
        }
    }
    return spots;
}

} // namespace ov::test::tst_atlasjourney

namespace {

using namespace ov::test::tst_atlasjourney;

class TestAtlasJourney : public QObject
{
    Q_OBJECT

private slots:
    void theAtlasFindsM31AndDrawsTheStarsAroundIt()
    {
        test::TProgramFixture program;
        program.ShipProgramTables();
        QVERIFY(program.ClickMenu("Starchartshow1"));
        TFormChart* chart = vcl::FindForm<TFormChart>();
        QVERIFY(chart != nullptr && chart->isVisible());
        QCOMPARE(chart->windowTitle(), QStringLiteral("Star atlas"));

        // Find: "M31" typed; the dialog shows the galaxy's place and OK is
        // pressed.
        QString shownRa, shownDec;
        bool okEnabled = false;
        program.AnswerForms([&](vcl::TForm& form) {
            auto* find = dynamic_cast<TFormGoto*>(&form);
            if (find == nullptr) return;
            QLineEdit* text = find->CBFind.lineEdit();
            QTest::mouseClick(text, Qt::LeftButton);
            QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(text, "M31");
            shownRa = find->LabRa1.Text();
            shownDec = find->LabDe1.Text();
            okEnabled = find->ButOK.isEnabled();
            QTest::mouseClick(&find->ButOK, Qt::LeftButton);
        });
        test::TProgramFixture::Activate(*chart);
        QTest::mouseClick(&chart->ButFind, Qt::LeftButton);
        test::TProgramFixture::Settle();
        QVERIFY2(okEnabled, qPrintable(shownRa));
        // NGC 224: 00h 42m 44.3s, +41° 16' 09" (J2000).
        QVERIFY2(shownRa.startsWith(QStringLiteral("00 42 44")), qPrintable(shownRa));
        QVERIFY2(shownDec.startsWith(QStringLiteral("+41 16 0")), qPrintable(shownDec));
        // The chart is centred there, as its status bar says.
        const QString status = chart->SBInfo.Text();
        QVERIFY2(status.contains(QStringLiteral("00 42 44")) && status.contains(QStringLiteral("+41 16 0")),
                 qPrintable(status));

        // Zoomed out to a field of a few degrees.
        for (int i = 0; i < 12 && chart->Engine.Chart->Field < 1.5; ++i) {
            QTest::mouseClick(&chart->ButZout, Qt::LeftButton);
            test::TProgramFixture::Settle();
        }
        QVERIFY(chart->Engine.Chart->Field >= 1.5);
        QVERIFY(chart->SBInfo.Text().contains(QStringLiteral("00 42 44")));

        // The first catalogue is switched on but not installed (a fresh
        // install names no folder): the shipped stars are drawn all the
        // same, and the label over the chart says why in words. With the
        // deep-sky layer off only the stars light the chart.
        QTest::mouseClick(&chart->ButDeep, Qt::LeftButton);
        test::TProgramFixture::Settle();
        QVERIFY(!chart->ButDeep.Down());
        QVERIFY(chart->ButDisplay1.isVisible() && chart->ButDisplay1.Down());
        QVERIFY(chart->Engine.Chart->Field < GlobalOptions.Catalog1.SwitchFOV);
        QVERIFY(chart->LabError.isVisible());
        QVERIFY2(chart->LabError.Text().contains(QStringLiteral("UCAC4 not found in ")) &&
                     chart->LabError.Text().contains(QStringLiteral("bright stars are shown")),
                 qPrintable(chart->LabError.Text()));
        const QImage shown = test::TProgramFixture::Grab(chart->PBoxCh);
        QImage dark(shown.size(), shown.format());
        dark.fill(Qt::black);
        const int stars = BrightenedSpots(dark, shown);
        QVERIFY2(stars >= 10, qPrintable(QString("%1 stars drawn").arg(stars)));

        // Switched off by its button, the chart shows the same stars.
        QTest::mouseClick(&chart->ButDisplay1, Qt::LeftButton);
        test::TProgramFixture::Settle();
        const QImage without = test::TProgramFixture::Grab(chart->PBoxCh);
        QCOMPARE(BrightenedSpots(shown, without), 0);
        QCOMPARE(BrightenedSpots(without, shown), 0);
        QTest::mouseClick(&chart->ButDisplay1, Qt::LeftButton);
        test::TProgramFixture::Settle();

        // Said once: a while later the chart moves on without the words,
        // and with its stars.
        program.Wait(12000);
        QTest::mouseClick(&chart->ButZin, Qt::LeftButton);
        test::TProgramFixture::Settle();
        QVERIFY(chart->ButDisplay1.Down());
        QVERIFY2(!chart->LabError.isVisible(), qPrintable(chart->LabError.Text()));
        QVERIFY(BrightenedSpots(dark, test::TProgramFixture::Grab(chart->PBoxCh)) >= 5);
        QVERIFY(program.UnansweredDialogs().empty());
    }

    // A fresh install: the atlas opens at a narrow field where the first
    // catalogue (UCAC4, no files) is asked; the label says so in words,
    // naming the folder the atlas options show for it. Zoomed out past the
    // catalogue's switch field, zoomed in again, closed with the window's
    // close button and opened again from the menu, the chart says nothing
    // more of it, in words or in a red "Not found".
    void aMissingCatalogueIsToldOnceInTheProgramsRun()
    {
        test::TProgramFixture program;
        program.ShipProgramTables();
        QVERIFY(program.ClickMenu("Starchartshow1"));
        TFormChart* chart = vcl::FindForm<TFormChart>();
        QVERIFY(chart != nullptr && chart->isVisible());
        const double switchField = GlobalOptions.Catalog1.SwitchFOV;
        QVERIFY(chart->Engine.Chart->Field < switchField);
        QVERIFY(chart->ButDisplay1.Down());
        const QString note = chart->LabError.Text();
        QVERIFY2(chart->LabError.isVisible(), qPrintable(note));
        // All of it over the chart: it wraps rather than running off the edge.
        QVERIFY2(chart->LabError.geometry().right() < chart->width() &&
                     chart->LabError.heightForWidth(chart->LabError.width()) <= chart->LabError.height(),
                 qPrintable(QStringLiteral("%1 px wide, %2 high, in %3")
                                .arg(chart->LabError.width())
                                .arg(chart->LabError.height())
                                .arg(chart->width())));

        // The options page shows the folder the note names.
        QString shownFolder;
        program.AnswerForms([&](vcl::TForm& form) {
            auto* options = dynamic_cast<TFormOptionsChart*>(&form);
            if (options == nullptr) return;
            shownFolder = options->EdCatDir1.Text();
            QTest::mouseClick(&options->ButCa, Qt::LeftButton);
        });
        test::TProgramFixture::Activate(*chart);
        QTest::mouseClick(&chart->ButPref, Qt::LeftButton);
        test::TProgramFixture::Settle();
        QVERIFY(!shownFolder.isEmpty());
        QVERIFY2(note.startsWith(QStringLiteral(" UCAC4 not found in ") + shownFolder + QStringLiteral(".")),
                 qPrintable(note + QStringLiteral(" | ") + shownFolder));

        const auto quiet = [&](const char* step) {
            return chart->LabError.isVisible()
                       ? QStringLiteral("%1: \"%2\"").arg(QLatin1String(step), chart->LabError.Text())
                       : QString();
        };
        for (int i = 0; i < 12 && chart->Engine.Chart->Field < switchField; ++i) {
            QTest::mouseClick(&chart->ButZout, Qt::LeftButton);
            test::TProgramFixture::Settle();
        }
        QVERIFY(chart->Engine.Chart->Field >= switchField);
        QVERIFY2(quiet("zoomed out").isEmpty(), qPrintable(quiet("zoomed out")));
        QTest::mouseClick(&chart->ButZin, Qt::LeftButton);
        test::TProgramFixture::Settle();
        QVERIFY(chart->Engine.Chart->Field < switchField);
        QVERIFY2(quiet("zoomed in").isEmpty(), qPrintable(quiet("zoomed in")));
        QTest::mouseClick(&chart->ButZout, Qt::LeftButton);
        test::TProgramFixture::Settle();

        for (int opening = 0; opening < 2; ++opening) {
            QVERIFY(chart->close());
            test::TProgramFixture::Settle();
            QVERIFY(!chart->isVisible());
            test::TProgramFixture::Activate(program.Main());
            QVERIFY(program.ClickMenu("Starchartshow1"));
            QCOMPARE(vcl::FindForm<TFormChart>(), chart);
            QVERIFY(chart->isVisible());
            QVERIFY2(quiet("opened again").isEmpty(), qPrintable(quiet("opened again")));
            QTest::mouseClick(&chart->ButZin, Qt::LeftButton);
            test::TProgramFixture::Settle();
            QVERIFY(chart->Engine.Chart->Field < switchField);
            QVERIFY2(quiet("opened again, zoomed in").isEmpty(),
                     qPrintable(quiet("opened again, zoomed in")));
        }
        QVERIFY(program.UnansweredDialogs().empty());
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestAtlasJourney)
#include "tst_AtlasJourney.moc"
