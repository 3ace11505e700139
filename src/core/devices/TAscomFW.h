#pragma once

#include "devices/AscomDriver.h"
#include "devices/TFilterWheel.h"

#include <memory>

namespace ov {

// An ASCOM filter wheel (kind "FilterWheel"). Its position is the device's
// own, counted from 0 by the device and from 1 here; the device reports -1
// while the wheel turns. Boxes only when interactive; log lines always.
class TAscomFW final : public TFilterWheel
{
public:
    // The stored ProgID (the options' AscomName) is taken directly when the
    // chooser is not wanted (not interactive, or UseChooser off).
    bool Connect(int32_t port, int32_t parameter, bool interactive) override;
    bool GotoFilter(int32_t n, bool sameDirection) override;
    // The device's position + 1; 0 while it turns or when the read fails.
    int32_t Position() override;
    bool IsMoving() override;
    void Disconnect() override;
    // The device's setup page.
    void SetupDialog() override;

    TAlpacaTimeouts Timeouts;

private:
    std::unique_ptr<TAscomDriver> driver_;
};

} // namespace ov
