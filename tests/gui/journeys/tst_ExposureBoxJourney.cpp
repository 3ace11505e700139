// The camera window's exposure box as a user meets it in the real program,
// on the camera simulator: a minus sign typed into the box stays while the
// window reads the box on its timer, and START with a time that is no
// number of seconds says so and starts nothing.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ClickWhereShown.h"
#include "gui/support/ProgramFixture.h"

#include "devicewindows/fGUIMain.h"

#include <QMessageBox>
#include <QtTest>

#include <functional>

using namespace ov;

namespace ov::test::tst_exposureboxjourney {

// Replaces the text of the box a click at its left end reached.
void TypeIntoBox(QWidget& field, const QString& text)
{
    QWidget* target = ClickWhereShown(field, QPoint(8, field.height() / 2));
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(target, text);
    QTest::keyClick(target, Qt::Key_Tab);
}

} // namespace ov::test::tst_exposureboxjourney

namespace {

using namespace ov::test::tst_exposureboxjourney;

class TestExposureBoxJourney : public QObject
{
    Q_OBJECT

private slots:
    // A minus sign in the exposure box: typing goes on undisturbed while
    // the window reads the box, and START with a time that is no number of
    // seconds says so and starts nothing.
    void aRefusedExposureTimeIsSaidAndNothingStarts()
    {
        test::TProgramFixture program;
        QVERIFY(program.ClickMenu("CameraControl9"));
        auto* camera = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        QVERIFY(camera != nullptr && camera->isVisible());
        test::TProgramFixture::Activate(*camera);
        QCOMPARE(test::ClickWhereShown(camera->ButSetupCCD), static_cast<QWidget*>(&camera->ButSetupCCD));
        test::TProgramFixture::Settle();
        QVERIFY(camera->CameraConnected());

        // "-", a moment (the window's timer reads the box), then "3".
        QWidget* box = test::ClickWhereShown(camera->CBTime, QPoint(8, camera->CBTime.height() / 2));
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Minus);
        program.Wait(600);
        QTest::keyClick(box, Qt::Key_3);
        program.Wait(600);
        QCOMPARE(camera->CBTime.Text(), QStringLiteral("-3"));

        for (const QString& typed : {QStringLiteral("-3"), QStringLiteral("-5")}) {
            TypeIntoBox(camera->CBTime, typed);
            QString refusal;
            program.AnswerDialog([&refusal](QDialog& dialog) {
                if (auto* shown = qobject_cast<QMessageBox*>(&dialog)) refusal = shown->text();
                return int(QMessageBox::Ok);
            });
            QCOMPARE(test::ClickWhereShown(camera->ButStart), static_cast<QWidget*>(&camera->ButStart));
            QVERIFY(program.WaitForDevices([&] { return !refusal.isEmpty(); }, 50));
            QCOMPARE(refusal, "The exposure time \"" + typed + "\" is not a number of seconds (0 or more).");
            // Three seconds on: no frame, and the box still shows what was typed.
            program.LetDevicesWork(30);
            QCOMPARE(program.Main().MDIChildCount(), 0);
            QCOMPARE(camera->ButStart.Text(), QStringLiteral("START"));
            QCOMPARE(camera->CBTime.Text(), typed);
        }
        QVERIFY(program.UnansweredDialogs().empty());
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestExposureBoxJourney)
#include "tst_ExposureBoxJourney.moc"
