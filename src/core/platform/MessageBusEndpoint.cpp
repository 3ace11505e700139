/*
 * Exchanges small datagrams between processes through Unix sockets that lie as files in one
 * folder. Open binds a socket file there; Broadcast lists the folder and sends to the other socket
 * files without waiting, while SendToPeer and SendToProcess build a path and let SendRequestTo
 * wait on a temporary socket for the answer that carries its serial. ServePending drains the
 * endpoint's own socket, hands each accepted message to a handler and answers requests.
 */
#include "platform/MessageBusEndpoint.h"
#include "platform/FileDescriptor.h"
#include "platform/MessageBus.h"
#include "platform/UnixSockets.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ov::platform {

namespace {

constexpr char BusMagic[4] = {'O', 'V', 'M', 'B'};
// The magic and five 32-bit numbers: 4 + 5 * 4 = 24.
constexpr size_t BusHeaderBytes = 24;
constexpr std::string_view InstanceSuffix = ".bus";
constexpr std::string_view PeerSuffix = ".peer";

enum TBusKind : uint32_t
{
    BusBroadcast = 1,
    BusRequest = 2,
    BusAnswer = 3
};

// In an answer WParam carries the handler's result, Serial repeats the request's and Name is
// empty.
struct TBusDatagram
{
    uint32_t Kind = 0;
    uint32_t Serial = 0;
    int32_t WParam = 0;
    int32_t LParam = 0;
    std::string Name;
};

// Returned by reference so that SetProcessMessageBus and Close can change the pointer. The
// endpoint is not owned here.
TMessageBusEndpoint*& ProcessBus()
{
    static TMessageBusEndpoint* endpoint = nullptr;
    return endpoint;
}

TSenderUidMap& SenderUidMap()
{
    static TSenderUidMap map;
    return map;
}

std::string EncodeDatagram(const TBusDatagram& d)
{
    std::string out(BusMagic, sizeof BusMagic);
    // The order must match the offsets DecodeDatagram reads. A name of 3 bytes gives a datagram of
    // 27.
    PutFrameU32(out, d.Kind);
    PutFrameU32(out, d.Serial);
    PutFrameU32(out, static_cast<uint32_t>(d.WParam));
    PutFrameU32(out, static_cast<uint32_t>(d.LParam));
    PutFrameU32(out, static_cast<uint32_t>(d.Name.size()));
    out.append(d.Name);
    return out;
}

std::optional<TBusDatagram> DecodeDatagram(const char* bytes, size_t size)
{
    // The size is tested first, so the magic and the fixed offsets below are read only when all 24
    // header bytes are there.
    if (size < BusHeaderBytes || std::memcmp(bytes, BusMagic, sizeof BusMagic) != 0) return std::nullopt;
    TBusDatagram d;
    d.Kind = GetFrameU32(bytes + 4);
    d.Serial = GetFrameU32(bytes + 8);
    d.WParam = static_cast<int32_t>(GetFrameU32(bytes + 12));
    d.LParam = static_cast<int32_t>(GetFrameU32(bytes + 16));
    const uint32_t length = GetFrameU32(bytes + 20);
    // The length must account for the datagram exactly: with a length of 3 only 27 bytes pass, so
    // a cut name and trailing bytes are both refused.
    if (d.Kind < BusBroadcast || d.Kind > BusAnswer || length > TMessageBusEndpoint::MaxNameBytes ||
        size != BusHeaderBytes + length)
        return std::nullopt;
    d.Name.assign(bytes + BusHeaderBytes, length);
    return d;
}

// The name becomes part of a file name in the instance folder, so '/' and '.' must stay excluded.
bool ValidPeerName(std::string_view name)
{
    if (name.empty() || name.size() > 64) return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

int NewDatagramSocket()
{
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    // Makes the kernel attach the sender's credentials to what this socket receives; without them
    // ReceiveDatagram drops every datagram.
    const int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// ECONNREFUSED: the socket file is there but nobody is bound to it.
int SendDatagramTo(int fd, const std::string& path, const std::string& bytes)
{
    sockaddr_un address;
    // EINVAL differs from ECONNREFUSED, so Broadcast does not remove a file merely because its
    // path made no address.
    if (!FillUnixAddress(path, address)) return EINVAL;
    for (;;) {
        if (sendto(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                   reinterpret_cast<const sockaddr*>(&address), sizeof address) >= 0)
            return 0;
        // Only an interrupted call is repeated. A full receiver queue comes back as an error at
        // once, since the send must not block.
        if (errno != EINTR) return errno;
    }
}

struct TReceived
{
    TBusDatagram Datagram;
    sockaddr_un From{};
    socklen_t FromSize = 0;
};

enum class TReceive : uint8_t
{
    Taken,
    Dropped,
    Empty
};

// One datagram from Fd; Dropped when it is foreign, oversized or malformed.
TReceive ReceiveDatagram(int fd, TReceived& out)
{
    // One byte more than the longest valid datagram, 24 + 255 + 1 = 280. A longer one sets
    // MSG_TRUNC, and one of exactly 280 fails the length check in DecodeDatagram.
    char bytes[BusHeaderBytes + TMessageBusEndpoint::MaxNameBytes + 1];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    iovec vector{bytes, sizeof bytes};
    msghdr message{};
    message.msg_name = &out.From;
    message.msg_namelen = sizeof out.From;
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n;
    do
        n = recvmsg(fd, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    while (n < 0 && errno == EINTR);
    // Any failure counts as Empty, so the loops that drain a socket end instead of spinning on an
    // error.
    if (n < 0) return TReceive::Empty;
    // The kernel has replaced the buffer size with the real address length, which ServePending
    // needs to reply.
    out.FromSize = message.msg_namelen;
    if ((message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) return TReceive::Dropped;
    const ucred* credentials = nullptr;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS &&
            c->cmsg_len == CMSG_LEN(sizeof(ucred)))
            credentials = reinterpret_cast<const ucred*>(CMSG_DATA(c));
    if (credentials == nullptr) return TReceive::Dropped;
    // Without a map the kernel's uid is used unchanged.
    const uid_t uid = SenderUidMap() ? SenderUidMap()(credentials->uid) : credentials->uid;
    if (uid != geteuid()) return TReceive::Dropped;
    const auto datagram = DecodeDatagram(bytes, static_cast<size_t>(n));
    if (!datagram) return TReceive::Dropped;
    // Written only for a Taken datagram; after Dropped the caller still holds the previous
    // contents.
    out.Datagram = *datagram;
    return TReceive::Taken;
}

// A datagram socket is bound at Path (connecting to a file nobody is bound to
// is refused).
bool DatagramSocketIsBound(const std::string& path)
{
    sockaddr_un address;
    if (!FillUnixAddress(path, address)) return false;
    TFd fd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    // Connecting a datagram socket only looks up the address and sends nothing, so the probe does
    // not reach the peer's queue.
    return fd.Get() >= 0 &&
           connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

uint32_t NextSerial()
{
    // Shared by broadcasts and requests. The atomic increment gives concurrent senders different
    // numbers, the first being 1, until the counter wraps.
    static std::atomic<uint32_t> serial{0};
    return ++serial;
}

} // namespace

bool TMessageBusEndpoint::Open(const std::string& folder, std::string_view peerName)
{
    // An endpoint that is already open is closed even when the steps below then fail.
    Close();
    std::string name;
    if (peerName.empty())
        name = std::to_string(getpid()) + std::string(InstanceSuffix);
    else if (ValidPeerName(peerName))
        name = std::string(peerName) + std::string(PeerSuffix);
    else
        return false;
    // Process 1234 gets "1234.bus" and a peer called "abc" gets "abc.peer"; Broadcast recognises
    // sockets by these two endings.
    const std::string path = JoinFolderPath(folder, name);
    // A live peer of that name keeps its socket.
    if (!peerName.empty() && DatagramSocketIsBound(path)) return false;
    sockaddr_un address;
    if (!FillUnixAddress(path, address)) return false;
    const int fd = NewDatagramSocket();
    if (fd < 0) return false;
    // bind fails with EADDRINUSE when the file exists, so one left behind by an earlier process
    // has to go first.
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        chmod(path.c_str(), 0600) != 0) {
        close(fd);
        unlink(path.c_str());
        return false;
    }
    // The members change only after bind and chmod have succeeded, so a failed Open leaves the
    // endpoint closed.
    fd_ = fd;
    folder_ = folder;
    socket_ = path;
    return true;
}

void TMessageBusEndpoint::Close()
{
    // Makes a repeated call harmless, such as the destructor's after an explicit Close.
    if (fd_ < 0) return;
    // Withdrawn before the descriptor closes, so BroadcastMessage no longer finds this endpoint.
    // Another endpoint that has been set meanwhile stays.
    if (ProcessBus() == this) ProcessBus() = nullptr;
    close(fd_);
    fd_ = -1;
    unlink(socket_.c_str());
}

void TMessageBusEndpoint::Broadcast(std::string_view name, int32_t wParam, int32_t lParam) const
{
    // A longer name would be refused by DecodeDatagram on the other side.
    if (fd_ < 0 || name.size() > MaxNameBytes) return;
    const std::string bytes = EncodeDatagram({BusBroadcast, NextSerial(), wParam, lParam, std::string(name)});
    // Paths are gathered before sending, because unlinking files while readdir walks the folder
    // could disturb the listing.
    std::vector<std::string> targets;
    if (DIR* dir = opendir(folder_.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string_view file = entry->d_name;
            if (!file.ends_with(InstanceSuffix) && !file.ends_with(PeerSuffix)) continue;
            std::string path = JoinFolderPath(folder_, file);
            // The own socket is left out: BroadcastMessage has already called the local receivers,
            // which would otherwise get the message twice.
            if (path != socket_) targets.push_back(std::move(path));
        }
        closedir(dir);
    }
    // Only a refused connection proves that nobody is bound. After other errors, such as a full
    // queue, the file stays and that receiver misses the message.
    for (const std::string& path : targets)
        if (SendDatagramTo(fd_, path, bytes) == ECONNREFUSED) unlink(path.c_str());
}

bool TMessageBusEndpoint::PeerExists(std::string_view peerName) const
{
    return !folder_.empty() && ValidPeerName(peerName) &&
           DatagramSocketIsBound(JoinFolderPath(folder_, std::string(peerName) + std::string(PeerSuffix)));
}

std::optional<int32_t> TMessageBusEndpoint::SendToPeer(std::string_view peerName, std::string_view name,
                                                       int32_t wParam, int32_t lParam,
                                                       int32_t timeoutMs) const
{
    if (folder_.empty() || !ValidPeerName(peerName)) return std::nullopt;
    return SendRequestTo(JoinFolderPath(folder_, std::string(peerName) + std::string(PeerSuffix)), name,
                         wParam, lParam, timeoutMs);
}

std::optional<int32_t> TMessageBusEndpoint::SendToProcess(pid_t pid, std::string_view name, int32_t wParam,
                                                          int32_t lParam, int32_t timeoutMs) const
{
    if (folder_.empty() || pid <= 0) return std::nullopt;
    return SendRequestTo(JoinFolderPath(folder_, std::to_string(pid) + std::string(InstanceSuffix)), name,
                         wParam, lParam, timeoutMs);
}

std::optional<int32_t> TMessageBusEndpoint::SendRequestTo(const std::string& path, std::string_view name,
                                                          int32_t wParam, int32_t lParam,
                                                          int32_t timeoutMs) const
{
    if (name.size() > MaxNameBytes) return std::nullopt;
    // A socket of its own, bound to an unnamed address, so that the answer
    // cannot be taken by the endpoint's event loop.
    TFd fd(NewDatagramSocket());
    // Binding with the family alone makes Linux choose a unique abstract address. The server needs
    // that address to reply, and ServePending sends no answer to a sender without one.
    const sa_family_t family = AF_UNIX;
    if (fd.Get() < 0 || bind(fd.Get(), reinterpret_cast<const sockaddr*>(&family), sizeof family) != 0)
        return std::nullopt;
    const uint32_t serial = NextSerial();
    if (SendDatagramTo(fd.Get(), path,
                       EncodeDatagram({BusRequest, serial, wParam, lParam, std::string(name)})) != 0)
        return std::nullopt;
    using TSteady = std::chrono::steady_clock;
    // A fixed deadline on the steady clock keeps signals and unrelated datagrams from extending
    // the wait. A negative timeout counts as 0: the request is still sent, but no answer is
    // awaited.
    const auto deadline = TSteady::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        // Rounded up, so 0.4 ms left polls for 1 ms instead of ending the wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TSteady::now()).count();
        if (left <= 0) return std::nullopt;
        pollfd p{fd.Get(), POLLIN, 0};
        const int r = poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return std::nullopt;
        TReceived received;
        // Drains the socket and discards whatever does not match. After Dropped the test sees the
        // initial Kind 0 or an already rejected datagram, so it cannot match by mistake.
        while (ReceiveDatagram(fd.Get(), received) != TReceive::Empty)
            if (received.Datagram.Kind == BusAnswer && received.Datagram.Serial == serial)
                return received.Datagram.WParam;
    }
}

int32_t TMessageBusEndpoint::ServePending(const THandler& handler)
{
    int32_t served = 0;
    for (;;) {
        TReceived received;
        // The descriptor is tested on each pass because the handler may close this endpoint.
        const TReceive state = fd_ < 0 ? TReceive::Empty : ReceiveDatagram(fd_, received);
        if (state == TReceive::Empty) return served;
        // Answers belong on the temporary socket of SendRequestTo; one that arrives here is
        // skipped and not counted.
        if (state == TReceive::Dropped || received.Datagram.Kind == BusAnswer) continue;
        const TBusDatagram& d = received.Datagram;
        const int32_t result = handler(d.Name, d.WParam, d.LParam);
        ++served;
        // Broadcasts get no answer, and an address no longer than its family field names no socket
        // to reply to.
        if (d.Kind != BusRequest || received.FromSize <= sizeof(sa_family_t)) continue;
        const std::string answer = EncodeDatagram({BusAnswer, d.Serial, result, 0, {}});
        // The result is ignored: if the sender has gone or its queue is full, the answer is lost
        // and the loop goes on.
        sendto(fd_, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
               reinterpret_cast<const sockaddr*>(&received.From), received.FromSize);
    }
}

int32_t TMessageBusEndpoint::ServePending()
{
    return ServePending([](std::string_view name, int32_t wParam, int32_t lParam) {
        // Delivered locally only; BroadcastMessage would send the message out to the other
        // processes again.
        const std::vector<int32_t> answers = DeliverMessageHere(name, wParam, lParam);
        // With no receiver the answer is 0, which the sender cannot tell from a receiver that
        // returned 0.
        return answers.empty() ? 0 : answers.back();
    });
}

void SetProcessMessageBus(TMessageBusEndpoint* endpoint)
{
    // The endpoint must stay alive while it is set; its Close, also run by the destructor, takes
    // it out again.
    ProcessBus() = endpoint;
}

TMessageBusEndpoint* ProcessMessageBus()
{
    return ProcessBus();
}

void SetMessageBusSenderUidMap(TSenderUidMap map)
{
    SenderUidMap() = std::move(map);
}

} // namespace ov::platform
