// The star atlas opened from an image in the real program: Tools › Star
// Atlas centres it on the image's sky position; moved away with Find and
// closed, the next Star Atlas opens it on the image again.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ProgramFixture.h"

#include "atlas/fChart.h"
#include "atlas/fGoto.h"
#include "vcl/FormRegistry.h"

#include <QLineEdit>
#include <QStringList>
#include <QtTest>

using namespace ov;

namespace {

class TestAtlasReopenJourney : public QObject
{
    Q_OBJECT

private slots:
    // Star Atlas from an image with a sky position, the atlas moved away
    // with Find and closed: the next Star Atlas opens it on the image
    // again, not where it was left.
    void theAtlasComesBackOnTheImageEachTime()
    {
        test::TProgramFixture program;
        program.ShipProgramTables();
        program.AnswerFile(test::DataFile("fits/a8280271.fits"));
        QVERIFY(program.ClickMenu("Open1"));
        QVERIFY(program.ActiveImage() != nullptr);
        // The image's header points at 22h 04m 08s, -00° 55' 31".
        const auto onTheImage = [](const TFormChart& chart) {
            const QString status = chart.SBInfo.Text();
            return status.contains(QStringLiteral("22 04 0")) && status.contains(QStringLiteral("-00 55 3"));
        };
        QVERIFY(program.ClickMenu("Starchartshow1"));
        TFormChart* chart = vcl::FindForm<TFormChart>();
        QVERIFY(chart != nullptr && chart->isVisible());
        QVERIFY2(onTheImage(*chart), qPrintable(chart->SBInfo.Text()));

        program.AnswerForms([](vcl::TForm& form) {
            auto* find = dynamic_cast<TFormGoto*>(&form);
            if (find == nullptr) return;
            QLineEdit* text = find->CBFind.lineEdit();
            QTest::mouseClick(text, Qt::LeftButton);
            QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(text, "M31");
            QTest::mouseClick(&find->ButOK, Qt::LeftButton);
        });
        test::TProgramFixture::Activate(*chart);
        QTest::mouseClick(&chart->ButFind, Qt::LeftButton);
        test::TProgramFixture::Settle();
        QVERIFY2(chart->SBInfo.Text().contains(QStringLiteral("00 42 4")), qPrintable(chart->SBInfo.Text()));
        QVERIFY(chart->close());
        test::TProgramFixture::Settle();
        QVERIFY(!chart->isVisible());

        for (const char* item : {"Starchartshow1", "Starchartshow1"}) {
            test::TProgramFixture::Activate(program.Main());
            QVERIFY(program.ClickMenu(item));
            chart = vcl::FindForm<TFormChart>();
            QVERIFY(chart != nullptr && chart->isVisible());
            QVERIFY2(onTheImage(*chart), qPrintable(chart->SBInfo.Text()));
        }
        QStringList unanswered;
        for (const QString& title : program.UnansweredDialogs())
            unanswered << title;
        QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered.join(", ")));
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestAtlasReopenJourney)
#include "tst_AtlasReopenJourney.moc"
