#pragma once

#include "devices/TFilterWheel.h"

namespace ov {

// The Optec IFW: unterminated ASCII commands at 19200 baud. Connect puts
// the wheel into serial mode ("WSMODE", answered with "!") and homes it to
// filter 1; the port stays open until Disconnect ends serial mode.
class TOptecFW final : public TFilterWheel
{
public:
    bool Connect(int32_t port, int32_t parameter, bool interactive) override;
    int32_t InitialPosition() override { return 1; }
    bool GotoFilter(int32_t n, bool sameDirection) override;
    int32_t Position() override { return CurrentFilter; }
    void Disconnect() override;
};

} // namespace ov
