#pragma once

#include "devices/AscomDriver.h"
#include "devices/TTelescope.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace ov {

// "ASCOM Driver": a mount reached through its ASCOM (Alpaca) driver. The
// capabilities are read at connect; one whose answer could not be read is
// unknown and asked again when it is next needed (counting meanwhile as the
// member's default). An operation whose capability is missing does nothing
// and returns its failure value. No call raises: a failing member gives the
// operation's default and, for most members, a device-log error naming the
// member.
class TAscomTE : public TTelescope
{
public:
    bool Connect(int32_t port, bool interactive, bool star2000) override;
    void Disconnect() override;
    void MoveWest(int32_t ms) override { AscomMove(-1, 0, ms); }
    void MoveEast(int32_t ms) override { AscomMove(1, 0, ms); }
    void MoveNorth(int32_t ms) override { AscomMove(0, 1, ms); }
    void MoveSouth(int32_t ms) override { AscomMove(0, -1, ms); }
    void MoveNorthEast(int32_t ms) override { AscomMove(1, 1, ms); }
    void MoveSouthEast(int32_t ms) override { AscomMove(1, -1, ms); }
    void MoveNorthWest(int32_t ms) override { AscomMove(-1, 1, ms); }
    void MoveSouthWest(int32_t ms) override { AscomMove(-1, -1, ms); }
    void StopAll() override;
    void SetGuideRate(int32_t kind) override;
    // Code 2 reads the coordinates at each call.
    bool Can(uint8_t code) override;
    std::optional<bool> CanKnown(uint8_t code) override;
    // RA to a tenth of a second of time, Dec to a whole arcsecond.
    bool ReadRaDec(double& ra, double& dec) override;
    bool ReadAltAz(double& az, double& alt) override;
    bool Goto(double ra, double dec) override;
    bool GotoAltAz(double az, double alt) override;
    bool IsSlewing() override;
    std::optional<bool> ReadSlewing() override;
    void SyncToTarget() override;
    bool Sync(double ra, double dec) override;
    void AbortSlew() override;
    void FocuserMotion(int32_t) override {}
    void CommandSend(const std::string& text) override;
    std::string CommandReply() override { return commandReply_; }
    bool Park() override;
    bool Unpark() override;
    int32_t AtPark() override;
    bool FindHome() override;
    bool AtHome() override;
    void TrackingOff() override;
    void TrackingOn() override;
    int32_t ReadTracking() override;
    // Opens the device's own setup page.
    void SetupDialog() override;
    int32_t ReadSideOfPier() override;
    bool SetSideOfPier(int32_t side) override;
    double MountUtcJD() override;
    bool SetRaRate(double rate) override;
    bool SetDecRate(double rate) override;
    // Its own connection to the same device, with the capabilities read at
    // connect.
    std::shared_ptr<TMountStatusReader> StatusReader() override;

    bool Connected() const { return driver_ != nullptr; }
    // Arcseconds per second of rate moves.
    double Rate() const { return rate_; }

    // How long the driver's calls may take (tests shorten them).
    TAlpacaTimeouts Timeouts;

private:
    friend class TAscomStatusReader;

    // The capability members, in the order a connect asks them.
    enum TCapabilityMember : uint8_t
    {
        CapSetTracking,
        CapPark,
        CapFindHome,
        CapPulseGuide,
        CapSync,
        CapSlew,
        CapSlewAsync,
        CapMoveAxis0,
        CapMoveAxis1,
        CapMembers,
    };

    void AscomMove(int32_t raSign, int32_t decSign, int32_t ms);
    // The capabilities, off the caller's thread with the device window's
    // Stop; raises EAscomError when one read got no answer at all.
    void ReadCapabilities();
    // Member's answer; asked again first while unknown, and empty when it
    // still cannot be read.
    std::optional<bool> CapabilityKnown(TCapabilityMember member);
    // Member's answer, or its default (what a refused member counts as)
    // while it cannot be read.
    bool Capable(TCapabilityMember member);
    bool CanMoveAxes() { return Capable(CapMoveAxis0) && Capable(CapMoveAxis1); }
    bool CanSlewAny() { return Capable(CapSlew) || Capable(CapSlewAsync); }
    // Tracking := On when the mount can set it; false when it cannot or
    // the write failed (logged).
    bool WriteTracking(bool on);
    TAscomDriver& Driver();

    std::unique_ptr<TAscomDriver> driver_;
    double rate_ = 8.0;
    std::string commandReply_;
    // What each capability member answered; empty while unknown.
    std::array<std::optional<bool>, CapMembers> capabilities_{};
};

// "ASCOM external relay box": an ASCOM telescope used only as a guide port,
// through PulseGuide. It never writes a log line.
class TAscomRelayTE : public TTelescope
{
public:
    bool Connect(int32_t port, bool interactive, bool star2000) override;
    void Disconnect() override;
    void MoveWest(int32_t ms) override { RelayPulse(-1, 0, ms); }
    void MoveEast(int32_t ms) override { RelayPulse(1, 0, ms); }
    void MoveNorth(int32_t ms) override { RelayPulse(0, 1, ms); }
    void MoveSouth(int32_t ms) override { RelayPulse(0, -1, ms); }
    void MoveNorthEast(int32_t ms) override { RelayPulse(1, 1, ms); }
    void MoveSouthEast(int32_t ms) override { RelayPulse(1, -1, ms); }
    void MoveNorthWest(int32_t ms) override { RelayPulse(-1, 1, ms); }
    void MoveSouthWest(int32_t ms) override { RelayPulse(-1, -1, ms); }
    void StopAll() override {}
    bool Can(uint8_t) override { return false; }
    void CommandSend(const std::string& text) override;
    std::string CommandReply() override { return commandReply_; }
    void SetupDialog() override;

    bool Connected() const { return driver_ != nullptr; }
    TAlpacaTimeouts Timeouts;

private:
    void RelayPulse(int32_t raSign, int32_t decSign, int32_t ms);

    std::unique_ptr<TAscomDriver> driver_;
    std::string commandReply_;
};

// Pulse-guide directions of PulseGuide.
inline constexpr int32_t AscomGuideNorth = 0;
inline constexpr int32_t AscomGuideSouth = 1;
inline constexpr int32_t AscomGuideEast = 2;
inline constexpr int32_t AscomGuideWest = 3;

} // namespace ov
