// The toolbar buttons' hints as a user meets them in the real program: the
// pointer on a button shows the button's caption as its tooltip and the long
// hint, the part after "|", in the status bar.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ProgramFixture.h"

#include "vcl/TToolbarButton.h"

#include <QToolBar>
#include <QtTest>

using namespace ov;

namespace {

QWidget* ButtonWidget(TMainForm& main, std::string_view name)
{
    vcl::TToolbarButton* button = main.ButtonOf(name);
    if (button == nullptr) return nullptr;
    for (QToolBar* bar : main.findChildren<QToolBar*>())
        if (QWidget* widget = bar->widgetForAction(&button->Action())) return widget;
    return nullptr;
}

class TestToolbarHintJourney : public QObject
{
    Q_OBJECT

private slots:
    void ThePointerOnAButtonShowsItsLongHint()
    {
        test::TProgramFixture program;
        program.AnswerFile(test::DataFile("fits/a8280271.fits"));
        QVERIFY(program.ClickMenu("Open1"));
        TMainForm& main = program.Main();
        // The message of the opening has had its time.
        program.Wait(5000);
        for (const char* name : {"Open1", "Highpass1", "Statistics1"}) {
            QWidget* widget = ButtonWidget(main, name);
            QVERIFY2(widget != nullptr && widget->isVisible(), name);
            // From the grey background onto the button.
            QTest::mouseMove(main.MdiArea.viewport(),
                             main.MdiArea.viewport()->rect().bottomRight() - QPoint(4, 4));
            test::TProgramFixture::Settle();
            QTest::mouseMove(widget, widget->rect().center());
            test::TProgramFixture::Settle();
            const QString caption = main.ButtonOf(name)->Action().text();
            QCOMPARE(main.LabInfo1.Text(), main.Item(name).Hint());
            QVERIFY2(!main.LabInfo1.Text().contains('|'), qPrintable(main.LabInfo1.Text()));
            QCOMPARE(widget->toolTip(), caption);
        }
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestToolbarHintJourney)
#include "tst_ToolbarHintJourney.moc"
