// The polls the weather and dome windows make on the GUI thread: the
// thirteen readings of a weather station through its facade, and a dome's
// status through its facade, each from a device on the tests' fake Alpaca
// server, beside bare libcurl GETs of the same URLs on one kept connection
// (the floor). The weather poll is also timed through the bare driver object,
// which tells the facade's share from the Alpaca layer's.

#include "base/options/TOVOptions.h"
#include "core/devices/FakeAlpacaServer.h"
#include "devices/AscomDriver.h"
#include "devices/TGlobalDome.h"
#include "devices/TGlobalWeather.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>
#include <vector>

namespace {

using ov::test::TFakeAlpacaServer;

constexpr const char* kWeatherReadings[] = {
    "rainrate", "cloudcover", "temperature",    "humidity",   "windspeed",     "windgust", "winddirection",
    "pressure", "dewpoint",   "skytemperature", "skyquality", "skybrightness", "starfwhm"};
// What a dome window asks at each tick.
constexpr const char* kDomeStatus[] = {"connected", "shutterstatus", "azimuth", "slewing",
                                       "athome",    "atpark",        "slaved"};
// The fake server keeps every request; it is emptied this often.
constexpr int64_t kClearEvery = 64;

// The device server, started once for the run, answering both devices.
TFakeAlpacaServer& PollServer()
{
    static TFakeAlpacaServer server;
    static const bool valued = [] {
        for (const char* member : kWeatherReadings)
            server.SetValue(member, "12.25");
        server.SetValue("Connected", "true");
        server.SetValue("ShutterStatus", "0");
        server.SetValue("Azimuth", "181.5");
        for (const char* member : {"Slewing", "AtHome", "AtPark", "Slaved"})
            server.SetValue(member, "false");
        return true;
    }();
    (void)valued;
    return server;
}

std::string PollProgId(const char* type)
{
    return std::string("Alpaca.") + type + ".0@127.0.0.1:" + std::to_string(PollServer().Port());
}

std::vector<std::string> PollUrls(const char* type, const auto& members)
{
    std::vector<std::string> urls;
    for (const char* member : members)
        urls.push_back("http://127.0.0.1:" + std::to_string(PollServer().Port()) + "/api/v1/" + type + "/0/" +
                       member + "?ClientID=1&ClientTransactionID=1");
    return urls;
}

size_t ObservatoryPollSink(char*, size_t size, size_t count, void*)
{
    return size * count;
}

void CurlPoll(benchmark::State& state, const std::vector<std::string>& urls)
{
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ObservatoryPollSink);
    int64_t n = 0;
    for (auto _ : state) {
        for (const std::string& url : urls) {
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            curl_easy_perform(curl);
        }
        if (++n % kClearEvery == 0) PollServer().ClearRequests();
    }
    curl_easy_cleanup(curl);
}

void BM_WeatherPollThroughFacade(benchmark::State& state)
{
    ov::GlobalOptions.Weather.AscomName = PollProgId("observingconditions");
    ov::TGlobalWeather weather;
    if (!weather.Connect(1, true, true)) state.SkipWithError("no weather station");
    int64_t n = 0;
    for (auto _ : state) {
        double a = 0, b = 0, c = 0;
        benchmark::DoNotOptimize(weather.RainRate(a));
        benchmark::DoNotOptimize(weather.CloudCover(a));
        benchmark::DoNotOptimize(weather.Temperature(a));
        benchmark::DoNotOptimize(weather.Humidity(a));
        benchmark::DoNotOptimize(weather.Wind(a, b, c));
        benchmark::DoNotOptimize(weather.Pressure(a));
        benchmark::DoNotOptimize(weather.DewPoint(a));
        benchmark::DoNotOptimize(weather.Sky(a, b, c));
        benchmark::DoNotOptimize(weather.StarFWHM(a));
        if (++n % kClearEvery == 0) PollServer().ClearRequests();
    }
}
BENCHMARK(BM_WeatherPollThroughFacade)->Unit(benchmark::kMicrosecond);

void BM_WeatherPollThroughDriver(benchmark::State& state)
{
    ov::TAscomDriver driver(ov::TAlpacaAddress{"observingconditions", 0, "127.0.0.1", PollServer().Port()},
                            ov::TAlpacaTimeouts{});
    int64_t n = 0;
    for (auto _ : state) {
        for (const char* member : kWeatherReadings)
            benchmark::DoNotOptimize(driver.GetDouble(member));
        if (++n % kClearEvery == 0) PollServer().ClearRequests();
    }
}
BENCHMARK(BM_WeatherPollThroughDriver)->Unit(benchmark::kMicrosecond);

void BM_WeatherPollCurlKeptConnection(benchmark::State& state)
{
    CurlPoll(state, PollUrls("observingconditions", kWeatherReadings));
}
BENCHMARK(BM_WeatherPollCurlKeptConnection)->Unit(benchmark::kMicrosecond);

void BM_DomePollThroughFacade(benchmark::State& state)
{
    ov::GlobalOptions.Dome.AscomName = PollProgId("dome");
    ov::GlobalOptions.Dome.Protocol = 1;
    ov::TGlobalDome dome;
    if (!dome.Connect(true, true, false, false)) state.SkipWithError("no dome");
    int64_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dome.ShutterStatus()); // asks Connected first
        benchmark::DoNotOptimize(dome.Azimuth());       // only of a connected dome
        benchmark::DoNotOptimize(dome.Slewing());
        benchmark::DoNotOptimize(dome.AtHome());
        benchmark::DoNotOptimize(dome.AtPark());
        benchmark::DoNotOptimize(dome.Slaved());
        if (++n % kClearEvery == 0) PollServer().ClearRequests();
    }
}
BENCHMARK(BM_DomePollThroughFacade)->Unit(benchmark::kMicrosecond);

void BM_DomePollCurlKeptConnection(benchmark::State& state)
{
    // The facade asks Connected twice: once for the shutter, once for the azimuth.
    std::vector<std::string> urls = PollUrls("dome", kDomeStatus);
    urls.insert(urls.begin() + 2, urls.front());
    CurlPoll(state, urls);
}
BENCHMARK(BM_DomePollCurlKeptConnection)->Unit(benchmark::kMicrosecond);

} // namespace
