/*
 * Checks the TGlobalWeather facade over an ASCOM device on a fake Alpaca server, over the
 * simulator and with no driver. A reading returns whether it succeeded and fills its out
 * parameters; what is unknown becomes 99 for temperatures and the dew point, -1 for the rest.
 * Other tests concern the night log: which readings are written and how often, measured on a clock
 * the tests advance by hand. Connecting starts these intervals afresh, so the order of connects,
 * readings and clock steps decides the expected counts.
 */
#include "devices/TWeather.h"
#include "core/devices/ObservatoryTestSupport.h"
#include "devices/TGlobalWeather.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using TFault = test::TFakeAlpacaServer::TFault;

// The thirteen members of an observing-conditions device.
constexpr const char* kWeatherMembers[] = {
    "RainRate", "CloudCover", "Temperature",    "Humidity",   "WindSpeed",     "WindGust", "WindDirection",
    "Pressure", "DewPoint",   "SkyTemperature", "SkyQuality", "SkyBrightness", "StarFWHM"};

class WeatherStation : public test::TObservatoryTest
{
protected:
    void ConnectAscom(TGlobalWeather& weather)
    {
        // The name is taken from GlobalOptions, which must be filled before Connect.
        GlobalOptions.Weather.AscomName = ProgId("observingconditions");
        ASSERT_TRUE(weather.Connect(1, true, true));
        server.ClearRequests();
    }
    // Every reading once through the facade.
    void ReadAll(TGlobalWeather& weather)
    {
        double a = 0, b = 0, c = 0;
        weather.RainRate(a);
        weather.CloudCover(a);
        weather.Temperature(a);
        weather.Humidity(a);
        weather.Wind(a, b, c);
        weather.Pressure(a);
        weather.DewPoint(a);
        weather.Sky(a, b, c);
        weather.StarFWHM(a);
    }
};

TEST_F(WeatherStation, AscomReadingsAndTheirUnknownValues)
{
    TGlobalWeather weather;
    ConnectAscom(weather);
    double v = 0;
    for (const char* member : kWeatherMembers)
        server.SetValue(member, "12.5");
    ReadAll(weather);
    // Nine calls make thirteen requests, as Wind and Sky ask for three members each; their order
    // is part of the comparison.
    EXPECT_EQ(server.Log(),
              "GET rainrate\nGET cloudcover\nGET temperature\nGET humidity\nGET windspeed\n"
              "GET windgust\nGET winddirection\nGET pressure\nGET dewpoint\nGET skytemperature\n"
              "GET skyquality\nGET skybrightness\nGET starfwhm\n");

    for (const char* member : kWeatherMembers)
        server.SetFault(member, TFault::Http500);
    // Seven readings share one signature and can be run through a member pointer; Wind and Sky
    // have three outputs and are checked apart. -1 would be a possible temperature, so those
    // readings use 99.
    const struct
    {
        const char* Name;
        bool (TGlobalWeather::*Read)(double&);
        double Unknown;
    } singles[] = {
        {"rain", &TGlobalWeather::RainRate, -1},           {"clouds", &TGlobalWeather::CloudCover, -1},
        {"temperature", &TGlobalWeather::Temperature, 99}, {"humidity", &TGlobalWeather::Humidity, -1},
        {"pressure", &TGlobalWeather::Pressure, -1},       {"dew point", &TGlobalWeather::DewPoint, 99},
        {"FWHM", &TGlobalWeather::StarFWHM, -1},
    };
    for (const auto& s : singles) {
        SCOPED_TRACE(s.Name);
        v = 7;
        EXPECT_FALSE((weather.*s.Read)(v));
        EXPECT_EQ(v, s.Unknown);
    }
    double a = 7, b = 7, c = 7;
    EXPECT_FALSE(weather.Wind(a, b, c));
    EXPECT_EQ(a, -1.0);
    EXPECT_EQ(c, -1.0);
    EXPECT_FALSE(weather.Sky(a, b, c));
    EXPECT_EQ(a, 99.0);
    EXPECT_EQ(b, -1.0);
    // Failed readings leave no trace in the night log.
    EXPECT_EQ(LogCount("ERROR"), 0);
}

// One answered member of the three makes the whole reading succeed, and the others get their
// unknown values.
TEST_F(WeatherStation, WindAndSkyNeedOneOfTheirThreeMembers)
{
    TGlobalWeather weather;
    ConnectAscom(weather);
    server.SetValue("WindSpeed", "3.5");
    server.SetValue("WindGust", "6");
    server.SetFault("WindDirection", TFault::ErrorNumber);
    double speed = 0, gust = 0, direction = 0;
    EXPECT_TRUE(weather.Wind(speed, gust, direction));
    EXPECT_EQ(speed, 3.5);
    EXPECT_EQ(gust, 6.0);
    EXPECT_EQ(direction, -1.0);

    // The sky temperature and quality are given no value and come back unknown; the log line shows
    // their 99 and -1 like real readings.
    server.SetValue("SkyBrightness", "0.25");
    double temperature = 0, quality = 0, brightness = 0;
    EXPECT_TRUE(weather.Sky(temperature, quality, brightness));
    EXPECT_EQ(temperature, 99.0);
    EXPECT_EQ(quality, -1.0);
    EXPECT_EQ(brightness, 0.25);
    EXPECT_EQ(LogCount("Sky temperature,quality,brightness = 99 -1 0.25"), 1);
}

// Values may vary from call to call, so each range is tried twenty times. Dew point and sky
// temperature include their upper end, such as -9.5, and exclude the lower; the other varying
// readings are the reverse.
TEST_F(WeatherStation, SimulatedConditionsStayInTheirRanges)
{
    TGlobalWeather weather;
    ASSERT_TRUE(weather.Connect(0, false, false));
    EXPECT_FALSE(weather.IsAscom());
    for (int32_t i = 0; i < 20; ++i) {
        double v = 0, a = 0, b = 0, c = 0;
        ASSERT_TRUE(weather.RainRate(v));
        EXPECT_EQ(v, 0.0);
        ASSERT_TRUE(weather.CloudCover(v));
        EXPECT_TRUE(v >= 25 && v < 28) << v;
        ASSERT_TRUE(weather.Temperature(v));
        EXPECT_TRUE(v >= 12.5 && v < 12.7) << v;
        ASSERT_TRUE(weather.Humidity(v));
        EXPECT_TRUE(v >= 45 && v < 46) << v;
        ASSERT_TRUE(weather.Wind(a, b, c));
        EXPECT_TRUE(a >= 0.6 && a < 0.9 && b >= 1.2 && b < 1.5 && c >= 245 && c < 247);
        ASSERT_TRUE(weather.Pressure(v));
        EXPECT_TRUE(v >= 1020 && v < 1022) << v;
        ASSERT_TRUE(weather.DewPoint(v));
        EXPECT_TRUE(v > -9.8 && v <= -9.5) << v;
        ASSERT_TRUE(weather.Sky(a, b, c));
        EXPECT_TRUE(a > 12.3 && a <= 12.5 && b >= 17.9 && b < 18.1 && c >= 90 && c < 92);
        ASSERT_TRUE(weather.StarFWHM(v));
        EXPECT_TRUE(v >= 2.4 && v < 2.6) << v;
    }
}

TEST_F(WeatherStation, WithoutDriverReadingsAreUnknown)
{
    TGlobalWeather weather;
    double v = 7, a = 7, b = 7, c = 7;
    EXPECT_FALSE(weather.Temperature(v));
    EXPECT_EQ(v, 99.0);
    EXPECT_FALSE(weather.CloudCover(v));
    EXPECT_EQ(v, -1.0);
    EXPECT_FALSE(weather.Wind(a, b, c));
    EXPECT_EQ(b, -1.0);
    EXPECT_FALSE(weather.Sky(a, b, c));
    EXPECT_EQ(a, 99.0);
    EXPECT_EQ(c, -1.0);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(WeatherStation, CloudsAndRainAreLoggedAtMostEveryThirtySeconds)
{
    TGlobalWeather weather;
    ConnectAscom(weather);
    // Zero is not logged and does not start the interval: the 30 read at the same instant is
    // logged at once. Otherwise the first line would come at 31 s, the next not before 62 s, and
    // the count would be 1.
    server.SetValue("CloudCover", "0");
    server.SetValue("RainRate", "0");
    double v = 0;
    EXPECT_TRUE(weather.CloudCover(v));
    EXPECT_TRUE(weather.RainRate(v));
    EXPECT_EQ(LogCount("detected"), 0);

    server.SetValue("CloudCover", "30");
    server.SetValue("RainRate", "1.25");
    for (int32_t second = 0; second <= 60; ++second) {
        weather.CloudCover(v);
        weather.RainRate(v);
        clock.AdvanceMs(1000);
    }
    // At 0 s, 31 s (the first poll past 30 s) and never again within 61 s.
    EXPECT_EQ(LogCount("WEATHER_STATION  Clouds detected: 30\r\n"), 2);
    EXPECT_EQ(LogCount("WEATHER_STATION  Rain detected: 1.25\r\n"), 2);
}

TEST_F(WeatherStation, SlowReadingsAreLoggedIndependentlyEveryTwoMinutes)
{
    TGlobalWeather weather;
    ConnectAscom(weather);
    for (const char* member : kWeatherMembers)
        server.SetValue(member, "5");
    // -3.25 is exact in binary, so this is a true tie; the expected -3.3 rounds it away from zero,
    // where rounding to even would give -3.2.
    server.SetValue("Temperature", "-3.25");
    double v = 0, a = 0, b = 0, c = 0;
    // Temperature is read at 0, 60 and 120.001 s and logged at the first and last. Sky is read at
    // 60, 120.001 and 180.001 s; its second reading comes just 60.001 s after the first, so it too
    // is logged twice. A shared stamp would break these counts.
    weather.Temperature(v);
    clock.AdvanceMs(60000);
    weather.Sky(a, b, c);
    weather.Temperature(v);
    clock.AdvanceMs(60001);
    weather.Sky(a, b, c);
    weather.Temperature(v);
    clock.AdvanceMs(60000);
    weather.Sky(a, b, c);
    // The degree sign goes to the night log as one 8-bit character.
    EXPECT_EQ(LogCount("Temperature = -3.3\xB0\r\n"), 2);
    EXPECT_EQ(LogCount("Sky temperature,quality,brightness = 5 5 5"), 2);

    ReadAll(weather);
    EXPECT_EQ(LogCount("Humidity = 5\r\n"), 1);
    EXPECT_EQ(LogCount("Dew point = 5\r\n"), 1);
    EXPECT_EQ(LogCount("Wind speed,gusts,direction = 5 5 5\r\n"), 1);
    // Pressure and star FWHM are never logged.
    EXPECT_EQ(LogCount("ressure"), 0);
    EXPECT_EQ(LogCount("FWHM"), 0);
}

TEST_F(WeatherStation, EveryConnectLogsTheNextReadingsAgain)
{
    TGlobalWeather weather;
    ConnectAscom(weather);
    server.SetValue("Humidity", "80");
    double v = 0;
    weather.Humidity(v);
    // Eleven seconds get past the night log's suppression of repeated lines but stay within two
    // minutes, so the missing second line is due to the reading's own interval.
    clock.AdvanceMs(11000);
    weather.Humidity(v);
    EXPECT_EQ(LogCount("Humidity = 80"), 1);
    // Even a connect that finds its driver connected starts the stamps anew.
    EXPECT_TRUE(weather.Connect(0, true, true));
    EXPECT_TRUE(weather.IsAscom());
    weather.Humidity(v);
    EXPECT_EQ(LogCount("Humidity = 80"), 2);
}

TEST_F(WeatherStation, FailedConnectTellsAndLogs)
{
    GlobalOptions.Weather.AscomName = ProgId("observingconditions");
    // A malformed answer counts as not responding, and the Disconnected line is written although
    // the connect failed.
    server.SetFault("Connected", TFault::Malformed);
    TGlobalWeather weather;
    EXPECT_FALSE(weather.Connect(1, true, false));
    EXPECT_FALSE(weather.HasDriver());
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_EQ(ui.Boxes[0].Caption, "Weather");
    EXPECT_EQ(ui.Boxes[0].Text, "ASCOM weather station is not responding.");
    EXPECT_TRUE(LoggedAsError("ASCOM weather station is not responding."));
    EXPECT_EQ(LogCount("WEATHER_STATION  Disconnected"), 1);
}

TEST_F(WeatherStation, FailedDisconnectIsLogged)
{
    TGlobalWeather weather;
    ConnectAscom(weather);
    // Set after connecting, so it hits the disconnecting request. The driver is dropped all the
    // same, and both the error and the Disconnected line are logged.
    server.SetFault("Connected", TFault::Http500);
    weather.Disconnect();
    EXPECT_FALSE(weather.HasDriver());
    EXPECT_TRUE(LoggedAsError("ASCOM exception during disconnection"));
    EXPECT_EQ(LogCount("WEATHER_STATION  Disconnected"), 1);
}

} // namespace
} // namespace ov
