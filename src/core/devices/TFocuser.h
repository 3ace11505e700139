#pragma once

#include "base/Random.h"
#include "devices/TDeviceDriver.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ov {

// The reads of the focuser window's timer, made on a thread of their own over
// a transport of their own, so that a focuser that does not answer holds no
// window. One poll at a time uses a reader; the answers are the driver's.
class TFocuserStatusReader
{
public:
    virtual ~TFocuserStatusReader() = default;
    // While set and true, a read in flight ends (within about a second) as
    // a failed read.
    virtual void SetStop(const std::atomic<bool>* stop) = 0;
    // The device's position; none when the driver knows it without asking.
    virtual std::optional<int32_t> ReadPosition() = 0;
    // The last ReadPosition asked the device and got no answer.
    virtual bool PositionFailed() const { return false; }
    virtual double Temperature() = 0;
};

// A focuser: moves the telescope's focus by motor steps.
class TFocuser : public TDeviceDriver
{
public:
    // 1. Connect, 2. Disconnect (TDeviceDriver).
    virtual void SetupDialog() = 0;
    virtual void MoveAbsolute(int32_t position) = 0;
    virtual void MoveRelative(int32_t steps) = 0;
    // Asks the device; updates the last position.
    virtual int32_t ReadPosition() = 0;
    // No device access.
    virtual int32_t LastPosition() = 0;
    virtual bool IsMoving() = 0;
    // The driver reports positions.
    virtual bool HasPosition() = 0;
    // Degrees Celsius, 99 when unknown.
    virtual double Temperature() = 0;
    // A hand-controller code of the LX200 port (16..20).
    virtual void FocuserMotion(int32_t code) = 0;
    virtual std::string Name() = 0;
    // Hardware temperature compensation.
    virtual bool TempComp() { return false; }
    virtual bool TempCompAvailable() { return false; }
    virtual void SetTempComp(bool /*on*/) {}
    // A reader of this focuser for another thread; null when it can be
    // read only here.
    virtual std::shared_ptr<TFocuserStatusReader> StatusReader() { return nullptr; }

    int32_t MaxStep = 0;
    // The value of the last position read or move.
    int32_t LastPos = 0;
    // The last IsMoving could not ask the device (it then answers true).
    bool MovingUnknown = false;
    // The last ReadPosition could not ask the device: it then answers the
    // last position it knew, which the callers must not take for a reading.
    bool PositionUnknown = false;
};

// The built-in focuser: sharp at 10000, 2.4 ms per step; it blurs the stars
// of both simulated skies as it moves off focus.
class TSimulatorFocuser final : public TFocuser
{
public:
    static constexpr int32_t kFocusPosition = 10000;
    static constexpr int32_t kMaxStep = 20000;
    static constexpr double kMsPerStep = 2.4;

    TSimulatorFocuser();

    bool Connect(const std::string& progId, bool direct) override;
    void Disconnect() override;
    void SetupDialog() override {}
    void MoveAbsolute(int32_t position) override;
    void MoveRelative(int32_t steps) override;
    int32_t ReadPosition() override;
    int32_t LastPosition() override { return LastPos; }
    bool IsMoving() override;
    bool HasPosition() override { return true; }
    double Temperature() override;
    void FocuserMotion(int32_t) override {}
    std::string Name() override { return "Simulator"; }

    // The focus factor of position Pos: (1 - min(|Pos - 10000| / 3800, 1))^4.
    static double FocusFactorAt(int32_t pos);

    // Tick count at which the current move ends; none before the first.
    std::optional<uint32_t> EndTime;
    int32_t Target = kFocusPosition;
    // The last move went up (the target not below the previous one).
    bool Upward = true;
    // The temperature's jitter.
    TRandom113 Random;
};

// The focuser port of an LX200-family mount, driven through the telescope
// window: no position, only the hand-controller motions.
class TLX200Focuser final : public TFocuser
{
public:
    bool Connect(const std::string& progId, bool direct) override;
    void Disconnect() override {}
    void SetupDialog() override {}
    void MoveAbsolute(int32_t) override {}
    void MoveRelative(int32_t) override {}
    int32_t ReadPosition() override { return 0; }
    int32_t LastPosition() override { return 0; }
    bool IsMoving() override { return false; }
    bool HasPosition() override { return false; }
    double Temperature() override { return 99.0; }
    void FocuserMotion(int32_t code) override;
    std::string Name() override { return "LX 200"; }
};

// A focuser reached through its ASCOM (Alpaca) driver. Only Move and
// Position failures are logged; SetupDialog passes its failures on. A failed
// Absolute read, and an absolute focuser's MaxStep below 1, fail the
// connect; a relative move whose position read fails raises EOrvetica and
// moves nothing; a failed position read sets PositionUnknown. Relative moves
// are clamped to the range as absolute ones are.
class TAscomFocuser final : public TFocuser
{
public:
    // Where a focuser that only moves relatively starts after a connect.
    static constexpr int32_t kSoftwareStart = 10000;

    bool Connect(const std::string& progId, bool direct) override;
    void Disconnect() override;
    void SetupDialog() override;
    void MoveAbsolute(int32_t position) override;
    void MoveRelative(int32_t steps) override;
    int32_t ReadPosition() override;
    int32_t LastPosition() override { return LastPos; }
    bool IsMoving() override;
    bool HasPosition() override { return true; }
    double Temperature() override;
    void FocuserMotion(int32_t) override {}
    std::string Name() override;
    bool TempComp() override;
    bool TempCompAvailable() override;
    void SetTempComp(bool on) override;
    // Its own connection to the same device.
    std::shared_ptr<TFocuserStatusReader> StatusReader() override;

    // The position of a focuser that only moves relatively.
    int32_t SoftwarePosition = 0;
    // Read from the device at connect.
    bool Absolute = false;
};

// The focuser driver of a kind index: 0 simulator, 1 LX200, 2 ASCOM; none for
// any other index.
std::unique_ptr<TFocuser> MakeFocuser(int32_t kind);

} // namespace ov
