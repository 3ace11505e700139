#pragma once

#include "devices/TTelescope.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov::test {

// A mount driver that does nothing but write down what it is asked: one
// line per call, such as "MoveWest 198" with " pulse" and " bump" when the
// driver's marks were set during the call. Capabilities, the AO position and
// the answers of Goto and ReadRaDec are set by the test.
class TRecordingTelescope : public TTelescope
{
public:
    bool Connect(int32_t port, bool, bool) override
    {
        Record("Connect " + std::to_string(port));
        return ConnectResult;
    }
    void Disconnect() override { Record("Disconnect"); }
    void MoveWest(int32_t ms) override { RecordMove("MoveWest", ms); }
    void MoveEast(int32_t ms) override { RecordMove("MoveEast", ms); }
    void MoveNorth(int32_t ms) override { RecordMove("MoveNorth", ms); }
    void MoveSouth(int32_t ms) override { RecordMove("MoveSouth", ms); }
    void MoveNorthEast(int32_t ms) override { RecordMove("MoveNorthEast", ms); }
    void MoveSouthEast(int32_t ms) override { RecordMove("MoveSouthEast", ms); }
    void MoveNorthWest(int32_t ms) override { RecordMove("MoveNorthWest", ms); }
    void MoveSouthWest(int32_t ms) override { RecordMove("MoveSouthWest", ms); }
    void StopAll() override { Record("StopAll"); }
    void AbortSlew() override { Record("AbortSlew"); }
    void SetGuideRate(int32_t kind) override { Record("SetGuideRate " + std::to_string(kind)); }
    bool Can(uint8_t code) override { return code < 16 && (Capabilities & (1u << code)) != 0; }
    bool Goto(double ra, double dec) override
    {
        Record("Goto " + std::to_string(ra) + " " + std::to_string(dec));
        return GotoResult;
    }
    bool ReadRaDec(double& ra, double& dec) override
    {
        ra = Ra;
        dec = Dec;
        return ReadResult;
    }
    bool AOCenter(bool slow) override
    {
        Record(slow ? "AOCenter slow" : "AOCenter fast");
        return true;
    }
    bool AOPosition(double& x, double& y) override
    {
        x = AOX;
        y = AOY;
        return AOReadResult;
    }
    void AOSetPosition(double x, double y) override
    {
        Record("AOSetPosition " + std::to_string(x) + " " + std::to_string(y));
    }

    void Record(const std::string& line) { Calls.push_back(line); }
    void RecordMove(const std::string& name, int32_t ms)
    {
        std::string line = name + " " + std::to_string(ms);
        if (GuidePulse) line += " pulse";
        if (BumpMove) line += " bump";
        Record(line);
    }

    std::vector<std::string> Calls;
    uint32_t Capabilities = 0;
    bool ConnectResult = true;
    bool GotoResult = true;
    bool ReadResult = true;
    double Ra = 0.0;
    double Dec = 0.0;
    bool AOReadResult = true;
    double AOX = 0.0;
    double AOY = 0.0;
};

} // namespace ov::test
