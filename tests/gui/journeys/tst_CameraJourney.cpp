// The camera window as a user meets it in the real program, on the camera
// simulator: Plug-in › Camera control, SETUP, an exposure time typed and
// START; the frame comes up in an image window, and an exposure longer than
// the camera can make is refused. Then the Sequence page:
// Autosave ticked, the last frame number typed, the folder chosen with its
// button and START SEQ; three frames land in the folder.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ClickWhereShown.h"
#include "gui/support/ProgramFixture.h"

#include "base/image/TAImage.h"
#include "devicewindows/fGUIMain.h"
#include "documents/view/ImaPanel.h"
#include "imagefiles/LoadStatus.h"
#include "imagefiles/OpenImageFile.h"

#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabBar>
#include <QtTest>

#include <functional>
#include <string>

using namespace ov;

namespace ov::test::tst_camerajourney {

// Replaces the text of the field a click at its left end reached.
void TypeOver(QWidget& field, const QString& text)
{
    QWidget* target = ClickWhereShown(field, QPoint(8, field.height() / 2));
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(target, text);
    QTest::keyClick(target, Qt::Key_Tab);
}

// The number of pixel values a grabbed picture holds, up to 64.
int Shades(const QImage& picture)
{
    QList<QRgb> seen;
    for (int y = 0; y < picture.height() && seen.size() < 64; y += 3)
        for (int x = 0; x < picture.width() && seen.size() < 64; x += 3)
            if (!seen.contains(picture.pixel(x, y))) seen.append(picture.pixel(x, y));
    return static_cast<int>(seen.size());
}

} // namespace ov::test::tst_camerajourney

namespace {

using namespace ov::test::tst_camerajourney;

class TestCameraJourney : public QObject
{
    Q_OBJECT

private slots:
    void anExposureThenAThreeFrameSequence()
    {
        test::TProgramFixture program;
        QVERIFY(program.ClickMenu("CameraControl9"));
        auto* camera = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        QVERIFY(camera != nullptr && camera->isVisible());
        test::TProgramFixture::Activate(*camera);
        QCOMPARE(camera->CBDriversCCD.Text(), QStringLiteral("SIMULATOR"));
        QVERIFY(!camera->ButStart.isEnabled());

        // SETUP connects the simulator.
        QCOMPARE(test::ClickWhereShown(camera->ButSetupCCD), static_cast<QWidget*>(&camera->ButSetupCCD));
        test::TProgramFixture::Settle();
        QVERIFY(camera->CameraConnected());
        QVERIFY2(camera->StatusLab1.Text().startsWith(QStringLiteral("Connected")),
                 qPrintable(camera->StatusLab1.Text()));
        QVERIFY(camera->ButStart.isEnabled());

        // A one-second exposure: its frame comes up in a new image window.
        TypeOver(camera->CBTime, QStringLiteral("1"));
        QCOMPARE(camera->CBTime.Text(), QStringLiteral("1"));
        QCOMPARE(test::ClickWhereShown(camera->ButStart), static_cast<QWidget*>(&camera->ButStart));
        QVERIFY(program.WaitForDevices([&] { return program.ActiveImage() != nullptr; }));
        TMainChild* frame = program.ActiveImage();
        QCOMPARE(program.Main().MDIChildCount(), 1);
        const TAImage& exposed = *frame->GetDocument()->Image;
        QVERIFY(exposed.Width() > 100 && exposed.Height() > 100);
        QVERIFY(program.WaitForDevices([&] { return camera->StatusLab1.Text() == QStringLiteral("OK"); }));
        // The window shows the sky the simulator made, not a flat picture.
        const QImage shown = test::TProgramFixture::Grab(*frame->ImPanel);
        QVERIFY2(Shades(shown) >= 16, qPrintable(QString::number(Shades(shown))));

        // An exposure longer than the camera can make is refused with a
        // message, and no frame is made up for it.
        QString refusal;
        program.AnswerDialog([&refusal](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) refusal = box->text();
            return int(QMessageBox::Ok);
        });
        TypeOver(camera->CBTime, QStringLiteral("2100000"));
        QCOMPARE(test::ClickWhereShown(camera->ButStart), static_cast<QWidget*>(&camera->ButStart));
        QVERIFY(program.WaitForDevices([&] { return !refusal.isEmpty(); }));
        QCOMPARE(refusal, QStringLiteral("Exposure too long. The longest exposure is 1000000 s."));
        // Three seconds on, still the one frame.
        program.LetDevicesWork(30);
        QCOMPARE(program.Main().MDIChildCount(), 1);
        QCOMPARE(program.ActiveImage(), frame);
        TypeOver(camera->CBTime, QStringLiteral("1"));

        // The Sequence page, set up by clicks and typing.
        test::TProgramFixture::Activate(*camera);
        QTabBar* tabs = camera->PGMain.tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(TFormGUIMain::kPageSequence).center());
        QCOMPARE(camera->PGMain.currentIndex(), int(TFormGUIMain::kPageSequence));
        QCOMPARE(camera->ButStart.Text(), QStringLiteral("START SEQ"));
        QVERIFY(!camera->CBAutosave.Checked());
        QCOMPARE(test::ClickWhereShown(camera->CBAutosave, QPoint(6, camera->CBAutosave.height() / 2)),
                 static_cast<QWidget*>(&camera->CBAutosave));
        QVERIFY(camera->CBAutosave.Checked());
        QVERIFY(camera->EdSeqDir.isEnabled());
        TypeOver(camera->EdSeqMax, QStringLiteral("3"));
        QCOMPARE(camera->EdSeqMin.value(), 1);
        QCOMPARE(camera->EdSeqMax.value(), 3);
        const QString folder = QString::fromStdString(program.Path("frames"));
        QVERIFY(QDir().mkpath(folder));
        program.AnswerFile(folder.toStdString());
        QCOMPARE(test::ClickWhereShown(camera->ButSeqSelectDir),
                 static_cast<QWidget*>(&camera->ButSeqSelectDir));
        QVERIFY2(camera->EdSeqDir.Text().startsWith(folder), qPrintable(camera->EdSeqDir.Text()));

        QCOMPARE(test::ClickWhereShown(camera->ButStart), static_cast<QWidget*>(&camera->ButStart));
        program.Wait(200);
        QVERIFY(camera->Engine().Sequence.IsActive());
        QCOMPARE(camera->ButStart.Text(), QStringLiteral("STOP"));
        QVERIFY(program.WaitForDevices([&] { return !camera->Engine().Sequence.IsActive(); }));
        QCOMPARE(camera->ButStart.Text(), QStringLiteral("START SEQ"));

        // Three frames on disk, named after the template and numbered.
        const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 3);
        for (const QString& file : files) {
            QVERIFY2(file.startsWith(QStringLiteral("M31")), qPrintable(file));
            TAImage saved;
            const std::string path = QDir(folder).filePath(file).toStdString();
            QVERIFY2((OpenImageFile(path, 0, nullptr, saved) & kStatusLoaded) != 0, path.c_str());
            QCOMPARE(saved.Width(), exposed.Width());
            QCOMPARE(saved.Height(), exposed.Height());
        }
        QVERIFY(program.UnansweredDialogs().empty());
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestCameraJourney)
#include "tst_CameraJourney.moc"
