#include "gui/support/GuiTestMain.h"
#include "gui/support/ListDragSupport.h"
#include "gui/support/ProgramFixture.h"

#include "app/filters/fAppMacro.h"

#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>
#include <QtTest>

#include <optional>
#include <string>
#include <vector>

using namespace ov;

namespace {

// Files let go over a list from a file manager arrive where the user let
// them go: at the list's viewport, in the viewport's own coordinates, as
// the enter, move and drop of one drag. Whether the list took them.
bool DropOnList(QAbstractScrollArea& list, const std::vector<std::string>& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    data.setUrls(urls);
    QWidget* viewport = list.viewport();
    const QPoint at = viewport->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    return enter.isAccepted() && drop.isAccepted();
}

// Presses on the row of List that shows Text and moves away with the button
// held, as a user starts to drag it; the drag the list started, or null.
// (The offscreen platform ends every drag at once, before any drop.)
QDrag* StartDragOfRow(QListWidget& list, const QString& text)
{
    const std::optional<QPoint> at = test::PressAndDragRow(list, text);
    if (!at) return nullptr;
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, *at);
    return test::DragUnderWay(list);
}

// Macro › Apply Macro: files and a folder dropped on the image list from a
// file manager join the list and leave the input folder where it was; a
// folder of the folder list can be dragged.
class TestApplyMacroDrops : public QObject
{
    Q_OBJECT

private slots:
    void DropsOnTheImageListAddTheirFiles()
    {
        test::TProgramFixture program;
        const std::string input = program.Path("input");
        const std::string dropped = program.Path("dropped");
        for (const std::string& folder : {input + "/night", dropped + "/more"})
            QVERIFY(QDir().mkpath(QString::fromStdString(folder)));
        for (const std::string& file :
             {input + "/m42_001.fit", input + "/night/m42_002.fit", dropped + "/a.fit", dropped + "/b.fit",
              dropped + "/more/c.fit", dropped + "/more/d.fit"})
            test::MakeSmallFile(file);

        struct TDropCase
        {
            const char* What;
            std::vector<std::string> Dropped;
            std::vector<std::string> Listed;
        };
        const std::vector<TDropCase> cases = {
            {"two files", {dropped + "/a.fit", dropped + "/b.fit"}, {dropped + "/a.fit", dropped + "/b.fit"}},
            {"a folder, for its files",
             {dropped + "/more"},
             {dropped + "/a.fit", dropped + "/b.fit", dropped + "/more/c.fit", dropped + "/more/d.fit"}},
        };
        bool answered = false;
        program.AnswerForms([&](vcl::TForm& form) {
            auto* apply = dynamic_cast<TFormAppMacro*>(&form);
            if (apply == nullptr) return;
            program.AnswerFile(input);
            QTest::mouseClick(&apply->ButInputDir, Qt::LeftButton);
            QCOMPARE(apply->LBDir.Directory(), input);
            QVERIFY(apply->ImageEntries().empty());
            for (const TDropCase& c : cases) {
                QVERIFY2(DropOnList(apply->LBImages, c.Dropped), c.What);
                QCOMPARE(apply->ImageEntries(), c.Listed);
                QVERIFY2(apply->LBDir.Directory() == input, c.What);
            }
            QCOMPARE(apply->LabImage.Text(), QStringLiteral("Images 4"));
            QVERIFY(apply->ButRe.isVisible());

            // A folder of the folder list starts a drag of its own.
            QDrag* drag = StartDragOfRow(apply->LBDir, QStringLiteral("night"));
            QVERIFY(drag != nullptr);
            QCOMPARE(drag->source(), static_cast<QObject*>(&apply->LBDir));
            QCOMPARE(apply->LBDir.ItemFolder(apply->LBDir.ItemIndex()), input + "/night");
            QTest::mouseClick(&apply->ButCa, Qt::LeftButton);
            answered = true;
        });
        QVERIFY(program.ClickMenu("ApMacro1"));
        QVERIFY(answered);
        QVERIFY(program.UnansweredDialogs().empty());
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestApplyMacroDrops)
#include "tst_ApplyMacroDrops.moc"
