// The telescope engine's guiding operations with a recording main and guide
// driver: the refusals without a connection or a guide window, the choice of
// driver, blind dithering, active optics and bumps, and the Move page.

#include "devicewindows/TTelescopeControl.h"

#include "base/options/TOVOptions.h"
#include "core/support/RecordingTelescope.h"
#include "core/support/ShownGuideWindow.h"
#include "devices/TTelescope.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ov::test::telescope_control_moves {

// "Interprocess communication" in both lists: items without a driver here.
constexpr int32_t kMovesMainItem = 13;
constexpr int32_t kMovesGuideItem = 8;

class TelescopeControlMoves : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::SetClock(&clock_);
        MainProtocols()[kMovesMainItem].Create = [this](const TTelescopeDriverContext&) {
            auto driver = std::make_unique<TRecordingTelescope>();
            driver->Capabilities = MainCapabilities;
            main_ = driver.get();
            return driver;
        };
        GuideProtocols()[kMovesGuideItem].Create = [this](const TTelescopeDriverContext&) {
            auto driver = std::make_unique<TRecordingTelescope>();
            driver->Capabilities = GuideCapabilities;
            guide_ = driver.get();
            return driver;
        };
        scope_.OnCaption = [this](const std::string& text) { Captions.push_back(text); };
    }
    void TearDown() override
    {
        scope_.DisconnectIfConnected();
        MainProtocols()[kMovesMainItem].Create = {};
        GuideProtocols()[kMovesGuideItem].Create = {};
        ResetGlobalOptions();
        platform::SetClock(nullptr);
    }

    // A main driver, and a guide driver of its own unless Shared.
    void Connect(bool shared)
    {
        scope_.ProtocolA = kMovesMainItem;
        scope_.ProtocolB = shared ? GuideProtocolSameAsMain : kMovesGuideItem;
        scope_.PortA = 0;
        scope_.PortB = 1;
        ASSERT_TRUE(scope_.Connect(false, false));
        if (shared) guide_ = main_;
        main_->Calls.clear();
        guide_->Calls.clear();
    }

    uint32_t MainCapabilities = (1u << CanGoto) | (1u << CanReadCoordinates) | (1u << CanChooseSpeed);
    uint32_t GuideCapabilities = 0;
    platform::TManualClock clock_{50000};
    TTelescopeControl scope_;
    TRecordingTelescope* main_ = nullptr;
    TRecordingTelescope* guide_ = nullptr;
    std::vector<std::string> Captions;
};

TEST_F(TelescopeControlMoves, PulsesGoToTheGuidePortOnlyWhileAGuideWindowIsShown)
{
    int32_t wait = -1;
    EXPECT_FALSE(scope_.GuideRA(1.0, 0.0, wait));
    EXPECT_EQ(wait, 0);
    Connect(false);

    // Connected, no guide window: refused, nothing buffered or flagged.
    EXPECT_FALSE(scope_.GuideRA(1.0, 0.0, wait));
    EXPECT_FALSE(scope_.GuideDec(9.0, wait));
    EXPECT_FALSE(scope_.IsStarLost());
    EXPECT_DOUBLE_EQ(scope_.RABuffer.Cell(0), 0.0);
    EXPECT_TRUE(guide_->Calls.empty());

    TShownGuideWindow guideWindow;
    EXPECT_TRUE(scope_.GuideRA(1.0, 0.0, wait));
    EXPECT_EQ(wait, 298);
    EXPECT_TRUE(scope_.GuideDec(-1.0, wait));
    EXPECT_EQ(guide_->Calls, (std::vector<std::string>{"MoveWest 198 pulse", "MoveSouth 196 pulse"}));
    EXPECT_TRUE(main_->Calls.empty());
    EXPECT_EQ(scope_.LastDecPulse, -196);

    EXPECT_FALSE(scope_.GuideDec(9.0, wait));
    EXPECT_TRUE(scope_.IsStarLost());
    scope_.SetStarLost(false);
    EXPECT_FALSE(scope_.IsStarLost());

    // The buffers are reset to 0 on demand.
    EXPECT_FALSE(scope_.GuideRA(0.2, 0.0, wait));
    scope_.ResetGuideBuffers();
    EXPECT_DOUBLE_EQ(scope_.RABuffer.WeightedLastTwo(), 0.0);

    // A reconnect starts the Dec runs afresh.
    scope_.Disconnect();
    Connect(false);
    EXPECT_EQ(scope_.LastDecPulse, 0);
}

TEST_F(TelescopeControlMoves, BadSeeingFollowsTheCameraStatusLine)
{
    GlobalOptions.Guide.BadSeeing = true;
    Connect(true);
    TShownGuideWindow guideWindow;
    std::string status = "Exposing";
    scope_.CameraStatusText = [&status] { return status; };
    int32_t wait = 0;
    EXPECT_FALSE(scope_.GuideRA(0.25, 0.0, wait));
    EXPECT_TRUE(scope_.GuideRA(0.6, 0.0, wait));
    status = "Waiting 3 s";
    EXPECT_TRUE(scope_.CameraStatusWaiting());
    EXPECT_FALSE(scope_.GuideRA(0.25, 0.0, wait));
    EXPECT_TRUE(scope_.GuideRA(0.6, 0.0, wait));
    EXPECT_EQ(main_->Calls, (std::vector<std::string>{"MoveWest 96 pulse", "MoveWest 119 pulse"}));
    status = "waiting";
    EXPECT_FALSE(scope_.CameraStatusWaiting());
}

TEST_F(TelescopeControlMoves, MoveDirectionPicksItsDriver)
{
    scope_.MoveDirection("N", 100, true);
    Connect(false);
    scope_.MoveDirection("w", -500, false);
    scope_.MoveDirection("N", 12000, true);
    scope_.MoveDirection("X", 100, true);
    EXPECT_EQ(main_->Calls, std::vector<std::string>{"MoveEast 500 pulse"});
    EXPECT_EQ(guide_->Calls, std::vector<std::string>{"MoveNorth -1 pulse"});

    // A bump calibration marks its moves; through the telescope cable it
    // moves the main driver whatever the caller asked.
    main_->Calls.clear();
    guide_->Calls.clear();
    scope_.BumpCalibrating = true;
    scope_.MoveDirection("S", 200, true);
    GlobalOptions.Telescope.AOBumpMainConnection = true;
    scope_.MoveDirection("E", 300, true);
    EXPECT_EQ(guide_->Calls, std::vector<std::string>{"MoveSouth 200 pulse bump"});
    EXPECT_EQ(main_->Calls, std::vector<std::string>{"MoveEast 300 pulse bump"});
}

TEST_F(TelescopeControlMoves, BlindDitherMovesTheMainDriverWhenChosen)
{
    // x = 2, y = 3 tens of ms, spiral.
    const int32_t packed = 2 + 256 * 3 + 65536;
    scope_.BlindDither(packed);
    Connect(false);
    scope_.BlindDither(packed);
    EXPECT_TRUE(main_->Calls.empty());
    EXPECT_TRUE(Captions.empty());

    GlobalOptions.Guide.DitherModeBlind = true;
    scope_.BlindDither(packed);
    scope_.BlindDither(packed);
    EXPECT_EQ(main_->Calls, (std::vector<std::string>{"MoveEast 20", "MoveNorth 30"}));
    EXPECT_TRUE(guide_->Calls.empty());
    EXPECT_EQ(Captions, (std::vector<std::string>{"Dithering ...", "Dithering ..."}));
    EXPECT_EQ(scope_.CaptionCountdown, 3);

    // Reset: the spiral starts over with its first step east.
    scope_.ResetDither();
    main_->Calls.clear();
    scope_.BlindDither(packed);
    EXPECT_EQ(main_->Calls, std::vector<std::string>{"MoveEast 20"});
}

TEST_F(TelescopeControlMoves, ActiveOpticsOfTheGuidePort)
{
    double x = 1.0;
    double y = 1.0;
    EXPECT_FALSE(scope_.ReadAOOffsets(x, y));
    scope_.CenterAO();

    GuideCapabilities = 1u << CanActiveOptics;
    Connect(false);
    EXPECT_TRUE(scope_.HasAO());
    EXPECT_TRUE(scope_.AOActive());
    guide_->AOX = 0.5;
    guide_->AOY = -0.25;
    ASSERT_TRUE(scope_.ReadAOOffsets(x, y));
    EXPECT_DOUBLE_EQ(x, 0.5);
    EXPECT_DOUBLE_EQ(y, -0.25);
    scope_.CenterAO();
    GlobalOptions.Telescope.AOFastCenter = false;
    scope_.CenterAO();
    scope_.AOTestMove(0.94, 0.0);
    EXPECT_EQ(guide_->Calls, (std::vector<std::string>{"AOCenter fast", "AOCenter slow",
                                                       "AOSetPosition 0.940000 0.000000"}));

    // Without active optics on the guide port the main driver centres.
    scope_.Disconnect();
    GuideCapabilities = 0;
    Connect(false);
    EXPECT_FALSE(scope_.HasAO());
    EXPECT_FALSE(scope_.ReadAOOffsets(x, y));
    EXPECT_DOUBLE_EQ(x, 0.0);
    scope_.CenterAO();
    EXPECT_EQ(main_->Calls, std::vector<std::string>{"AOCenter slow"});
}

TEST_F(TelescopeControlMoves, BumpOnlyNearTheEndOfTheTravel)
{
    GuideCapabilities = 1u << CanActiveOptics;
    Connect(false);
    guide_->AOX = 0.95;
    guide_->AOY = 0.1;
    // Not without a guide window, nor with bumps switched off.
    EXPECT_EQ(scope_.BumpMount(false), 0);
    TShownGuideWindow guideWindow;
    EXPECT_EQ(scope_.BumpMount(false), 0);
    GlobalOptions.Guide.EnableBump = true;
    GlobalOptions.Guide.BumpPercent2 = 90.0;
    EXPECT_EQ(scope_.BumpMount(false), 29);
    EXPECT_EQ(scope_.BumpMount(true), 29);
    guide_->AOX = 0.5;
    EXPECT_EQ(scope_.BumpMount(false), 0);
    // The bump itself ignores the percentage; through the telescope cable it
    // moves the main driver.
    GlobalOptions.Telescope.AOBumpMainConnection = true;
    EXPECT_EQ(scope_.BumpPulse(false), 29);
    guide_->AOX = 0.02;
    guide_->AOY = 0.03;
    EXPECT_EQ(scope_.BumpPulse(false), 0);
    EXPECT_EQ(guide_->Calls, (std::vector<std::string>{"MoveEast 29 pulse bump", "MoveWest 29 pulse bump"}));
    EXPECT_EQ(main_->Calls, std::vector<std::string>{"MoveEast 29 pulse bump"});
}

TEST_F(TelescopeControlMoves, MovePageButtons)
{
    scope_.DirectionPressed(2, false, 0, false);
    scope_.StopMoves(false);
    Connect(false);

    // Held: a continuous move; released: stopped. It ends a tracked slew.
    scope_.SlewState = TTelescopeControl::SlewMoving;
    scope_.DirectionPressed(2, false, 0, false);
    scope_.DirectionReleased(false);
    EXPECT_EQ(scope_.SlewState, TTelescopeControl::SlewFinished);
    EXPECT_EQ(main_->Calls, (std::vector<std::string>{"MoveNorth -1", "StopAll"}));

    // Emulated: a GOTO by the chosen step from the last position read.
    main_->Calls.clear();
    scope_.CachedRA = 23.95;
    scope_.CachedDec = 10.0;
    const uint32_t start = clock_.Ms();
    scope_.DirectionPressed(1, true, 1, false);
    EXPECT_EQ(clock_.Ms() - start, 50u);
    scope_.DirectionPressed(7, true, 0, true);
    scope_.DirectionReleased(true);
    EXPECT_EQ(main_->Calls,
              (std::vector<std::string>{"Goto 0.016667 11.000000", "Goto 23.950000 9.375000", "AbortSlew"}));

    // Step buttons: timed, or emulated with the pause after the GOTO.
    main_->Calls.clear();
    scope_.StepClicked(3, 1.5, 0.5, false);
    scope_.StepClicked(1, 1.5, 0.5, true);
    EXPECT_EQ(main_->Calls, (std::vector<std::string>{"MoveEast 1500", "Goto 23.950000 10.500000"}));

    // Stop: the motion, or during a slew the slew.
    main_->Calls.clear();
    scope_.SlewState = TTelescopeControl::SlewIdle;
    scope_.StopMoves(false);
    scope_.StopMoves(true);
    scope_.SlewState = TTelescopeControl::SlewCommanded;
    scope_.StopMoves(false);
    EXPECT_EQ(scope_.SlewState, TTelescopeControl::SlewFinished);
    EXPECT_EQ(main_->Calls, (std::vector<std::string>{"StopAll", "AbortSlew", "AbortSlew"}));
    EXPECT_TRUE(guide_->Calls.empty());
}

TEST_F(TelescopeControlMoves, SpeedGoesToTheMainDriver)
{
    EXPECT_EQ(scope_.SetMoveSpeed(9), 4);
    Connect(false);
    EXPECT_EQ(scope_.SetMoveSpeed(0), 1);
    EXPECT_EQ(scope_.SetMoveSpeed(3), 3);
    scope_.SendMoveSpeed(1);
    EXPECT_EQ(GlobalOptions.Telescope.MoveSpeedIndex, 1);
    EXPECT_EQ(main_->Calls, (std::vector<std::string>{"SetGuideRate 1", "SetGuideRate 3", "SetGuideRate 2"}));
    EXPECT_TRUE(guide_->Calls.empty());
}

} // namespace ov::test::telescope_control_moves
