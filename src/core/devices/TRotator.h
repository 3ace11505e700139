#pragma once

#include "devices/TDeviceDriver.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ov {

// Angle in degrees brought to 0 <= a < 360.
double Norm360(double angle);

// A rotator: turns the camera about the optical axis. The drivers translate
// between the device's mechanical angle and the sky angle the user works
// with, by a software offset and an optional reversal of direction.
class TRotator : public TDeviceDriver
{
public:
    // 1. Connect, 2. Disconnect (TDeviceDriver).
    virtual void SetupDialog() = 0;
    // To a sky angle.
    virtual void MoveAbsolute(double skyAngle) = 0;
    // By Degrees on the device, neither reversed nor offset.
    virtual void Move(double degrees) = 0;
    // The sky angle.
    virtual double Position() = 0;
    virtual bool IsMoving() = 0;
    // Software sync: the offset that makes the present position SkyAngle.
    virtual void SetSkyOffset(double skyAngle) = 0;
    // Device sync: the device takes SkyAngle as its angle, the offset goes.
    virtual void Sync(double skyAngle) = 0;

    // The sky angle of mechanical angle M.
    double SkyAngle(double m) const;
    // The mechanical angle that shows sky angle X.
    double MechanicalTarget(double x) const;
    // X as the device counts it: 360 - X when reversed.
    double Directed(double x) const { return Reverse ? 360.0 - x : x; }

    // Degrees added to the mechanical angle.
    double SkyOffset = 0.0;
    // The sky angle runs against the mechanical angle.
    bool Reverse = false;
    // The last mechanical angle read, degrees.
    double LastMechanical = 0.0;
    // The last Position could not ask the device: it then answers the sky
    // angle of the last mechanical angle, which the callers must not take
    // for a reading.
    bool PositionUnknown = false;
};

// Why an ASCOM rotator did not connect, or did not tell its angle.
inline constexpr const char* kAscomRotatorNotResponding = "ASCOM Rotator is not responding.";

// The built-in rotator: its mechanical angle is the field angle of the main
// camera simulator's sky, so turning it turns the simulated stars. A move
// takes 3 s.
class TSimulatorRotator final : public TRotator
{
public:
    static constexpr uint32_t kMoveMs = 3000;

    bool Connect(const std::string& progId, bool direct) override;
    void Disconnect() override {}
    void SetupDialog() override {}
    void MoveAbsolute(double skyAngle) override;
    void Move(double degrees) override;
    double Position() override;
    bool IsMoving() override;
    void SetSkyOffset(double skyAngle) override;
    void Sync(double skyAngle) override;

    // Tick count of the last move; none since the connect.
    std::optional<uint32_t> LastMoveTime;
};

// A rotator reached through its ASCOM (Alpaca) driver. A failed position
// read (a sync's read-back and a software sync's included) gives the last
// mechanical angle, so a display does not jump, and sets PositionUnknown.
class TAscomRotator final : public TRotator
{
public:
    bool Connect(const std::string& progId, bool direct) override;
    void Disconnect() override;
    void SetupDialog() override;
    void MoveAbsolute(double skyAngle) override;
    void Move(double degrees) override;
    double Position() override;
    bool IsMoving() override;
    void SetSkyOffset(double skyAngle) override;
    void Sync(double skyAngle) override;

    // As MoveAbsolute, SetSkyOffset and Sync, telling whether the device
    // took the move or the sync, or told its position for the offset.
    bool TryMoveAbsolute(double skyAngle);
    bool TrySetSkyOffset(double skyAngle);
    bool TrySync(double skyAngle);

private:
    // LastMechanical := the device's angle; false (kept, logged) when it
    // cannot be read.
    bool ReadMechanical();
};

// The rotator driver of a kind index: 0 simulator, 1 ASCOM; none for any
// other index.
std::unique_ptr<TRotator> MakeRotator(int32_t kind);

} // namespace ov
