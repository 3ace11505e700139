#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace ov::platform {

// What one request to a device server gave.
struct THttpReply
{
    // The request reached the server and an answer came back whole.
    bool Transported = false;
    // The HTTP status (0 without an answer).
    int32_t Status = 0;
    std::string Body;
    // Why the transport failed ("timed out", "body over the cap", ...).
    std::string Error;
};

// A keep-alive HTTP client of one peer (an Alpaca device server) on libcurl:
// one easy handle, reused, so that status polls on the GUI thread pay no new
// connection (PUTs excepted). Plain http only, never through a proxy, never following a
// redirect; every request has a connect and a total time-out and a cap on
// the body. Not for use by two threads at once.
//
//   THttpClient http;
//   THttpReply r = http.Get("http://127.0.0.1:11111/api/v1/telescope/0/slewing?ClientID=1", 10000);
class THttpClient
{
public:
    static constexpr int32_t DefaultConnectTimeoutMs = 3000;
    static constexpr size_t DefaultMaxBodyBytes = 1 << 20;

    THttpClient();
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    int32_t ConnectTimeoutMs = DefaultConnectTimeoutMs;
    size_t MaxBodyBytes = DefaultMaxBodyBytes;
    // When set and true, the request in flight ends (within about a second)
    // with the error "stopped"; so does every request begun while it is true.
    const std::atomic<bool>* Stop = nullptr;

    // TimeoutMs bounds the whole request.
    THttpReply Get(const std::string& url, int32_t timeoutMs);
    // Body is sent as application/x-www-form-urlencoded, on a new connection
    // and never twice: a PUT whose answer is lost fails.
    THttpReply PutForm(const std::string& url, const std::string& body, int32_t timeoutMs);

    // The handle and the answer being received.
    struct TState;

private:
    THttpReply Perform(const std::string& url, const std::string* putBody, int32_t timeoutMs);

    std::unique_ptr<TState> state_;
};

// Ends every request in flight in any client within about a second (later
// requests are not touched): a program asked to end must not wait for a
// device that does not answer. Safe in a signal handler.
void StopHttpRequestsInFlight();
// While set, every new request is bounded by ShutdownTimeoutMs: the program
// is closing and a silent device must not hold it.
constexpr int32_t ShutdownTimeoutMs = 1000;
void SetHttpShuttingDown(bool closing);

} // namespace ov::platform
