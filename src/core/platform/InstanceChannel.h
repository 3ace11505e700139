#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ov::platform {

// How running copies of the program find and talk to each other, per user.
//
// Everything lives in one private folder (InstanceFolder): a lock file that
// the first instance holds while it starts, and one socket per running
// instance, "<pid>.sock", beside "<pid>.caption" with the title of its main
// window. A process that wants another instance to act sends it one request
// (a code and up to MaxCopyDataBytes bytes of data) and waits for the reply,
// a 32-bit result. Only peers of the same user are served or contacted, and
// an instance acts only on the codes it accepts.
//
// Frames on the socket, all numbers little-endian:
//   request  "OVRQ"  code (u32)  length (u32)  length bytes
//   reply    "OVRP"  result (i32)

// The largest data a request may carry.
constexpr uint32_t MaxCopyDataBytes = 65536;

// The instances' folder: $XDG_RUNTIME_DIR/orvetica, else "orvetica-<uid>"
// in TempFolder (ending with a separator). Created with mode 0700 and checked
// (PreparePrivateFolder); empty when it is not safe to use.
std::string InstanceFolder(const std::string& tempFolder);

// The uid of the process at the other end of a connected Unix socket; false
// when it cannot be read. Tests put another answer in place of the kernel's.
using TPeerUidReader = std::function<bool(int descriptor, uid_t& uid)>;
void SetPeerUidReader(TPeerUidReader reader);
bool ReadPeerUid(int descriptor, uid_t& uid);

// The lock that marks the first instance while it starts: "instance.lock" in
// the folder, held with flock until Release or the end of the process.
class TInstanceLock
{
public:
    enum TResult : uint8_t
    {
        Taken, // this process holds it now (or already did)
        Busy,  // another process holds it
        Failed // the file could not be opened or locked
    };

    TInstanceLock() = default;
    ~TInstanceLock() { Release(); }
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    // Tries once, without waiting.
    TResult TryTake(const std::string& folder);
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// One request as it arrived: the code and the bytes sent.
struct TCopyDataRequest
{
    uint32_t Code = 0;
    std::string Data;
};

// A running instance found in the folder.
struct TInstancePeer
{
    pid_t Pid = 0;
    std::string Socket;
    // The title of its main window; empty when it has not written one.
    std::string Caption;
};

// The live instances in Folder other than this process, by pid. Sockets
// nobody listens on any more (an instance that crashed) are removed with
// their caption files; a socket served by another user is passed over.
std::vector<TInstancePeer> ListInstances(const std::string& folder);

// Sends one request to the instance at Socket and waits up to TimeoutMs for
// its reply; nothing when it could not be delivered, the peer is not this
// user, or the peer refused it (a code it does not accept) or ended.
std::optional<int32_t> SendCopyData(const std::string& socket, uint32_t code, std::string_view data,
                                    int32_t timeoutMs);

// This instance's end: listens on "<pid>.sock" in the folder and serves the
// requests of other processes when asked to (ServePending), on the caller's
// thread, so a handler runs where the program's windows live.
class TInstanceEndpoint
{
public:
    using THandler = std::function<int32_t(const TCopyDataRequest&)>;

    TInstanceEndpoint() = default;
    ~TInstanceEndpoint() { Close(); }
    TInstanceEndpoint(const TInstanceEndpoint&) = delete;
    TInstanceEndpoint& operator=(const TInstanceEndpoint&) = delete;

    // Starts listening; Codes are the request codes this instance acts on.
    // False when the socket cannot be made.
    bool Open(const std::string& folder, std::set<uint32_t> codes);
    // Stops listening and removes the socket and the caption file.
    void Close();
    bool IsOpen() const { return listener_ >= 0; }

    // Publishes the title of the main window for other instances to read.
    void SetCaption(std::string_view caption);

    // The listening descriptor, readable when a connection waits (for an
    // event loop to watch); -1 when closed.
    int Descriptor() const { return listener_; }
    const std::string& SocketPath() const { return socket_; }

    // Serves every connection waiting now: a request from this user with an
    // accepted code and a well-formed frame goes to Handler, whose result is
    // the reply; anything else is dropped unanswered. A peer gets at most
    // FrameTimeoutMs to send its frame. Returns the number of requests served.
    int32_t ServePending(const THandler& handler);

    static constexpr int32_t FrameTimeoutMs = 2000;

private:
    // True when the request reached the handler.
    bool ServeConnection(int connection, const THandler& handler);

    int listener_ = -1;
    std::string folder_;
    std::string socket_;
    std::string captionFile_;
    std::set<uint32_t> codes_;
};

} // namespace ov::platform
