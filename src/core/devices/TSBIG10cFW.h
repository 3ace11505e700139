#pragma once

#include "devices/TFilterWheel.h"

namespace ov {

// The SBIG CFW-10 on a serial port: 6-byte 0xA5 packets at 9600 baud. A move
// runs while the wheel's status (command 2) has bit 0x10 set, or while it
// does not answer, until the move time has passed.
class TSBIG10cFW final : public TFilterWheel
{
public:
    static constexpr uint8_t kStatus = 2;
    static constexpr uint8_t kMove = 17;
    static constexpr int32_t kMovingBit = 0x10;

    bool Connect(int32_t port, int32_t parameter, bool interactive) override;
    bool GotoFilter(int32_t n, bool sameDirection) override;
    bool IsMoving() override;
    int32_t Position() override { return CurrentFilter; }
    void Disconnect() override;
};

} // namespace ov
