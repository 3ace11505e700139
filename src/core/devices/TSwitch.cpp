/*
 * Works the switch boxes that MakeSwitch hands out, one kept in memory and one reached through an
 * ASCOM driver. The simulator reads and writes one of two process-wide banks of sixteen values, so
 * its settings outlive the object. The ASCOM class turns an operation into a named driver call,
 * mostly run through Guarded, which logs a failure; a failed read then leaves a fixed fallback in
 * the caller's variable. MaxSwitch goes through AscomUnguarded instead, so its callers must be
 * ready for an exception.
 */
#include "devices/TSwitch.h"

#include "devices/AscomDriver.h"
#include "devices/DeviceLog.h"
#include "vcl/Rounding.h"

namespace ov {

namespace {

constexpr TAscomDeviceKind kAscomSwitchKind{"Switch",
                                            "switch",
                                            "ASCOM driver not found.",
                                            "ASCOM switch not found.",
                                            "ASCOM switch is not responding.",
                                            LogSwitch};

// The ids index the bank without a check, so each must be 0 to 15. With {1, 4, 6, 9} those four
// places become 1.0 and the other twelve keep the 0.0 that bank{} gives them.
TSwitchBank SwitchBankAtStart(std::initializer_list<int32_t> onIds)
{
    TSwitchBank bank{};
    for (int32_t id : onIds)
        bank[static_cast<size_t>(id)] = 1.0;
    return bank;
}

std::array<TSwitchBank, 2> SwitchBanksAtStart()
{
    return {SwitchBankAtStart({1, 4, 6, 9}), SwitchBankAtStart({2, 5, 7, 10})};
}

std::array<TSwitchBank, 2>& SimulatedSwitchBanks()
{
    // Built on the first call, so it does not depend on the order in which source files initialise
    // their globals.
    static std::array<TSwitchBank, 2> banks = SwitchBanksAtStart();
    return banks;
}

bool SimulatedSwitchId(int32_t id)
{
    return id >= 0 && id < 16;
}

TAlpacaParams SwitchIdParam(int32_t id)
{
    return {{"Id", AlpacaNumber(id)}};
}

} // namespace

TSwitchBank& SimulatedSwitchBank(int32_t number)
{
    // Any number other than 1 selects the second bank, so no argument can index past the two.
    return SimulatedSwitchBanks()[number == 1 ? 0 : 1];
}

void ResetSimulatedSwitchBanks()
{
    // Assigns into the existing arrays, so references handed out earlier by SimulatedSwitchBank
    // stay valid and show the starting values.
    SimulatedSwitchBanks() = SwitchBanksAtStart();
}

// The simulator.

TSwitchBank& TSimulatorSwitch::Bank() const
{
    // The prefix is looked at on each access, so a change of LogPrefix moves a live object to the
    // other bank.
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
    // A value between the ends is rounded to a state: 0.8 reads as 1 and 0.3 as 0.
    state = RoundClamped(value);
    return true;
}

bool TSimulatorSwitch::SetSwitchValue(int32_t id, double value)
{
    // The id must be tested before the cast below, since -1 as a size_t would be a huge index.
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

// The ASCOM driver.

bool TAscomSwitch::Guarded(const char* line, const std::function<void(TAscomDriver&)>& call)
{
    if (AscomGuarded(*this, call)) return true;
    LogWrite(LogSwitch, LogPrefix + line, true);
    return false;
}

bool TAscomSwitch::Connect(const std::string& progId, bool direct)
{
    return AscomConnectDevice(*this, kAscomSwitchKind, progId, direct);
}

void TAscomSwitch::Disconnect()
{
    AscomDisconnectDevice(*this);
}

void TAscomSwitch::SetupDialog()
{
    AscomSetupDialog(*this);
}

bool TAscomSwitch::SetSwitch(int32_t id, bool on)
{
    return Guarded("ASCOM exception when calling SetSwitch()", [&](TAscomDriver& d) {
        d.Put("SetSwitch", {{"Id", AlpacaNumber(id)}, {"State", AlpacaBool(on)}});
    });
}

bool TAscomSwitch::GetSwitch(int32_t id, int32_t& state)
{
    const bool ok = Guarded("ASCOM exception while reading value", [&](TAscomDriver& d) {
        state = d.GetBool("GetSwitch", SwitchIdParam(id)) ? 1 : 0;
    });
    // The lambda may end before it assigns state, so the not-readable value is set here, after the
    // call.
    if (!ok) state = -1;
    return ok;
}

bool TAscomSwitch::SetSwitchValue(int32_t id, double value)
{
    return Guarded("ASCOM exception while calling SetSwitchValue()", [&](TAscomDriver& d) {
        d.Put("SetSwitchValue", {{"Id", AlpacaNumber(id)}, {"Value", AlpacaNumber(value)}});
    });
}

bool TAscomSwitch::GetSwitchValue(int32_t id, double& value)
{
    const bool ok = Guarded("ASCOM exception while reading value", [&](TAscomDriver& d) {
        value = d.GetDouble("GetSwitchValue", SwitchIdParam(id));
    });
    if (!ok) value = -1.0;
    return ok;
}

bool TAscomSwitch::MaxSwitchValue(int32_t id, double& value)
{
    const bool ok = Guarded("ASCOM exception while reading MaxValue", [&](TAscomDriver& d) {
        value = d.GetDouble("MaxSwitchValue", SwitchIdParam(id));
    });
    // This fallback and the 0.0 of MinSwitchValue give a switch whose limits cannot be read the
    // range of a plain on/off switch.
    if (!ok) value = 1.0;
    return ok;
}

bool TAscomSwitch::MinSwitchValue(int32_t id, double& value)
{
    const bool ok = Guarded("ASCOM exception while reading MinValue", [&](TAscomDriver& d) {
        value = d.GetDouble("MinSwitchValue", SwitchIdParam(id));
    });
    if (!ok) value = 0.0;
    return ok;
}

std::string TAscomSwitch::GetSwitchName(int32_t id)
{
    std::string name;
    if (!Guarded("ASCOM exception while reading name",
                 [&](TAscomDriver& d) { name = d.GetText("GetSwitchName", SwitchIdParam(id)); }))
        return "Error";
    return name;
}

bool TAscomSwitch::CanWrite(int32_t id)
{
    bool can = true;
    // Calls AscomGuarded directly, without the log line of Guarded, and ignores its result: when
    // the driver gives no answer, can keeps true and the switch counts as writable.
    AscomGuarded(*this, [&](TAscomDriver& d) { can = d.GetBool("CanWrite", SwitchIdParam(id)); });
    return can;
}

int32_t TAscomSwitch::MaxSwitch()
{
    int32_t count = 0;
    // A failure leaves as an exception, so a returned 0 means that the driver itself reported no
    // switches.
    AscomUnguarded(*this, [&](TAscomDriver& d) { count = d.GetInt("MaxSwitch"); });
    return count;
}

// The caller owns the object and must test for null, which an unknown kind gives.
std::unique_ptr<TSwitch> MakeSwitch(int32_t kind)
{
    switch (kind) {
    case 0:
        return std::make_unique<TSimulatorSwitch>();
    case 1:
        return std::make_unique<TAscomSwitch>();
    default:
        return nullptr;
    }
}

} // namespace ov
