/*
 * Checks that an HTTP client sends a PUT once even when the connection breaks before the answer,
 * while GETs go on sharing a connection. A small server runs on its own thread, answers GETs and
 * closes the connection on a PUT. The test thread sends requests through the client and reads the
 * server's two atomic counters. The server must outlive the requests, and its destructor stops and
 * joins the thread before closing the sockets.
 */
#include "platform/HttpClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace ov::platform::test::http_client {

// A device server on 127.0.0.1 that answers GETs on a kept-alive connection
// and drops the connection of every PUT without answering it, as a server
// does that closes an idle connection just as the request arrives.
class TDroppingServer
{
public:
    TDroppingServer()
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Loopback only, and the port is left at 0 so that the system picks a free one. It is read
        // back into port_ after the bind.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::listen(listen_, 8);
        socklen_t size = sizeof address;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        // Started last, when the socket is listening and the members are initialised, since Run
        // uses them at once.
        thread_ = std::thread([this] { Run(); });
    }
    ~TDroppingServer()
    {
        // The thread sees the flag after at most one 10 ms poll. Only after the join may clients_
        // be touched here, because it has no lock.
        stop_ = true;
        thread_.join();
        for (const TClient& client : clients_)
            ::close(client.Fd);
        ::close(listen_);
    }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int32_t PutsSeen() const { return puts_; }
    int32_t Connections() const { return connections_; }

private:
    struct TClient
    {
        int Fd;
        std::string Pending;
    };

    void Run()
    {
        // Bounded: the test's requests take well under this.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!stop_ && std::chrono::steady_clock::now() < end) {
            // Entry 0 is the listener and entry i belongs to clients_[i - 1]. A client accepted
            // below goes to the end of clients_, so these positions hold and it is first polled in
            // the next round.
            std::vector<pollfd> fds{{listen_, POLLIN, 0}};
            for (const TClient& client : clients_)
                fds.push_back({client.Fd, POLLIN, 0});
            ::poll(fds.data(), fds.size(), 10);
            if ((fds[0].revents & POLLIN) != 0) {
                const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    clients_.push_back({fd, {}});
                    ++connections_;
                }
            }
            for (size_t i = 1; i < fds.size(); ++i)
                if ((fds[i].revents & (POLLIN | POLLHUP)) != 0) Serve(clients_[i - 1]);
            // Closed clients are only marked with -1 while being served and removed here, as
            // erasing inside the loop would shift the positions that fds relies on.
            std::erase_if(clients_, [](const TClient& client) { return client.Fd < 0; });
        }
    }

    void Serve(TClient& client)
    {
        char chunk[4096];
        const ssize_t got = ::recv(client.Fd, chunk, sizeof chunk, 0);
        // Zero means the client closed its side, a negative value an error; both end the
        // connection.
        if (got <= 0) {
            ::close(client.Fd);
            client.Fd = -1;
            return;
        }
        client.Pending.append(chunk, static_cast<size_t>(got));
        // A request may arrive in pieces, so the bytes are gathered until the blank line that ends
        // the headers.
        if (client.Pending.find("\r\n\r\n") == std::string::npos) return;
        if (client.Pending.rfind("PUT ", 0) == 0) {
            // Counted before the close, so the count is already up when the client notices the
            // lost connection.
            ++puts_;
            ::close(client.Fd);
            client.Fd = -1;
            return;
        }
        client.Pending.clear();
        const std::string body = R"({"Value":true,"ErrorNumber":0,"ErrorMessage":""})";
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                   std::to_string(body.size()) + "\r\n\r\n" + body;
        ::send(client.Fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    }

    int listen_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int32_t> puts_{0};
    std::atomic<int32_t> connections_{0};
    std::vector<TClient> clients_;
};

TEST(HttpClient, APutWhoseAnswerIsLostReachesTheDeviceOnceAndFails)
{
    TDroppingServer server;
    THttpClient http;
    // This GET leaves an open connection that the PUT can reuse, which is the case where a client
    // might be tempted to send again.
    const THttpReply first = http.Get(server.Url("/api/v1/telescope/0/slewing"), 5000);
    ASSERT_TRUE(first.Transported) << first.Error;
    EXPECT_EQ(first.Status, 200);
    const THttpReply put =
        http.PutForm(server.Url("/api/v1/telescope/0/pulseguide"), "Direction=0&Duration=500", 5000);
    EXPECT_FALSE(put.Transported);
    EXPECT_FALSE(put.Error.empty());
    EXPECT_EQ(server.PutsSeen(), 1) << "a PUT is never sent again on its own";
    // The GETs still share their connection.
    const int32_t before = server.Connections();
    ASSERT_TRUE(http.Get(server.Url("/api/v1/telescope/0/slewing"), 5000).Transported);
    ASSERT_TRUE(http.Get(server.Url("/api/v1/telescope/0/slewing"), 5000).Transported);
    // The PUT cost the client its connection, so the first GET may open one more; the second must
    // reuse it.
    EXPECT_LE(server.Connections(), before + 1);
}

} // namespace ov::platform::test::http_client
