#pragma once

#include "devices/TFilterWheel.h"

namespace ov {

// A filter wheel of FLI through its vendor library: the first wheel listed
// on USB, else on a serial port. One device handle for the whole process
// (-99 while none is open), so only one such wheel can be connected.
class TFLIFW final : public TFilterWheel
{
public:
    static constexpr long kNoDevice = -99;

    ~TFLIFW() override;

    bool Connect(int32_t port, int32_t parameter, bool interactive) override;
    bool GotoFilter(int32_t n, bool sameDirection) override;
    int32_t Position() override { return CurrentFilter; }
    void Disconnect() override;

    // The process-wide device handle.
    static long DeviceHandle();
};

} // namespace ov
