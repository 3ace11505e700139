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

// Drives the telescope window against the mount simulator, as a user's mouse and keys would. The
// test slots share no state: each builds its own program fixture, opens the camera window from the
// menu, clicks its telescope button and then connects, and that order is needed because each
// window is reached through the one before. Results are read from the labels the windows show,
// after a settle or a timed wait that lets the program catch up. A failed check leaves its slot at
// once, so later steps can rely on the earlier ones.
class TestTelescopeJourney : public QObject
{
    Q_OBJECT

private slots:
    void aGotoToM31EndsThereOnTheWindow()
    {
        {
            // The fixture lives in this inner block so that the program is torn down at its
            // closing brace; the check after the block then sees what is left once the program has
            // ended.
            test::TProgramFixture program;
            // Done before any window opens. The other slots look up no object by name and go
            // without this call.
            program.ShipProgramTables();
            QVERIFY(program.ClickMenu("CameraControl9"));
            auto* camera = dynamic_cast<TFormGUIMain*>(FormGUIMain());
            QVERIFY(camera != nullptr && camera->isVisible());
            test::TProgramFixture::Activate(*camera);
            // The result is compared with the button itself, so the step fails when the click
            // reaches some other widget, for instance one lying over the button.
            QCOMPARE(test::ClickWhereShown(camera->ButTel), static_cast<QWidget*>(&camera->ButTel));
            test::TProgramFixture::Settle();
            auto* telescope = dynamic_cast<TFormGUITelescope*>(FormGUITelescope());
            QVERIFY(telescope != nullptr && telescope->isVisible());
            QCOMPARE(telescope->windowTitle(), QStringLiteral("Telescope Control"));
            // Kept from before connecting: a label that still shows this text afterwards has taken
            // no position from the mount.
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
            // Both windows get two seconds to show the same place, since the labels are then
            // compared as plain text, character for character.
            program.Wait(2000);
            QCOMPARE(telescope->LabEQ.Text(), simulator->LabRaDec.Text());

            // GOTO page: "M31" typed shows its place; GO slews there.
            QTabBar* tabs = telescope->PageTele.tabBar();
            // The tab is found through its page's index, so the click still lands right if the
            // pages are reordered.
            QTest::mouseClick(tabs, Qt::LeftButton, {},
                              tabs->tabRect(telescope->PageTele.indexOf(&telescope->TSGoto)).center());
            QCOMPARE(telescope->PageTele.currentWidget(), &telescope->TSGoto);
            QLineEdit* object = telescope->CBObject.lineEdit();
            QTest::mouseClick(object, Qt::LeftButton);
            // Selecting everything first makes the typed name replace whatever the box held
            // instead of being added to it.
            QTest::keyClick(object, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(object, "M31");
            test::TProgramFixture::Settle();
            // NGC 224: 00h 42m 44.3s, +41° 16' 09" (J2000).
            const QString target = telescope->LabGotoEQ.Text();
            // The last digits are left open to allow for rounding: "00 42 44.3" passes with any
            // tenth, and "+41 16 0" accepts 00 to 09 seconds of arc but not 10.
            QVERIFY2(target.startsWith(QStringLiteral("00 42 44")) &&
                         target.contains(QStringLiteral("+41 16 0")),
                     qPrintable(target));
            QCOMPARE(test::ClickWhereShown(telescope->ButGo), static_cast<QWidget*>(&telescope->ButGo));
            test::TProgramFixture::Settle();
            // Checked before the long wait, so that a dialog raised by GO is reported here and not
            // as a slew that never ends.
            QVERIFY(program.UnansweredDialogs().empty());
            // Waits at most 120 times 500 ms, about a minute, and stops as soon as the texts
            // agree. After a timeout the comparison below fails and prints the place actually
            // reached.
            for (int i = 0; i < 120 && telescope->LabEQ.Text() != target; ++i)
                program.Wait(500);
            QCOMPARE(telescope->LabEQ.Text(), target);
            // The loop watched only the telescope window; this pause lets the simulator's own
            // label catch up and shows whether the mount stays on the target.
            program.Wait(2000);
            QCOMPARE(simulator->LabRaDec.Text(), target);
            QVERIFY(program.UnansweredDialogs().empty());
        }
        // The simulator's window went with the program.
        QVERIFY(TelescopeSimulatorWindow() == nullptr);
    }

    // Setup page, Park & Tracking: the panel hides what it is laid over
    // (it looks in the window as it does alone), leaves Meridian flip within
    // reach, and its title shows one "&".
    void bTheParkPanelCoversNoTextAndLeavesMeridianFlipFree()
    {
        test::TProgramFixture program;
        QVERIFY(program.ClickMenu("CameraControl9"));
        auto* camera = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        QVERIFY(camera != nullptr && camera->isVisible());
        test::TProgramFixture::Activate(*camera);
        QCOMPARE(test::ClickWhereShown(camera->ButTel), static_cast<QWidget*>(&camera->ButTel));
        test::TProgramFixture::Settle();
        auto* telescope = dynamic_cast<TFormGUITelescope*>(FormGUITelescope());
        QVERIFY(telescope != nullptr && telescope->isVisible());
        test::TProgramFixture::Activate(*telescope);
        QTabBar* tabs = telescope->PageTele.tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {},
                          tabs->tabRect(telescope->PageTele.indexOf(&telescope->TSSetup)).center());
        QCOMPARE(test::ClickWhereShown(telescope->ButConnect), static_cast<QWidget*>(&telescope->ButConnect));
        test::TProgramFixture::Settle();
        QVERIFY(telescope->IsConnected());
        // Connecting must leave the Setup page in front, because the controls used next are on it.
        QCOMPARE(telescope->PageTele.currentWidget(), &telescope->TSSetup);
        QVERIFY(telescope->CBShowSimulator.isVisible());

        QCOMPARE(test::ClickWhereShown(telescope->ButParkAndTracking),
                 static_cast<QWidget*>(&telescope->ButParkAndTracking));
        test::TProgramFixture::Settle();
        vcl::TGroupBox& panel = telescope->GBTrack;
        QVERIFY(panel.isVisible() && telescope->LabAtPark.isVisible());
        QVERIFY2(!panel.title().contains("&&"), qPrintable(panel.title()));
        // childAt takes a point in the window's own coordinates and returns the topmost visible
        // child there, so a panel reaching over the button's centre would be returned in its
        // place.
        const QPoint meridian =
            telescope->ButMeridian.mapTo(telescope, telescope->ButMeridian.rect().center());
        QCOMPARE(telescope->childAt(meridian), static_cast<QWidget*>(&telescope->ButMeridian));
        // Grabbing the panel by itself draws it and its children without its siblings. The same
        // rectangle cut from the whole window must match pixel by pixel, so anything showing
        // through or painted over it makes the two differ. Both are converted to one format
        // because QImage equality also compares formats.
        const QImage alone = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage shown = test::TProgramFixture::Grab(*telescope)
                                 .copy(QRect(panel.mapTo(telescope, QPoint(0, 0)), panel.size()))
                                 .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown, alone);
    }

    // Setup page, Park & Tracking: Park leaves the mount parked and no longer
    // tracking, as the panel shows when opened again; Unpark has it track
    // again.
    void cAParkedMountDoesNotTrack()
    {
        test::TProgramFixture program;
        QVERIFY(program.ClickMenu("CameraControl9"));
        auto* camera = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        QVERIFY(camera != nullptr && camera->isVisible());
        test::TProgramFixture::Activate(*camera);
        QCOMPARE(test::ClickWhereShown(camera->ButTel), static_cast<QWidget*>(&camera->ButTel));
        test::TProgramFixture::Settle();
        auto* telescope = dynamic_cast<TFormGUITelescope*>(FormGUITelescope());
        QVERIFY(telescope != nullptr && telescope->isVisible());
        test::TProgramFixture::Activate(*telescope);
        QTabBar* tabs = telescope->PageTele.tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {},
                          tabs->tabRect(telescope->PageTele.indexOf(&telescope->TSSetup)).center());
        QCOMPARE(test::ClickWhereShown(telescope->ButConnect), static_cast<QWidget*>(&telescope->ButConnect));
        test::TProgramFixture::Settle();
        QVERIFY(telescope->IsConnected());

        // The order of the rows matters: Unpark proves something only on a mount that the first
        // row has parked.
        const struct
        {
            vcl::TButton* Button;
            const char* Park;
            const char* Tracking;
        } steps[] = {{&telescope->ButPark, "Parked", "NOT tracking"},
                     {&telescope->ButUnpark, "NOT parked", "Tracking"}};
        for (const auto& step : steps) {
            QCOMPARE(test::ClickWhereShown(telescope->ButParkAndTracking),
                     static_cast<QWidget*>(&telescope->ButParkAndTracking));
            test::TProgramFixture::Settle();
            QVERIFY(telescope->GBTrack.isVisible());
            QCOMPARE(test::ClickWhereShown(*step.Button), static_cast<QWidget*>(step.Button));
            program.Wait(2500);
            // Park and Unpark close the panel themselves, so the next click opens it afresh and
            // the texts are read from a newly shown panel.
            QVERIFY(!telescope->GBTrack.isVisible());
            QCOMPARE(test::ClickWhereShown(telescope->ButParkAndTracking),
                     static_cast<QWidget*>(&telescope->ButParkAndTracking));
            // Polls instead of looking once, since the label may appear later than the panel.
            QTRY_VERIFY(telescope->LabAtPark.isVisible());
            QCOMPARE(telescope->LabAtPark.Text(), QString(step.Park));
            QCOMPARE(telescope->LabTracking.Text(), QString(step.Tracking));
            // Closes the panel so that the next round's click opens it again.
            QCOMPARE(test::ClickWhereShown(telescope->ButTrackClose),
                     static_cast<QWidget*>(&telescope->ButTrackClose));
            test::TProgramFixture::Settle();
        }
        // The comparison is case-sensitive: the title read here, after connecting, has a small
        // "c", while the first slot expects "Telescope Control" before it connects.
        QCOMPARE(telescope->windowTitle(), QStringLiteral("Telescope control"));
        QVERIFY(program.UnansweredDialogs().empty());
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestTelescopeJourney)
#include "tst_TelescopeJourney.moc"
