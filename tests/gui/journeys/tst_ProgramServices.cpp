#include "gui/support/GuiTestMain.h"
#include "gui/support/ProgramFixture.h"

#include "base/ParallelFor.h"
#include "base/WorkerPool.h"
#include "dialogs/fGauss.h"
#include "documents/forms/IFormGUIMain.h"
#include "platform/TaskbarProgress.h"
#include "ui/ButtonLook.h"
#include "ui/TBiButton.h"
#include "vcl/FormRegistry.h"
#include "vcl/TCanvas.h"

#include <QMessageBox>
#include <QWindow>
#include <QtTest>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <xmmintrin.h>

using namespace ov;

namespace {

// A product below the smallest normal double: 0 with flush-to-zero.
double DenormalProduct()
{
    volatile double tiny = 1e-300;
    volatile double factor = 1e-10;
    return tiny * factor;
}

// The task-bar button as the program drives it.
class TRecordingTaskbar final : public platform::ITaskbarProgressSink
{
public:
    std::vector<std::pair<int32_t, int32_t>> Values;
    void SetProgressValue(int32_t completed, int32_t total) override
    {
        Values.emplace_back(completed, total);
    }
    void SetProgressState(platform::TTaskbarState) override {}
};

// The camera window opened by Camera control.
vcl::TForm* OpenCameraWindow(test::TProgramFixture& program)
{
    if (!program.ClickMenu("CameraControl9")) return nullptr;
    return dynamic_cast<vcl::TForm*>(FormGUIMain());
}

class TestProgramServices : public QObject
{
    Q_OBJECT

private slots:
    // From the main window's first show, denormal results are flushed to
    // zero on the GUI thread and on the workers that image operations use.
    void TheFastFloatingPointModeIsOnOnceTheProgramShows()
    {
        const unsigned saved = _mm_getcsr();
        // A thread that has not taken the program's mode keeps denormals.
        QVERIFY(DenormalProduct() != 0.0);
        {
            test::TProgramFixture program;
            QCOMPARE(DenormalProduct(), 0.0);
            std::atomic<int32_t> workers{0};
            std::atomic<int32_t> kept{0};
            const std::thread::id gui = std::this_thread::get_id();
            TSyncCounter counter(ThreadCount());
            TSyncCounter::ParCall(counter, [&] {
                if (std::this_thread::get_id() == gui) return;
                ++workers;
                if (DenormalProduct() != 0.0) ++kept;
            });
            if (PoolWorkerCount() > 0 && workers == 0) QSKIP("no worker took a share of the call");
            QCOMPARE(kept.load(), 0);
        }
        _mm_setcsr(saved);
    }

    // The task-bar button shows progress from the first show of the main
    // window until it closes.
    void TaskbarProgressLastsFromTheFirstShowToTheClose()
    {
        auto taskbar = std::make_shared<TRecordingTaskbar>();
        platform::SetTaskbarProgressSink(taskbar);
        {
            test::TProgramFixture program;
            platform::TaskbarProgressValue(150);
            platform::TaskbarProgressValue(100);
            QCOMPARE(taskbar->Values, (std::vector<std::pair<int32_t, int32_t>>{{100, 100}}));
            QVERIFY(program.ClickMenu("Exit1"));
            QVERIFY(program.Ended());
            platform::TaskbarProgressValue(40);
            QCOMPARE(taskbar->Values.size(), size_t(1));
        }
        platform::SetTaskbarProgressSink(nullptr);
    }

    // The program's spin buttons and drawn buttons take the modern style
    // while the main window is made: the spin faces have the flat frame,
    // their lower edge as light as the upper one.
    void SpinFacesAndDrawnButtonsTakeTheModernStyle()
    {
        SetSpinModernStyle(false);
        SetButtonsModernStyle(false);
        test::TProgramFixture program;
        QVERIFY(ButtonsModernStyle());
        program.AnswerFile(test::DataFile("fits/a8280271.fits"));
        QVERIFY(program.ClickMenu("Open1"));
        QVERIFY(program.ClickMenu("Gauss1"));
        TFormGauss* gauss = vcl::FindForm<TFormGauss>();
        QVERIFY(gauss != nullptr && gauss->isVisible());
        TBiButton* spin = nullptr;
        // TBiButton has no meta-object of its own: a Qt cast would take any widget.
        for (QWidget* child : gauss->findChildren<QWidget*>()) {
            auto* pair = dynamic_cast<TBiButton*>(child);
            if (pair && pair->isVisible() && !pair->DrawGradient() && !pair->ArrowsGrey) spin = pair;
        }
        QVERIFY(spin != nullptr);
        spin->Repaint();
        const vcl::TCanvas& canvas = spin->Canvas();
        const int32_t x = spin->width() / 4;
        QCOMPARE(canvas.Pixel(x, spin->height() - 1), canvas.Pixel(x, 0));
        QCOMPARE(canvas.Pixel(spin->width() / 2 - 1, spin->height() / 2),
                 canvas.Pixel(0, spin->height() / 2));
        QTest::mouseClick(&gauss->ButCa, Qt::LeftButton);
    }

    // Ctrl+Alt+Shift+T in an image window asks for secondary windows with a
    // task-bar button of their own; a device window made afterwards is a
    // window of its own instead of a dialog kept above the main window.
    void SecondaryWindowsGetTheirOwnTaskbarButtonWhenAsked()
    {
        {
            test::TProgramFixture program;
            vcl::TForm* camera = OpenCameraWindow(program);
            QVERIFY(camera != nullptr && camera->isVisible());
            QCOMPARE(camera->ExStyle() & vcl::WS_EX_APPWINDOW, 0u);
            QCOMPARE(camera->windowType(), Qt::Dialog);
            // The program's end takes the camera window with it.
            QVERIFY(program.ClickMenu("Exit1"));
        }
        QVERIFY(FormGUIMain() == nullptr);
        test::TProgramFixture program;
        program.AnswerFile(test::DataFile("fits/a8280271.fits"));
        QVERIFY(program.ClickMenu("Open1"));
        program.AnswerBox(QMessageBox::Ok);
        program.Key(Qt::Key_T, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        QVERIFY(program.UnansweredDialogs().empty());
        QVERIFY(GlobalOptions.Misc.MinimizeOnTaskbar);
        vcl::TForm* camera = OpenCameraWindow(program);
        QVERIFY(camera != nullptr && camera->isVisible());
        QCOMPARE(camera->ExStyle() & vcl::WS_EX_APPWINDOW, vcl::WS_EX_APPWINDOW);
        QCOMPARE(camera->windowType(), Qt::Window);
        QVERIFY(camera->windowHandle() != nullptr);
        QVERIFY(camera->windowHandle()->transientParent() == nullptr);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestProgramServices)
#include "tst_ProgramServices.moc"
