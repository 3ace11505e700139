/*
 * Serves switch values from two arrays shared by the whole process; a switch object holds no
 * values itself, so objects on the same bank see each other's writes. The on/off calls go through
 * the value calls, which check the id.
 */
#include "devices/TSimulatorSwitch.h"

#include "base/Rounding.h"

namespace ov {

namespace {

// The ids index the array unchecked and must be 0 to 15; switches not listed stay at 0.0.
TSwitchBank SwitchBankAtStart(std::initializer_list<int32_t> onIds)
{
    TSwitchBank bank{};
    for (int32_t id : onIds)
        bank[static_cast<size_t>(id)] = 1.0;
    return bank;
}

std::array<TSwitchBank, 2>& SimulatedSwitchBanks()
{
    static std::array<TSwitchBank, 2> banks{SwitchBankAtStart({1, 4, 6, 9}),
                                            SwitchBankAtStart({2, 5, 7, 10})};
    return banks;
}

bool SimulatedSwitchId(int32_t id)
{
    // Must be tested before the cast to size_t, which would turn -1 into a huge index.
    return id >= 0 && id < 16;
}

} // namespace

TSwitchBank& SimulatedSwitchBank(int32_t number)
{
    // Numbers other than 1 select the second bank, so the index stays within the array.
    return SimulatedSwitchBanks()[number == 1 ? 0 : 1];
}

void ResetSimulatedSwitchBanks()
{
    // Assigns in place, so references handed out earlier stay valid and see the start values.
    SimulatedSwitchBanks() = {SwitchBankAtStart({1, 4, 6, 9}), SwitchBankAtStart({2, 5, 7, 10})};
}

TSwitchBank& TSimulatorSwitch::Bank() const
{
    return SimulatedSwitchBank(LogPrefix.empty() ? 1 : 2);
}

bool TSimulatorSwitch::Connect(const std::string& progId, bool)
{
    ErrorText.clear();
    ProgId = progId;
    return true;
}

bool TSimulatorSwitch::SetSwitch(int32_t id, bool on)
{
    return SetSwitchValue(id, on ? 1.0 : 0.0);
}

bool TSimulatorSwitch::GetSwitch(int32_t id, int32_t& state)
{
    double value = 0.0;
    if (!GetSwitchValue(id, value)) {
        state = -1;
        return false;
    }
    // Values between the ends are rounded: 0.7 reads as 1.
    state = RoundClamped(value);
    return true;
}

bool TSimulatorSwitch::SetSwitchValue(int32_t id, double value)
{
    if (!CanWrite(id) || !SimulatedSwitchId(id)) return false;
    Bank()[static_cast<size_t>(id)] = value;
    return true;
}

bool TSimulatorSwitch::GetSwitchValue(int32_t id, double& value)
{
    if (!SimulatedSwitchId(id)) return false;
    value = Bank()[static_cast<size_t>(id)];
    return true;
}

bool TSimulatorSwitch::MaxSwitchValue(int32_t, double& value)
{
    value = 1.0;
    return true;
}

bool TSimulatorSwitch::MinSwitchValue(int32_t, double& value)
{
    value = 0.0;
    return true;
}

std::string TSimulatorSwitch::GetSwitchName(int32_t id)
{
    return "Simulator_" + std::to_string(id);
}

} // namespace ov
