#include "devices/TDome.h"

#include "devices/AscomDriver.h"
#include "devices/TAscomDome.h"
#include "devices/TSimulatorDome.h"

namespace ov {

TDome::TDome() = default;
TDome::~TDome() = default;

std::unique_ptr<TDome> MakeDome(int32_t kind)
{
    switch (kind) {
    case 0:
        return std::make_unique<TSimulatorDome>();
    case 1:
        return std::make_unique<TAscomDome>();
    default:
        return nullptr;
    }
}

} // namespace ov
