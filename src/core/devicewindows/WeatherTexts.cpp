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
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

std::string WeatherPercentText(double value)
{
    if (!(value >= 0)) return "-";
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
        if (temperature < 90) text += Formatted("%3.1f\u00b0    ", temperature);
        if (quality >= 0) text += Formatted("%3.1f    ", quality);
        if (brightness >= 0) text += Formatted("%4.2f lux    ", brightness);
    }
    if (starOk) text += Formatted("%3.1f\"    ", starSize);
    return text;
}

TWeatherTexts ReadWeatherTexts(TGlobalWeather& weather)
{
    TWeatherTexts texts;
    double value = 0;
    weather.Temperature(value);
    texts.Temperature = AltitudeText(value, true);
    weather.DewPoint(value);
    texts.DewPoint = AltitudeText(value, true);
    weather.Humidity(value);
    texts.Humidity = WeatherPercentText(value);
    weather.RainRate(value);
    texts.RainRate = WeatherPercentText(value);
    weather.CloudCover(value);
    texts.CloudCover = WeatherPercentText(value);
    weather.Pressure(value);
    texts.Pressure = PressureText(value);
    double speed = -1;
    double gust = -1;
    double direction = -1;
    const bool windOk = weather.Wind(speed, gust, direction);
    texts.Wind = WindText(windOk, speed, gust, direction);
    double skyTemperature = 99;
    double quality = -1;
    double brightness = -1;
    const bool skyOk = weather.Sky(skyTemperature, quality, brightness);
    double starSize = 0;
    const bool starOk = weather.StarFWHM(starSize);
    texts.Sky = SkyText(skyOk, skyTemperature, quality, brightness, starOk, starSize);
    return texts;
}

} // namespace ov
