#pragma once

#include "devices/TTelescope.h"

namespace ov {

class TACamera;

// "Camera 1 relays": the guide relays built into the main camera, switched
// by relay codes through the camera object's queue. The moves are timed by
// the camera and not waited; the codes that answer (probe, start, release,
// active optics) wait for the camera's queue, at most RelayWaitMs, and a
// code that has not run by then answers 0.
class TDriverCCDTE : public TTelescope
{
public:
    static constexpr uint32_t RelayWaitMs = 10000;

    // Camera: the camera object whose relays are used (null: none).
    explicit TDriverCCDTE(TACamera* camera) : camera_(camera) {}

    // False when the camera is not connected or has no relays (the probe
    // answers 0); else the relays are started.
    bool Connect(int32_t port, bool interactive, bool star2000) override;
    void Disconnect() override;
    void MoveWest(int32_t ms) override { RelayMove(7, ms); }
    void MoveEast(int32_t ms) override { RelayMove(6, ms); }
    void MoveNorth(int32_t ms) override { RelayMove(4, ms); }
    void MoveSouth(int32_t ms) override { RelayMove(5, ms); }
    void MoveNorthEast(int32_t ms) override { RelayMove(8, ms); }
    void MoveSouthEast(int32_t ms) override { RelayMove(10, ms); }
    void MoveNorthWest(int32_t ms) override { RelayMove(9, ms); }
    void MoveSouthWest(int32_t ms) override { RelayMove(11, ms); }
    void StopAll() override { RelayMove(4, 0); }
    // Only active optics, when the camera has them.
    bool Can(uint8_t code) override;
    bool AOCenter(bool slow) override;
    bool AOPosition(double& x, double& y) override;

private:
    void RelayMove(int32_t code, int32_t ms);
    // A waited code's reply, 0 when it timed out.
    intptr_t WaitedRelay(int32_t code, int32_t argument);

    TACamera* camera_;
};

// "Camera 2 relays": the same on the guide camera.
class TDriverGUDTE : public TDriverCCDTE
{
public:
    using TDriverCCDTE::TDriverCCDTE;
};

// The active-optics position of a relay reply to code 12 with argument 4: a
// negative reply carries x in bits 0-11 and y in bits 14-25 (2048 the
// centre); false, with 0 and 0, for any other reply.
bool DecodeRelayAOPosition(int32_t reply, double& x, double& y);

} // namespace ov
