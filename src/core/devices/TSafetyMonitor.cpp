#include "devices/TSafetyMonitor.h"

#include "devices/AscomDriver.h"
#include "devices/TAscomSafetyMonitor.h"
#include "devices/TSimulatorSafetyMonitor.h"

namespace ov {

TSafetyMonitor::TSafetyMonitor() = default;
TSafetyMonitor::~TSafetyMonitor() = default;

std::unique_ptr<TSafetyMonitor> MakeSafetyMonitor(int32_t kind)
{
    switch (kind) {
    case 0:
        return std::make_unique<TSimulatorSafetyMonitor>();
    case 1:
        return std::make_unique<TAscomSafetyMonitor>();
    default:
        return nullptr;
    }
}

} // namespace ov
