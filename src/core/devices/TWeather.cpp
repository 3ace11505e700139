#include "devices/TWeather.h"

#include "devices/AscomDriver.h"
#include "devices/TAscomWeather.h"
#include "devices/TSimulatorWeather.h"

namespace ov {

TWeather::TWeather() = default;
TWeather::~TWeather() = default;

std::unique_ptr<TWeather> MakeWeather(int32_t kind)
{
    switch (kind) {
    case 0:
        return std::make_unique<TSimulatorWeather>();
    case 1:
        return std::make_unique<TAscomWeather>();
    default:
        return nullptr;
    }
}

} // namespace ov
