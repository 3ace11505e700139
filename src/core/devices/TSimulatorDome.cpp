/*
 * Stores the target of each dome command immediately and lets two independent timers make the
 * status queries report movement for a while. One timer covers the shutter, the other the
 * rotation.
 */
#include "devices/TSimulatorDome.h"

namespace ov {

namespace {

constexpr uint32_t kShutterMoveMs = 3300;
constexpr uint32_t kDomeMotionMs = 3000;

} // namespace

bool TSimulatorDome::Connect(const std::string& progId, bool)
{
    ErrorText.clear();
    ProgId = progId;
    // Ends a slew still being timed; azimuth and shutter stay as they were.
    motion_.reset();
    return true;
}

void TSimulatorDome::MoveShutter(int32_t state)
{
    // Repeating a command must not restart the timer: a second OpenShutter 1000 ms into the
    // opening still ends at 3300 ms.
    if (shutter_ != state) {
        shutterChange_.emplace();
        shutterChange_->Start(nullptr);
    }
    shutter_ = state;
}

bool TSimulatorDome::OpenShutter()
{
    MoveShutter(ShutterOpen);
    return true;
}

bool TSimulatorDome::CloseShutter()
{
    MoveShutter(ShutterClosed);
    return true;
}

int32_t TSimulatorDome::ShutterStatus()
{
    // shutter_ already holds the target, so it tells the direction of the move.
    if (shutterChange_ && shutterChange_->Elapsed() < kShutterMoveMs)
        return shutter_ == ShutterOpen ? ShutterOpening : ShutterClosing;
    return shutter_;
}

void TSimulatorDome::StartMotion(double azimuth)
{
    azimuth_ = azimuth;
    motion_.emplace();
    motion_->Start(nullptr);
}

bool TSimulatorDome::FindHome()
{
    StartMotion(0.0);
    return true;
}

bool TSimulatorDome::Park()
{
    StartMotion(0.0);
    return true;
}

bool TSimulatorDome::Slewing()
{
    return motion_ && motion_->Elapsed() < kDomeMotionMs;
}

bool TSimulatorDome::SetSlaved(bool on)
{
    slaved_ = on;
    azimuth_ += 1.0;
    return true;
}

void TSimulatorDome::SyncToAzimuth(double azimuth)
{
    StartMotion(azimuth);
}

} // namespace ov
