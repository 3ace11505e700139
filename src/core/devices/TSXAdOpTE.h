#pragma once

#include "devices/TTelescope.h"

namespace ov {

// "Starlight-Xpress Active Optics": a serial unit that shifts the guide
// image in small steps and can bump the mount. Its position is counted here
// from its last centring, in steps within +-70; the unit is never asked.
class TSXAdOpTE : public TTelescope
{
public:
    bool Connect(int32_t port, bool interactive, bool star2000) override;
    void Disconnect() override;
    void MoveWest(int32_t ms) override { SXAOStep(2, ms); }
    void MoveEast(int32_t ms) override { SXAOStep(1, ms); }
    void MoveNorth(int32_t ms) override { SXAOStep(4, ms); }
    void MoveSouth(int32_t ms) override { SXAOStep(8, ms); }
    void MoveNorthEast(int32_t ms) override { SXAOStep(5, ms); }
    void MoveSouthEast(int32_t ms) override { SXAOStep(9, ms); }
    void MoveNorthWest(int32_t ms) override { SXAOStep(6, ms); }
    void MoveSouthWest(int32_t ms) override { SXAOStep(10, ms); }
    void StopAll() override {}
    bool Can(uint8_t code) override;
    // Up to 111 reads 300 ms apart until the unit reports "K"; true only
    // when the first read did.
    bool AOCenter(bool slow) override;
    bool AOPosition(double& x, double& y) override;

    // Steps for Ms (25 ms a step, 1..35; held moves 5) in the directions of
    // Bits (1 E, 2 W, 4 N, 8 S), or a mount bump when BumpMove is set.
    void SXAOStep(int32_t bits, int32_t ms);
    // A mount bump of Ms (at most 7000) in each direction of Bits; no reply.
    void SXAOBump(int32_t bits, int32_t ms);

    int32_t X = 0;
    int32_t Y = 0;
};

// The steps of an active-optics move of Ms: 25 ms a step, a held move
// (negative Ms) 5 steps, at least 1 and at most 35.
int32_t AOStepCount(int32_t ms);

} // namespace ov
