/*
 * Makes up each reading on request as a fixed base plus or minus a scaled random number, and keeps
 * none of them. Every varying quantity draws its own number, so values change independently, even
 * within one Wind or Sky call. Rain alone is constant.
 */
#include "devices/TSimulatorWeather.h"

#include "base/Random.h"

namespace ov {

namespace {

// A new uniform number in [0, 1) for each simulated value.
double WeatherRandom()
{
    double r = 0.0;
    RandomUniforms(&r, 1);
    return r;
}

} // namespace

bool TSimulatorWeather::Connect(const std::string& progId, bool)
{
    ErrorText.clear();
    ProgId = progId;
    return true;
}

bool TSimulatorWeather::RainRate(double& value)
{
    value = 0.0;
    return true;
}

bool TSimulatorWeather::CloudCover(double& value)
{
    // Gives 25 up to just under 28.
    value = 25.0 + 3.0 * WeatherRandom();
    return true;
}

bool TSimulatorWeather::Temperature(double& value)
{
    value = 12.5 + 0.2 * WeatherRandom();
    return true;
}

bool TSimulatorWeather::Humidity(double& value)
{
    value = 45.0 + WeatherRandom();
    return true;
}

bool TSimulatorWeather::Wind(double& speed, double& gust, double& direction)
{
    // The ranges do not overlap: speed ends near 0.9 and gust begins at 1.2, so a gust is stronger
    // than the wind it comes with.
    speed = 0.6 + 0.3 * WeatherRandom();
    gust = 1.2 + 0.3 * WeatherRandom();
    direction = 245.0 + 2.0 * WeatherRandom();
    return true;
}

bool TSimulatorWeather::Pressure(double& value)
{
    value = 1020.0 + 2.0 * WeatherRandom();
    return true;
}

bool TSimulatorWeather::DewPoint(double& value)
{
    value = -9.5 - 0.3 * WeatherRandom();
    return true;
}

bool TSimulatorWeather::Sky(double& temperature, double& quality, double& brightness)
{
    // Subtracting keeps the sky at 12.5 or below, never warmer than the air, which starts at 12.5.
    temperature = 12.5 - 0.2 * WeatherRandom();
    quality = 17.9 + 0.2 * WeatherRandom();
    brightness = 90.0 + 2.0 * WeatherRandom();
    return true;
}

bool TSimulatorWeather::StarFWHM(double& value)
{
    value = 2.4 + 0.2 * WeatherRandom();
    return true;
}

} // namespace ov
