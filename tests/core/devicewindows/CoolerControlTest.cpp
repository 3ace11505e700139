/*
 * Drives the cooler control against a simulated camera, a hand-moved clock and recorded message
 * boxes, and checks single set points and timed ramps. A command opens a box whose answer the test
 * may queue beforehand; an accepted value goes through the camera's queue to the simulator and is
 * reported as a status text. A ramp advances when the test calls Tick, so simulated minutes pass
 * by moving the clock between ticks. Clock and box recorder are installed as globals in SetUp and
 * taken out in TearDown, after the camera has disconnected.
 */
#include "devicewindows/TCoolerControl.h"

#include "base/options/TOVOptions.h"
#include "devices/CameraPluginNames.h"
#include "devices/TACamera.h"
#include "devices/TSimuCCD.h"
#include "platform/Clock.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ov::test::cooler_control {

class CoolerControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::SetClock(&clock_);
        vcl::SetUiServices(&ui_);
        ResetSimuCCDs(99);
        cooler_.OnStatus = [this](const std::string& text) { statuses_.push_back(text); };
        cooler_.OnChanged = [this] { ++changes_; };
    }
    void TearDown() override
    {
        camera_.Disconnect();
        ResetSimuCCDs(0);
        ResetGlobalOptions();
        vcl::SetUiServices(nullptr);
        platform::SetClock(nullptr);
    }
    void Connect()
    {
        ASSERT_TRUE(camera_.Connect(CameraSimulatorFile64, 0, 906, false, false));
        camera_.ShowDriverDialog(1);
        ASSERT_TRUE(camera_.ReadCameraOK());
        camera_.SetThreaded(false);
    }
    // The set point the simulated cooler was last given, degrees.
    double SentSetpoint()
    {
        // The set point travels through the camera's queue, so the queue is waited for before the
        // simulator is read. The simulator counts in thousandths of a degree: 20000 reads as 20.0.
        camera_.WaitQueue();
        return SimuCamera().Setpoint / 1000.0;
    }

    platform::TManualClock clock_{100000};
    vcl::TRecordingUiServices ui_;
    TACamera camera_;
    TCoolerControl cooler_{camera_};
    std::vector<std::string> statuses_;
    int32_t changes_ = 0;
};

TEST_F(CoolerControl, WithoutACameraTheUserIsWarnedAndARampStops)
{
    // Starting the ramp directly bypasses StartRamp, so one is running although no camera is
    // connected.
    StartCoolerRamp(cooler_.Ramp, 0.0, -10.0, 5.0);
    cooler_.SendSingle(-5.0);
    cooler_.StartRamp(-10.0, 5);
    ASSERT_EQ(ui_.Boxes.size(), 2u);
    for (const auto& box : ui_.Boxes) {
        EXPECT_EQ(box.Caption, "Camera");
        EXPECT_EQ(box.Text, "Camera is not connected.");
    }
    EXPECT_FALSE(cooler_.RampRunning());
    EXPECT_TRUE(statuses_.empty());
}

TEST_F(CoolerControl, ASingleSetpointIsSentOnlyWhenConfirmedAndEndsARamp)
{
    Connect();
    SimuCamera().Setpoint = 20000;
    ui_.Answers.push_back(vcl::IDCANCEL);
    cooler_.SendSingle(-5.0);
    EXPECT_EQ(SentSetpoint(), 20.0);
    EXPECT_TRUE(statuses_.empty());

    // No answer is queued for the call below, and the recorder then lets its box through as
    // confirmed.
    StartCoolerRamp(cooler_.Ramp, 0.0, -10.0, 5.0);
    cooler_.SendSingle(-5.0);
    ASSERT_EQ(ui_.Boxes.size(), 2u);
    EXPECT_EQ(ui_.Boxes[1].Caption, "Please confirm");
    EXPECT_EQ(ui_.Boxes[1].Text, " Setpoint temperature = -5.0\xC2\xB0");
    EXPECT_EQ(SentSetpoint(), -5.0);
    EXPECT_EQ(statuses_, (std::vector<std::string>{"Setpoint = -5.0\xC2\xB0"}));
    EXPECT_FALSE(cooler_.RampRunning());
    EXPECT_EQ(cooler_.GaugePosition, 0);
}

TEST_F(CoolerControl, ARampFromTenToMinusTenOverFiveMinutesStepsEvery15Seconds)
{
    Connect();
    SimuCamera().Temperature = 10000;
    SimuCamera().Setpoint = 10000;
    // 20 degrees in 300 s at one step per 15 s make 20 steps of 1 degree: 9.0 first, 0.0 as the
    // tenth and -10.0 last.
    cooler_.StartRamp(-10.0, 5);
    ASSERT_EQ(ui_.Boxes.size(), 1u);
    EXPECT_EQ(ui_.Boxes[0].Caption, "Cooling ramp. Please confirm");
    EXPECT_NE(ui_.Boxes[0].Text.find("Current temperature = 10.0"), std::string::npos);
    ASSERT_TRUE(cooler_.RampRunning());
    EXPECT_FALSE(cooler_.Warming);
    EXPECT_EQ(cooler_.GaugePosition, 1);

    std::vector<double> setpoints;
    std::vector<double> times;
    // Six minutes of 150 ms ticks.
    for (int32_t tick = 0; tick < 2400; ++tick) {
        // A tick that adds a status has sent a set point. The loop outlasts the ramp by a minute,
        // so a step too many would show.
        const size_t before = statuses_.size();
        cooler_.Tick(true);
        if (statuses_.size() > before) {
            setpoints.push_back(SentSetpoint());
            times.push_back(platform::MsClock());
        }
        clock_.AdvanceMs(150);
    }
    ASSERT_EQ(setpoints.size(), 20u);
    EXPECT_DOUBLE_EQ(setpoints.front(), 9.0);
    EXPECT_DOUBLE_EQ(setpoints[9], 0.0);
    EXPECT_DOUBLE_EQ(setpoints.back(), -10.0);
    // Steps can only fall on ticks, hence the tolerance of one tick.
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[i - 1], 15000.0, 150.0) << i;
    EXPECT_EQ(statuses_.back(), "Setpoint = -10.0\xC2\xB0");
    // The finished ramp stopped by itself.
    EXPECT_FALSE(cooler_.RampRunning());
    EXPECT_EQ(cooler_.GaugePosition, 0);
}

TEST_F(CoolerControl, ARampWaitsForAVisibleWindowAndAnIdleCamera)
{
    Connect();
    ui_.Answers.push_back(vcl::IDOK);
    cooler_.StartRamp(0.0, 0);
    ASSERT_TRUE(cooler_.RampRunning());
    // With false for the window the ramp stays running but sends nothing.
    cooler_.Tick(false);
    EXPECT_TRUE(statuses_.empty());
    // A ramp of no minutes sets the end temperature at its first step.
    cooler_.Tick(true);
    EXPECT_EQ(statuses_, (std::vector<std::string>{"Setpoint = 0.0\xC2\xB0"}));
    EXPECT_EQ(SentSetpoint(), 0.0);
    EXPECT_FALSE(cooler_.RampRunning());
}

TEST_F(CoolerControl, ACancelledRampDoesNotStart)
{
    Connect();
    ui_.Answers.push_back(vcl::IDCANCEL);
    cooler_.StartRamp(5.0, 10);
    EXPECT_FALSE(cooler_.RampRunning());
    EXPECT_EQ(changes_, 0);
}

} // namespace ov::test::cooler_control
