#pragma once

#include "devices/TTelescope.h"

#include <functional>
#include <optional>
#include <string>

namespace ov {

// The LX200 command family on a serial port at 9600 baud: connection,
// coordinates, GOTO, sync, focuser, tracking and raw commands. Never created
// itself; its subclasses add the moves, the speeds and park.
class TGotoTE : public TTelescope
{
public:
    bool Connect(int32_t port, bool interactive, bool star2000) override;
    void Disconnect() override;
    // Every capability but code 1, which only the interprocess link has.
    bool Can(uint8_t code) override;
    // Keeps one request outstanding: parses what the port holds (the answer
    // to the previous call's request), then asks again; one retry 100 ms
    // later. On failure the stored coordinates stay.
    bool ReadRaDec(double& ra, double& dec) override;
    bool ReadAltAz(double& az, double& alt) override;
    bool Goto(double ra, double dec) override;
    // From the last two ReadRaDec results; sends nothing.
    bool IsSlewing() override;
    // IsSlewing, unknown when no position came for 5 s (a dead link).
    std::optional<bool> ReadSlewing() override;
    void SyncToTarget() override;
    bool Sync(double ra, double dec) override;
    void AbortSlew() override;
    void FocuserMotion(int32_t code) override;
    void CommandSend(const std::string& text) override;
    std::string CommandReply() override;
    void TrackingOff() override;
    void TrackingOn() override;

    // What StopAll sends: "#:Q#", or the stops of the last move's directions.
    std::string StopCommand = "#:Q#";

protected:
    void Send(const std::string& text);
    // The bytes that came after WaitMs (empty when nothing came).
    std::string Reply(int32_t waitMs);
    // Reads every 50 ms until Complete holds for what came, 3 s at most;
    // nothing on a closed port.
    std::string ReplyUntil(const std::function<bool(const std::string&)>& complete);

    double LastRa = 0.0;
    double PreviousRa = 0.0;
    double LastDec = 0.0;
    double PreviousDec = 0.0;

private:
    bool positionRead_ = false;
    uint32_t lastPositionTick_ = 0;
};

// "GOTO-LX200 compatible": moves end with the stops of their own directions.
class TLx200TE : public TGotoTE
{
public:
    void MoveWest(int32_t ms) override;
    void MoveEast(int32_t ms) override;
    void MoveNorth(int32_t ms) override;
    void MoveSouth(int32_t ms) override;
    void MoveNorthEast(int32_t ms) override;
    void MoveSouthEast(int32_t ms) override;
    void MoveNorthWest(int32_t ms) override;
    void MoveSouthWest(int32_t ms) override;
    void StopAll() override;
    void SetGuideRate(int32_t kind) override;
    bool Park() override;
    bool Unpark() override;

protected:
    void Lx200Move(const char* move, const char* stop, int32_t ms);
};

// "GOTO-LX200GPS": guide pulses at guide speed are timed by the mount.
class TLx200GpsTE : public TLx200TE
{
public:
    void MoveWest(int32_t ms) override;
    void MoveEast(int32_t ms) override;
    void MoveNorth(int32_t ms) override;
    void MoveSouth(int32_t ms) override;
    void SetGuideRate(int32_t kind) override;

    int32_t GuideRateKind = 0;

private:
    void GpsMove(char direction, const char* move, const char* stop, int32_t ms);
};

// "GOTO-ETX compatible": every move ends with the general stop.
class TEtxTE : public TGotoTE
{
public:
    void MoveWest(int32_t ms) override;
    void MoveEast(int32_t ms) override;
    void MoveNorth(int32_t ms) override;
    void MoveSouth(int32_t ms) override;
    void MoveNorthEast(int32_t ms) override;
    void MoveSouthEast(int32_t ms) override;
    void MoveNorthWest(int32_t ms) override;
    void MoveSouthWest(int32_t ms) override;
    void StopAll() override;
    void SetGuideRate(int32_t kind) override;

private:
    void EtxMove(const char* move, int32_t ms);
};

} // namespace ov
