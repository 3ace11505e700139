// The camera functions over a recording camera window: the star box of the
// guide and focus windows, the autofocus guards, and the option setter
// under the device prefixes.
#include "ScriptHarness.h"
#include "app/commands/TOVMaster.h"
#include "app/headless/HeadlessDesk.h"
#include "base/options/TOVOptions.h"
#include "devices/CameraPluginNames.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TACamera.h"
#include "devices/TGlobalFocuser.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/IFormGUIAutofocus.h"
#include "devicewindows/IFormGUISubGuide.h"
#include "devicewindows/ScriptEvents.h"
#include "devicewindows/TFocusGuide.h"
#include "documents/forms/IFormGUIMain.h"
#include "script/BuiltinRegistry.h"
#include "script/DeviceFamilies.h"
#include "script/GenericSupport.h"
#include "script/ImageScriptSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ov::test {
namespace device_script_star_box_test {

// One recorded request to StartFocusGuide, with a copy of the star record as it was when the call
// returned.
struct TFocusGuideCall
{
    bool Guide = false;
    bool GuideCamera = false;
    bool FromScript = false;
    TFocusStarRecord Star;
};

// A camera window with both simulators connected that records the focus
// and guide requests and answers whether the star was found.
class TStarBoxCameraWindow : public IFormGUIMain
{
public:
    // Both cameras are connected before the window registers itself, so code that finds it through
    // the global pointer finds cameras ready for use.
    TStarBoxCameraWindow()
    {
        Connect(Main, CameraSimulatorFile64, false);
        Connect(Guide, GuiderSimulatorFile64, true);
        SetFormGUIMain(this);
    }
    ~TStarBoxCameraWindow() override
    {
        // Unregisters first, so that nobody can reach the window while its cameras are being
        // disconnected.
        SetFormGUIMain(nullptr);
        Main.Disconnect();
        Guide.Disconnect();
    }

    void EnableFocusOnSelected() override {}
    void ForgetCalibrationImage(TAstroDocument*) override {}
    // Looks at the main camera only; the guide camera has no say in it.
    bool CameraConnected() const override { return Main.CameraOK(); }
    void SaveOptions() override {}
    void SaveBinnings() override {}
    void SaveWindowPositions() override {}
    void Release() override {}
    void SetStatus(const std::string&, bool) override {}
    void ClickScripts() override {}
    TACamera* Camera(bool guide) override { return guide ? &Guide : &Main; }
    void StartFocusGuide(bool guide, bool guideCamera, bool fromScript, TFocusStarRecord* star) override
    {
        ASSERT_NE(star, nullptr);
        // The star record carries data both ways: the caller fills in the box and the position,
        // and Found is the answer it reads back. Found is set before the copy is stored, so the
        // record in Calls has it too.
        star->Found = FindStar;
        Calls.push_back({guide, guideCamera, fromScript, *star});
    }

    void ShowAutofocus() override { SetFormGUIAutofocus(&Autofocus); }

    // The full-frame autofocus window as the window would show it.
    struct TRecordingAutofocus : IFormGUIAutofocus
    {
        ~TRecordingAutofocus() override
        {
            // The check matters when the member is reset with "= {}": the temporary made for that
            // is destroyed at once, and without the check it would unregister the real recorder.
            if (FormGUIAutofocus() == this) SetFormGUIAutofocus(nullptr);
        }
        void ResetStop() override {}
        void CopyBinnings(const std::vector<std::string>&, int32_t) override {}
        void SetParameters(double exposure, int32_t darks, int32_t positions, int32_t step, int32_t binning,
                           bool) override
        {
            // std::to_string writes a double with six decimals, so an exposure of 3 gives a text
            // such as "3.000000 2 9 100 1". The order is exposure, darks, positions, step,
            // binning.
            Parameters = std::to_string(exposure) + " " + std::to_string(darks) + " " +
                         std::to_string(positions) + " " + std::to_string(step) + " " +
                         std::to_string(binning);
        }
        void SetStartPosition(int32_t offset) override { Centre = offset; }
        void Run(bool) override {}
        void RequestAutoStart() override { Armed = true; }

        std::string Parameters;
        // Stays at -1 when no start position is passed, which the test reads as a run without a
        // given centre.
        int32_t Centre = -1;
        bool Armed = false;
    } Autofocus;
    TACamera Main;
    TACamera Guide;
    bool FindStar = true;
    std::vector<TFocusGuideCall> Calls;

private:
    // A separate void function because the ASSERT macros return from the function they stand in
    // and cannot be used in a constructor. A failure leaves only this function, and the
    // constructor goes on.
    static void Connect(TACamera& camera, std::string_view file, bool guide)
    {
        camera.GuideRole = guide;
        ASSERT_TRUE(camera.Connect(file, 0, 906, guide, false));
        camera.ShowDriverDialog(1);
        ASSERT_TRUE(camera.ReadCameraOK());
        camera.SetThreaded(false);
    }
};

class DeviceScriptStarBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetSimuCCDs(1234);
        InitializeCommands();
        // The call gives access to a flag shared by the whole program, so TearDown has to set it
        // back for the tests that follow.
        ScriptRunsHeadless() = true;
        desk.emplace();
        window.emplace();
        SetScriptBuiltins(nullptr);
    }
    void TearDown() override
    {
        // Takes things down in reverse order: the window leaves before the desk it was made after,
        // and the facades are reset when neither is there any more.
        window.reset();
        desk.reset();
        ResetObservatoryFacades();
        ScriptRunsHeadless() = false;
        FinalizeCommands();
        // Tests here change saved options, for example the guide flips, and later tests must not
        // see that.
        ResetGlobalOptions();
        ResetSimuCCDs(0);
    }
    // Runs Source with the program's built-ins.
    std::string Run(const std::string& source)
    {
        SetScriptBuiltins(nullptr);
        return runner.Run(source);
    }

    TScriptRunner runner;
    std::optional<THeadlessDesk> desk;
    std::optional<TStarBoxCameraWindow> window;
};

TEST_F(DeviceScriptStarBox, TheArgumentsGiveTheStarBox)
{
    const struct
    {
        const char* Call;
        // The first argument is the full box size. Its fraction is dropped and it is then halved
        // towards zero: 31.9 becomes 31 and then 15, and -31 becomes -15. Without an argument the
        // half size is 11.
        int32_t HalfBox;
        // The number of arguments decides what the second one means. With two or four it is the
        // scale, as in (20, 2.5); with three it is the X position, and the scale stays at 1.
        double Scale;
        // A value of -1 here and in the fields below means that the script did not give it.
        double Saturation;
        double Exposure;
        // Positions are rounded to the nearest integer and halves go to the even one: 102.5 gives
        // 102, while 201.5 gives 202.
        int32_t X;
        int32_t Y;
    } cases[] = {
        {"camera.startautoguide()", 11, 1.0, -1.0, -1.0, -1, -1},
        {"camera.startautoguide(30)", 15, 1.0, -1.0, -1.0, -1, -1},
        {"camera.startautoguide(31)", 15, 1.0, -1.0, -1.0, -1, -1},
        {"camera.startautoguide(31.9)", 15, 1.0, -1.0, -1.0, -1, -1},
        {"camera.startautoguide(-31)", -15, 1.0, -1.0, -1.0, -1, -1},
        {"guider.startautoguide(20, 2.5)", 10, 2.5, -1.0, -1.0, -1, -1},
        {"camera.startautoguide(20, 100.4, 200.6)", 10, 1.0, -1.0, -1.0, 100, 201},
        {"camera.startautoguide(20, 102.5, 201.5)", 10, 1.0, -1.0, -1.0, 102, 202},
        {"camera.startautoguide(20, 2, 50000, 3)", 10, 2.0, 50000.0, 3.0, -1, -1},
    };
    for (const auto& c : cases) {
        // The window lives through all cases, so the record is emptied to let each case count its
        // own single call.
        window->Calls.clear();
        EXPECT_EQ(Run(std::string("print ") + c.Call), "True") << c.Call;
        EXPECT_EQ(runner.Error, "") << c.Call;
        ASSERT_EQ(window->Calls.size(), 1u) << c.Call;
        const TFocusGuideCall& call = window->Calls[0];
        EXPECT_TRUE(call.Guide && call.GuideCamera && call.FromScript) << c.Call;
        EXPECT_EQ(call.Star.HalfSize, c.HalfBox) << c.Call;
        EXPECT_EQ(call.Star.SearchLevel, c.Scale) << c.Call;
        EXPECT_EQ(call.Star.SaturationLevel, c.Saturation) << c.Call;
        EXPECT_EQ(call.Star.Exposure, c.Exposure) << c.Call;
        EXPECT_EQ(call.Star.StarX, c.X) << c.Call;
        EXPECT_EQ(call.Star.StarY, c.Y) << c.Call;
    }
    window->Calls.clear();
    // Five arguments fit none of the accepted forms, and the script stops before the window is
    // asked for anything.
    Run("camera.startautoguide(1, 2, 3, 4, 5)");
    EXPECT_EQ(runner.Error, "Wrong function parameters - Line 1");
    EXPECT_TRUE(window->Calls.empty());
}

TEST_F(DeviceScriptStarBox, NoStarFoundAnswersFalseAndTheScriptGoesOn)
{
    // A star that is not found is an ordinary answer: no error is raised and the next line runs.
    window->FindStar = false;
    EXPECT_EQ(Run("print camera.startautoguide(30)\nprint \"on\""), "False\non");
    EXPECT_EQ(runner.Error, "");
}

TEST_F(DeviceScriptStarBox, AutofocusNeedsTheFocuserAndAnImageAndThenWaits)
{
    // The guards come in a fixed order: the focuser is asked for first, and the missing image is
    // reported only after it is connected.
    Run("camera.autofocus(30)");
    EXPECT_EQ(runner.Error, "Focuser is not connected - Line 1");
    // The facades have to exist before GlobalFocuser(1) can be used; TearDown resets them.
    CreateObservatoryFacades();
    ASSERT_TRUE(GlobalFocuser(1)->Connect(0, true, true));
    Run("focuser.autofocus(30)");
    EXPECT_EQ(runner.Error, "No images found - Line 1");
    EXPECT_TRUE(window->Calls.empty());

    // With an image in place the call goes through, and the script stays in its autofocus wait,
    // since nothing here ends the focus run.
    Run("image.create(64, 64, 0)\nfocuser.autofocus(30, 200, 300)\nprint \"after\"");
    EXPECT_EQ(runner.Error, "");
    EXPECT_EQ(runner.Script.GetState(), kScriptStateWaitsAutofocus);
    ASSERT_EQ(window->Calls.size(), 1u);
    EXPECT_FALSE(window->Calls[0].Guide);
    EXPECT_FALSE(window->Calls[0].GuideCamera);
    EXPECT_EQ(window->Calls[0].Star.StarX, 200);
    EXPECT_EQ(window->Calls[0].Star.StarY, 300);

    // Without a star there is nothing to wait for, so the call answers False and the script
    // reaches its last line.
    window->FindStar = false;
    EXPECT_EQ(Run("image.create(64, 64, 0)\nprint camera.autofocus()\nprint \"on\""), "False\non");
}

TEST_F(DeviceScriptStarBox, FullFrameAutofocusArgumentsAndCodes)
{
    CreateObservatoryFacades();
    ASSERT_TRUE(GlobalFocuser(1)->Connect(0, true, true));
    const TAutofocusOptions& o = GlobalOptions.Autofocus;
    // Builds the text the recorder would write when everything but the exposure comes from the
    // saved options, so the test does not depend on their values.
    const auto fromOptions = [&](double exposure) {
        return std::to_string(exposure) + " " + std::to_string(o.DarkFrames) + " " +
               std::to_string(o.Positions) + " " + std::to_string(o.Step) + " " +
               std::to_string(o.BinningIndex);
    };
    // A single argument is an exposure up to some limit: 299.4 is taken as it is, while 400 and
    // 99999 fall back to the exposure in the options. 99002500 also names a centre, 2500, and
    // gotoabsolute handles such a code in the same way.
    const struct
    {
        const char* Call;
        // The number of positions is made odd so that there is a middle one: 8 becomes 9, 4
        // becomes 5 and 21 stays, while 3 and 22 are refused. The step is rounded, 100.6 to 101.
        // The binning is passed on as an index from zero, so 1 to 16 arrive as 0 to 15.
        std::string Parameters;
        int32_t Centre;
        const char* Error;
    } cases[] = {
        {"camera.fullframeautofocus(3)", fromOptions(3.0), -1, ""},
        {"camera.fullframeautofocus(299.4)", fromOptions(299.4), -1, ""},
        {"camera.fullframeautofocus(400)", fromOptions(o.Exposure), -1, ""},
        {"camera.fullframeautofocus(99999)", fromOptions(o.Exposure), -1, ""},
        {"camera.fullframeautofocus(99002500)", fromOptions(o.Exposure), 2500, ""},
        {"focuser.gotoabsolute(99001500)", fromOptions(o.Exposure), 1500, ""},
        {"camera.fullframeautofocus(3, 2, 8, 100, 2)", "3.000000 2 9 100 1", -1, ""},
        {"camera.fullframeautofocus(3, 2, 4, 100.6, 16)", "3.000000 2 5 101 15", -1, ""},
        {"camera.fullframeautofocus(3, 0, 21, 1, 1)", "3.000000 0 21 1 0", -1, ""},
        {"camera.fullframeautofocus(3, 51, 7, 100, 2)", "", -1, "Fullframe autofocus bad parameters"},
        {"camera.fullframeautofocus(3, 0, 22, 100, 2)", "", -1, "Fullframe autofocus bad parameters"},
        {"camera.fullframeautofocus(3, 0, 3, 100, 2)", "", -1, "Fullframe autofocus bad parameters"},
        {"camera.fullframeautofocus(3, 0, 7, 0, 2)", "", -1, "Fullframe autofocus bad parameters"},
        {"camera.fullframeautofocus(3, 0, 7, 100, 0)", "", -1, "Fullframe autofocus bad parameters"},
        {"camera.fullframeautofocus(3, 0, 7, 100, 17)", "", -1, "Fullframe autofocus bad parameters"},
        {"camera.fullframeautofocus(3, 0, 7)", "", -1, "Wrong function parameters"},
    };
    for (const auto& c : cases) {
        // Clears what the last case recorded. The object keeps its address, so a registration made
        // earlier stays valid.
        window->Autofocus = {};
        Run(c.Call);
        // An empty Error marks a case that has to succeed; its first character is then zero, and
        // no line number is added.
        EXPECT_EQ(runner.Error, *c.Error ? std::string(c.Error) + " - Line 1" : "") << c.Call;
        EXPECT_EQ(window->Autofocus.Parameters, c.Parameters) << c.Call;
        EXPECT_EQ(window->Autofocus.Centre, c.Centre) << c.Call;
        EXPECT_EQ(window->Autofocus.Armed, *c.Error == 0) << c.Call;
        // A refused call ends the script in state 0, while an accepted one leaves it waiting for a
        // run that the recorder never carries out.
        EXPECT_EQ(runner.Script.GetState(), *c.Error ? 0 : kScriptStateWaitsAutofocus) << c.Call;
    }
}

// The subframe guide window while it is shown: what scripts ask of it.
class TRecordingGuideWindow : public IFormGUISubGuide
{
public:
    // Marks itself open and registers itself, as the guider functions look for a guide window that
    // is both there and open.
    TRecordingGuideWindow()
    {
        WindowOpen = true;
        SetFormGUISubGuide(this);
    }
    ~TRecordingGuideWindow() override { SetFormGUISubGuide(nullptr); }
    void SetCameraMode(int32_t, int32_t, double, double, double, double, int32_t, const TBWImage*) override {}
    int32_t GuideState() const override { return 2; }
    void Tick() override {}
    void CancelPending() override {}
    void DisableAxes() override { Calls.push_back("axes off"); }
    void Dither(double dx, double dy) override
    {
        Calls.push_back("dither " + std::to_string(dx) + " " + std::to_string(dy));
    }
    std::vector<std::string> GuideLogText() const override { return {"line 1", "line 2"}; }
    void ClearGraph() override { Calls.push_back("clear"); }
    void ShowFlips() override { Calls.push_back("flips"); }
    void CloseWindow() override
    {
        Calls.push_back("close");
        // Closing only clears the flag. The window stays registered until its destructor runs, so
        // a later call finds it closed, not missing.
        WindowOpen = false;
    }

    std::vector<std::string> Calls;
};

TEST_F(DeviceScriptStarBox, GuiderFunctionsReachTheShownSubframeGuideWindow)
{
    TRecordingGuideWindow guide;
    // Each line of the guide log ends with CR LF, the last one included.
    EXPECT_EQ(Run("print guidelog.text()\n"
                  "guider.stop()\n"
                  "guider.movereference(3, -4)\n"
                  "guidelog.clear()\n"
                  "guider.flipimagesx(1)\n"
                  "guider.flipimagesy(0)\n"
                  "guider.close()\n"),
              "line 1\r\nline 2\r\n");
    EXPECT_EQ(runner.Error, "");
    // guider.stop() gives the first "axes off". guider.close() gives two entries, because it
    // switches the axes off before it closes the window.
    EXPECT_EQ(guide.Calls, (std::vector<std::string>{"axes off", "dither 3.000000 -4.000000", "clear",
                                                     "flips", "flips", "axes off", "close"}));
    // The flips are kept in the options, 1 as true and 0 as false; the window is only told to show
    // them again.
    EXPECT_TRUE(GlobalOptions.Guide.FlipH);
    EXPECT_FALSE(GlobalOptions.Guide.FlipV);
    // Closed: nothing to stop any more.
    Run("guider.stop()");
    EXPECT_EQ(runner.Error, "Wrong function parameters - Line 1");
}

TEST_F(DeviceScriptStarBox, WaitStarSetsTheGuideWindowsPauseDeadline)
{
    TRecordingGuideWindow guide;
    // Starts from a value other than 0, so the check below can see that waitstar clears it.
    guide.Settled = 2;
    Run("guider.waitstar(2.5)\nprint \"after\"");
    EXPECT_EQ(runner.Error, "");
    EXPECT_EQ(runner.Script.GetState(), kScriptStateWaitsGuider);
    // Seconds become milliseconds, 2.5 to 2500, counted from a clock that has not moved since the
    // call.
    EXPECT_EQ(guide.SettleDeadline, runner.Clock.MsClock() + 2500.0);
    EXPECT_EQ(guide.Settled, 0);
    // Unlike guider.close(), this closes the window without switching the axes off first, so
    // "close" is the only entry.
    Run("camera.stopautoguide()");
    EXPECT_EQ(guide.Calls, (std::vector<std::string>{"close"}));
}

// "camera.setoption" and "guider.setoption" are the general option setter.
std::vector<std::string> gSetOptions;

// Stores a text value as it is but only the word "number" for a numeric one, which is enough to
// tell the two argument forms apart.
void FnRecordSetOption(TFuncParams& p)
{
    gSetOptions.push_back(p.TextUtf8(0) + "=" + (p.Args[1]->Tag == vtString ? p.TextUtf8(1) : "number"));
    SetBool(p, true);
}

// The two forms take a text name followed by either a text or a number.
const TBuiltinRow kSetOptionRows[] = {{"setoption", FnRecordSetOption, "ss|sn"}};
const TBuiltinFamily kSetOptionFamily{"options", bsGeneral, kSetOptionRows};

TEST_F(DeviceScriptStarBox, TheDeviceOptionSettersAreTheGeneralOne)
{
    // A registry with just the camera family and the recording one, so a call that arrives in
    // gSetOptions must have gone from the device name to the general setter.
    const TBuiltinFamily* const families[] = {&kCameraFunctions, &kSetOptionFamily};
    TBuiltinRegistry registry(families);
    gSetOptions.clear();
    SetScriptBuiltins(&registry);
    // Goes to the runner directly, because the fixture's Run would put the program's built-ins
    // back in place of this registry.
    EXPECT_EQ(runner.Run("print camera.setoption(\"guidera\", \"0\")\nprint guider.setoption(\"flip\", 1)"),
              "True\nTrue");
    EXPECT_EQ(runner.Error, "");
    EXPECT_EQ(gSetOptions, (std::vector<std::string>{"guidera=0", "flip=number"}));
    // The name has to be a text, so a number in its place is refused.
    runner.Run("camera.setoption(1, 2)");
    EXPECT_EQ(runner.Error, "Wrong function parameters - Line 1");
    // The registry is a local object, so it has to be taken out of use before the test returns and
    // destroys it.
    SetScriptBuiltins(nullptr);
}

} // namespace device_script_star_box_test
} // namespace ov::test
