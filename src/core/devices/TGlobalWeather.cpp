#include "devices/TGlobalWeather.h"

#include "base/NumberTexts.h"
#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/TAscomWeather.h"
#include "vcl/Format.h"
#include "vcl/MessageBoxes.h"

namespace ov {

namespace {

// Clouds and rain are repeated more often than the slow readings.
constexpr int32_t kAlarmLogMs = 30000;
constexpr int32_t kConditionLogMs = 120000;

} // namespace

TGlobalWeather::TGlobalWeather()
{
    InvalidateStamps();
}

TGlobalWeather::~TGlobalWeather()
{
    Disconnect();
}

void TGlobalWeather::InvalidateStamps()
{
    for (TTickTimer* stamp : {&clouds_, &rain_, &temperature_, &dewPoint_, &humidity_, &sky_, &wind_})
        stamp->Invalidate();
}

void TGlobalWeather::LogEvery(TTickTimer& stamp, int32_t intervalMs, const std::string& line)
{
    if (stamp.Within(intervalMs, nullptr)) return;
    LogWrite(LogWeatherStation, line, false);
    stamp.Start(nullptr);
}

bool TGlobalWeather::Connect(int32_t kind, bool direct, bool silent)
{
    InvalidateStamps();
    if (driver_) return true;
    driver_ = MakeWeather(kind);
    if (!driver_) return false;
    TWeatherOptions& options = GlobalOptions.Weather;
    if (driver_->Connect(options.AscomName, direct)) {
        if (IsAscom()) {
            options.AscomName = driver_->ProgId;
            LogWrite(LogWeatherStation, "Connected: " + driver_->ProgId, false);
        } else {
            LogWrite(LogWeatherStation, "Connected: Simulator", false);
        }
        return true;
    }
    if (!silent) {
        if (driver_->ErrorText.empty())
            vcl::Beep();
        else
            vcl::ShowErrorBox("Weather", driver_->ErrorText);
    }
    Disconnect();
    return false;
}

void TGlobalWeather::Disconnect()
{
    if (!driver_) return;
    driver_->Disconnect();
    driver_.reset();
    LogWrite(LogWeatherStation, "Disconnected", false);
}

void TGlobalWeather::SetupDialog()
{
    if (driver_) driver_->SetupDialog();
}

bool TGlobalWeather::IsAscom() const
{
    return dynamic_cast<const TAscomWeather*>(driver_.get()) != nullptr;
}

bool TGlobalWeather::RainRate(double& value)
{
    value = WeatherUnknown;
    if (!driver_ || !driver_->RainRate(value)) return false;
    if (value > 0) LogEvery(rain_, kAlarmLogMs, vcl::Format("Rain detected: %.4g", {value}));
    return true;
}

bool TGlobalWeather::CloudCover(double& value)
{
    value = WeatherUnknown;
    if (!driver_ || !driver_->CloudCover(value)) return false;
    if (value > 0) LogEvery(clouds_, kAlarmLogMs, vcl::Format("Clouds detected: %.4g", {value}));
    return true;
}

bool TGlobalWeather::Temperature(double& value)
{
    value = WeatherUnknownTemperature;
    if (!driver_ || !driver_->Temperature(value)) return false;
    LogEvery(temperature_, kConditionLogMs, "Temperature = " + AltitudeText(value, true));
    return true;
}

bool TGlobalWeather::Humidity(double& value)
{
    value = WeatherUnknown;
    if (!driver_ || !driver_->Humidity(value)) return false;
    LogEvery(humidity_, kConditionLogMs, vcl::Format("Humidity = %.4g", {value}));
    return true;
}

bool TGlobalWeather::Wind(double& speed, double& gust, double& direction)
{
    speed = gust = direction = WeatherUnknown;
    if (!driver_ || !driver_->Wind(speed, gust, direction)) return false;
    LogEvery(wind_, kConditionLogMs,
             vcl::Format("Wind speed,gusts,direction = %.4g %.4g %.4g", {speed, gust, direction}));
    return true;
}

bool TGlobalWeather::Pressure(double& value)
{
    value = WeatherUnknown;
    return driver_ && driver_->Pressure(value);
}

bool TGlobalWeather::DewPoint(double& value)
{
    value = WeatherUnknownTemperature;
    if (!driver_ || !driver_->DewPoint(value)) return false;
    LogEvery(dewPoint_, kConditionLogMs, vcl::Format("Dew point = %.4g", {value}));
    return true;
}

bool TGlobalWeather::Sky(double& temperature, double& quality, double& brightness)
{
    temperature = WeatherUnknownTemperature;
    quality = brightness = WeatherUnknown;
    if (!driver_ || !driver_->Sky(temperature, quality, brightness)) return false;
    LogEvery(sky_, kConditionLogMs,
             vcl::Format("Sky temperature,quality,brightness = %.4g %.4g %.4g",
                         {temperature, quality, brightness}));
    return true;
}

bool TGlobalWeather::StarFWHM(double& value)
{
    value = WeatherUnknown;
    return driver_ && driver_->StarFWHM(value);
}

} // namespace ov
