// The telescope window as a user meets it in the real program, on the mount
// simulator and with the tables the program ships: Plug-in › Camera control,
// the Telescope button of its Setup page, Connect; the window shows where the
// mount points. On the GOTO page "M31" is typed and GO clicked; when the
// slew is over the window shows the galaxy's place.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ClickWhereShown.h"
#include "gui/support/ProgramFixture.h"

#include "devices/TelescopeSimulator.h"
#include "devices/fGUITelSimu.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUITelescope.h"
#include "vcl/FormRegistry.h"

#include <QLineEdit>
#include <QTabBar>
#include <QtTest>

using namespace ov;

namespace {

class TestTelescopeJourney : public QObject
{
    Q_OBJECT

private slots:
    void aGotoToM31EndsThereOnTheWindow()
    {
        {
            test::TProgramFixture program;
            program.ShipProgramTables();
            QVERIFY(program.ClickMenu("CameraControl9"));
            auto* camera = dynamic_cast<TFormGUIMain*>(FormGUIMain());
            QVERIFY(camera != nullptr && camera->isVisible());
            test::TProgramFixture::Activate(*camera);
            QCOMPARE(test::ClickWhereShown(camera->ButTel), static_cast<QWidget*>(&camera->ButTel));
            test::TProgramFixture::Settle();
            auto* telescope = dynamic_cast<TFormGUITelescope*>(FormGUITelescope());
            QVERIFY(telescope != nullptr && telescope->isVisible());
            QCOMPARE(telescope->windowTitle(), QStringLiteral("Telescope Control"));
            const QString nowhere = telescope->LabEQ.Text();

            // Connect: the simulator's window comes up, and the telescope
            // window shows the place the mount reports at once.
            test::TProgramFixture::Activate(*telescope);
            QCOMPARE(test::ClickWhereShown(telescope->ButConnect),
                     static_cast<QWidget*>(&telescope->ButConnect));
            test::TProgramFixture::Settle();
            QVERIFY(telescope->IsConnected());
            auto* simulator = vcl::FindForm<TFormGUITelSimu>();
            QVERIFY(simulator != nullptr && simulator->isVisible());
            QVERIFY2(telescope->LabEQ.Text() != nowhere, qPrintable(nowhere));
            program.Wait(2000);
            QCOMPARE(telescope->LabEQ.Text(), simulator->LabRaDec.Text());

            // GOTO page: "M31" typed shows its place; GO slews there.
            QTabBar* tabs = telescope->PageTele.tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {},
                              tabs->tabRect(telescope->PageTele.indexOf(&telescope->TSGoto)).center());
            QCOMPARE(telescope->PageTele.currentWidget(), &telescope->TSGoto);
            QLineEdit* object = telescope->CBObject.lineEdit();
            QTest::mouseClick(object, Qt::LeftButton);
            QTest::keyClick(object, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(object, "M31");
            test::TProgramFixture::Settle();
            // NGC 224: 00h 42m 44.3s, +41° 16' 09" (J2000).
            const QString target = telescope->LabGotoEQ.Text();
            QVERIFY2(target.startsWith(QStringLiteral("00 42 44")) &&
                         target.contains(QStringLiteral("+41 16 0")),
                     qPrintable(target));
            QCOMPARE(test::ClickWhereShown(telescope->ButGo), static_cast<QWidget*>(&telescope->ButGo));
            test::TProgramFixture::Settle();
            QVERIFY(program.UnansweredDialogs().empty());
            for (int i = 0; i < 120 && telescope->LabEQ.Text() != target; ++i)
                program.Wait(500);
            QCOMPARE(telescope->LabEQ.Text(), target);
            program.Wait(2000);
            QCOMPARE(simulator->LabRaDec.Text(), target);
            QVERIFY(program.UnansweredDialogs().empty());
        }
        // The simulator's window went with the program.
        QVERIFY(TelescopeSimulatorWindow() == nullptr);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestTelescopeJourney)
#include "tst_TelescopeJourney.moc"
