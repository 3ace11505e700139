#include "gui/support/GuiTestMain.h"
#include "gui/support/ProgramFixture.h"

#include "documents/view/ImaPanel.h"
#include "tools/ToolWindowForm.h"
#include "tools/fHeader.h"
#include "tools/fHistoChild.h"
#include "tools/fHistoFilter.h"
#include "tools/fStats.h"
#include "vcl/FormRegistry.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QtTest>

#include <functional>
#include <string>
#include <vector>

using namespace ov;

namespace tool_window_journeys {

const std::string kStarField = test::DataFile("fits/a8280271.fits");

QString Describe(const QRect& r)
{
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What Escape did to a file dialog a tool window opened.
struct TEscapeOutcome
{
    bool FileDialog = false;
    bool Closed = false;
    int Result = -1;
};

// The file dialog comes up modal and in front, as the program shows it, and
// Escape goes to the control that has its keys (through the application's
// key handling, as a key the user presses). A dialog Escape left open is
// cancelled so that the journey goes on.
std::function<int(QDialog&)> PressEscapeIn(TEscapeOutcome& outcome)
{
    return [&outcome](QDialog& dialog) {
        outcome.FileDialog = qobject_cast<QFileDialog*>(&dialog) != nullptr;
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        test::TProgramFixture::Activate(dialog);
        QWidget* keys = dialog.focusWidget() != nullptr ? dialog.focusWidget() : &dialog;
        QTest::keyClick(keys, Qt::Key_Escape);
        outcome.Closed = QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }, 2000);
        if (!outcome.Closed) dialog.reject();
        outcome.Result = dialog.result();
        return dialog.result();
    };
}

// The tool window is still there as it was: shown, not rolled up.
bool StillOpen(TToolWindowForm& window)
{
    return window.isVisible() && !window.ChildWindow.Collapsed;
}

QAction* MenuItem(QMenu& menu, const QString& caption)
{
    for (QAction* action : menu.actions())
        if (action->text().remove('&') == caption) return action;
    return nullptr;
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

    // Escape in a file dialog that a tool window opened cancels the dialog
    // and does nothing else: the tool window stays as it was, and no file
    // is written. The histogram's Save as text, from its context menu.
    void EscapeCancelsTheHistogramsSaveDialog()
    {
        test::TProgramFixture program;
        program.AnswerFile(kStarField);
        QVERIFY(program.ClickMenu("Open1"));
        QVERIFY(program.ClickMenu("Histogram1"));
        auto* histogram = vcl::FindForm<TFormHistoChild>();
        QVERIFY(histogram != nullptr && StillOpen(*histogram));
        test::TProgramFixture::Activate(*histogram);

        QWidget* graph = histogram->PnHist;
        const QPoint middle = graph->rect().center();
        QTest::mouseMove(graph, middle);
        QTest::mousePress(graph, Qt::RightButton, Qt::NoModifier, middle);
        QTest::mouseRelease(graph, Qt::RightButton, Qt::NoModifier, middle);
        QMenu* menu = test::TProgramFixture::WaitForPopupMenu();
        QVERIFY(menu != nullptr);
        QAction* saveText = MenuItem(*menu, "Save as text");
        QVERIFY(saveText != nullptr);

        TEscapeOutcome outcome;
        program.AnswerDialog(PressEscapeIn(outcome));
        const QPoint at = menu->actionGeometry(saveText).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
        test::TProgramFixture::Settle();

        QVERIFY(outcome.FileDialog);
        QVERIFY2(outcome.Closed, "Escape left the Save dialog open");
        QCOMPARE(outcome.Result, int(QDialog::Rejected));
        QVERIFY(StillOpen(*histogram));
        QVERIFY(program.UnansweredDialogs().empty());
    }

    // The header window with the keys in its text: Ctrl+S opens the Save
    // dialog of the image, which Escape cancels, the header window staying.
    void EscapeCancelsTheSaveDialogOpenedFromTheHeader()
    {
        test::TProgramFixture program;
        program.AnswerFile(kStarField);
        QVERIFY(program.ClickMenu("Open1"));
        QVERIFY(program.ClickMenu("Header1"));
        auto* header = vcl::FindForm<TFormHeader>();
        QVERIFY(header != nullptr && StillOpen(*header));
        test::TProgramFixture::Activate(*header);
        QTest::mouseClick(header->MemoHeader->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QVERIFY(test::TProgramFixture::WaitForKeysIn(*header));

        TEscapeOutcome outcome;
        program.AnswerDialog(PressEscapeIn(outcome));
        program.Key(Qt::Key_S, Qt::ControlModifier);

        QVERIFY(outcome.FileDialog);
        QVERIFY2(outcome.Closed, "Escape left the Save dialog open");
        QCOMPARE(outcome.Result, int(QDialog::Rejected));
        QVERIFY(StillOpen(*header));
        QVERIFY(program.UnansweredDialogs().empty());
    }
};

} // namespace tool_window_journeys

using tool_window_journeys::TestToolWindowJourneys;
ORVETICA_GUI_TEST_MAIN(TestToolWindowJourneys)
#include "tst_ToolWindowJourneys.moc"
