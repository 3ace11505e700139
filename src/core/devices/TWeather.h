#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ov {

class TAscomDriver;

// The value of a reading that is not known: -1, or 99 for the three
// temperatures (air, dew point, sky).
constexpr double WeatherUnknown = -1.0;
constexpr double WeatherUnknownTemperature = 99.0;

// A weather station driver: the observing conditions in the units of the
// ASCOM ObservingConditions interface. A reading is true when it succeeded.
class TWeather
{
public:
    TWeather();
    virtual ~TWeather();

    virtual bool Connect(const std::string& progId, bool direct) = 0;
    virtual void Disconnect() = 0;
    virtual void SetupDialog() = 0;
    virtual bool RainRate(double& value) = 0;
    virtual bool CloudCover(double& value) = 0;
    virtual bool Temperature(double& value) = 0;
    virtual bool Humidity(double& value) = 0;
    virtual bool Wind(double& speed, double& gust, double& direction) = 0;
    virtual bool Pressure(double& value) = 0;
    virtual bool DewPoint(double& value) = 0;
    virtual bool Sky(double& temperature, double& quality, double& brightness) = 0;
    virtual bool StarFWHM(double& value) = 0;

    // The ASCOM driver object; empty for the simulator.
    std::unique_ptr<TAscomDriver> Driver;
    std::string ErrorText;
    std::string ProgId;
};

// The driver of a kind index: 0 simulator, 1 ASCOM; null for any other.
std::unique_ptr<TWeather> MakeWeather(int32_t kind);

} // namespace ov
