#include "devices/TCover.h"

#include "devices/AscomDriver.h"
#include "devices/TAscomCover.h"
#include "devices/TSimulatorCover.h"

namespace ov {

TCover::TCover() = default;
TCover::~TCover() = default;

std::unique_ptr<TCover> MakeCover(int32_t kind)
{
    switch (kind) {
    case 0:
        return std::make_unique<TSimulatorCover>();
    case 1:
        return std::make_unique<TAscomCover>();
    default:
        return nullptr;
    }
}

} // namespace ov
