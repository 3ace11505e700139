// The telescope engine's moves, guide pulses, dithering and active optics:
// the window-level checks and driver choices around the arithmetic of
// TelescopeGuidePulses, TelescopeMoves, TelescopeDither and TelescopeBump.
#include "devicewindows/TTelescopeControl.h"

#include "base/NumericHelpers.h"
#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/TTelescope.h"
#include "devicewindows/IFormGUIAutoguide.h"
#include "devicewindows/IFormGUISubGuide.h"
#include "devicewindows/TelescopeBump.h"
#include "devicewindows/TelescopeDither.h"
#include "devicewindows/TelescopeGuidePulses.h"
#include "devicewindows/TelescopeMoves.h"
#include "platform/Clock.h"

#include <string>

namespace ov {

namespace {

// Guide pulses go out only while a guide window guides.
bool TelescopeGuideWindowShown()
{
    return GuideWindowOpen() || AutoguideWindowOpen();
}

} // namespace

bool TTelescopeControl::CameraStatusWaiting() const
{
    // The callback may be unset, which counts as not waiting.
    return CameraStatusText && CameraStatusText().find("Waiting") != std::string::npos;
}

bool TTelescopeControl::GuideRA(double error, double dec, int32_t& wait)
{
    // Cleared before the checks, so a caller that sleeps for this time does not wait when no pulse
    // was sent.
    wait = 0;
    if (!IsConnected() || !GuideDriver || !TelescopeGuideWindowShown()) return false;
    return GuidePulseRA(*GuideDriver, GlobalOptions.Guide, CameraStatusWaiting(), RABuffer, StarLostRA, error,
                        dec, wait);
}

bool TTelescopeControl::GuideDec(double error, int32_t& wait)
{
    wait = 0;
    if (!IsConnected() || !GuideDriver || !TelescopeGuideWindowShown()) return false;
    // Each axis has its own buffer and lost-star flag, so one cannot disturb the other.
    // Declination also carries its last pulse from call to call.
    return GuidePulseDec(*GuideDriver, GlobalOptions.Guide, CameraStatusWaiting(), DecBuffer, StarLostDec,
                         LastDecPulse, error, wait);
}

void TTelescopeControl::SetStarLost(bool lost)
{
    StarLostRA = lost;
    StarLostDec = lost;
}

void TTelescopeControl::ResetGuideBuffers()
{
    RABuffer.Fill(0.0);
    DecBuffer.Fill(0.0);
}

bool TTelescopeControl::MoveDirection(const std::string& direction, int32_t ms, bool guidePort)
{
    TTelescope* driver = guidePort ? GuideDriver : MainDriver;
    // A bump calibration through the telescope cable moves the mount itself.
    if (BumpCalibrating && GlobalOptions.Telescope.AOBumpMainConnection) driver = MainDriver;
    if (!IsConnected() || !driver) return false;
    return MoveInDirection(*driver, direction, ms, BumpCalibrating);
}

int32_t TTelescopeControl::SetMoveSpeed(int32_t speed)
{
    // The clamped rate is returned even without a mount: 7 gives 4 and 0 gives 1, so the caller
    // can show a valid speed.
    const int32_t n = ClampInt(speed, 1, 4);
    if (IsConnected()) {
        MainDriver->SetGuideRate(n);
        if (IsMovePageActive && IsMovePageActive()) platform::SleepMs(100);
        LogWrite(LogTelescope, "Speed: " + std::to_string(speed), false);
    }
    return n;
}

void TTelescopeControl::SendMoveSpeed(int32_t index)
{
    if (!IsConnected()) return;
    // The index counts from 0 and the rates from 1, so index 2 sends rate 3. Without a connection
    // the index is not stored either.
    MainDriver->SetGuideRate(index + 1);
    GlobalOptions.Telescope.MoveSpeedIndex = index;
}

void TTelescopeControl::BlindDither(int32_t packed)
{
    if (!IsConnected() || !GlobalOptions.Guide.DitherModeBlind) return;
    Caption("Dithering ...");
    BlindDitherMoves(*MainDriver, DitherState, packed);
    CaptionCountdown = 3;
}

void TTelescopeControl::ResetDither()
{
    ResetDitherState(DitherState);
}

bool TTelescopeControl::HasAO() const
{
    return GuideDriver && GuideDriver->Can(CanActiveOptics);
}

bool TTelescopeControl::ReadAOOffsets(double& x, double& y)
{
    x = 0.0;
    y = 0.0;
    if (!IsConnected() || !HasAO()) return false;
    return GuideDriver->AOPosition(x, y);
}

void TTelescopeControl::CenterAO()
{
    if (!IsConnected()) return;
    // Without active optics on the guide driver, the command goes to the main driver.
    TTelescope* driver = HasAO() ? GuideDriver : MainDriver;
    driver->AOCenter(!GlobalOptions.Telescope.AOFastCenter);
    LogWrite(LogTelescope, "AO centering", false);
}

void TTelescopeControl::AOTestMove(double x, double y)
{
    if (IsConnected() && GuideDriver) GuideDriver->AOSetPosition(x, y);
}

int32_t TTelescopeControl::BumpMount(bool invertRA)
{
    // Returns the length of the bump pulse in ms, or 0 when none was sent. The checks on the guide
    // window, the option and the offset limit are made here only; a direct call of BumpPulse skips
    // them.
    if (!IsConnected() || !TelescopeGuideWindowShown() || !GlobalOptions.Guide.EnableBump) return 0;
    double x = 0.0;
    double y = 0.0;
    if (!ReadAOOffsets(x, y)) return 0;
    if (!BumpNeeded(x, y, GlobalOptions.Guide.BumpPercent2)) return 0;
    return BumpPulse(invertRA);
}

int32_t TTelescopeControl::BumpPulse(bool invertRA)
{
    double x = 0.0;
    double y = 0.0;
    // The offsets are read afresh, so direction and length follow the present position and not the
    // one BumpMount tested.
    if (!ReadAOOffsets(x, y)) return 0;
    char direction = 'N';
    int32_t ms = 0;
    if (!BumpDirection(GlobalOptions.Guide, x, y, invertRA, direction, ms)) return 0;
    // The same option steers bump calibration in MoveDirection, so the pulses use the connection
    // they were calibrated on.
    TTelescope* driver = GlobalOptions.Telescope.AOBumpMainConnection ? MainDriver : GuideDriver;
    if (!driver) return 0;
    MoveInDirection(*driver, std::string(1, direction), ms, true);
    return ms;
}

void TTelescopeControl::DirectionPressed(int32_t tag, bool emulate, int32_t stepIndex, bool ctrl)
{
    if (!IsConnected()) return;
    if (emulate) {
        // Emulation replaces the motion command with a GOTO to a point offset from the cached
        // position. It goes straight to the driver, so the slew state, caption and last target of
        // GotoRaDec stay untouched.
        double ra = CachedRA;
        double dec = CachedDec;
        EmulatedDirectionTarget(tag, EmulatedStepDegrees(stepIndex, ctrl), ra, dec);
        MainDriver->Goto(ra, dec);
        platform::SleepMs(50);
        return;
    }
    StartDirectionMove(*MainDriver, tag);
    // Moving by hand takes over from a slew, which is then marked as finished.
    if (SlewState > SlewIdle) SlewState = SlewFinished;
}

void TTelescopeControl::DirectionReleased(bool emulate)
{
    if (!IsConnected()) return;
    // The flag must match the one given on pressing: an emulated move is a slew and ends with an
    // abort, while a real one is stopped on its axes.
    if (emulate)
        MainDriver->AbortSlew();
    else
        MainDriver->StopAll();
}

void TTelescopeControl::StepClicked(int32_t tag, double stepX, double stepY, bool emulate)
{
    if (!IsConnected()) return;
    if (!emulate) {
        TimedStepMove(*MainDriver, tag, stepX, stepY);
        return;
    }
    double ra = CachedRA;
    double dec = CachedDec;
    int32_t sleepMs = 0;
    if (!EmulatedStepTarget(tag, stepX, stepY, ra, dec, sleepMs)) return;
    MainDriver->Goto(ra, dec);
    // The test also guards the cast, as -1 would become a sleep of 4294967295 ms.
    if (sleepMs > 0) platform::SleepMs(static_cast<uint32_t>(sleepMs));
}

void TTelescopeControl::StopMoves(bool emulate)
{
    // Cleared before the connection check, so a scripted move ends even when the mount is gone.
    ScriptMoveRunning = false;
    if (!IsConnected()) return;
    // With no slew commanded, the stop must suit the kind of manual move. Once one is, it is
    // aborted whatever the flag says, and marked finished first.
    if (SlewState < SlewCommanded) {
        if (emulate)
            MainDriver->AbortSlew();
        else
            MainDriver->StopAll();
    } else {
        SlewState = SlewFinished;
        MainDriver->AbortSlew();
    }
    LogWrite(LogTelescope, "Manual stop", false);
}

} // namespace ov
