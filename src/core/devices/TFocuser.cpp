#include "devices/TFocuser.h"

#include "base/options/TOVOptions.h"
#include "devices/AscomDriver.h"
#include "devices/DeviceLog.h"
#include "devices/IFormGUITelescope.h"
#include "devices/TSimuCCD.h"
#include "platform/Clock.h"
#include "vcl/EOrvetica.h"
#include "vcl/Format.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace ov {

namespace {

constexpr TAscomDeviceKind kAscomFocuserKind{"Focuser",
                                             "focuser",
                                             "ASCOM driver not found.",
                                             "ASCOM focuser not found.",
                                             "ASCOM Focuser is not responding.",
                                             LogFocuser};

// A stamp further away than this (in either direction) was taken on the
// other side of a wrap of the tick count and counts as long past.
constexpr int32_t kStaleTickMs = 1000000000;
constexpr double kFocusRangeSteps = 3800.0;
constexpr uint32_t kConnectPauseMs = 20;
constexpr int32_t kSimulatorSeed = 1;
constexpr const char* kNoRangeText = "ASCOM Focuser reports MaxStep %d: no range to move in.";

// Position + Steps worked out in 64 bits, then clamped to First..Last: a
// 32-bit sum would wrap round past the end of the range and send the
// focuser to the other end.
int32_t ClampedSum(int64_t position, int64_t steps, int64_t first, int64_t last)
{
    return static_cast<int32_t>(std::clamp(position + steps, first, last));
}

constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

} // namespace

// --- Simulator ---

TSimulatorFocuser::TSimulatorFocuser()
{
    Random.Seed(kSimulatorSeed);
}

bool TSimulatorFocuser::Connect(const std::string& progId, bool)
{
    ErrorText.clear();
    ProgId = progId;
    EndTime = platform::TickCount();
    Target = kFocusPosition;
    MaxStep = kMaxStep;
    return true;
}

void TSimulatorFocuser::Disconnect()
{
    SimuCamera().FocusFactor = 1.0;
    SimuGuider().FocusFactor = 1.0;
}

void TSimulatorFocuser::MoveAbsolute(int32_t position)
{
    const int32_t t = std::clamp(position, 0, kMaxStep);
    if (t == Target) return;
    Upward = t >= Target;
    EndTime = platform::TickCount() + static_cast<uint32_t>(std::lrint(std::abs(t - Target) * kMsPerStep));
    Target = t;
}

void TSimulatorFocuser::MoveRelative(int32_t steps)
{
    // A move issued during a move starts from where the running one ends.
    if (IsMoving()) EndTime = platform::TickCount();
    MoveAbsolute(ClampedSum(ReadPosition(), steps, 0, kMaxStep));
}

bool TSimulatorFocuser::IsMoving()
{
    if (!EndTime) return false;
    // The difference on the wrapping tick count keeps a move that spans the
    // wrap a move.
    const int32_t left = static_cast<int32_t>(*EndTime - platform::TickCount());
    if (left < -kStaleTickMs || left > kStaleTickMs) return false;
    return left > 0;
}

double TSimulatorFocuser::FocusFactorAt(int32_t pos)
{
    const double x = 1.0 - std::clamp(std::abs(pos - kFocusPosition) / kFocusRangeSteps, 0.0, 1.0);
    return x * x * x * x;
}

int32_t TSimulatorFocuser::ReadPosition()
{
    int32_t pos = Target;
    if (IsMoving()) {
        const int32_t left = static_cast<int32_t>(*EndTime - platform::TickCount());
        const int32_t remaining = std::max<int32_t>(0, static_cast<int32_t>(std::lrint(left / kMsPerStep)));
        pos = Upward ? Target - remaining : Target + remaining;
    }
    const double factor = FocusFactorAt(pos);
    SimuCamera().FocusFactor = factor;
    SimuGuider().FocusFactor = factor;
    LastPos = pos;
    return pos;
}

double TSimulatorFocuser::Temperature()
{
    return GlobalOptions.Debug.FocuserTemperature + (Random.Next() % 10) / 100.0;
}

// --- LX200 port ---

bool TLX200Focuser::Connect(const std::string& progId, bool)
{
    ErrorText.clear();
    ProgId = progId;
    if (!TelescopeIsConnected()) {
        ErrorText = "Telescope is not connected.";
        return false;
    }
    if (!TelescopeIsLX200Protocol()) {
        ErrorText = "LX200 protocol is required.";
        return false;
    }
    return true;
}

void TLX200Focuser::FocuserMotion(int32_t code)
{
    TelescopeFocuserMotion(code);
}

// --- ASCOM ---

bool TAscomFocuser::Connect(const std::string& progId, bool direct)
{
    // The windows run while the connect's reads wait: the answers are
    // taken once the reads have ended.
    int32_t maxStep = 0;
    if (!AscomConnectDevice(*this, kAscomFocuserKind, progId, direct,
                            [&maxStep](TAscomDriver& ascom) { maxStep = ascom.GetInt("MaxStep"); }))
        return false;
    platform::SleepMs(kConnectPauseMs);
    // Without knowing how it moves, every move would be a guess: a failed
    // read is a failed connect, not an error that stops the caller.
    bool absolute = false;
    if (!AscomGuardedLong(*this, "Connecting ...",
                          [&absolute](TAscomDriver& ascom) { absolute = ascom.GetBool("Absolute"); })) {
        AscomAbandonConnect(*this);
        ErrorText = kAscomFocuserKind.NotRespondingText;
        LogWrite(LogFocuser, LogPrefix + ErrorText, true);
        return false;
    }
    // An absolute range below one step is none: every move would be clamped
    // to 0 and drive the focuser against its end stop. A relative focuser
    // moves by differences and has no use for the range.
    if (absolute && maxStep < 1) {
        AscomAbandonConnect(*this);
        ErrorText = vcl::Format(kNoRangeText, {maxStep});
        LogWrite(LogFocuser, LogPrefix + ErrorText, true);
        return false;
    }
    MaxStep = maxStep;
    Absolute = absolute;
    platform::SleepMs(kConnectPauseMs);
    SoftwarePosition = kSoftwareStart;
    return true;
}

void TAscomFocuser::Disconnect()
{
    AscomDisconnectDevice(*this);
}

void TAscomFocuser::SetupDialog()
{
    AscomSetupDialog(*this);
}

void TAscomFocuser::MoveAbsolute(int32_t position)
{
    // A focuser that moves only relatively takes the difference, as far as
    // a 32-bit step goes.
    const int32_t step = Absolute ? std::clamp(position, 0, std::max(MaxStep, 0))
                                  : ClampedSum(position, -int64_t{SoftwarePosition}, kInt32Min, kInt32Max);
    const bool moved = AscomGuarded(*this, [step](TAscomDriver& ascom) {
        ascom.Put("Move", {{"Position", AlpacaNumber(step)}});
    });
    if (!moved) {
        LogWrite(LogFocuser, LogPrefix + "ASCOM exception when calling Move()", true);
        return;
    }
    if (Absolute) {
        LastPos = step;
    } else {
        SoftwarePosition += step;
        LastPos = SoftwarePosition;
    }
}

void TAscomFocuser::MoveRelative(int32_t steps)
{
    if (!Absolute) {
        MoveAbsolute(ClampedSum(SoftwarePosition, steps, kInt32Min, kInt32Max));
        return;
    }
    // From a position that could not be read the move would go to 0 + steps,
    // against the end stop: nothing moves.
    int32_t position = 0;
    if (!AscomGuarded(*this, [&position](TAscomDriver& ascom) { position = ascom.GetInt("Position"); })) {
        LogWrite(LogFocuser, LogPrefix + "ASCOM exception while reading position", false);
        throw EOrvetica("Focuser position unknown: no move");
    }
    LastPos = position;
    MoveAbsolute(ClampedSum(position, steps, 0, std::max(MaxStep, 0)));
}

int32_t TAscomFocuser::ReadPosition()
{
    if (!Absolute) {
        PositionUnknown = false;
        LastPos = SoftwarePosition;
        return LastPos;
    }
    int32_t position = 0;
    PositionUnknown =
        !AscomGuarded(*this, [&position](TAscomDriver& ascom) { position = ascom.GetInt("Position"); });
    if (PositionUnknown) {
        LogWrite(LogFocuser, LogPrefix + "ASCOM exception while reading position", false);
        return LastPos;
    }
    LastPos = position;
    return position;
}

bool TAscomFocuser::IsMoving()
{
    bool moving = false;
    MovingUnknown =
        !AscomGuarded(*this, [&moving](TAscomDriver& ascom) { moving = ascom.GetBool("IsMoving"); });
    // Unknown is not stopped: the waits go on until their own time-out.
    return moving || MovingUnknown;
}

double TAscomFocuser::Temperature()
{
    double temperature = 99.0;
    AscomGuarded(*this,
                 [&temperature](TAscomDriver& ascom) { temperature = ascom.GetDouble("Temperature"); });
    return temperature;
}

std::string TAscomFocuser::Name()
{
    return ProgId.empty() ? std::string("ASCOM") : ProgId;
}

bool TAscomFocuser::TempComp()
{
    bool on = false;
    const bool read = AscomGuarded(*this, [&on](TAscomDriver& ascom) {
        on = ascom.GetBool("TempCompAvailable") && ascom.GetBool("TempComp");
    });
    return read && on;
}

bool TAscomFocuser::TempCompAvailable()
{
    bool available = false;
    AscomGuarded(*this,
                 [&available](TAscomDriver& ascom) { available = ascom.GetBool("TempCompAvailable"); });
    return available;
}

void TAscomFocuser::SetTempComp(bool on)
{
    if (!TempCompAvailable()) return;
    AscomGuarded(*this, [on](TAscomDriver& ascom) { ascom.Put("TempComp", {{"TempComp", AlpacaBool(on)}}); });
}

namespace {

// A second TAscomFocuser on a connection of its own, for the reads of the
// window's timer.
class TAscomFocuserReader final : public TFocuserStatusReader
{
public:
    explicit TAscomFocuserReader(const TAscomFocuser& focuser)
    {
        focuser_.Ascom = std::make_unique<TAscomDriver>(focuser.Ascom->Address(), focuser.Ascom->Timeouts());
        focuser_.Absolute = focuser.Absolute;
        focuser_.LogPrefix = focuser.LogPrefix;
    }
    void SetStop(const std::atomic<bool>* stop) override { focuser_.Ascom->SetStop(stop); }
    std::optional<int32_t> ReadPosition() override
    {
        // A focuser that moves only relatively is where the program put it.
        if (!focuser_.Absolute) return std::nullopt;
        return focuser_.ReadPosition();
    }
    bool PositionFailed() const override { return focuser_.Absolute && focuser_.PositionUnknown; }
    double Temperature() override { return focuser_.Temperature(); }

private:
    TAscomFocuser focuser_;
};

} // namespace

std::shared_ptr<TFocuserStatusReader> TAscomFocuser::StatusReader()
{
    if (!Ascom) return nullptr;
    return std::make_shared<TAscomFocuserReader>(*this);
}

// --- Factory ---

std::unique_ptr<TFocuser> MakeFocuser(int32_t kind)
{
    switch (kind) {
    case 0:
        return std::make_unique<TSimulatorFocuser>();
    case 1:
        return std::make_unique<TLX200Focuser>();
    case 2:
        return std::make_unique<TAscomFocuser>();
    default:
        return nullptr;
    }
}

} // namespace ov
