#pragma once

#include "devices/TFilterWheel.h"

namespace ov {

// True Technology wheels: 4-byte 0xA5 packets at 9600 baud. Connect asks
// the number of filters (5..10) and waits 8 s for the answer. The COM
// variant opens the port for every move and closes it again; the USB
// variant keeps it open while connected.
class TTrueTechFW : public TFilterWheel
{
public:
    bool Connect(int32_t port, int32_t parameter, bool interactive) override;
    int32_t Position() override { return CurrentFilter; }
    void Disconnect() override;

protected:
    explicit TTrueTechFW(bool keepPortOpen) : keepPortOpen_(keepPortOpen) {}

private:
    bool keepPortOpen_;
};

class TTrueTechComFW final : public TTrueTechFW
{
public:
    TTrueTechComFW() : TTrueTechFW(false) {}
    bool GotoFilter(int32_t n, bool sameDirection) override;
};

class TTrueTechUsbFW final : public TTrueTechFW
{
public:
    TTrueTechUsbFW() : TTrueTechFW(true) {}
    bool GotoFilter(int32_t n, bool sameDirection) override;
};

} // namespace ov
