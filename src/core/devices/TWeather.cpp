/*
 * Supplies weather readings from a simulator or an ASCOM driver, chosen by MakeWeather. The
 * simulator draws a new random number for each varying value, so two readings in a row differ
 * slightly and never fail. The ASCOM class sends its readings through Read, which puts the
 * caller's chosen unknown value in place when the driver gives no answer. Wind and Sky combine
 * three such reads into one result.
 */
#include "devices/TWeather.h"

#include "base/Random.h"
#include "devices/AscomDriver.h"
#include "devices/DeviceLog.h"

namespace ov {

namespace {

constexpr TAscomDeviceKind kAscomWeatherKind{"ObservingConditions",
                                             "observingconditions",
                                             "ASCOM driver not found.",
                                             "ASCOM weather station not found.",
                                             "ASCOM weather station is not responding.",
                                             LogWeatherStation};

// A new uniform number in [0, 1) for each simulated value.
double WeatherRandom()
{
    double r = 0.0;
    RandomUniforms(&r, 1);
    return r;
}

} // namespace

// The simulator.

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
    // The random part is below 1, so the cover runs from 25 up to, but not including, 28.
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
    // Speed stays below 0.9 and gust starts at 1.2, so a simulated gust is always stronger than
    // the wind.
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
    // The random part is subtracted, giving -9.5 down to just above -9.8, well under the simulated
    // air temperature of at least 12.5.
    value = -9.5 - 0.3 * WeatherRandom();
    return true;
}

bool TSimulatorWeather::Sky(double& temperature, double& quality, double& brightness)
{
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

// The ASCOM driver.

bool TAscomWeather::Connect(const std::string& progId, bool direct)
{
    return AscomConnectDevice(*this, kAscomWeatherKind, progId, direct);
}

void TAscomWeather::Disconnect()
{
    // A failed disconnection is logged here, unlike a failed reading, which only shows in the
    // return value.
    if (!AscomDisconnectDevice(*this))
        LogWrite(LogWeatherStation, "ASCOM exception during disconnection", true);
}

void TAscomWeather::SetupDialog()
{
    AscomSetupDialog(*this);
}

bool TAscomWeather::Read(const char* member, double unknown, double& value)
{
    // The value is assigned inside the guarded call; when that fails, the line below overwrites
    // whatever the caller's variable held, so no old reading passes for a new one.
    if (AscomGuarded(*this, [&](TAscomDriver& d) { value = d.GetDouble(member); })) return true;
    value = unknown;
    return false;
}

bool TAscomWeather::RainRate(double& value)
{
    return Read("RainRate", WeatherUnknown, value);
}

bool TAscomWeather::CloudCover(double& value)
{
    return Read("CloudCover", WeatherUnknown, value);
}

bool TAscomWeather::Temperature(double& value)
{
    // Temperatures use 99 as their unknown value because -1 is an ordinary temperature.
    return Read("Temperature", WeatherUnknownTemperature, value);
}

bool TAscomWeather::Humidity(double& value)
{
    return Read("Humidity", WeatherUnknown, value);
}

bool TAscomWeather::Wind(double& speed, double& gust, double& direction)
{
    // All three reads run before the results are combined. Calling them inside the || expression
    // would stop at the first success and leave the remaining outputs unset. If only the gust
    // fails, the result is still true with gust at -1, so a caller must check each value for the
    // unknown one.
    const bool s = Read("WindSpeed", WeatherUnknown, speed);
    const bool g = Read("WindGust", WeatherUnknown, gust);
    const bool d = Read("WindDirection", WeatherUnknown, direction);
    return s || g || d;
}

bool TAscomWeather::Pressure(double& value)
{
    return Read("Pressure", WeatherUnknown, value);
}

bool TAscomWeather::DewPoint(double& value)
{
    return Read("DewPoint", WeatherUnknownTemperature, value);
}

bool TAscomWeather::Sky(double& temperature, double& quality, double& brightness)
{
    // Read one by one for the same reason as in Wind, but the unknown values differ: 99 for the
    // temperature, -1 for quality and brightness.
    const bool t = Read("SkyTemperature", WeatherUnknownTemperature, temperature);
    const bool q = Read("SkyQuality", WeatherUnknown, quality);
    const bool b = Read("SkyBrightness", WeatherUnknown, brightness);
    return t || q || b;
}

bool TAscomWeather::StarFWHM(double& value)
{
    return Read("StarFWHM", WeatherUnknown, value);
}

// The caller owns the station and must call Connect on it; a kind other than 0 or 1 gives null, to
// be tested first.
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
