#pragma once

#include "devices/TSwitch.h"

namespace ov {

// A switch box reached through its ASCOM driver (type "switch"). Every failed
// member but MaxSwitch and SetupDialog gives its default and a log line.
class TAscomSwitch final : public TSwitch
{
public:
    bool Connect(const std::string& progId, bool direct) override;
    void Disconnect() override;
    void SetupDialog() override;
    bool SetSwitch(int32_t id, bool on) override;
    bool GetSwitch(int32_t id, int32_t& state) override;
    bool SetSwitchValue(int32_t id, double value) override;
    bool GetSwitchValue(int32_t id, double& value) override;
    bool MaxSwitchValue(int32_t id, double& value) override;
    bool MinSwitchValue(int32_t id, double& value) override;
    std::string GetSwitchName(int32_t id) override;
    bool CanWrite(int32_t id) override;
    // Raises when the device does not answer.
    int32_t MaxSwitch() override;

private:
    TAscomDriver& Device();
    void LogError(const char* text) const;
    // Runs Call; a failure writes Line and gives false.
    template <class TCall> bool Guarded(const char* line, TCall&& call);
};

} // namespace ov
