/*
 * Checks how the exposure engine works with the focusers: temperature compensation driven by its
 * ticks, and the wait for a moving focuser 1 before an exposure. Camera and focusers are
 * simulators that read one hand-moved clock, so positions and waits come out as exact numbers.
 * Each status the engine reports is stored, and the tests count the waiting texts among them.
 * SetUp installs clock and boxes before it creates the facades and connects the camera and focuser
 * 1; TearDown disconnects the camera first and removes the clock last.
 */
#include "devicewindows/TExposureEngine.h"

#include "base/options/TDebugOptions.h"
#include "base/options/TOVOptions.h"
#include "core/devices/DeviceLogTestSupport.h"
#include "devices/CameraPluginNames.h"
#include "devices/ObservatoryFacades.h"
#include "devices/TACamera.h"
#include "devices/TGlobalFocuser.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/ICameraDocuments.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ov {
namespace exposure_engine_focuser_test {

// Documents that are only kept.
class TKeptDocuments : public ICameraDocuments
{
public:
    TAstroDocument* ActiveDocument() override { return nullptr; }
    TAstroDocument* ShowInNewWindow(std::unique_ptr<TAstroDocument> document, int32_t, bool) override
    {
        Kept.push_back(std::move(document));
        // The pointer stays valid while Kept grows, since growing moves the owning pointers and
        // not the documents themselves.
        return Kept.back().get();
    }
    void BringToFront(TAstroDocument*) override {}
    int32_t SaveFits(const std::string&, bool, TAstroDocument*) override { return 0; }
    void MarkSaturatedStars(TAstroDocument*) override {}
    int32_t AvailVirtualMB() override { return 100000; }

    std::vector<std::unique_ptr<TAstroDocument>> Kept;
};

// The camera window's engine with the simulator camera and the set of
// facades, focuser 1 on its simulator.
class ExposureEngineFocusers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        platform::SetClock(&clock);
        vcl::SetUiServices(&ui);
        ResetSimuCCDs(1234);
        SimuCamera().Debug = &debug;
        ResetObservatoryFacades();
        CreateObservatoryFacades();
        ASSERT_TRUE(camera.Connect(CameraSimulatorFile64, 0, 906, false, false));
        camera.ShowDriverDialog(1);
        ASSERT_TRUE(camera.ReadCameraOK());
        camera.SetThreaded(false);
        engine.Panel.ExposureSeconds = 1.0;
        engine.Panel.SubW = 10.0;
        engine.Panel.SubH = 10.0;
        // StatusText is overwritten by the next status, so every reported text is copied here for
        // later counting.
        engine.OnStatus = [this] { statuses.push_back(engine.StatusText); };
        ASSERT_TRUE(GlobalFocuser(1)->Connect(0, true, true));
    }
    void TearDown() override
    {
        camera.Disconnect();
        ResetObservatoryFacades();
        ResetSimuCCDs(0);
        ResetGlobalOptions();
        vcl::SetUiServices(nullptr);
        platform::SetClock(nullptr);
    }
    // Ticks every 150 ms for Ms.
    void TickFor(uint32_t ms)
    {
        // The clock moves before each tick, and a started step counts in full: 29000 ms become 194
        // ticks or 29100 ms, and 1500 ms become 10 ticks.
        for (uint32_t t = 0; t < ms; t += 150) {
            clock.AdvanceMs(150);
            engine.Tick();
        }
    }
    int32_t FocuserWaits() const
    {
        return static_cast<int32_t>(std::count_if(statuses.begin(), statuses.end(), [](const std::string& s) {
            // Finding the text at position 0 makes this a prefix test, so any number of dots
            // counts.
            return s.rfind("Waiting for focuser ", 0) == 0;
        }));
    }

    platform::TManualClock clock{100000};
    vcl::TRecordingUiServices ui;
    test::TDeviceLogCapture log;
    TDebugOptions debug;
    TACamera camera;
    TACamera guide;
    TKeptDocuments documents;
    TExposureEngine engine{camera, guide, documents};
    std::vector<std::string> statuses;
};

TEST_F(ExposureEngineFocusers, TheTickCompensatesEachFocuserThatHasItOn)
{
    GlobalOptions.Focuser.TempCompSlope = 100.0;
    GlobalOptions.Focuser.TempCompThreshold = 0.5;
    GlobalOptions.Debug.FocuserTemperature = 12.0;
    TGlobalFocuser& first = *GlobalFocuser(1);
    TGlobalFocuser& second = *GlobalFocuser(2);
    ASSERT_TRUE(second.Connect(0, true, true));
    // Compensation is switched on at 12 degrees and the temperature drops afterwards, so the later
    // correction covers the difference of 2 degrees.
    first.SetSoftwareTempComp(true);
    GlobalOptions.Debug.FocuserTemperature = 10.0;
    // These ticks end 29.1 s after the start and the next ones at 30.6 s, which puts the
    // compensation, due after 30 s, between the two checks.
    TickFor(29000);
    EXPECT_EQ(first.GetPosition(), 10000);
    TickFor(1500);
    // About 2 degrees colder at 100 steps a degree.
    EXPECT_GE(first.LastCompensationSteps, -210);
    EXPECT_LE(first.LastCompensationSteps, -190);
    // The move needs time on the clock: at 2.4 ms a step, 200 steps take about half a second.
    clock.AdvanceMs(10000);
    EXPECT_EQ(first.GetPosition(), 10000 + first.LastCompensationSteps);
    // The second focuser has its compensation off.
    EXPECT_EQ(second.GetPosition(), 10000);
    EXPECT_EQ(second.LastCompensationSteps, 0);
}

TEST_F(ExposureEngineFocusers, NoCompensationWhileTheCameraExposes)
{
    GlobalOptions.Focuser.TempCompSlope = 100.0;
    GlobalOptions.Debug.FocuserTemperature = 12.0;
    TGlobalFocuser& focuser = *GlobalFocuser(1);
    focuser.SetSoftwareTempComp(true);
    GlobalOptions.Debug.FocuserTemperature = 10.0;
    // The engine is not ticked during these 30 s, so a compensation is already due when the
    // exposure begins. The 60 s exposure then covers all the ticks below.
    clock.AdvanceMs(30000);
    engine.Panel.ExposureSeconds = 60.0;
    ASSERT_TRUE(engine.StartExposureStep(false, false));
    TickFor(3000);
    EXPECT_EQ(focuser.LastCompensationSteps, 0);
    EXPECT_EQ(focuser.GetPosition(), 10000);
}

TEST_F(ExposureEngineFocusers, AStartWaitsForFocuser1WithProgressDots)
{
    GlobalFocuser(1)->GotoAbsolute(12000);
    // The test does not move the clock here; the start itself passes the time while it waits, and
    // returns once the focuser stands still.
    ASSERT_TRUE(engine.StartExposureStep(false, false));
    // 4800 ms of moving: eight waits of 600 ms.
    EXPECT_EQ(FocuserWaits(), 8);
    const std::vector<std::string> first(statuses.begin(), statuses.begin() + 4);
    EXPECT_EQ(first, (std::vector<std::string>{"Waiting for focuser ..", "Waiting for focuser ...",
                                               "Waiting for focuser ..", "Waiting for focuser ."}));
    EXPECT_EQ(engine.StatusText, "Exposure ... ");
    EXPECT_FALSE(GlobalFocuser(1)->IsMoving());
}

TEST_F(ExposureEngineFocusers, TheWaitEndsAfter18SecondsAndTheExposureStarts)
{
    // 10000 steps take 24 s.
    GlobalFocuser(1)->GotoAbsolute(20000);
    ASSERT_TRUE(engine.StartExposureStep(false, false));
    // 30 waits of 600 ms are 18 s, which leaves about 6 s of the move to go.
    EXPECT_EQ(FocuserWaits(), 30);
    EXPECT_TRUE(GlobalFocuser(1)->IsMoving());
    EXPECT_TRUE(camera.IsExposureBusy());
}

TEST_F(ExposureEngineFocusers, NoWaitForFocuser2)
{
    ASSERT_TRUE(GlobalFocuser(2)->Connect(0, true, true));
    // 5000 steps take 12 s, so a wait for this focuser would show up as 20 texts.
    GlobalFocuser(2)->GotoAbsolute(15000);
    ASSERT_TRUE(engine.StartExposureStep(false, false));
    EXPECT_EQ(FocuserWaits(), 0);
}

TEST_F(ExposureEngineFocusers, NoWaitWithoutTheFacades)
{
    GlobalFocuser(1)->GotoAbsolute(15000);
    // The move is still running when the facades go away, so only their absence can explain a
    // start without a wait.
    FreeObservatoryFacades();
    ASSERT_TRUE(engine.StartExposureStep(false, false));
    EXPECT_EQ(FocuserWaits(), 0);
}

} // namespace exposure_engine_focuser_test
} // namespace ov
