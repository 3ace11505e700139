#include "gui/support/GuiTestMain.h"
#include "gui/support/ProgramFixture.h"

#include "tools/ToolWindowForm.h"
#include "vcl/FormRegistry.h"

#include <QMdiSubWindow>
#include <QToolBar>
#include <QtTest>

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
        program.Main().resize(1200, 800);
        program.AnswerFile(kStarField);
        QVERIFY(program.ClickMenu("Open1"));
        QMdiSubWindow* image = program.Main().MdiArea.activeSubWindow();
        QVERIFY(image != nullptr);
        // Room for a tool window right of the image.
        image->resize(400, 300);
        image->move(0, 0);
        test::TProgramFixture::Settle();
        test::TProgramFixture::Activate(program.Main());
        QVERIFY(program.ClickMenu(item.toStdString()));
        test::TProgramFixture::Settle();

        const std::vector<TToolWindowForm*> tools = vcl::FormsOf<TToolWindowForm>();
        QCOMPARE(tools.size(), size_t(1));
        QWidget* tool = tools.front();
        QVERIFY(tool->isVisible());
        const QRect frame = tool->frameGeometry();
        const QRect workspace = GlobalRect(*program.Main().MdiArea.viewport());
        QVERIFY2(workspace.contains(frame), qPrintable(Describe(frame) + " in " + Describe(workspace)));
        QVERIFY2(!frame.intersects(GlobalRect(*program.Main().menuWidget())), qPrintable(Describe(frame)));
        for (QToolBar* bar : program.Main().findChildren<QToolBar*>())
            if (bar->isVisible())
                QVERIFY2(!frame.intersects(GlobalRect(*bar)),
                         qPrintable(Describe(frame) + " / " + bar->objectName() + " " +
                                    Describe(GlobalRect(*bar))));
        QVERIFY2(!frame.intersects(GlobalRect(*image)),
                 qPrintable(Describe(frame) + " / image " + Describe(GlobalRect(*image))));
    }
};

} // namespace tool_window_placement_journey

using tool_window_placement_journey::TestToolWindowPlacementJourney;
ORVETICA_GUI_TEST_MAIN(TestToolWindowPlacementJourney)
#include "tst_ToolWindowPlacementJourney.moc"
