#pragma once

#include "devices/TSwitch.h"

#include <array>

namespace ov {

// The values of one simulated switch box.
using TSwitchBank = std::array<double, 16>;

// The two process-wide banks: 1 for the switch box without a log prefix,
// 2 for the other. They keep their values across connects.
TSwitchBank& SimulatedSwitchBank(int32_t number);
// Both banks as at program start: bank 1 has switches 1, 4, 6 and 9 on,
// bank 2 switches 2, 5, 7 and 10.
void ResetSimulatedSwitchBanks();

// A switch box in memory: sixteen writable switches from 0 to 1.
class TSimulatorSwitch final : public TSwitch
{
public:
    bool Connect(const std::string& progId, bool direct) override;
    void Disconnect() override {}
    void SetupDialog() override {}
    bool SetSwitch(int32_t id, bool on) override;
    bool GetSwitch(int32_t id, int32_t& state) override;
    bool SetSwitchValue(int32_t id, double value) override;
    bool GetSwitchValue(int32_t id, double& value) override;
    bool MaxSwitchValue(int32_t id, double& value) override;
    bool MinSwitchValue(int32_t id, double& value) override;
    std::string GetSwitchName(int32_t id) override;
    bool CanWrite(int32_t) override { return true; }
    int32_t MaxSwitch() override { return 16; }

private:
    TSwitchBank& Bank() const;
};

} // namespace ov
