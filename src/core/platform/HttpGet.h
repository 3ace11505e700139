#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ov::platform {

// One blocking HTTP GET (libcurl) in place of the system's internet layer.
// Proxies come from the environment (http_proxy, https_proxy, no_proxy) as
// libcurl reads them. Only a 2xx answer counts; redirects are followed only
// to the same scheme and host; a body above MaxBytes, a stall, a broken
// connection or a stop request fails the transfer.
struct THttpGetOptions
{
    // Seconds to make the connection.
    int32_t ConnectTimeoutS = 20;
    // Seconds without a byte before the transfer is given up.
    int32_t StallTimeoutS = 60;
    int64_t MaxBytes = 10000000;
    int32_t MaxRedirects = 5;
};

enum class THttpGetResult
{
    // The whole body arrived.
    Done,
    // libcurl could not be started.
    NoLibrary,
    // Nothing usable arrived: no connection, unknown host, TLS, a status
    // other than 2xx, a redirect elsewhere, a malformed URL.
    NotFound,
    // The body was started but broke off, grew too large or was stopped.
    BodyFailed,
};

// Hands each chunk of the body to Sink as it arrives; Sink answers false to
// end the transfer (BodyFailed). Stop is read between chunks and while
// waiting, so a stop takes effect within a fraction of a second.
THttpGetResult HttpGet(const std::string& url, const THttpGetOptions& options, const std::atomic<bool>& stop,
                       const std::function<bool(std::string_view)>& sink);

// libcurl's one-time set-up, done by the first caller of any HTTP service;
// false when it failed.
bool HttpLibraryReady();

// The part "scheme://host[:port]" of an absolute URL, lower-cased; empty when
// Url has none.
std::string HttpOrigin(std::string_view url);

} // namespace ov::platform
