// A status poll of an Alpaca mount, as the telescope window makes it on the
// GUI thread: RightAscension read through the driver object from a device
// server on loopback, beside bare libcurl GETs of the same URL, once with a
// new connection per request and once with a kept one (the floor).

#include "devices/AscomDriver.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

// The device server, started once for the run.
class TAlpacaBenchServer
{
public:
    TAlpacaBenchServer()
    {
        server_.set_tcp_nodelay(true);
        server_.Get(R"(/api/v1/telescope/0/(\w+))", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"ClientTransactionID\":1,\"ServerTransactionID\":1,\"ErrorNumber\":0,"
                            "\"ErrorMessage\":\"\",\"Value\":5.123456}",
                            "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TAlpacaBenchServer()
    {
        server_.stop();
        thread_.join();
    }
    int Port() const { return port_; }
    std::string Url() const
    {
        return "http://127.0.0.1:" + std::to_string(port_) +
               "/api/v1/telescope/0/rightascension?ClientID=1&ClientTransactionID=1";
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

TAlpacaBenchServer& BenchServer()
{
    static TAlpacaBenchServer server;
    return server;
}

size_t AlpacaBenchSink(char*, size_t size, size_t count, void*)
{
    return size * count;
}

void CurlGet(CURL* curl, const std::string& url)
{
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AlpacaBenchSink);
    curl_easy_perform(curl);
}

void BM_AscomDriverRightAscension(benchmark::State& state)
{
    ov::TAscomDriver driver(ov::TAlpacaAddress{"telescope", 0, "127.0.0.1", BenchServer().Port()},
                            ov::TAlpacaTimeouts{});
    for (auto _ : state)
        benchmark::DoNotOptimize(driver.GetDouble("RightAscension"));
}
BENCHMARK(BM_AscomDriverRightAscension)->Unit(benchmark::kMicrosecond);

void BM_CurlKeptConnection(benchmark::State& state)
{
    const std::string url = BenchServer().Url();
    CURL* curl = curl_easy_init();
    for (auto _ : state)
        CurlGet(curl, url);
    curl_easy_cleanup(curl);
}
BENCHMARK(BM_CurlKeptConnection)->Unit(benchmark::kMicrosecond);

void BM_CurlFreshConnection(benchmark::State& state)
{
    const std::string url = BenchServer().Url();
    for (auto _ : state) {
        CURL* curl = curl_easy_init();
        CurlGet(curl, url);
        curl_easy_cleanup(curl);
    }
}
BENCHMARK(BM_CurlFreshConnection)->Unit(benchmark::kMicrosecond);

} // namespace
