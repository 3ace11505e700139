/*
 * Reads weather values from the driver and leaves a thinned-out trace of them in the log. A read
 * sets its outputs to the unknown values, asks the driver and, on success, passes the result to a
 * Note method, which logs if its stamp says a line is due. TakeReadings feeds readings made
 * elsewhere into the same Note methods, so both routes share the stamps and one can use up the
 * interval of the other. Pressure and star FWHM have no stamp and are not logged.
 */
#include "devices/TGlobalWeather.h"

#include "base/NumberTexts.h"
#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devices/TWeather.h"
#include "vcl/Format.h"

#include <string>

namespace ov {

namespace {

// Clouds and rain are repeated more often than the slow readings.
constexpr int32_t kAlarmLogMs = 30000;
// Applies to one stamp at a time: a temperature line does not hold back a humidity line.
constexpr int32_t kConditionLogMs = 120000;

} // namespace

const TDeviceFamily TGlobalWeather::kFamily{"Weather", LogWeatherStation};

TGlobalWeather::TGlobalWeather() : TGlobalDevice(kFamily, 1)
{
    InvalidateStamps();
}

TWeather* TGlobalWeather::Weather() const
{
    return static_cast<TWeather*>(Driver());
}

std::unique_ptr<TDeviceDriver> TGlobalWeather::MakeDriver(int32_t kind)
{
    return MakeWeather(kind);
}

void TGlobalWeather::InvalidateStamps()
{
    // A new stamp must be added to this list, or a reconnect would not make its reading log again.
    for (TTickTimer* stamp : {&clouds_, &rain_, &temperature_, &dewPoint_, &humidity_, &sky_, &wind_})
        stamp->Invalidate();
}

bool TGlobalWeather::Due(TTickTimer& stamp, int32_t intervalMs)
{
    // Asking and restarting are one step, so call this only when a true result leads to a line.
    // With 30000 ms, a line at 0 s mutes readings at 10 s and 20 s, and the first one after the
    // interval logs and starts it anew. Readings that were held back do not extend the interval.
    if (stamp.Within(intervalMs, nullptr)) return false;
    stamp.Start(nullptr);
    return true;
}

bool TGlobalWeather::Connect(int32_t kind, bool direct, bool silent)
{
    // Done before the attempt, so the stamps are reset even when connecting fails.
    InvalidateStamps();
    return ConnectCommon(kind, direct, silent, GlobalOptions.Weather.AscomName);
}

void TGlobalWeather::SetupDialog()
{
    if (TWeather* weather = Weather()) weather->SetupDialog();
}

void TGlobalWeather::NoteRainRate(double value)
{
    // The value is tested before Due on purpose: a dry reading must not restart the stamp, or rain
    // starting just after it would stay unlogged for up to 30 s. Rain that stops and returns
    // within the interval adds no second line, since dry readings do not reset the stamp.
    if (value > 0 && Due(rain_, kAlarmLogMs)) Log(vcl::Format("Rain detected: %.4g", {value}));
}

void TGlobalWeather::NoteCloudCover(double value)
{
    // Same order as for rain: a clear sky leaves the stamp alone.
    if (value > 0 && Due(clouds_, kAlarmLogMs)) Log(vcl::Format("Clouds detected: %.4g", {value}));
}

void TGlobalWeather::NoteTemperature(double value)
{
    if (Due(temperature_, kConditionLogMs)) Log("Temperature = " + AltitudeText(value, true));
}

void TGlobalWeather::NoteHumidity(double value)
{
    if (Due(humidity_, kConditionLogMs)) Log(vcl::Format("Humidity = %.4g", {value}));
}

void TGlobalWeather::NoteWind(double speed, double gust, double direction)
{
    // The three wind values share one stamp and one line, so they are logged together or not at
    // all.
    if (Due(wind_, kConditionLogMs))
        Log(vcl::Format("Wind speed,gusts,direction = %.4g %.4g %.4g", {speed, gust, direction}));
}

void TGlobalWeather::NoteDewPoint(double value)
{
    if (Due(dewPoint_, kConditionLogMs)) Log(vcl::Format("Dew point = %.4g", {value}));
}

void TGlobalWeather::NoteSky(double temperature, double quality, double brightness)
{
    if (Due(sky_, kConditionLogMs))
        Log(vcl::Format("Sky temperature,quality,brightness = %.4g %.4g %.4g",
                        {temperature, quality, brightness}));
}

bool TGlobalWeather::RainRate(double& value)
{
    TWeather* weather = Weather();
    // Set before the driver is asked, so that the output is defined without a driver too. A failed
    // read returns before the Note call and so neither logs nor uses up the interval.
    value = WeatherUnknown;
    if (!weather || !weather->RainRate(value)) return false;
    NoteRainRate(value);
    return true;
}

bool TGlobalWeather::CloudCover(double& value)
{
    TWeather* weather = Weather();
    value = WeatherUnknown;
    if (!weather || !weather->CloudCover(value)) return false;
    NoteCloudCover(value);
    return true;
}

bool TGlobalWeather::Temperature(double& value)
{
    TWeather* weather = Weather();
    // Temperatures have an unknown value of their own, also used for the dew point and the sky
    // temperature.
    value = WeatherUnknownTemperature;
    if (!weather || !weather->Temperature(value)) return false;
    NoteTemperature(value);
    return true;
}

bool TGlobalWeather::Humidity(double& value)
{
    TWeather* weather = Weather();
    value = WeatherUnknown;
    if (!weather || !weather->Humidity(value)) return false;
    NoteHumidity(value);
    return true;
}

bool TGlobalWeather::Wind(double& speed, double& gust, double& direction)
{
    TWeather* weather = Weather();
    speed = gust = direction = WeatherUnknown;
    if (!weather || !weather->Wind(speed, gust, direction)) return false;
    NoteWind(speed, gust, direction);
    return true;
}

bool TGlobalWeather::Pressure(double& value)
{
    TWeather* weather = Weather();
    value = WeatherUnknown;
    return weather != nullptr && weather->Pressure(value);
}

bool TGlobalWeather::DewPoint(double& value)
{
    TWeather* weather = Weather();
    value = WeatherUnknownTemperature;
    if (!weather || !weather->DewPoint(value)) return false;
    NoteDewPoint(value);
    return true;
}

bool TGlobalWeather::Sky(double& temperature, double& quality, double& brightness)
{
    TWeather* weather = Weather();
    temperature = WeatherUnknownTemperature;
    // One call fills both kinds of output, so each gets the unknown value of its kind.
    quality = brightness = WeatherUnknown;
    if (!weather || !weather->Sky(temperature, quality, brightness)) return false;
    NoteSky(temperature, quality, brightness);
    return true;
}

bool TGlobalWeather::StarFWHM(double& value)
{
    TWeather* weather = Weather();
    value = WeatherUnknown;
    return weather != nullptr && weather->StarFWHM(value);
}

void TGlobalWeather::TakeReadings(const TWeatherReadings& r)
{
    // A reading that failed is skipped by its own flag and does not touch its stamp, just as a
    // failed read above would not.
    if (r.RainRateOk) NoteRainRate(r.RainRate);
    if (r.CloudCoverOk) NoteCloudCover(r.CloudCover);
    if (r.TemperatureOk) NoteTemperature(r.Temperature);
    if (r.HumidityOk) NoteHumidity(r.Humidity);
    if (r.WindOk) NoteWind(r.WindSpeed, r.WindGust, r.WindDirection);
    if (r.DewPointOk) NoteDewPoint(r.DewPoint);
    if (r.SkyOk) NoteSky(r.SkyTemperature, r.SkyQuality, r.SkyBrightness);
}

} // namespace ov
