/*
 * Answers cover commands from memory: opening or closing records the end state at once and starts
 * a timer that holds back its report.
 */
#include "devices/TSimulatorCover.h"

namespace ov {

namespace {

constexpr uint32_t kCoverMoveMs = 6000;

} // namespace

bool TSimulatorCover::Connect(const std::string& progId, bool)
{
    ErrorText.clear();
    ProgId = progId;
    connected_ = true;
    // A reconnect keeps an open or closed state.
    if (state_ == CoverNotPresent) state_ = CoverUnknown;
    brightness_ = 0.0;
    return true;
}

bool TSimulatorCover::SetCalibrator(double brightness)
{
    brightness_ = brightness;
    return true;
}

bool TSimulatorCover::GetBrightness(double& brightness)
{
    brightness = brightness_;
    return true;
}

int32_t TSimulatorCover::CoverState()
{
    // The move ends by the clock alone: 5999 ms after OpenCover this gives CoverMoving, at 6000 ms
    // CoverOpen.
    if (command_ && command_->Elapsed() < kCoverMoveMs) return CoverMoving;
    return state_;
}

bool TSimulatorCover::OpenCover()
{
    command_.emplace();
    command_->Start(nullptr);
    state_ = CoverOpen;
    return true;
}

bool TSimulatorCover::CloseCover()
{
    command_.emplace();
    command_->Start(nullptr);
    state_ = CoverClosed;
    return true;
}

bool TSimulatorCover::HaltCover()
{
    // Without the timer CoverState stops reporting a move at once.
    command_.reset();
    state_ = CoverUnknown;
    return true;
}

} // namespace ov
