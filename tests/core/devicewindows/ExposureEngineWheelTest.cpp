/*
 * Checks how the exposure engine behaves while a filter wheel turns: what its tick shows, how long
 * an exposure waits and when the wait ends. The fixture connects a simulated camera and a
 * simulated wheel, hangs the wheel on the engine and collects the status texts reported through
 * OnStatus. Engine, wheel and test share one manual clock, so a three second move costs no real
 * time and elapsed milliseconds can be compared exactly. The tests start a move with GotoFilter,
 * then tick or wait, and read the status, the collected texts or the clock.
 */
#include "devicewindows/TExposureEngine.h"

#include "base/options/TOVOptions.h"
#include "devices/CameraPluginNames.h"
#include "devices/TACamera.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/ICameraDocuments.h"
#include "devicewindows/TFilterWheelControl.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

namespace ov::test::exposure_engine_wheel {

// Keeps shown documents alive without opening windows; the last one shown counts as the active
// document, and there is none before the first.
class TKeptDocuments : public ICameraDocuments
{
public:
    TAstroDocument* ActiveDocument() override { return Shown.empty() ? nullptr : Shown.back().get(); }
    TAstroDocument* ShowInNewWindow(std::unique_ptr<TAstroDocument> document, int32_t, bool) override
    {
        Shown.push_back(std::move(document));
        return Shown.back().get();
    }
    void BringToFront(TAstroDocument*) override {}
    int32_t SaveFits(const std::string&, bool, TAstroDocument*) override { return 0; }
    void MarkSaturatedStars(TAstroDocument*) override {}
    int32_t AvailVirtualMB() override { return 100000; }

    std::vector<std::unique_ptr<TAstroDocument>> Shown;
};

// The engine with the simulated camera and the simulated wheel, whose moves
// take their move time on the virtual clock.
class ExposureEngineWheel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clock and UI services are process-wide pointers to members of this fixture. They go in
        // before the devices that use them, and TearDown resets both before the members are
        // destroyed.
        platform::SetClock(&clock_);
        vcl::SetUiServices(&ui_);
        ResetSimuCCDs(5);
        ASSERT_TRUE(camera_.Connect(CameraSimulatorFile64, 0, 906, false, false));
        camera_.ShowDriverDialog(1);
        ASSERT_TRUE(camera_.ReadCameraOK());
        camera_.SetThreaded(false);
        wheel_.LoadSettings(GlobalOptions.FilterWheel);
        wheel_.Model = FilterWheelModelSimulator;
        ASSERT_TRUE(wheel_.Connect(false));
        wheel_.MoveTime = 3.0;
        // The driver has a move time of its own; OptionsEdited passes the new value to the one
        // already connected.
        wheel_.OptionsEdited();
        engine_.Wheel = &wheel_;
        engine_.Panel.ExposureSeconds = 0.5;
        engine_.Panel.SubW = 10.0;
        engine_.Panel.SubH = 10.0;
        engine_.OnStatus = [this] { statuses_.push_back(engine_.StatusText); };
    }
    void TearDown() override
    {
        wheel_.DisconnectIfConnected();
        camera_.Disconnect();
        ResetSimuCCDs(0);
        ResetGlobalOptions();
        vcl::SetUiServices(nullptr);
        platform::SetClock(nullptr);
    }
    void Tick()
    {
        // At 150 ms a tick, the first tick after the start of a 3000 ms move still finds the wheel
        // turning.
        clock_.AdvanceMs(150);
        engine_.Tick();
    }

    platform::TManualClock clock_{200000};
    vcl::TRecordingUiServices ui_;
    TACamera camera_;
    TACamera guide_;
    TKeptDocuments documents_;
    TFilterWheelControl wheel_;
    TExposureEngine engine_{camera_, guide_, documents_};
    std::vector<std::string> statuses_;
};

TEST_F(ExposureEngineWheel, TheTickShowsAMoveUntilTheWheelStops)
{
    wheel_.GotoFilter(2);
    ASSERT_TRUE(wheel_.Moved);
    Tick();
    EXPECT_EQ(engine_.StatusText, "Filter wheel moving ...");
    // By the next tick 150 + 3000 + 150 = 3300 ms have passed, more than the move takes, so that
    // tick clears both the text and Moved.
    clock_.AdvanceMs(3000);
    Tick();
    EXPECT_EQ(engine_.StatusText, "");
    EXPECT_FALSE(wheel_.Moved);
    // Nothing more until the next move.
    engine_.SetStatus("other", false);
    Tick();
    EXPECT_EQ(engine_.StatusText, "other");
}

TEST_F(ExposureEngineWheel, DuringASequenceAMoveIsNotShown)
{
    engine_.Sequence.Start();
    engine_.Sequence.SetRange(1, 2, true);
    engine_.Sequence.AddStep(TASequenceItem(), 2);
    ASSERT_TRUE(engine_.Sequence.IsActive());
    engine_.SetStatus("frame", false);
    // Moved is still set after the tick below: during a sequence the tick neither shows the move
    // nor uses up the flag.
    wheel_.GotoFilter(3);
    Tick();
    EXPECT_EQ(engine_.StatusText, "frame");
    EXPECT_TRUE(wheel_.Moved);
}

TEST_F(ExposureEngineWheel, AnExposureWaitsForTheWheelWithProgressDots)
{
    wheel_.GotoFilter(4);
    const double before = platform::MsClock();
    ASSERT_TRUE(engine_.StartExposureStep(false, false));
    // Three seconds of move: five looks of 600 ms, then the wheel stands.
    const std::vector<std::string> expected = {"Waiting for filter wheel ..", "Waiting for filter wheel ...",
                                               "Waiting for filter wheel ..", "Waiting for filter wheel .",
                                               "Waiting for filter wheel ..", "Exposure ... "};
    EXPECT_EQ(statuses_, expected);
    EXPECT_NEAR(platform::MsClock() - before, 3000.0, 1.0);
    EXPECT_FALSE(wheel_.IsMoving());
}

TEST_F(ExposureEngineWheel, TheWaitGivesUpAfterThirtyLooks)
{
    wheel_.MoveTime = 60.0;
    wheel_.OptionsEdited();
    wheel_.GotoFilter(5);
    const double before = platform::MsClock();
    // 30 looks of 600 ms make 18000 ms, short of the 60 s move, so the wheel is still turning when
    // the wait returns.
    engine_.WaitForFilterWheel();
    EXPECT_EQ(statuses_.size(), 30u);
    EXPECT_DOUBLE_EQ(platform::MsClock() - before, 18000.0);
    EXPECT_TRUE(wheel_.IsMoving());
}

TEST_F(ExposureEngineWheel, AStandingOrMissingWheelCostsNoTime)
{
    const double before = platform::MsClock();
    // First a connected wheel that stands still, then no wheel at all: neither moves the clock or
    // reports a status.
    engine_.WaitForFilterWheel();
    engine_.Wheel = nullptr;
    engine_.WaitForFilterWheel();
    engine_.FilterWheelTick();
    EXPECT_TRUE(statuses_.empty());
    EXPECT_EQ(platform::MsClock(), before);
}

} // namespace ov::test::exposure_engine_wheel
