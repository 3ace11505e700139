/*
 * Runs one-line and two-line scripts against the telescope and switch functions and checks that
 * the device windows follow. Run compiles and executes a source and returns only its error text,
 * so an empty string means no error was reported. The fixture provides the camera window, from
 * which the telescope and switch windows are reached, and the device bridge links the script
 * functions to them. Simulated switch banks and the mount simulator's random source are global, so
 * they are reset around each test.
 */
#include "gui/support/GuiTestMain.h"

#include "gui/support/CameraWindowFixture.h"

#include "app/startup/TDeviceBridge.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TGlobalSwitch.h"
#include "devices/TSwitch.h"
#include "devices/TelescopeSimulator.h"
#include "devicewindows/IDeviceBridge.h"
#include "devicewindows/SwitchRows.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUISwitch.h"
#include "devicewindows/fGUITelescope.h"
#include "script/BuiltinRegistry.h"
#include "script/ScriptOutput.h"
#include "script/TBasicScript.h"
#include "script/TFTelescope.h"
#include "script/fScript.h"
#include "vcl/ControlColors.h"

#include <QtTest>

#include <memory>
#include <string>

using namespace ov;

namespace {

// The observatory functions of scripts reach the device windows through the
// program's device bridge: a switch a script sets is painted in its row.
class TestObservatoryScripts : public QObject
{
    Q_OBJECT

    test::TCameraWindowFixture fixture_;

    // Runs Source to its end; the error text, empty when none.
    static std::string Run(const std::string& source)
    {
        // Printed text is thrown away, because the tests judge by the windows and the error text.
        struct TOutput : IScriptOutput
        {
            void Write(const std::string&) override {}
            std::string Text() override { return {}; }
        } output;
        TBasicScript script;
        if (!script.Compile(source, &output)) return script.GetErrorText();
        // At most 1000 slices are run, so an endless loop cannot hang the test. A script cut off
        // there gives the same empty text as one that ended.
        for (int32_t slice = 0; script.IsRunning() && slice < 1000; ++slice)
            if (!script.RunSlice()) return script.GetErrorText();
        return {};
    }
    static QString RowText(TFormGUISwitch& form, int32_t row)
    {
        return form.LabVs[static_cast<size_t>(row)]->Text();
    }

private slots:
    void init()
    {
        fixture_.Init();
        ResetSimulatedSwitchBanks();
        SetScriptBuiltins(nullptr);
        InstallDeviceBridge();
    }
    void cleanup()
    {
        // The bridge is taken away before the fixture closes the windows it leads to.
        SetDeviceBridge(nullptr);
        fixture_.Cleanup();
        ResetSimulatedSwitchBanks();
        ReleaseTelescopeSimulatorWindow();
        TelSimuRandom() = {};
    }

    // The mount functions reach the camera window's telescope window: its
    // engine, its Stop button and its target list box.
    void theMountFunctionsDriveTheTelescopeWindow()
    {
        GlobalOptions.Telescope.ShowSimulator = false;
        // A constant in place of chance makes the simulated mount behave the same in each run.
        TelSimuRandom() = [] { return 0.5; };
        TFormGUITelescope* telescope = fixture_.Camera->Telescope();
        QVERIFY(telescope != nullptr);
        QCOMPARE(Run("telescope.connect()"), std::string());
        QVERIFY(telescope->Engine().IsConnected());
        QCOMPARE(Run("telescope.pulse(\"W\")"), std::string());
        // The script has already ended here, but the move it started goes on until something stops
        // it.
        QVERIFY(TFTelescope::MoveLeftRunning());
        QCOMPARE(Run("telescope.stop()"), std::string());
        QVERIFY(!TFTelescope::MoveLeftRunning());
        // The list may already hold targets, so the test counts from what is there.
        const int32_t shown = telescope->LBTargets.ItemCount();
        QCOMPARE(Run("telescope.list.add(\"M 31\", 0.7, 41.3, 0)"), std::string());
        QCOMPARE(telescope->LBTargets.ItemCount(), shown + 1);
        // 24 hours is refused and not wrapped round to 0, and the message repeats both coordinates
        // with two decimals.
        QCOMPARE(Run("x = telescope.goto(24, 0)"),
                 std::string("Invalid equatorial coordinates:  24.00  0.00 - Line 1"));
        QCOMPARE(Run("telescope.disconnect()"), std::string());
        QVERIFY(!telescope->Engine().IsConnected());
    }

    // At the program's close the script window stops a move a script left
    // running, before the windows holding the mount go.
    void closingTheProgramStopsAMoveAScriptLeftRunning()
    {
        GlobalOptions.Telescope.ShowSimulator = false;
        TelSimuRandom() = [] { return 0.5; };
        QCOMPARE(Run("telescope.connect()\ntelescope.pulse(\"W\")"), std::string());
        QVERIFY(TFTelescope::MoveLeftRunning());
        // This window is made after the move began and did not run the script itself, so
        // SetClosing has to stop moves it did not start.
        std::unique_ptr<TFormScript> script(vcl::CreateForm<TFormScript>());
        script->SetClosing();
        QVERIFY(!TFTelescope::MoveLeftRunning());
        QCOMPARE(Run("telescope.disconnect()"), std::string());
    }

    // The second box's window shows a value as a switch state: 0.4 is off.
    void aValueSetByAScriptIsPaintedInItsRow()
    {
        // Both windows have to be open first, as the pointers to them are dereferenced just below.
        fixture_.Camera->MenuSwitches1Click();
        fixture_.Camera->MenuSwitches2Click();
        TFormGUISwitch& first = *FormGUISwitch1();
        TFormGUISwitch& second = *FormGUISwitch2();
        QCOMPARE(Run("x = switch.silentconnect()\ny = switch2.silentconnect()"), std::string());
        QVERIFY(GlobalSwitch(1)->IsConnected());
        QVERIFY(GlobalSwitch(2)->IsConnected());

        // The row must not look switched off beforehand, or the check after the call would prove
        // nothing.
        QVERIFY(RowText(second, 5) != QString::fromStdString(SwitchLook(false, true).Text));
        QCOMPARE(Run("x = switch2.setvalue(5, 0.4)"), std::string());
        QCOMPARE(RowText(second, 5), QString::fromStdString(SwitchLook(false, true).Text));
        QCOMPARE(vcl::ControlColor(*second.Shapes[5]), SwitchLook(false, true).Shape);

        // The same 0.4 sent to the first box is painted as a value, by the settings of its row,
        // and not as on or off.
        QCOMPARE(Run("x = switch.setvalue(3, 0.4)"), std::string());
        QCOMPARE(RowText(first, 3), QString::fromStdString(SwitchValueLook(first.Rows[3], 0.4, true).Text));

        // As above, the row must not show the on state before the script sets it.
        QVERIFY(RowText(first, 5) != QString::fromStdString(SwitchLook(true, true).Text));
        QCOMPARE(Run("x = switch.set(5, 1)"), std::string());
        QCOMPARE(RowText(first, 5), QString::fromStdString(SwitchLook(true, true).Text));

        QCOMPARE(Run("switch.disconnect()"), std::string());
        QVERIFY(!GlobalSwitch(1)->IsConnected());
        // The window has to notice a disconnect made by a script and offer Connect again.
        QVERIFY(first.ButConnect.isEnabled());
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestObservatoryScripts)
#include "tst_ObservatoryScripts.moc"
