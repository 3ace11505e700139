#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ov::platform {

// The message bus between the processes of one user: every running instance
// and every named peer (a plug-in program such as "TFormOVPluginStarnet")
// binds a datagram socket in the private instance folder, "<pid>.bus" or
// "<name>.peer". A broadcast is one datagram to each other socket, sent
// without waiting; a message to a named peer may wait for its answer.
//
//   TMessageBusEndpoint bus;
//   bus.Open(InstanceFolder(tempFolder));
//   SetProcessMessageBus(&bus);         // BroadcastMessage now reaches the others
//   ... when bus.Descriptor() is readable: bus.ServePending();
//
// Datagram, numbers little-endian: "OVMB" kind (u32: 1 broadcast, 2 request,
// 3 answer) serial (u32) wParam (i32) lParam (i32) name length (u32) name.
// Only datagrams of this user (kernel credentials) and of exactly that shape
// are taken; anything else is dropped.
class TMessageBusEndpoint
{
public:
    // Serves one message; the answer goes back to a waiting sender.
    using THandler = std::function<int32_t(std::string_view name, int32_t wParam, int32_t lParam)>;

    static constexpr size_t MaxNameBytes = 255;
    static constexpr int32_t PeerAnswerTimeoutMs = 1000;

    TMessageBusEndpoint() = default;
    ~TMessageBusEndpoint() { Close(); }
    TMessageBusEndpoint(const TMessageBusEndpoint&) = delete;
    TMessageBusEndpoint& operator=(const TMessageBusEndpoint&) = delete;

    // Binds "<pid>.bus", or "<peerName>.peer" for a named peer (letters,
    // digits, '_' and '-' only). False when the socket cannot be made.
    bool Open(const std::string& folder, std::string_view peerName = {});
    // Unbinds and removes the socket.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // Readable when a datagram waits (for an event loop to watch).
    int Descriptor() const { return fd_; }
    const std::string& SocketPath() const { return socket_; }

    // One datagram to every other socket of the folder; sockets nobody
    // listens on any more are removed.
    void Broadcast(std::string_view name, int32_t wParam, int32_t lParam) const;
    // Whether the named peer is listening now.
    bool PeerExists(std::string_view peerName) const;
    // Sends Name to the named peer and waits up to TimeoutMs for its answer;
    // nothing when the peer is missing or silent.
    std::optional<int32_t> SendToPeer(std::string_view peerName, std::string_view name, int32_t wParam,
                                      int32_t lParam, int32_t timeoutMs = PeerAnswerTimeoutMs) const;

    // The same to the instance socket of process Pid ("<pid>.bus").
    std::optional<int32_t> SendToProcess(pid_t pid, std::string_view name, int32_t wParam, int32_t lParam,
                                         int32_t timeoutMs = PeerAnswerTimeoutMs) const;

    // Serves every datagram waiting now; requests get Handler's result as
    // their answer. Returns the number of messages served.
    int32_t ServePending(const THandler& handler);
    // The same, to this process's receivers; a request is answered with the
    // last receiver's answer.
    int32_t ServePending();

private:
    std::optional<int32_t> SendRequestTo(const std::string& path, std::string_view name, int32_t wParam,
                                         int32_t lParam, int32_t timeoutMs) const;

    int fd_ = -1;
    std::string folder_;
    std::string socket_;
};

// The endpoint BroadcastMessage also sends through; null: this process only.
void SetProcessMessageBus(TMessageBusEndpoint* endpoint);
TMessageBusEndpoint* ProcessMessageBus();

// The uid a datagram is taken to come from, given the kernel's; tests put a
// stranger in place of the kernel's answer. Null restores the kernel's.
using TSenderUidMap = std::function<uid_t(uid_t)>;
void SetMessageBusSenderUidMap(TSenderUidMap map);

} // namespace ov::platform
