/*
 * Gives weather readings from one ASCOM ObservingConditions driver. Connect opens Driver,
 * Disconnect closes it, and the readings go through Read, which turns an EAscomError into false
 * and a marker value. A caller can therefore ask for a reading whether or not a station is
 * connected.
 */
#include "devices/TAscomWeather.h"

#include "devices/AscomDriver.h"
#include "devices/DeviceLog.h"
#include "devices/ObservatoryAscom.h"
#include "vcl/UiServices.h"

namespace ov {

bool TAscomWeather::Connect(const std::string& progId, bool direct)
{
    // Emptied first because a cancelled attempt sets no text, and would otherwise leave the
    // message of an earlier failure behind.
    ErrorText.clear();
    switch (OpenAscomDevice("ObservingConditions", "observingconditions", progId, direct, Driver, ProgId)) {
    case TDeviceOpening::Connected:
        return true;
    case TDeviceOpening::Cancelled:
        return false;
    case TDeviceOpening::NoChooser:
        ErrorText = "ASCOM driver not found.";
        break;
    case TDeviceOpening::NotCreated:
        ErrorText = "ASCOM weather station not found.";
        break;
    case TDeviceOpening::NotResponding:
        ErrorText = "ASCOM weather station is not responding.";
        break;
    }
    LogWrite(LogWeatherStation, ErrorText, true);
    return false;
}

void TAscomWeather::Disconnect()
{
    if (!CloseAscomDevice(Driver)) LogWrite(LogWeatherStation, "ASCOM exception during disconnection", true);
}

void TAscomWeather::SetupDialog()
{
    // Unlike the readings, this lets EAscomError out to the caller when there is no driver.
    if (!Driver) throw EAscomError("SetupDialog", "not connected");
    vcl::UiServices().OpenUrl(Driver->SetupUrl());
}

bool TAscomWeather::Read(const char* member, double unknown, double& value)
{
    try {
        // Thrown inside the try, so a missing driver ends in the same handler as a member that
        // fails to answer.
        if (!Driver) throw EAscomError(member, "not connected");
        value = Driver->GetDouble(member);
        return true;
    } catch (const EAscomError&) {
        value = unknown;
        return false;
    }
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
    return Read("Temperature", WeatherUnknownTemperature, value);
}

bool TAscomWeather::Humidity(double& value)
{
    return Read("Humidity", WeatherUnknown, value);
}

bool TAscomWeather::Wind(double& speed, double& gust, double& direction)
{
    // All three are read before the results are joined; Read calls chained with || would stop at
    // the first success and leave the later outputs unset. If only WindSpeed answers, gust and
    // direction hold WeatherUnknown and the result is still true.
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
    const bool t = Read("SkyTemperature", WeatherUnknownTemperature, temperature);
    const bool q = Read("SkyQuality", WeatherUnknown, quality);
    const bool b = Read("SkyBrightness", WeatherUnknown, brightness);
    return t || q || b;
}

bool TAscomWeather::StarFWHM(double& value)
{
    return Read("StarFWHM", WeatherUnknown, value);
}

} // namespace ov
