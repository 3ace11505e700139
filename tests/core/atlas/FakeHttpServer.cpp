/*
 * Answers HTTP requests on loopback from a thread inside the test process, with replies that are
 * good, broken, slow or redirected. The constructor registers the handlers, binds a free port,
 * starts the thread and returns once the server runs; the destructor stops the server and joins
 * the thread. Handlers run on the server's threads, so what they share with the test is atomic
 * (Hits, Stopping) or locked (Answer, LastTarget). Two free functions supply a port without a
 * listener and an environment without proxies.
 */
#include "FakeHttpServer.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace ov::test {

struct TFakeHttpServer::TImpl
{
    httplib::Server Server;
    std::thread Thread;
    std::atomic<bool> Stopping{false};
};

namespace {

// Waits up to Ms milliseconds, less when the server is stopping.
void FakeServerNap(const std::atomic<bool>& stopping, int ms)
{
    // Sleeps in steps of 10 ms, so a stopping server waits about one step instead of the full
    // 5,000 ms of /stall.
    for (int waited = 0; waited < ms && !stopping; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace

TFakeHttpServer::TFakeHttpServer() : impl_(std::make_unique<TImpl>())
{
    httplib::Server& s = impl_->Server;
    std::atomic<bool>& stopping = impl_->Stopping;
    // Runs before the paths are matched, so Hits also counts requests that no handler takes;
    // Unhandled passes the request on to the handlers below.
    s.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
        ++Hits;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    s.Get(R"(/text/(.*))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(httplib::detail::decode_url(req.matches[1], false), "text/plain");
    });
    s.Get("/empty",
          [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
    s.Get(R"(/file/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        const size_t n = std::stoul(req.matches[1]);
        std::string body(n, '\0');
        for (size_t i = 0; i < n; ++i)
            body[i] = static_cast<char>(i & 0xFF);
        res.set_content(body, "application/octet-stream");
    });
    s.Get("/headeronly", [](const httplib::Request&, httplib::Response& res) {
        // Returning false cancels the transfer: the headers with the length have gone out, but no
        // body follows.
        res.set_content_provider(1000, "text/plain",
                                 [](size_t, size_t, httplib::DataSink&) { return false; });
    });
    s.Get("/reset", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(100000, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset >= 10000) return false;
            const std::string part(1000, 'x');
            sink.write(part.data(), part.size());
            return true;
        });
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("<html><body>Not here</body></html>", "text/html");
    });
    s.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("Internal trouble", "text/plain");
    });
    s.Get("/stall", [&stopping](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(1000, "text/plain",
                                 [&stopping](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset == 0) {
                                         sink.write("0123456789", 10);
                                         return true;
                                     }
                                     FakeServerNap(stopping, 5000);
                                     return false;
                                 });
    });
    s.Get("/slow", [&stopping](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [&stopping](size_t offset, httplib::DataSink& sink) {
            // 500 pieces of 10 bytes, 20 ms apart, make the ten seconds.
            if (offset >= 5000 || stopping) return false;
            FakeServerNap(stopping, 20);
            sink.write("slowslowsl", 10);
            return true;
        });
    });
    s.Get("/here",
          [this](const httplib::Request&, httplib::Response& res) { res.set_redirect(Url("/text/moved")); });
    s.Get("/away", [this](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("http://127.0.0.2:" + std::to_string(port_) + "/text/moved");
    });
    s.Get("/answer", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(Answer.Text(), "text/plain");
    });
    s.Get("/viz-bin/asu-txt", [this](const httplib::Request& req, httplib::Response& res) {
        LastTarget = req.target;
        res.set_content(Answer.Text(), "text/plain");
    });
    // port_ is set before the thread starts, so a handler that builds a redirect reads the final
    // number.
    port_ = s.bind_to_any_port("127.0.0.1");
    impl_->Thread = std::thread([this] { impl_->Server.listen_after_bind(); });
    // stop() has an effect only on a running server, so without this wait a very short test could
    // hang in the destructor's join().
    while (!s.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TFakeHttpServer::~TFakeHttpServer()
{
    // The flag goes first: it ends the naps of handlers still at work, for which join() would
    // otherwise wait.
    impl_->Stopping = true;
    impl_->Server.stop();
    impl_->Thread.join();
}

std::string TFakeHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int ClosedLoopbackPort()
{
    // Port 0 in the zeroed address lets the system pick a free one; getsockname reads it back, and
    // close gives it up without a call to listen.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

void KeepDownloadsOnLoopback()
{
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
    setenv("no_proxy", "127.0.0.1,127.0.0.2,localhost", 1);
}

} // namespace ov::test
