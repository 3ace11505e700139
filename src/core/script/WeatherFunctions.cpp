// The functions of the weather station ("weather."), through its facade.
#include "script/GenericSupport.h"
#include "script/ObservatoryFamilies.h"
#include "script/TFObservatory.h"

namespace ov {

namespace {

// Connects, then lets RequireWeather decide the outcome: the empty result is set only when that
// check passes. What Connect returns is not used here.
void FnWeatherConnect(TFuncParams& p)
{
    TFWeather::Connect();
    if (RequireWeather(p)) SetNone(p);
}

// Hands the outcome of the same Connect call to the script as a boolean, so the script can test it
// and go on without a station.
void FnWeatherSilentConnect(TFuncParams& p)
{
    SetBool(p, TFWeather::Connect());
}

void FnWeatherDisconnect(TFuncParams& p)
{
    TFWeather::Disconnect();
    SetNone(p);
}

void FnWeatherConnected(TFuncParams& p)
{
    SetBool(p, WeatherIsConnected());
}

// The readers differ only in the reading they name.
template <int32_t Index> void FnWeatherValue(TFuncParams& p)
{
    // Index is a template argument because a table row holds a plain function taking only p. For
    // example, "weather.rain" runs FnWeatherValue<3>, which asks for GetValue(3).
    p.Result->SetNumber(TFWeather::GetValue(Index));
}

// The first four rows have no guard, as they must work while no station is connected; the readers
// require one. The numbers in angle brackets must stay in step with the indexes GetValue expects.
const TBuiltinRow kWeatherRows[] = {
    {"weather.connect", FnWeatherConnect, "", nullptr, bcDevice},
    {"weather.silentconnect", FnWeatherSilentConnect, "", nullptr, bcDevice},
    {"weather.disconnect", FnWeatherDisconnect, "", nullptr, bcDevice},
    {"weather.connected", FnWeatherConnected, "", nullptr, bcDevice},
    {"weather.temperature", FnWeatherValue<0>, "", RequireWeather, bcDevice},
    {"weather.humidity", FnWeatherValue<1>, "", RequireWeather, bcDevice},
    {"weather.dewpoint", FnWeatherValue<2>, "", RequireWeather, bcDevice},
    {"weather.rain", FnWeatherValue<3>, "", RequireWeather, bcDevice},
    {"weather.clouds", FnWeatherValue<4>, "", RequireWeather, bcDevice},
    {"weather.pressure", FnWeatherValue<5>, "", RequireWeather, bcDevice},
    {"weather.fwhm", FnWeatherValue<6>, "", RequireWeather, bcDevice},
    {"weather.windspeed", FnWeatherValue<7>, "", RequireWeather, bcDevice},
    {"weather.windgust", FnWeatherValue<8>, "", RequireWeather, bcDevice},
    {"weather.winddirection", FnWeatherValue<9>, "", RequireWeather, bcDevice},
    {"weather.skytemperature", FnWeatherValue<10>, "", RequireWeather, bcDevice},
    {"weather.skybrightness", FnWeatherValue<11>, "", RequireWeather, bcDevice},
    {"weather.skyquality", FnWeatherValue<12>, "", RequireWeather, bcDevice},
};

} // namespace

const TBuiltinFamily kWeatherFunctions{"weather station", bsFamily, kWeatherRows};

} // namespace ov
