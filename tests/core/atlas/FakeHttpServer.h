#pragma once

#include "vcl/ThreadQueue.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace ov::test {

// A text the test and the server's threads share. What orders them is the
// request on the loopback socket, which ThreadSanitizer does not see: a lock
// of its own shows it that order.
class TSharedText
{
public:
    TSharedText& operator=(std::string text)
    {
        const std::lock_guard lock(mutex_);
        text_ = std::move(text);
        return *this;
    }
    std::string Text() const
    {
        const std::lock_guard lock(mutex_);
        return text_;
    }
    bool empty() const { return Text().empty(); }
    size_t find(const std::string& part) const { return Text().find(part); }

private:
    mutable std::mutex mutex_;
    std::string text_;
};

// An HTTP server on 127.0.0.1 (a free port) inside the test process, for
// the downloads: it answers only on loopback, so no test leaves the machine.
// Paths:
//   /text/<body>     200 with <body> (URL-decoded)
//   /empty           200 without a body
//   /file/<n>        200 with n bytes 0, 1, 2, ... 255, 0, ...
//   /headeronly      200 promising 1,000 bytes, then the connection closes
//   /reset           200 promising 100,000 bytes, 10,000 sent, then closed
//   /missing         404 with an HTML page
//   /fail            500 with a text
//   /stall           200, ten bytes, then silence for five seconds
//   /slow            200, ten bytes every 20 ms for up to ten seconds
//   /here            302 to /text/moved on this server
//   /away            302 to the same path on 127.0.0.2 (another host)
//   /answer          200 with Answer (set it before the request)
//   /viz-bin/asu-txt 200 with Answer; LastTarget keeps the request's path and query
// Hits counts the requests served.
class TFakeHttpServer
{
public:
    TFakeHttpServer();
    ~TFakeHttpServer();

    int Port() const { return port_; }
    std::string Url(const std::string& path) const;
    std::atomic<int32_t> Hits{0};
    // The body of /answer; set between requests only.
    TSharedText Answer;
    TSharedText LastTarget;

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
    int port_ = 0;
};

// A loopback port nothing listens on.
int ClosedLoopbackPort();

// Keeps the downloads off any proxy the machine names.
void KeepDownloadsOnLoopback();

// Runs the completions the downloads queue for the main thread until Done
// holds or ten seconds pass; false on the time-out.
template <class TDone> bool PumpCompletionsUntil(TDone&& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        vcl::CheckSynchronize();
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace ov::test
