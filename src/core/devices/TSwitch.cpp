#include "devices/TSwitch.h"

#include "devices/AscomDriver.h"
#include "devices/TAscomSwitch.h"
#include "devices/TSimulatorSwitch.h"

namespace ov {

TSwitch::TSwitch() = default;
TSwitch::~TSwitch() = default;

std::unique_ptr<TSwitch> MakeSwitch(int32_t kind)
{
    switch (kind) {
    case 0:
        return std::make_unique<TSimulatorSwitch>();
    case 1:
        return std::make_unique<TAscomSwitch>();
    default:
        return nullptr;
    }
}

} // namespace ov
