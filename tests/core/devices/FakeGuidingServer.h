#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ov::test {

// A guiding program on 127.0.0.1 (an ephemeral port unless one is asked
// for; Listening tells whether it could be had) that speaks its line protocol: on connect it sends Greeting
// (the Version and AppState events by default), each request line it reads is recorded and answered with what
// Handler returns, and Push sends raw bytes whenever the test says. One client at a time.
class TFakeGuidingServer
{
public:
    using THandler = std::function<std::vector<std::string>(const std::string& request)>;

    explicit TFakeGuidingServer(uint16_t port = 0)
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int reuse = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        listening_ = ::bind(listen_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(listen_, 4) == 0;
        socklen_t size = sizeof address;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Run(); });
    }

    ~TFakeGuidingServer()
    {
        stop_ = true;
        thread_.join();
        if (client_ >= 0) ::close(client_);
        ::close(listen_);
    }

    uint16_t Port() const { return port_; }
    bool Listening() const { return listening_; }

    void SetHandler(THandler handler)
    {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }
    void SetGreeting(std::vector<std::string> lines)
    {
        std::lock_guard lock(mutex_);
        greeting_ = std::move(lines);
    }
    // Raw bytes to the client as soon as the server thread runs.
    void Push(const std::string& bytes)
    {
        std::lock_guard lock(mutex_);
        outgoing_.push_back(bytes);
    }
    // Closes the client's connection; returns once the server thread has
    // closed it (at most 5 s), so the client's next read finds the end.
    void DropClient()
    {
        std::unique_lock lock(mutex_);
        drop_ = true;
        turned_.wait_for(lock, std::chrono::seconds(5), [this] { return !drop_; });
    }

    // The request lines read so far, without their CR LF.
    std::vector<std::string> Requests()
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Everything the client sent.
    std::string Received()
    {
        std::lock_guard lock(mutex_);
        return received_;
    }
    // Waits until everything pushed so far has been written.
    void Flush()
    {
        std::unique_lock lock(mutex_);
        turned_.wait_for(lock, std::chrono::seconds(5), [this] { return outgoing_.empty() || client_ < 0; });
    }
    int32_t Accepted() const { return accepted_.load(); }

private:
    void Run()
    {
        std::string pending;
        while (!stop_) {
            if (drop_) {
                if (client_ >= 0) ::close(client_);
                client_ = -1;
                std::lock_guard lock(mutex_);
                drop_ = false;
            }
            pollfd fds[2] = {{listen_, POLLIN, 0}, {client_.load(), POLLIN, 0}};
            ::poll(fds, client_ >= 0 ? 2 : 1, 5);
            if ((fds[0].revents & POLLIN) != 0) {
                const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    if (client_ >= 0) ::close(client_);
                    client_ = fd;
                    ++accepted_;
                    pending.clear();
                    std::lock_guard lock(mutex_);
                    for (auto line = greeting_.rbegin(); line != greeting_.rend(); ++line)
                        outgoing_.push_front(*line + "\r\n");
                }
            }
            if (client_ >= 0 && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
                char chunk[4096];
                const ssize_t got = ::recv(client_, chunk, sizeof chunk, 0);
                if (got <= 0) {
                    ::close(client_);
                    client_ = -1;
                } else {
                    pending.append(chunk, static_cast<size_t>(got));
                    std::lock_guard lock(mutex_);
                    received_.append(chunk, static_cast<size_t>(got));
                    for (size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
                        const std::string line = pending.substr(0, end);
                        pending.erase(0, end + 2);
                        requests_.push_back(line);
                        if (handler_)
                            for (const std::string& reply : handler_(line))
                                outgoing_.push_back(reply + "\r\n");
                    }
                }
            }
            std::lock_guard lock(mutex_);
            while (client_ >= 0 && !outgoing_.empty()) {
                const std::string& bytes = outgoing_.front();
                ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
                outgoing_.pop_front();
            }
            turned_.notify_all();
        }
    }

    int listen_ = -1;
    std::atomic<int> client_{-1};
    uint16_t port_ = 0;
    bool listening_ = false;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    // Asked by DropClient, cleared under the mutex once the client is closed.
    std::atomic<bool> drop_{false};
    std::atomic<int32_t> accepted_{0};
    std::mutex mutex_;
    // Told at the end of every turn of the server loop.
    std::condition_variable turned_;
    THandler handler_;
    std::vector<std::string> greeting_ = {
        R"({"Event":"Version","Timestamp":1.5,"Host":"localhost","Inst":1,"PHDVersion":"2.6","MsgVersion":1})",
        R"({"Event":"AppState","Timestamp":1.6,"Host":"localhost","Inst":1,"State":"Stopped"})"};
    std::deque<std::string> outgoing_;
    std::vector<std::string> requests_;
    std::string received_;
};

} // namespace ov::test
