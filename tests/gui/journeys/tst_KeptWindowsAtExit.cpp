// A session's windows go with the program, not after it. The camera window
// with an exposure taken, and the dialogs the program keeps for their next
// use (Image › Resize, File › Save optimized JPEG, Macro › Apply Macro), are
// gone once the program has ended. Kept past it, a dialog was freed at the process's exit, after the
// application: Qt then runs no timers for the main thread, and the dialog's
// lists started one each on their way out, so that the user saw
// "QBasicTimer::start: QBasicTimer can only be used with threads started with
// QThread" on the terminal at the program's exit. Any such warning fails this
// test, during the journey or after it, up to the test process's own end.
// The camera window also goes with a program taken down without its main
// window's close, its camera's worker joined on the way.

#include "gui/support/GuiTestMain.h"

#include "gui/support/ClickWhereShown.h"
#include "gui/support/ProgramFixture.h"

#include "app/filters/fAppMacro.h"
#include "devicewindows/fGUIMain.h"
#include "dialogs/fResize.h"
#include "documents/forms/IFormAppMacro.h"
#include "documents/view/fSave.h"
#include "imagefiles/fJpeg.h"

#include <QAbstractItemView>
#include <QPointer>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace ov;

namespace ov::test::tst_keptwindowsatexit {

// Qt's words for a timer started on a thread it runs no event loop for.
bool TimerWarning(const QString& text)
{
    return text.contains(QLatin1String("QBasicTimer")) ||
           text.contains(QLatin1String("can only be used with threads started with QThread")) ||
           text.contains(QLatin1String("Timers cannot be started from another thread"));
}

QStringList& TimerWarnings()
{
    static QStringList warnings;
    return warnings;
}

QtMessageHandler& TestLogHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

// During the journey: noted for the test, and passed on to Qt Test's log.
void NoteTimerWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (TimerWarning(text)) TimerWarnings().append(text);
    if (TestLogHandler() != nullptr) TestLogHandler()(type, context, text);
}

// After the tests, while the application is taken down: the test process
// fails, as nothing else can any more.
void FailOnTimerWarnings(QtMsgType, const QMessageLogContext&, const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    if (!TimerWarning(text)) return;
    std::fprintf(stderr, "FAIL!  : a timer was started after the program had ended\n");
    std::fflush(stderr);
    std::_Exit(1);
}

// Plug-in › Camera control: SETUP connects the simulator and START takes a
// frame, which opens as the active image. The camera window, still open.
TFormGUIMain* CameraWindowWithAFrame(TProgramFixture& program)
{
    if (!program.ClickMenu("CameraControl9")) return nullptr;
    auto* window = dynamic_cast<TFormGUIMain*>(FormGUIMain());
    if (window == nullptr || !window->isVisible()) return nullptr;
    TProgramFixture::Activate(*window);
    if (ClickWhereShown(window->ButSetupCCD) != &window->ButSetupCCD) return nullptr;
    TProgramFixture::Settle();
    if (!window->CameraConnected()) return nullptr;
    if (ClickWhereShown(window->ButStart) != &window->ButStart) return nullptr;
    if (!program.WaitForDevices([&] { return program.ActiveImage() != nullptr; })) return nullptr;
    return window;
}

} // namespace ov::test::tst_keptwindowsatexit

namespace {

using namespace ov::test::tst_keptwindowsatexit;

class TestKeptWindowsAtExit : public QObject
{
    Q_OBJECT

public:
    // Qt Test gives the message handler back when its run ends; the
    // application goes after this object.
    ~TestKeptWindowsAtExit() override { qInstallMessageHandler(FailOnTimerWarnings); }

private slots:
    void init()
    {
        TimerWarnings().clear();
        TestLogHandler() = qInstallMessageHandler(NoteTimerWarnings);
    }
    void cleanup() { qInstallMessageHandler(TestLogHandler()); }

    void theCameraWindowAndTheKeptDialogsGoWithTheProgram()
    {
        QPointer<QWidget> camera;
        QPointer<QWidget> resize;
        QPointer<QWidget> jpeg;
        QPointer<QWidget> macro;
        {
            test::TProgramFixture program;
            // The camera window with a frame taken; its close button
            // closes it.
            TFormGUIMain* window = CameraWindowWithAFrame(program);
            QVERIFY(window != nullptr);
            camera = window;
            QVERIFY(
                program.WaitForDevices([&] { return window->StatusLab1.Text() == QStringLiteral("OK"); }));
            QVERIFY(window->close());
            test::TProgramFixture::Settle();

            // Image › Resize on the frame, cancelled.
            program.AnswerForms([&](vcl::TForm& form) {
                if (auto* dialog = dynamic_cast<TFormResample*>(&form)) {
                    resize = dialog;
                    QTest::mouseClick(&dialog->ButCa, Qt::LeftButton);
                }
            });
            QVERIFY(program.ClickMenu("Resize1"));
            QVERIFY(!resize.isNull() && !resize->isVisible());

            // File › Save optimized JPEG on the frame, cancelled.
            program.AnswerForms([&](vcl::TForm& form) {
                if (auto* dialog = dynamic_cast<TFormJpeg*>(&form)) {
                    jpeg = dialog;
                    QTest::mouseClick(&dialog->ButCancel, Qt::LeftButton);
                }
            });
            QVERIFY(program.ClickMenu("OptimizeJPEG1"));
            QVERIFY(!jpeg.isNull() && !jpeg->isVisible());

            // Macro › Apply Macro: saving to disk, the second file format
            // picked from its list, then Cancel; the window is kept for the
            // next time.
            bool shown = false;
            program.AnswerForms([&](vcl::TForm& form) {
                auto* apply = dynamic_cast<TFormAppMacro*>(&form);
                if (apply == nullptr) return;
                shown = true;
                macro = apply;
                if (!apply->CBSaveImages.Checked()) QTest::mouseClick(&apply->CBSaveImages, Qt::LeftButton);
                QTest::mouseClick(&apply->RBDisk, Qt::LeftButton);
                QVERIFY(apply->CBFileFormat.isEnabled());
                QTest::mouseClick(&apply->CBFileFormat, Qt::LeftButton);
                QAbstractItemView* formats = apply->CBFileFormat.view();
                QVERIFY(QTest::qWaitFor([formats] { return formats->isVisible(); }, 5000));
                QTest::keyClick(formats, Qt::Key_Down);
                QTest::keyClick(formats, Qt::Key_Return);
                QCOMPARE(apply->CBFileFormat.currentIndex(), 1);
                QTest::mouseClick(&apply->ButCa, Qt::LeftButton);
            });
            QVERIFY(program.ClickMenu("ApMacro1"));
            QVERIFY(shown);
            QVERIFY(!macro.isNull() && !macro->isVisible());

            // File › Exit, the frame not saved.
            program.AnswerForms([](vcl::TForm& form) {
                if (auto* save = dynamic_cast<TFormSave*>(&form))
                    QTest::mouseClick(&save->ButDontSave, Qt::LeftButton);
            });
            QVERIFY(program.ClickMenu("Exit1"));
            QVERIFY(program.Ended());
        }
        QVERIFY(camera.isNull());
        QVERIFY(resize.isNull());
        QVERIFY(jpeg.isNull());
        QVERIFY(macro.isNull());
        QVERIFY(FormAppMacro() == nullptr);
        QVERIFY2(TimerWarnings().isEmpty(), qPrintable(TimerWarnings().join('\n')));
    }

    // The program taken down as it stands, its main window never closed:
    // the camera window, connected and with a frame taken, goes with it all
    // the same. Kept, its camera's worker went on reading the clock and the
    // services the program had installed after they were gone, and the next
    // run of the program found the old window as its camera window.
    void aConnectedCameraWindowGoesWithTheProgramTakenDownAsItStands()
    {
        QPointer<QWidget> camera;
        {
            test::TProgramFixture program;
            TFormGUIMain* window = CameraWindowWithAFrame(program);
            QVERIFY(window != nullptr);
            camera = window;
            QVERIFY(window->isVisible());
            QVERIFY(!program.Ended());
        }
        QVERIFY(camera.isNull());
        QVERIFY(FormGUIMain() == nullptr);

        // The next run makes a camera window of its own.
        test::TProgramFixture program;
        QVERIFY(program.ClickMenu("CameraControl9"));
        auto* window = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        QVERIFY(window != nullptr && window->isVisible());
        QVERIFY(!window->CameraConnected());
        QVERIFY(program.UnansweredDialogs().empty());
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestKeptWindowsAtExit)
#include "tst_KeptWindowsAtExit.moc"
