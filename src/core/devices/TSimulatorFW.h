#pragma once

#include "devices/TFilterWheel.h"

namespace ov {

// A wheel without hardware: every move takes the move time.
class TSimulatorFW final : public TFilterWheel
{
public:
    bool Connect(int32_t port, int32_t parameter, bool interactive) override;
    bool GotoFilter(int32_t n, bool sameDirection) override;
    int32_t Position() override { return CurrentFilter; }
    void Disconnect() override {}
};

} // namespace ov
