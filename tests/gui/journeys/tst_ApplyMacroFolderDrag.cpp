// Macro › Apply Macro: a folder of the folder list dragged with the mouse
// onto the image list, on a desktop whose drags really carry the mouse from
// one list to the other, adds the images of that folder that the file-type
// filter lets through, not the notes beside them.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ListDragSupport.h"
#include "gui/support/ProgramFixture.h"

#include "app/filters/fAppMacro.h"

#include <QDir>
#include <QDrag>
#include <QListWidget>
#include <QTimer>
#include <QtTest>

#include <string>
#include <vector>

using namespace ov;

namespace ov::test::tst_applymacrofolderdrag {

// Entries one a line, so a failure shows them.
QString Lines(const std::vector<std::string>& entries)
{
    QStringList lines;
    for (const std::string& entry : entries)
        lines.push_back(QString::fromStdString(entry));
    return lines.join('\n');
}

// Drags the row of From that shows Text onto the middle of Onto as a user
// does: press, move off the row, and once the drag is under way carry the
// mouse over Onto and let go there. Whether the drag reached Onto.
bool DragRowOnto(QListWidget& from, const QString& text, QAbstractScrollArea& onto)
{
    QWidget* target = onto.viewport();
    const QPoint over = target->rect().center();
    bool reached = false;
    // The drag runs an event loop of its own until the button comes up: the
    // rest of the gesture happens in there.
    QTimer carry;
    carry.setInterval(20);
    QObject::connect(&carry, &QTimer::timeout, &from, [&] {
        QDrag* drag = test::DragUnderWay(from);
        if (drag == nullptr) return;
        carry.stop();
        QTest::mouseMove(target, over - QPoint(4, 4));
        QTest::mouseMove(target, over);
        reached = QTest::qWaitFor([&] { return drag->target() == target; });
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, over);
    });
    carry.start();
    const bool pressed = test::PressAndDragRow(from, text).has_value();
    carry.stop();
    return pressed && reached;
}

} // namespace ov::test::tst_applymacrofolderdrag

namespace {

using namespace ov::test::tst_applymacrofolderdrag;

class TestApplyMacroFolderDrag : public QObject
{
    Q_OBJECT

private slots:
    void aFolderDraggedOntoTheImageListAddsItsImages()
    {
        test::TProgramFixture program;
        const std::string input = program.Path("input");
        const std::string night = input + "/night";
        QVERIFY(QDir().mkpath(QString::fromStdString(night + "/calibration")));
        for (const std::string& file : {night + "/m42_002.fits", night + "/m42_001.fits",
                                        night + "/notes.txt", night + "/calibration/dark.fits"})
            test::MakeSmallFile(file);

        bool answered = false;
        program.AnswerForms([&](vcl::TForm& form) {
            auto* apply = dynamic_cast<TFormAppMacro*>(&form);
            if (apply == nullptr) return;
            program.AnswerFile(input);
            QTest::mouseClick(&apply->ButInputDir, Qt::LeftButton);
            QCOMPARE(apply->LBDir.Directory(), input);
            QVERIFY(QTest::qWaitForWindowExposed(apply));
            QVERIFY(DragRowOnto(apply->LBDir, QStringLiteral("night"), apply->LBImages));
            QCOMPARE(Lines(apply->ImageEntries()), Lines({night + "/m42_001.fits", night + "/m42_002.fits"}));
            QCOMPARE(apply->LabImage.Text(), QStringLiteral("Images 2"));
            QCOMPARE(apply->LBDir.Directory(), input);
            QTest::mouseClick(&apply->ButCa, Qt::LeftButton);
            answered = true;
        });
        QVERIFY(program.ClickMenu("ApMacro1"));
        QVERIFY(answered);
        QVERIFY(program.UnansweredDialogs().empty());
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestApplyMacroFolderDrag)
#include "tst_ApplyMacroFolderDrag.moc"
