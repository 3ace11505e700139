#pragma once

#include "devices/TWeather.h"

#include <string>

namespace ov {

class TGlobalWeather;

// The weather station window's fields, each "-" for what the station does
// not measure.
struct TWeatherTexts
{
    std::string Temperature;
    std::string DewPoint;
    std::string Humidity;
    std::string RainRate;
    std::string CloudCover;
    std::string Pressure;
    std::string Wind;
    std::string Sky;
};

// One reading of every field through the facade.
TWeatherTexts ReadWeatherTexts(TGlobalWeather& weather);
// Reads every field of a driver (on any thread: the window reads an
// ASCOM station off the GUI thread through a reader of its own).
TWeatherReadings ReadWeather(TWeather& weather);
// The fields' texts.
TWeatherTexts WeatherTexts(const TWeatherReadings& readings);

// The rounded value and "%", "-" below 0 (the station's unknown).
std::string WeatherPercentText(double value);
// The rounded pressure, "-" unless above 0.
std::string PressureText(double value);
// Speed and gust "%3.1f    " and the direction "%3d°", each only from 0 on;
// "-" for a failed reading.
std::string WindText(bool ok, double speed, double gust, double direction);
// Sky temperature "%3.1f°    " below 90, quality "%3.1f    " and brightness
// "%4.2f lux    " from 0 on, "-    " for a failed reading; then the star
// size in arcseconds when it was read.
std::string SkyText(bool ok, double temperature, double quality, double brightness, bool starOk,
                    double starSize);

} // namespace ov
