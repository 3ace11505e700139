#pragma once

#include "devices/TTelescope.h"

namespace ov {

// "AO Simulator": an active-optics unit for the camera and guider
// simulators. Its steps shift both simulated skies; a mount bump tells the
// mount simulator (when one runs) and shifts the skies as a mount move.
// Moves return at once.
class TSimuAdOpTE : public TTelescope
{
public:
    static constexpr int32_t Travel = 50;
    // The sky shift of one step, in the simulators' milliseconds.
    static constexpr int32_t UnitsPerStep = 33;

    bool Connect(int32_t port, bool interactive, bool star2000) override;
    void Disconnect() override {}
    void MoveWest(int32_t ms) override { AOMove(2, ms); }
    void MoveEast(int32_t ms) override { AOMove(1, ms); }
    void MoveNorth(int32_t ms) override { AOMove(4, ms); }
    void MoveSouth(int32_t ms) override { AOMove(8, ms); }
    void MoveNorthEast(int32_t ms) override { AOMove(5, ms); }
    void MoveSouthEast(int32_t ms) override { AOMove(9, ms); }
    void MoveNorthWest(int32_t ms) override { AOMove(6, ms); }
    void MoveSouthWest(int32_t ms) override { AOMove(10, ms); }
    void StopAll() override {}
    bool Can(uint8_t code) override { return code == CanActiveOptics; }
    // Back to the centre, the skies' shifts cleared, after 1000 ms.
    bool AOCenter(bool slow) override;
    bool AOPosition(double& x, double& y) override;
    // The larger axis only, -1..1 of the travel.
    void AOSetPosition(double x, double y) override;

    // Bits: east 1, west 2, north 4, south 8.
    void AOMove(int32_t bits, int32_t ms);

    // Steps, within +-Travel.
    int32_t X = 0;
    int32_t Y = 0;
};

} // namespace ov
