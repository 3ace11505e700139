/*
 * Lets processes of one user find each other through files in a shared folder and exchange single
 * requests over Unix stream sockets. TInstanceEndpoint binds a socket named after its pid and
 * answers when ServePending is called; ListInstances reads pids from such names and probes each
 * socket with a connect; SendCopyData connects, checks the peer's uid, writes a frame and waits
 * for the reply. The sockets are non-blocking, and the read and write helpers wait in poll against
 * a steady-clock deadline. TInstanceLock is independent of the sockets and rests on flock.
 */
#include "platform/InstanceChannel.h"
#include "platform/FileDescriptor.h"
#include "platform/FileServices.h"

#include "platform/ReplacingFile.h"
#include "platform/UnixSockets.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace ov::platform {

namespace {

constexpr char RequestMagic[4] = {'O', 'V', 'R', 'Q'};
constexpr char ReplyMagic[4] = {'O', 'V', 'R', 'P'};
constexpr std::string_view SocketSuffix = ".sock";
constexpr std::string_view CaptionSuffix = ".caption";
// A caption file longer than this is not a title.
constexpr size_t MaxCaptionBytes = 4096;

using TSteady = std::chrono::steady_clock;

// An empty function, the initial state, makes ReadPeerUid ask the kernel.
TPeerUidReader& PeerUidReader()
{
    static TPeerUidReader reader;
    return reader;
}

int32_t MsLeft(TSteady::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TSteady::now()).count();
    // Never negative, because poll takes a negative time-out as waiting without end.
    return left < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(left, INT32_MAX));
}

bool WaitFor(int fd, short events, TSteady::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        // The time left is computed anew on each turn, so repeated signals cannot lengthen the
        // wait. A hang-up or error also counts as ready; the following recv or send then reports
        // it.
        const int r = poll(&p, 1, MsLeft(deadline));
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

// Reads exactly Size bytes from the non-blocking Fd before Deadline.
bool ReadExact(int fd, char* out, size_t size, TSteady::time_point deadline)
{
    // Tries recv before waiting, so bytes already queued are taken even when the deadline has
    // passed. A size of 0 succeeds at once, which lets a request carry no data.
    size_t done = 0;
    while (done < size) {
        const ssize_t n = recv(fd, out + done, size - done, 0);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        // The peer closed before the frame was complete.
        if (n == 0) return false;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
        if (!WaitFor(fd, POLLIN, deadline)) return false;
    }
    return true;
}

bool WriteAll(int fd, std::string_view bytes, TSteady::time_point deadline)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // With MSG_NOSIGNAL a peer that has gone gives an error here instead of a SIGPIPE, which
        // would by default end the process.
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(fd, POLLOUT, deadline)) return false;
            continue;
        }
        return false;
    }
    return true;
}

enum class TConnect : uint8_t
{
    Connected,
    Busy,    // listening, its queue full
    Refused, // nobody listens: a stale socket
    Failed
};

TConnect ConnectTo(int fd, const std::string& path)
{
    sockaddr_un address;
    if (!FillUnixAddress(path, address)) return TConnect::Failed;
    for (;;) {
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return TConnect::Connected;
        if (errno == EINTR) continue;
        // A non-blocking Unix socket reports a full queue as EAGAIN. Someone is listening, so this
        // must stay distinct from Refused, on which ListInstances deletes the files.
        if (errno == EAGAIN) return TConnect::Busy;
        if (errno == ECONNREFUSED) return TConnect::Refused;
        return TConnect::Failed;
    }
}

bool IsOwnUser(int fd)
{
    uid_t uid = 0;
    return ReadPeerUid(fd, uid) && uid == geteuid();
}

std::string ReadCaption(const std::string& file)
{
    // O_NOFOLLOW rejects a symbolic link and O_NONBLOCK keeps a FIFO from blocking the open. The
    // type and size are then taken from the open descriptor, so they describe the very file that
    // is read.
    TFd fd(open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (fd.Get() < 0) return {};
    struct stat st;
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(MaxCaptionBytes))
        return {};
    std::string text(static_cast<size_t>(st.st_size), '\0');
    const ssize_t n = read(fd.Get(), text.data(), text.size());
    if (n < 0) return {};
    text.resize(static_cast<size_t>(n));
    return text;
}

// The pid of a socket name "<digits>.sock"; 0 for any other name.
pid_t PidOfSocketName(std::string_view name)
{
    if (!name.ends_with(SocketSuffix)) return 0;
    const std::string_view digits = name.substr(0, name.size() - SocketSuffix.size());
    // Nine digits give at most 999999999, which fits a 32-bit pid without overflow.
    if (digits.empty() || digits.size() > 9) return 0;
    pid_t pid = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

} // namespace

std::string InstanceFolder(const std::string& tempFolder)
{
    std::string folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative path is ignored. The fallback name carries the uid, so users sharing one
    // temporary folder get different folders.
    if (runtime != nullptr && runtime[0] == '/')
        folder = JoinFolderPath(runtime, "orvetica");
    else
        folder = tempFolder + "orvetica-" + std::to_string(geteuid());
    return PreparePrivateFolder(folder) ? folder : std::string();
}

void SetPeerUidReader(TPeerUidReader reader)
{
    PeerUidReader() = std::move(reader);
}

bool ReadPeerUid(int descriptor, uid_t& uid)
{
    if (PeerUidReader()) return PeerUidReader()(descriptor, uid);
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials)
        return false;
    uid = credentials.uid;
    return true;
}

TInstanceLock::TResult TInstanceLock::TryTake(const std::string& folder)
{
    if (fd_ >= 0) return Taken;
    const std::string file = JoinFolderPath(folder, "instance.lock");
    // O_CLOEXEC keeps a program started by this process from inheriting the descriptor and holding
    // the lock after Release.
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Failed;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // Read before close, which may change errno.
        const bool busy = errno == EWOULDBLOCK;
        close(fd);
        return busy ? Busy : Failed;
    }
    fd_ = fd;
    return Taken;
}

void TInstanceLock::Release()
{
    if (fd_ < 0) return;
    // Closing the descriptor drops the lock. The file stays: if it were unlinked, one process
    // could hold the old file while another locks a new one.
    close(fd_);
    fd_ = -1;
}

std::vector<TInstancePeer> ListInstances(const std::string& folder)
{
    std::vector<TInstancePeer> peers;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return peers;
    // Names are collected first, so that the unlinks below do not change the folder while it is
    // being read. Sorting by the numeric pid puts 90 before 1000.
    std::vector<std::pair<pid_t, std::string>> names;
    while (const dirent* entry = readdir(dir)) {
        const pid_t pid = PidOfSocketName(entry->d_name);
        if (pid != 0 && pid != getpid()) names.emplace_back(pid, entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const auto& [pid, name] : names) {
        const std::string socket = JoinFolderPath(folder, name);
        const std::string caption = JoinFolderPath(folder, std::to_string(pid) + std::string(CaptionSuffix));
        TFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (fd.Get() < 0) continue;
        // The probe sends nothing. The other side reads the end of the stream in ServeConnection
        // and does not count it as served.
        const TConnect state = ConnectTo(fd.Get(), socket);
        if (state == TConnect::Refused) {
            unlink(socket.c_str());
            unlink(caption.c_str());
            continue;
        }
        if (state == TConnect::Failed) continue;
        // The uid can be read only once connected, so a busy peer is listed without this check;
        // SendCopyData makes it before sending.
        if (state == TConnect::Connected && !IsOwnUser(fd.Get())) continue;
        peers.push_back({pid, socket, ReadCaption(caption)});
    }
    return peers;
}

std::optional<int32_t> SendCopyData(const std::string& socket, uint32_t code, std::string_view data,
                                    int32_t timeoutMs)
{
    if (data.size() > MaxCopyDataBytes) return std::nullopt;
    // One deadline covers connecting, sending and the wait for the reply; a negative time-out
    // counts as 0.
    const auto deadline = TSteady::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    TFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.Get() < 0) return std::nullopt;
    for (;;) {
        const TConnect state = ConnectTo(fd.Get(), socket);
        if (state == TConnect::Connected) break;
        // Only a full queue is worth another try, every 20 ms until the deadline; a refused or
        // failed connect ends at once.
        if (state != TConnect::Busy || MsLeft(deadline) == 0) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!IsOwnUser(fd.Get())) return std::nullopt;
    // Five bytes of data make a frame of 17: 4 of magic, 4 of code, 4 of length and the data.
    std::string frame(RequestMagic, sizeof RequestMagic);
    PutFrameU32(frame, code);
    PutFrameU32(frame, static_cast<uint32_t>(data.size()));
    frame.append(data);
    if (!WriteAll(fd.Get(), frame, deadline)) return std::nullopt;
    char reply[8];
    if (!ReadExact(fd.Get(), reply, sizeof reply, deadline)) return std::nullopt;
    if (std::memcmp(reply, ReplyMagic, sizeof ReplyMagic) != 0) return std::nullopt;
    // The result travels as its unsigned bit pattern: -1 is sent as 0xFFFFFFFF and comes back as
    // -1.
    return static_cast<int32_t>(GetFrameU32(reply + 4));
}

bool TInstanceEndpoint::Open(const std::string& folder, std::set<uint32_t> codes)
{
    Close();
    const std::string pid = std::to_string(getpid());
    const std::string socketPath = JoinFolderPath(folder, pid + std::string(SocketSuffix));
    // Bound under a private name and renamed once listening, so that no other
    // process ever finds the socket refusing and takes it for a stale one.
    const std::string temporary = JoinFolderPath(folder, "." + pid + ".binding");
    sockaddr_un address;
    // Both paths must fit a socket address. The order matters: the second call leaves the
    // temporary path in address, and that is what bind uses.
    if (!FillUnixAddress(socketPath, address) || !FillUnixAddress(temporary, address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    // A file left by an earlier process with the same pid would make bind fail.
    unlink(temporary.c_str());
    // The mode is set before listen, so no connection is accepted under wider permissions. The
    // rename comes last and replaces a stale socket of the same pid.
    const bool ok = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                    chmod(temporary.c_str(), 0600) == 0 && listen(fd, 16) == 0 &&
                    rename(temporary.c_str(), socketPath.c_str()) == 0;
    if (!ok) {
        close(fd);
        unlink(temporary.c_str());
        return false;
    }
    // Members are set only after full success, so a failed Open leaves the endpoint closed.
    listener_ = fd;
    folder_ = folder;
    socket_ = socketPath;
    captionFile_ = JoinFolderPath(folder, pid + std::string(CaptionSuffix));
    codes_ = std::move(codes);
    return true;
}

void TInstanceEndpoint::Close()
{
    if (listener_ < 0) return;
    close(listener_);
    listener_ = -1;
    unlink(socket_.c_str());
    unlink(captionFile_.c_str());
}

void TInstanceEndpoint::SetCaption(std::string_view caption)
{
    if (listener_ < 0) return;
    TReplacingFile out(captionFile_);
    if (out.Open() && out.Write(caption)) out.Commit(false);
}

int32_t TInstanceEndpoint::ServePending(const THandler& handler)
{
    int32_t served = 0;
    // listener_ is tested again on each turn, so a handler may call Close and the loop ends.
    while (listener_ >= 0) {
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) {
            // A client that gave up while queued must not keep those behind it from being served.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            break;
        }
        TFd guard(connection);
        if (ServeConnection(connection, handler)) ++served;
    }
    return served;
}

bool TInstanceEndpoint::ServeConnection(int connection, const THandler& handler)
{
    if (!IsOwnUser(connection)) return false;
    const auto deadline = TSteady::now() + std::chrono::milliseconds(FrameTimeoutMs);
    char header[12];
    if (!ReadExact(connection, header, sizeof header, deadline)) return false;
    if (std::memcmp(header, RequestMagic, sizeof RequestMagic) != 0) return false;
    TCopyDataRequest request;
    request.Code = GetFrameU32(header + 4);
    const uint32_t length = GetFrameU32(header + 8);
    // Checked before the resize, so a peer cannot make this process allocate more than
    // MaxCopyDataBytes.
    if (length > MaxCopyDataBytes || !codes_.contains(request.Code)) return false;
    request.Data.resize(length);
    if (!ReadExact(connection, request.Data.data(), length, deadline)) return false;
    const int32_t result = handler(request);
    std::string reply(ReplyMagic, sizeof ReplyMagic);
    PutFrameU32(reply, static_cast<uint32_t>(result));
    // The handler may take any time, so the reply gets a fresh deadline. A failed write is
    // ignored: the handler has run, and the request counts as served.
    WriteAll(connection, reply, TSteady::now() + std::chrono::milliseconds(FrameTimeoutMs));
    return true;
}

} // namespace ov::platform
