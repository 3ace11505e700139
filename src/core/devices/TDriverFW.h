#pragma once

#include "devices/TFilterWheel.h"

namespace ov {

class TACamera;

// The wheel inside the camera, driven through the camera object's wheel
// relay (the plug-in's code 0: number of filters, 2: open, 4: move to n).
class TDriverFW final : public TFilterWheel
{
public:
    explicit TDriverFW(TACamera* camera) : camera_(camera) {}

    // Fails when the camera reports no filters (or there is no camera).
    bool Connect(int32_t port, int32_t parameter, bool interactive) override;
    bool GotoFilter(int32_t n, bool sameDirection) override;
    int32_t Position() override { return CurrentFilter; }
    void Disconnect() override {}

private:
    TACamera* camera_;
};

} // namespace ov
