/*
 * Forwards focuser calls to the driver and moves the focuser as the temperature drifts.
 * SoftwareTempCompTick, run by a timer, compares the temperature with ReferenceTemperature, turns
 * the change into steps and issues them through GotoRelative. SetSoftwareTempComp must come first,
 * as it takes the reference and sets the first deadline. IsMoving also records since when the
 * device has given no answer, and Silent judges that time.
 */
#include "devices/TGlobalFocuser.h"

#include "base/NumberTexts.h"
#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/SequenceSteps.h"
#include "devices/TFocuser.h"
#include "platform/Clock.h"
#include "vcl/EOrvetica.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ov {

namespace {

// GetTemperature gives 99 without a driver, which lies above this limit and so triggers no move.
constexpr double kUnknownTemperatureAbove = 90.0;
constexpr int32_t kMinCompensationSteps = 2;
// The wait for a compensation move: at most this many sleeps.
constexpr int32_t kCompensationWaits = 15;
constexpr uint32_t kCompensationWaitMs = 100;

} // namespace

const TDeviceFamily TGlobalFocuser::kFamily{"Focuser", LogFocuser};

TGlobalFocuser::TGlobalFocuser(int32_t number)
    : TGlobalDevice(kFamily, number), NextCompensationMs(platform::MsClock()), number_(number)
{
}

TFocuserOptions& TGlobalFocuser::Options() const
{
    return number_ > 1 ? GlobalOptions.Focuser2 : GlobalOptions.Focuser;
}

TFocuser* TGlobalFocuser::Focuser() const
{
    return static_cast<TFocuser*>(Driver());
}

std::unique_ptr<TDeviceDriver> TGlobalFocuser::MakeDriver(int32_t kind)
{
    return MakeFocuser(kind);
}

std::string TGlobalFocuser::ConnectedName() const
{
    return Focuser()->Name();
}

bool TGlobalFocuser::Connect(int32_t kind, bool direct, bool silent)
{
    return ConnectCommon(kind, direct, silent, Options().AscomName);
}

void TGlobalFocuser::SetupDialog()
{
    if (TFocuser* focuser = Focuser()) focuser->SetupDialog();
}

int32_t TGlobalFocuser::GetPosition()
{
    TFocuser* focuser = Focuser();
    return focuser ? focuser->ReadPosition() : 0;
}

std::optional<int32_t> TGlobalFocuser::ReadPosition()
{
    TFocuser* focuser = Focuser();
    if (!focuser) return std::nullopt;
    const int32_t position = focuser->ReadPosition();
    // The flag must be tested after the read it belongs to.
    if (focuser->PositionUnknown) return std::nullopt;
    return position;
}

double TGlobalFocuser::GetTemperature()
{
    TFocuser* focuser = Focuser();
    return focuser ? RoundToDecade(focuser->Temperature(), -3) : 99.0;
}

bool TGlobalFocuser::GetTempComp()
{
    TFocuser* focuser = Focuser();
    return focuser != nullptr && focuser->TempComp();
}

bool TGlobalFocuser::TempCompAvailable()
{
    TFocuser* focuser = Focuser();
    return focuser != nullptr && focuser->TempCompAvailable();
}

void TGlobalFocuser::SetTempComp(bool on)
{
    TFocuser* focuser = Focuser();
    if (!focuser) return;
    focuser->SetTempComp(on);
    Log("Hardware temperature compensation: " + BoolToText(on));
}

void TGlobalFocuser::SetSoftwareTempComp(bool on)
{
    softwareTempComp_ = on;
    if (on) {
        ReferenceTemperature = GetTemperature();
        NextCompensationMs = platform::MsClock() + kCompensationIntervalMs;
        if (OnCompensate) OnCompensate(nullptr);
    }
    Log("Software temperature compensation: " + BoolToText(on));
}

void TGlobalFocuser::SoftwareTempCompTick()
{
    if (!HasDriver() || !softwareTempComp_) return;
    if (!platform::DeadlineReached(platform::MsClock(), NextCompensationMs)) return;
    // Moved on before the tests below, so a change too small to act on or a failed move is looked
    // at again 30 s later, not at the next timer turn.
    NextCompensationMs = platform::MsClock() + kCompensationIntervalMs;
    const double slope = Options().TempCompSlope;
    const double t = GetTemperature();
    const double dT = t - ReferenceTemperature;
    // With a slope of 10 steps per degree, a reference of 10.0 and a reading of 10.34, dT is 0.34
    // and steps is 3. If the threshold lets that through, the reference becomes 10.3 and 0.04
    // degree is carried over.
    const int32_t steps = RoundClamped(dT * slope);
    // The step minimum also guards the division further down: a slope of 0 gives 0 steps and
    // returns here.
    if (t > kUnknownTemperatureAbove || std::abs(steps) < kMinCompensationSteps ||
        std::fabs(dT) < Options().TempCompThreshold)
        return;
    // A focuser that cannot start the move (its position unreadable) is
    // logged, not raised: the camera window's timer runs this, and the rest
    // of its turn must go on. The change then stays for a later step.
    try {
        GotoRelative(steps);
    } catch (const EOrvetica& e) {
        Log(std::string("Temperature compensation: ") + e.what(), true);
        return;
    }
    // Only the change the move accounts for is used up; the rounding's
    // remainder stays for a later step.
    ReferenceTemperature += steps / slope;
    LastCompensationSteps = steps;
    if (OnCompensate) OnCompensate(this);
    // Each turn sleeps before it asks, so even a finished move costs 100 ms. A device that cannot
    // be asked reads as moving and can use up the 15 turns.
    for (int32_t i = 0; i < kCompensationWaits; ++i) {
        platform::SleepMs(kCompensationWaitMs);
        if (!IsMoving()) break;
    }
}

void TGlobalFocuser::CheckConnected() const
{
    if (!HasDriver()) throw EOrvetica("Focuser not connected");
}

bool TGlobalFocuser::IsMoving()
{
    TFocuser* focuser = Focuser();
    if (!focuser) return false;
    const bool moving = focuser->IsMoving();
    // unknownSinceMs_ holds the time of the first unanswered call; later ones leave it alone and
    // an answer clears it. Since 0 means answering, a clock reading below 1 is stored as 1.
    if (!focuser->MovingUnknown)
        unknownSinceMs_ = 0.0;
    else if (unknownSinceMs_ == 0.0)
        unknownSinceMs_ = std::max(platform::MsClock(), 1.0);
    // The simulated sky follows the focuser while it runs.
    if (IsSimulator()) GetPosition();
    return moving;
}

bool TGlobalFocuser::Silent() const
{
    // Judges only what IsMoving recorded, so a caller must keep polling that. If the first miss
    // was at 5000, this turns true once the clock passes 35000.
    return unknownSinceMs_ > 0.0 && platform::MsClock() - unknownSinceMs_ > SilentMs;
}

void TGlobalFocuser::GotoAbsolute(int32_t position)
{
    CheckConnected();
    // The driver check comes first, so a no-move code still raises when no focuser is connected.
    if (IsNoFocusMove(position)) return;
    if (LogEnabled()) Log(vcl::Format("Goto Absolute: %d", {position}));
    Focuser()->MoveAbsolute(position);
}

void TGlobalFocuser::GotoRelative(int32_t steps)
{
    CheckConnected();
    if (LogEnabled()) Log(vcl::Format("Goto Relative: %d", {steps}));
    Focuser()->MoveRelative(steps);
}

void TGlobalFocuser::FocuserMotion(int32_t code)
{
    CheckConnected();
    Focuser()->FocuserMotion(code);
}

std::string TGlobalFocuser::DriverName()
{
    TFocuser* focuser = Focuser();
    return focuser ? focuser->Name() : std::string("???");
}

bool TGlobalFocuser::IsSimulator() const
{
    return dynamic_cast<const TSimulatorFocuser*>(Driver()) != nullptr;
}

bool TGlobalFocuser::IsLX200() const
{
    return dynamic_cast<const TLX200Focuser*>(Driver()) != nullptr;
}

} // namespace ov
