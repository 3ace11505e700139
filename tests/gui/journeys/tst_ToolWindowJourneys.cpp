#include "gui/support/GuiTestMain.h"
#include "gui/support/ProgramFixture.h"

#include "documents/view/ImaPanel.h"
#include "tools/fHeader.h"
#include "tools/fHistoChild.h"
#include "tools/fStats.h"
#include "vcl/FormRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QtTest>

#include <string>
#include <vector>

using namespace ov;

namespace tool_window_journeys {

const std::string kStarField = test::DataFile("fits/a8280271.fits");

QString Describe(const QRect& r)
{
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

class TestToolWindowJourneys : public QObject
{
    Q_OBJECT

private slots:
    // View › Histogram, FITS Header and Statistics: each window opens where
    // it covers none of the others, on the screen; a second statistics
    // window still opens 8 pixels right of the first.
    void ToolWindowsOfEachKindOpenApart()
    {
        test::TProgramFixture program;
        program.AnswerFile(kStarField);
        QVERIFY(program.ClickMenu("Open1"));
        QVERIFY(program.ActiveImage() != nullptr);
        for (const char* item : {"Histogram1", "Header1", "Statistics1"}) {
            test::TProgramFixture::Activate(program.Main());
            QVERIFY2(program.ClickMenu(item), item);
        }
        auto* histogram = vcl::FindForm<TFormHistoChild>();
        auto* header = vcl::FindForm<TFormHeader>();
        auto* statistics = vcl::FindForm<TFormStats>();
        QVERIFY(histogram != nullptr && header != nullptr && statistics != nullptr);
        const std::vector<QWidget*> windows{histogram, header, statistics};
        const QRect screen = program.Main().screen()->availableGeometry();
        for (size_t i = 0; i < windows.size(); ++i) {
            const QRect a = windows[i]->frameGeometry();
            QVERIFY(windows[i]->isVisible());
            QVERIFY2(screen.contains(a), qPrintable(Describe(a)));
            for (size_t j = i + 1; j < windows.size(); ++j) {
                const QRect b = windows[j]->frameGeometry();
                QVERIFY2(!a.intersects(b), qPrintable(Describe(a) + " / " + Describe(b)));
            }
        }

        test::TProgramFixture::Activate(program.Main());
        QVERIFY(program.ClickMenu("Statistics1"));
        const std::vector<TFormStats*> all = vcl::FormsOf<TFormStats>();
        QCOMPARE(all.size(), size_t(2));
        QCOMPARE(all[1]->pos(), all[0]->pos() + QPoint(8, 0));
    }

    // File › Save into another folder: the statistics window's "Path" line
    // follows the file, as its caption does.
    void StatisticsFollowTheSavedFile()
    {
        test::TProgramFixture program;
        program.AnswerFile(kStarField);
        QVERIFY(program.ClickMenu("Open1"));
        QVERIFY(program.ClickMenu("Statistics1"));
        auto* statistics = vcl::FindForm<TFormStats>();
        QVERIFY(statistics != nullptr && statistics->isVisible());
        const auto pathLine = [statistics] {
            for (const std::string& line : statistics->Lines)
                if (line.rfind(" Path = ", 0) == 0) return QString::fromStdString(line);
            return QString();
        };
        QVERIFY2(pathLine().startsWith(" Path = ") && pathLine().endsWith(QStringLiteral("/fits/")),
                 qPrintable(pathLine()));

        QVERIFY(QDir().mkpath(QString::fromStdString(program.Path("elsewhere"))));
        const std::string saved = program.Path("elsewhere/moved.fit");
        test::TProgramFixture::Activate(program.Main());
        program.AnswerFile(saved, "FITS, *.fit");
        QVERIFY(program.ClickMenu("Save16bit1"));
        QVERIFY(QFileInfo::exists(QString::fromStdString(saved)));
        QVERIFY2(pathLine() == " Path = " + QString::fromStdString(program.Path("elsewhere")) + "/",
                 qPrintable(pathLine()));
        QVERIFY(program.UnansweredDialogs().empty());
    }

    // View › FITS Header and Statistics at their first size: the header
    // from its first line, every statistics line down to Sum.
    void ToolWindowsShowTheirWholeContentAtFirst()
    {
        test::TProgramFixture program;
        program.AnswerFile(kStarField);
        QVERIFY(program.ClickMenu("Open1"));
        for (const char* item : {"Header1", "Statistics1"}) {
            test::TProgramFixture::Activate(program.Main());
            QVERIFY2(program.ClickMenu(item), item);
        }
        auto* header = vcl::FindForm<TFormHeader>();
        auto* statistics = vcl::FindForm<TFormStats>();
        QVERIFY(header != nullptr && statistics != nullptr);
        QVERIFY(header->isVisible() && statistics->isVisible());
        test::TProgramFixture::Settle();

        QCOMPARE(header->MemoHeader->firstVisibleLine(), 0);

        QVERIFY(statistics->Lines.size() > 5);
        const int32_t listHeight =
            static_cast<int32_t>(statistics->Lines.size()) * (statistics->LineHeight + 4);
        QVERIFY2(statistics->PanStats->height() >= listHeight,
                 qPrintable(QString("%1 px for %2").arg(statistics->PanStats->height()).arg(listHeight)));
    }
};

} // namespace tool_window_journeys

using tool_window_journeys::TestToolWindowJourneys;
ORVETICA_GUI_TEST_MAIN(TestToolWindowJourneys)
#include "tst_ToolWindowJourneys.moc"
