#include "gui/support/GuiTestMain.h"

#include "ui/QKButton.h"
#include "vcl/TForm.h"

#include <QtTest>

#include <string>
#include <vector>

using namespace ov;
using namespace ov::vcl;

namespace {

using TLog = std::vector<std::string>;

TNotifyEvent Logger(TLog& log, const std::string& name)
{
    return [&log, name](TComponent*) { log.push_back(name); };
}

class TButtonsForm : public TForm
{
public:
    TButtonsForm()
    {
        Box.setGeometry(10, 10, 120, 20);
        Red.setGeometry(10, 40, 120, 20);
        Green.setGeometry(10, 60, 120, 20);
        Blue.setGeometry(10, 80, 120, 20);
        Other.setGeometry(150, 40, 100, 40);
        Apart.setGeometry(0, 0, 90, 20);
        resize(300, 120);
    }

    TMyChkBox Box{this};
    TMyRadButton Red{this};
    TMyRadButton Green{this};
    TMyRadButton Blue{this};
    QWidget Other{this};
    TMyRadButton Apart{&Other};
};

} // namespace

class TestQKButton : public QObject
{
    Q_OBJECT

private slots:
    void checkBoxClicksWhenCodeChangesItsState()
    {
        TButtonsForm form;
        TLog log;
        form.Box.OnClick = Logger(log, "box");
        form.Box.SetChecked(false);
        QVERIFY(log.empty());
        form.Box.SetChecked(true);
        form.Box.SetChecked(true);
        QCOMPARE(log, TLog{"box"});
        QVERIFY(form.Box.Checked());
        form.Box.SetChecked(false);
        QCOMPARE(log.size(), size_t{2});
        // Listed among the form's components like any control.
        QCOMPARE(form.Components().front(), static_cast<TComponent*>(&form.Box));
    }

    void checkBoxTogglesOnClicksAndSpace()
    {
        TButtonsForm form;
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        TLog log;
        form.Box.OnClick = Logger(log, "box");
        // A double click, as the window system delivers it, is two clicks.
        QTest::mousePress(&form.Box, Qt::LeftButton, {}, QPoint(5, 10));
        QTest::mouseRelease(&form.Box, Qt::LeftButton, {}, QPoint(5, 10));
        QVERIFY(form.Box.Checked());
        QVERIFY(form.Box.hasFocus());
        QCOMPARE(log.size(), size_t{1});
        QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(5, 10), form.Box.mapToGlobal(QPointF(5, 10)),
                           Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form.Box, &second);
        QTest::mouseRelease(&form.Box, Qt::LeftButton, {}, QPoint(5, 10));
        QVERIFY(!form.Box.Checked());
        QCOMPARE(log.size(), size_t{2});
        QTest::keyClick(&form.Box, Qt::Key_Space);
        QVERIFY(form.Box.Checked());
        QCOMPARE(log.size(), size_t{3});
    }

    void radioButtonUnchecksItsSiblingsOnly()
    {
        TButtonsForm form;
        TLog log;
        form.Red.OnClick = Logger(log, "red");
        form.Green.OnClick = Logger(log, "green");
        form.Blue.OnClick = Logger(log, "blue");
        form.Apart.OnClick = Logger(log, "apart");
        form.Apart.SetChecked(true);
        form.Red.SetChecked(true);
        QCOMPARE(log, (TLog{"apart", "red"}));
        form.Green.SetChecked(true);
        QVERIFY(!form.Red.Checked());
        QVERIFY(form.Green.Checked());
        QVERIFY(form.Apart.Checked());
        // The sibling that was unchecked called nothing, and neither does
        // unchecking from code.
        QCOMPARE(log, (TLog{"apart", "red", "green"}));
        form.Green.SetChecked(false);
        QCOMPARE(log.size(), size_t{3});
        QVERIFY(!form.Red.Checked() && !form.Green.Checked() && !form.Blue.Checked());
    }

    void clickOnTheCheckedRadioButtonCallsNothing()
    {
        TButtonsForm form;
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        TLog log;
        form.Red.OnClick = Logger(log, "red");
        form.Blue.OnClick = Logger(log, "blue");
        QTest::mouseClick(&form.Red, Qt::LeftButton, {}, QPoint(5, 10));
        QCOMPARE(log, TLog{"red"});
        QTest::mouseClick(&form.Red, Qt::LeftButton, {}, QPoint(5, 10));
        QCOMPARE(log, TLog{"red"});
        QVERIFY(form.Red.Checked());
        QVERIFY(form.Red.hasFocus());
        QTest::keyClick(&form.Blue, Qt::Key_Space);
        QCOMPARE(log, (TLog{"red", "blue"}));
        QVERIFY(!form.Red.Checked());
        QTest::keyClick(&form.Blue, Qt::Key_Space);
        QCOMPARE(log.size(), size_t{2});
    }
};

ORVETICA_GUI_TEST_MAIN(TestQKButton)
#include "tst_QKButton.moc"
