/*
 * Operates a telescope cover with a light panel, either simulated in memory or through an ASCOM
 * driver; MakeCover picks which. The simulator derives its cover state from a timer and the last
 * command. The ASCOM class keeps no state of its own and asks the device each time: commands and
 * brightness turn a failure into false, while state queries let the exception through.
 */
#include "devices/TCover.h"

#include "devices/AscomDriver.h"
#include "devices/DeviceLog.h"
#include "vcl/Rounding.h"

#include <algorithm>

namespace ov {

namespace {

// LogNone keeps connect failures out of the log; their text still reaches ErrorText.
constexpr TAscomDeviceKind kAscomCoverKind{"CoverCalibrator",
                                           "covercalibrator",
                                           "ASCOM driver not found.",
                                           "ASCOM CoverCalibrator not found.",
                                           "ASCOM CoverCalibrator is not responding.",
                                           LogNone};

} // namespace

// The simulator.

bool TSimulatorCover::Connect(const std::string& progId, bool)
{
    ErrorText.clear();
    ProgId = progId;
    connected_ = true;
    // Only the first connect changes the state; a reconnect keeps the cover's last position.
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
    // The end state is already stored but stays hidden during the move: 5999 ms after the command
    // this reports moving, at 6000 ms open or closed.
    if (command_ && command_->Elapsed() < kMoveMs) return CoverMoving;
    return state_;
}

void TSimulatorCover::Command(int32_t state)
{
    // A new timer replaces a running one, so a command given in mid-move starts the full 6 s
    // again.
    command_.emplace();
    command_->Start(nullptr);
    state_ = state;
}

bool TSimulatorCover::OpenCover()
{
    Command(CoverOpen);
    return true;
}

bool TSimulatorCover::CloseCover()
{
    Command(CoverClosed);
    return true;
}

bool TSimulatorCover::HaltCover()
{
    command_.reset();
    state_ = CoverUnknown;
    return true;
}

// The ASCOM driver.

bool TAscomCover::Connect(const std::string& progId, bool direct)
{
    return AscomConnectDevice(*this, kAscomCoverKind, progId, direct);
}

void TAscomCover::Disconnect()
{
    AscomDisconnectDevice(*this);
}

bool TAscomCover::Connected()
{
    bool connected = false;
    // Unguarded, so a failure or an absent driver raises instead of reading as not connected.
    AscomUnguarded(*this, [&](TAscomDriver& d) { connected = d.GetBool("Connected"); });
    return connected;
}

void TAscomCover::SetupDialog()
{
    AscomSetupDialog(*this);
}

int32_t TAscomCover::MaxBrightness()
{
    int32_t maximum = 0;
    if (!AscomGuarded(*this, [&](TAscomDriver& d) { maximum = d.GetInt("MaxBrightness"); })) return 0;
    return maximum;
}

bool TAscomCover::Call(const char* member)
{
    // True means that the driver took the call, not that the cover has arrived; CoverState tells
    // that.
    return AscomGuarded(*this, [&](TAscomDriver& d) { d.Put(member); });
}

int32_t TAscomCover::ReadUnguarded(const char* member)
{
    int32_t value = 0;
    AscomUnguarded(*this, [&](TAscomDriver& d) { value = d.GetInt(member); });
    return value;
}

bool TAscomCover::SetCalibrator(double brightness)
{
    const int32_t maximum = MaxBrightness();
    if (maximum <= 0) return false;
    // NaN counts as off.
    if (!(brightness > 0.0)) return Call("CalibratorOff");
    // With a maximum of 255, 1.5 is clamped and gives 255, while 0.001 rounds to level 0 and is
    // still sent as CalibratorOn.
    const int32_t level = RoundClamped(std::clamp(brightness, 0.0, 1.0) * maximum);
    return AscomGuarded(*this, [&](TAscomDriver& d) {
        d.Put("CalibratorOn", {{"Brightness", AlpacaNumber(level)}});
    });
}

bool TAscomCover::GetBrightness(double& brightness)
{
    // Set first, so that each failure below leaves -1 behind.
    brightness = -1.0;
    const int32_t maximum = MaxBrightness();
    if (maximum <= 0) return false;
    // The cast avoids integer division: 51 of 255 gives 0.2, not 0.
    return AscomGuarded(
        *this, [&](TAscomDriver& d) { brightness = d.GetInt("Brightness") / static_cast<double>(maximum); });
}

int32_t TAscomCover::CoverState()
{
    return ReadUnguarded("CoverState");
}

int32_t TAscomCover::CalibratorState()
{
    return ReadUnguarded("CalibratorState");
}

bool TAscomCover::OpenCover()
{
    return Call("OpenCover");
}

bool TAscomCover::CloseCover()
{
    return Call("CloseCover");
}

bool TAscomCover::HaltCover()
{
    return Call("HaltCover");
}

std::unique_ptr<TCover> MakeCover(int32_t kind)
{
    switch (kind) {
    case 0:
        return std::make_unique<TSimulatorCover>();
    case 1:
        return std::make_unique<TAscomCover>();
    default:
        // Callers must check for null before using the result.
        return nullptr;
    }
}

} // namespace ov
