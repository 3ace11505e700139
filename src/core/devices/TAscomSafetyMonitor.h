#pragma once

#include "devices/TSafetyMonitor.h"

namespace ov {

// A safety monitor reached through its ASCOM driver (type "safetymonitor").
class TAscomSafetyMonitor final : public TSafetyMonitor
{
public:
    bool Connect(const std::string& progId, bool direct) override;
    void Disconnect() override;
    void SetupDialog() override;
    // -1 and an error line when the device does not answer.
    int32_t IsSafe() override;
    std::string Name() override { return ProgId; }
};

} // namespace ov
