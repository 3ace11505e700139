/*
 * Reads the weather values and lays them out as display texts. One template does the reading for
 * both the global facade and a single driver, and WeatherTexts formats the resulting snapshot
 * without asking the source again. Percentages and pressure choose their dash from the value
 * alone, while wind and sky also depend on the success flags.
 */
#include "devicewindows/WeatherTexts.h"

#include "base/NumberTexts.h"
#include "devices/TGlobalWeather.h"

#include <cmath>
#include <cstdio>

namespace ov {

namespace {

// Angles and values the station reports far out of range stay printable.
std::string Formatted(const char* format, double value)
{
    char text[64];
    // A longer result is cut to 63 characters and still terminated, so a huge value cannot overrun
    // the buffer.
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The facade and the drivers read alike; each value starts unknown.
template <typename TSource> TWeatherReadings ReadEveryWeatherField(TSource& weather)
{
    TWeatherReadings r;
    r.TemperatureOk = weather.Temperature(r.Temperature);
    r.DewPointOk = weather.DewPoint(r.DewPoint);
    r.HumidityOk = weather.Humidity(r.Humidity);
    r.RainRateOk = weather.RainRate(r.RainRate);
    r.CloudCoverOk = weather.CloudCover(r.CloudCover);
    r.PressureOk = weather.Pressure(r.Pressure);
    r.WindOk = weather.Wind(r.WindSpeed, r.WindGust, r.WindDirection);
    r.SkyOk = weather.Sky(r.SkyTemperature, r.SkyQuality, r.SkyBrightness);
    r.StarOk = weather.StarFWHM(r.StarSize);
    return r;
}

} // namespace

std::string WeatherPercentText(double value)
{
    // Written as a negation so that NaN gives the dash too, not just negative values.
    if (!(value >= 0)) return "-";
    // Rounding first sends halves away from zero: 2.5 shows as 3, where the format alone would
    // normally print 2.
    return Formatted("%.0f", std::round(value)) + "%";
}

std::string PressureText(double value)
{
    if (!(value > 0)) return "-";
    return Formatted("%.0f", std::round(value));
}

std::string WindText(bool ok, double speed, double gust, double direction)
{
    if (!ok) return "-";
    std::string text;
    // A negative part is dropped without a placeholder, so with an unknown gust the direction
    // directly follows the speed.
    if (speed >= 0) text += Formatted("%3.1f    ", speed);
    if (gust >= 0) text += Formatted("%3.1f    ", gust);
    if (direction >= 0) text += Formatted("%3.0f\u00b0", std::round(direction));
    return text;
}

std::string SkyText(bool ok, double temperature, double quality, double brightness, bool starOk,
                    double starSize)
{
    std::string text = "-    ";
    if (ok) {
        text.clear();
        // Readings below zero are valid for this value, so it is left out from 90 upwards instead.
        if (temperature < 90) text += Formatted("%3.1f\u00b0    ", temperature);
        if (quality >= 0) text += Formatted("%3.1f    ", quality);
        if (brightness >= 0) text += Formatted("%4.2f lux    ", brightness);
    }
    // Star size has its own flag and is appended even after a failed sky reading, following the
    // dash.
    if (starOk) text += Formatted("%3.1f\"    ", starSize);
    return text;
}

TWeatherTexts ReadWeatherTexts(TGlobalWeather& weather)
{
    return WeatherTexts(ReadEveryWeatherField(weather));
}

TWeatherReadings ReadWeather(TWeather& weather)
{
    return ReadEveryWeatherField(weather);
}

TWeatherTexts WeatherTexts(const TWeatherReadings& r)
{
    TWeatherTexts texts;
    texts.Temperature = AltitudeText(r.Temperature, true);
    texts.DewPoint = AltitudeText(r.DewPoint, true);
    texts.Humidity = WeatherPercentText(r.Humidity);
    texts.RainRate = WeatherPercentText(r.RainRate);
    texts.CloudCover = WeatherPercentText(r.CloudCover);
    texts.Pressure = PressureText(r.Pressure);
    texts.Wind = WindText(r.WindOk, r.WindSpeed, r.WindGust, r.WindDirection);
    texts.Sky = SkyText(r.SkyOk, r.SkyTemperature, r.SkyQuality, r.SkyBrightness, r.StarOk, r.StarSize);
    return texts;
}

} // namespace ov
