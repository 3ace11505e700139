#pragma once

#include "devices/TTelescope.h"

#include <string>
#include <string_view>

namespace ov {

// Celestron CGE and NexStar hand controllers and SynScan-compatible mounts
// at 9600 baud: GOTO, sync, coordinates and guide moves through the motor
// pass-through packets.
class TCgeTE : public TTelescope
{
public:
    bool Connect(int32_t port, bool interactive, bool star2000) override;
    void Disconnect() override;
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
    bool Can(uint8_t code) override;
    bool ReadRaDec(double& ra, double& dec) override;
    bool Goto(double ra, double dec) override;
    bool IsSlewing() override;
    void SyncToTarget() override;
    bool Sync(double ra, double dec) override;
    void AbortSlew() override;
    void CommandSend(const std::string& text) override;

    double TargetRa = -1.0; // -1: no GOTO yet
    double TargetDec = 0.0;
    int32_t RateValue = 256;      // 256 x the speed byte of the moves
    int32_t CoordinateFormat = 0; // 0 32-bit hex, 1 16-bit hex, 2 16-bit raw bytes
    bool SynScan = false;

private:
    void Send(std::string_view bytes);
    std::string Reply(int32_t waitMs);
    // The motor pass-through packet of one axis (16 RA, 17 Dec).
    void SendCgePassThrough(uint8_t device, uint8_t command, bool withRate);
    void StopAxis(uint8_t device);
    void AxisMove(uint8_t device, uint8_t command, int32_t ms);
    void DiagonalMove(uint8_t raCommand, uint8_t decCommand, int32_t ms);
};

// The GOTO ("r") or sync ("s") command with the coordinates in Format.
std::string FormatCgeCoordinates(char letter, double ra, double dec, int32_t format);
// A position reply in Format; both 0 first. False when it does not fit.
bool ParseCgeCoordinates(std::string_view reply, int32_t format, double& ra, double& dec);

} // namespace ov
