#pragma once

#include "devices/HidApi.h"
#include "devices/TFilterWheel.h"

namespace ov {

// The Starlight Xpress USB wheel, a HID device (vendor 1278h, product
// 0920h): a move is the output report 00h, b, 00h (b = n, or n + 80h to let
// the wheel take the shorter way round), answered by an input report.
class TStarlightFW final : public TFilterWheel
{
public:
    static constexpr uint16_t kVendorId = 0x1278;
    static constexpr uint16_t kProductId = 0x0920;
    // How long a move may take beyond the move time before the wheel
    // counts as silent.
    static constexpr int32_t kReadGraceMs = 5000;

    ~TStarlightFW() override;

    // Parameter non-zero ("First device"): the first wheel found, else the
    // second.
    bool Connect(int32_t port, int32_t parameter, bool interactive) override;
    bool GotoFilter(int32_t n, bool sameDirection) override;
    int32_t Position() override { return CurrentFilter; }
    void Disconnect() override;

private:
    IHidApi::THandle device_ = nullptr;
};

} // namespace ov
