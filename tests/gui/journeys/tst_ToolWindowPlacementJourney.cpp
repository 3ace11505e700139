#include "gui/support/GuiTestMain.h"
#include "gui/support/ProgramFixture.h"

#include "tools/ToolWindowForm.h"
#include "vcl/FormRegistry.h"

#include <QMdiSubWindow>
#include <QScreen>
#include <QToolBar>
#include <QtTest>

#include <algorithm>
#include <string>
#include <vector>

using namespace ov;

namespace tool_window_placement_journey {

const std::string kStarField = test::DataFile("fits/a8280271.fits");

QRect GlobalRect(const QWidget& widget)
{
    return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

QString Describe(const QRect& r)
{
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Frame lies clear of the menu bar, every toolbar and each of Clear, and in
// the workspace when InWorkspace; the message names what it covers.
QString Covers(test::TProgramFixture& program, const QRect& frame, const std::vector<QRect>& clear,
               bool inWorkspace = true)
{
    const QRect workspace = GlobalRect(*program.Main().MdiArea.viewport());
    if (inWorkspace && !workspace.contains(frame)) return Describe(frame) + " out of " + Describe(workspace);
    std::vector<QRect> bars{GlobalRect(*program.Main().menuWidget())};
    for (QToolBar* bar : program.Main().findChildren<QToolBar*>())
        if (bar->isVisible()) bars.push_back(GlobalRect(*bar));
    bars.insert(bars.end(), clear.begin(), clear.end());
    for (const QRect& r : bars)
        if (frame.intersects(r)) return Describe(frame) + " covers " + Describe(r);
    return {};
}

// Opens the star field with the main window at 1200 x 800 and its image
// window small in the workspace's corner, so that there is room beside it.
QMdiSubWindow* OpenSmallImage(test::TProgramFixture& program)
{
    program.Main().resize(1200, 800);
    program.AnswerFile(kStarField);
    if (!program.ClickMenu("Open1")) return nullptr;
    QMdiSubWindow* image = program.Main().MdiArea.activeSubWindow();
    if (image == nullptr) return nullptr;
    image->resize(400, 300);
    image->move(0, 0);
    test::TProgramFixture::Settle();
    return image;
}

class TestToolWindowPlacementJourney : public QObject
{
    Q_OBJECT

private slots:
    // A tool window opened from its menu item with an image open: it lies
    // in the main window's workspace, clear of the menu bar and every
    // toolbar, and beside the image window when the workspace has room.
    void ToolWindowOpensBesideTheImage_data()
    {
        QTest::addColumn<QString>("item");
        for (const char* item : {"Statistics1", "Histogram1", "Header1", "Localzoom1", "History1"})
            QTest::newRow(item) << QString(item);
    }
    void ToolWindowOpensBesideTheImage()
    {
        QFETCH(QString, item);
        test::TProgramFixture program;
        QMdiSubWindow* image = OpenSmallImage(program);
        QVERIFY(image != nullptr);
        test::TProgramFixture::Activate(program.Main());
        QVERIFY(program.ClickMenu(item.toStdString()));
        test::TProgramFixture::Settle();

        const std::vector<TToolWindowForm*> tools = vcl::FormsOf<TToolWindowForm>();
        QCOMPARE(tools.size(), size_t(1));
        QVERIFY(tools.front()->isVisible());
        const QString covered = Covers(program, tools.front()->frameGeometry(), {GlobalRect(*image)});
        QVERIFY2(covered.isEmpty(), qPrintable(covered));
    }

    // View › Statistics, then Histogram and FITS Header: each later kind
    // moves out of the way of the windows already open, still clear of the
    // image, the menus and the toolbars: in the workspace while it has room,
    // else beside the main window.
    void LaterKindsKeepClearOfTheImage_data()
    {
        QTest::addColumn<QSize>("mainSize");
        QTest::addColumn<bool>("inWorkspace");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("room in the workspace")
            << QSize(1200, 800) << true << QStringList{"Statistics1", "Histogram1", "Header1"};
        QTest::newRow("workspace full")
            << QSize(700, 500) << false << QStringList{"Statistics1", "Histogram1"};
    }
    void LaterKindsKeepClearOfTheImage()
    {
        QFETCH(QSize, mainSize);
        QFETCH(bool, inWorkspace);
        QFETCH(QStringList, items);
        test::TProgramFixture program;
        QMdiSubWindow* image = OpenSmallImage(program);
        QVERIFY(image != nullptr);
        program.Main().move(program.Main().screen()->availableGeometry().center().x() - mainSize.width() / 2,
                            0);
        program.Main().resize(mainSize);
        test::TProgramFixture::Settle();
        std::vector<QRect> clear{GlobalRect(*image)};
        std::vector<TToolWindowForm*> opened;
        for (const QString& item : items) {
            test::TProgramFixture::Activate(program.Main());
            QVERIFY2(program.ClickMenu(item.toStdString()), qPrintable(item));
            test::TProgramFixture::Settle();
            TToolWindowForm* added = nullptr;
            for (TToolWindowForm* tool : vcl::FormsOf<TToolWindowForm>())
                if (std::find(opened.begin(), opened.end(), tool) == opened.end()) added = tool;
            QVERIFY2(added != nullptr && added->isVisible(), qPrintable(item));
            opened.push_back(added);
            const QRect frame = added->frameGeometry();
            // In the full workspace the first one opens at its right edge,
            // over the image's side; the later ones open beside the main
            // window, clear of the image.
            const bool first = opened.size() == 1;
            const QString covered = Covers(
                program, frame, inWorkspace || !first ? clear : std::vector<QRect>{}, inWorkspace || first);
            QVERIFY2(covered.isEmpty(), qPrintable(item + ": " + covered));
            clear.push_back(frame);
        }
    }
};

} // namespace tool_window_placement_journey

using tool_window_placement_journey::TestToolWindowPlacementJourney;
ORVETICA_GUI_TEST_MAIN(TestToolWindowPlacementJourney)
#include "tst_ToolWindowPlacementJourney.moc"
