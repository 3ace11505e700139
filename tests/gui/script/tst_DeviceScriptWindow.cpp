#include "gui/support/GuiTestMain.h"

#include "base/options/TOVOptions.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/TSequencerModel.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUISeq.h"
#include "platform/Clock.h"
#include "script/BuiltinRegistry.h"
#include "script/DeviceScriptSupport.h"
#include "script/ScriptOutput.h"
#include "script/TBasicScript.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QtTest>

#include <memory>
#include <string>

using namespace ov;

namespace {

// The lines a script printed.
class TDeviceScriptOutput : public IScriptOutput
{
public:
    // The newline is added per call, so printing False and then True reads "False\nTrue\n", and a
    // script that prints nothing gives an empty string.
    void Write(const std::string& text) override { Lines += text + "\n"; }
    std::string Text() override { return Lines; }

    std::string Lines;
};

// The device functions of scripts drive the camera window's own controls.
class TestDeviceScriptWindow : public QObject
{
    Q_OBJECT

    TFormGUIMain* form_ = nullptr;
    std::unique_ptr<vcl::TRecordingUiServices> ui_;
    platform::TManualClock clock_{100000};

    // Runs Source to its end or its first wait; the printed lines, or the
    // error.
    std::string Run(const std::string& source)
    {
        TBasicScript script;
        TDeviceScriptOutput output;
        // Compile errors come back the same way as run-time errors, so a test compares one string
        // for both. Lines printed before a run-time error are dropped.
        if (!script.Compile(source, &output)) return script.GetErrorText();
        // Nothing limits the number of slices, so a source that loops forever would hang the test
        // here.
        while (script.IsRunning())
            if (!script.RunSlice()) return script.GetErrorText();
        return output.Lines;
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ResetSimuCCDs(21);
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
        platform::SetClock(&clock_);
        vcl::SetManualTimers(&clock_);
        // Set after ResetGlobalOptions, which would undo both settings.
        GlobalOptions.Camera.MultiThreadedCCD = false;
        GlobalOptions.Camera.MultiThreadedGUD = false;
        SetScriptBuiltins(nullptr);
        InstallFormGUIMain();
    }
    void cleanup()
    {
        // A test that never opened the window has null here, and deleting null does nothing.
        delete dynamic_cast<TFormGUIMain*>(FormGUIMain());
        form_ = nullptr;
        FormGUIMainMaker() = nullptr;
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetSimuCCDs(0);
        ResetGlobalOptions();
    }

    void theFirstDeviceCallOpensTheWindowAndConnectsThroughItsList()
    {
        QVERIFY(FormGUIMain() == nullptr);
        // The first line must be False: asking for the state may open the window but does not
        // connect a camera.
        QCOMPARE(Run("print camera.connected()\ncamera.connect(\"simulator\")\nprint camera.connected()\n"),
                 std::string("False\nTrue\n"));
        form_ = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        QVERIFY(form_ != nullptr);
        QVERIFY(form_->isVisible());
        QCOMPARE(form_->CBDriversCCD.ItemIndex(), 0);
        QVERIFY(form_->CameraConnected());
        // The message shows the name in capitals. The failed attempt must leave the simulator
        // connected, which the next check confirms.
        QCOMPARE(Run("camera.connect(\"nosuchcamera\")\n"),
                 std::string("Cannot connect camera: NOSUCHCAMERA - Line 1"));
        QVERIFY(form_->CameraConnected());
    }

    void theCameraFunctionsSetTheWindowsControls()
    {
        QCOMPARE(Run("camera.connect()\n"
                     "camera.subframe(50, 40, 10, 20)\n"
                     "camera.enabledark(1)\n"
                     "sequencer.autosave(1)\n"
                     "sequencer.newwindow(1)\n"),
                 std::string());
        form_ = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        QVERIFY(form_ != nullptr);
        // The script gives width and height first, then the left and top corner.
        QCOMPARE(form_->EdSubW.GetValue(), 50.0);
        QCOMPARE(form_->EdSubH.GetValue(), 40.0);
        QCOMPARE(form_->EdSubX.GetValue(), 10.0);
        QCOMPARE(form_->EdSubY.GetValue(), 20.0);
        QVERIFY(form_->EdSubframe.Text() != "100%");
        QVERIFY(form_->CBAutoDark.Checked());
        QVERIFY(form_->CBAutosave.Checked());
        QVERIFY(form_->CBSeqNewWindow.Checked());
        // No newwindow(0) is called, so it is sequencer.clear() that has to untick the new-window
        // box.
        QCOMPARE(Run("camera.enabledark(0)\nsequencer.autosave(0)\nsequencer.clear()\ncamera.hidedialog()\n"),
                 std::string());
        QVERIFY(!form_->CBAutoDark.Checked());
        QVERIFY(!form_->CBAutosave.Checked());
        QVERIFY(!form_->CBSeqNewWindow.Checked());
        QVERIFY(!form_->isVisible());
        QCOMPARE(Run("camera.showdialog()\n"), std::string());
        QVERIFY(form_->isVisible());
    }

    void sequencerRowsGoIntoTheSequencerWindow()
    {
        // Rows fill from the top, one per call. The optional fifth argument is the focus, a number
        // or "AF", and both are kept as text; the dark row leaves it out and so has no focus tick.
        QCOMPARE(Run("print sequencer.add(\"dark\", 3, 2, 1)\n"
                     "print sequencer.add(\"light\", 4, 5, 1, 1500)\n"
                     "print sequencer.add(\"r\", 1, 1, 1, \"AF\")\n"
                     "print sequencer.repeat(3)\n"),
                 std::string("True\nTrue\nTrue\nTrue\n"));
        form_ = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        QVERIFY(form_ != nullptr && form_->Sequencer() != nullptr);
        // A reference, so the last check sees the cleared row without fetching the model again.
        const TSequencerModel& model = form_->Sequencer()->Model;
        QVERIFY(model.Rows[0].Ticked && model.Rows[1].Ticked && model.Rows[2].Ticked);
        QCOMPARE(model.FrameTypeName(model.Rows[0].FrameType), std::string("Dark frame"));
        QCOMPARE(model.Rows[0].Count, 3);
        QVERIFY(!model.Rows[0].FocusTicked);
        QCOMPARE(model.Rows[1].FocusText, std::string("1500"));
        QCOMPARE(model.Rows[2].FocusText, std::string("AF"));
        QVERIFY(model.RepeatTicked);
        QCOMPARE(model.RepeatCount, 3);
        QCOMPARE(form_->Sequencer()->CB[0]->Checked(), true);
        QCOMPARE(Run("print sequencer.clear()\n"), std::string("True\n"));
        QVERIFY(!model.Rows[0].Ticked);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestDeviceScriptWindow)
#include "tst_DeviceScriptWindow.moc"
