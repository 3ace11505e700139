#pragma once

#include "devices/TTelescope.h"

namespace ov {

// "SIMULATOR": a mount whose state lives in the process's one telescope
// simulator, made at the first connect and released at disconnect. Cardinal
// moves also shift the simulated skies of the camera and guider simulators.
// Every operation succeeds; without a simulator they do nothing.
class TSimulatorTE : public TTelescope
{
public:
    bool Connect(int32_t port, bool interactive, bool star2000) override;
    void Disconnect() override;
    void MoveWest(int32_t ms) override { CardinalMove(1, ms); }
    void MoveEast(int32_t ms) override { CardinalMove(2, ms); }
    void MoveNorth(int32_t ms) override { CardinalMove(4, ms); }
    void MoveSouth(int32_t ms) override { CardinalMove(8, ms); }
    void MoveNorthEast(int32_t ms) override { TimedMove(6, ms); }
    void MoveSouthEast(int32_t ms) override { TimedMove(10, ms); }
    void MoveNorthWest(int32_t ms) override { TimedMove(5, ms); }
    void MoveSouthWest(int32_t ms) override { TimedMove(9, ms); }
    void StopAll() override;
    void SetGuideRate(int32_t kind) override;
    // All but active optics and the interprocess link.
    bool Can(uint8_t code) override;
    bool ReadRaDec(double& ra, double& dec) override;
    bool Goto(double ra, double dec) override;
    bool IsSlewing() override;
    void SyncToTarget() override;
    bool Sync(double ra, double dec) override;
    void AbortSlew() override;
    void FocuserMotion(int32_t code) override;
    bool Park() override;
    bool Unpark() override;
    int32_t AtPark() override;
    bool FindHome() override;
    bool AtHome() override;
    void TrackingOff() override;
    void TrackingOn() override;
    int32_t ReadTracking() override;
    void SetupDialog() override {}
    int32_t ReadSideOfPier() override;
    bool SetSideOfPier(int32_t side) override;

private:
    void Post(int32_t code, int32_t value);
    void CardinalMove(int32_t bit, int32_t ms);
    // Shows the move and, for Ms >= 0, ends it after Ms (at once when the
    // debug options run pulses in the background).
    void TimedMove(int32_t bits, int32_t ms);
};

} // namespace ov
