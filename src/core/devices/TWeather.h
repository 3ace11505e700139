#pragma once

#include "devices/TDeviceDriver.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ov {

// The value of a reading that is not known: -1, or 99 for the three
// temperatures (air, dew point, sky).
constexpr double WeatherUnknown = -1.0;
constexpr double WeatherUnknownTemperature = 99.0;

// One reading of every field, each as the station gave it (the unknown
// value where a reading failed), with whether it was read.
struct TWeatherReadings
{
    double Temperature = WeatherUnknownTemperature;
    double DewPoint = WeatherUnknownTemperature;
    double Humidity = WeatherUnknown;
    double RainRate = WeatherUnknown;
    double CloudCover = WeatherUnknown;
    double Pressure = WeatherUnknown;
    bool TemperatureOk = false;
    bool DewPointOk = false;
    bool HumidityOk = false;
    bool RainRateOk = false;
    bool CloudCoverOk = false;
    bool PressureOk = false;
    bool WindOk = false;
    double WindSpeed = WeatherUnknown;
    double WindGust = WeatherUnknown;
    double WindDirection = WeatherUnknown;
    bool SkyOk = false;
    double SkyTemperature = WeatherUnknownTemperature;
    double SkyQuality = WeatherUnknown;
    double SkyBrightness = WeatherUnknown;
    bool StarOk = false;
    double StarSize = 0.0;
};

// A weather station: the observing conditions in the units of the ASCOM
// ObservingConditions interface. A reading is true when it succeeded.
class TWeather : public TDeviceDriver
{
public:
    // 1. Connect, 2. Disconnect (TDeviceDriver).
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
};

// A weather station in memory: a clear, calm, cool night with small random
// changes from reading to reading.
class TSimulatorWeather final : public TWeather
{
public:
    bool Connect(const std::string& progId, bool direct) override;
    void Disconnect() override {}
    void SetupDialog() override {}
    bool RainRate(double& value) override;
    bool CloudCover(double& value) override;
    bool Temperature(double& value) override;
    bool Humidity(double& value) override;
    bool Wind(double& speed, double& gust, double& direction) override;
    bool Pressure(double& value) override;
    bool DewPoint(double& value) override;
    bool Sky(double& temperature, double& quality, double& brightness) override;
    bool StarFWHM(double& value) override;
};

// A weather station reached through its ASCOM (Alpaca) driver. A failed
// reading gives the unknown value and false, and is not logged.
class TAscomWeather final : public TWeather
{
public:
    bool Connect(const std::string& progId, bool direct) override;
    void Disconnect() override;
    void SetupDialog() override;
    bool RainRate(double& value) override;
    bool CloudCover(double& value) override;
    bool Temperature(double& value) override;
    bool Humidity(double& value) override;
    // True when at least one of the three members answered.
    bool Wind(double& speed, double& gust, double& direction) override;
    bool Pressure(double& value) override;
    bool DewPoint(double& value) override;
    // True when at least one of the three members answered.
    bool Sky(double& temperature, double& quality, double& brightness) override;
    bool StarFWHM(double& value) override;

private:
    // Member's value into Value, or Unknown and false.
    bool Read(const char* member, double unknown, double& value);
};

// The driver of a kind index: 0 simulator, 1 ASCOM; none for any other.
std::unique_ptr<TWeather> MakeWeather(int32_t kind);

} // namespace ov
