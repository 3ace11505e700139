// A remote program reads one 6000-sample row of the active image through the
// link (request on the instance socket, the row written into the shared
// block, the answer), beside a bare Unix-socket echo of the same bytes on a
// new connection each time, as the link's requests are made.

#include "app/link/LinkSharedMemory.h"
#include "app/link/OrveticaLink.h"
#include "base/image/TAImage.h"
#include "documents/uAstroDoc.h"
#include "platform/InstanceChannel.h"
#include "platform/SharedMemory.h"
#include "ui/IMDIFrame.h"

#include "../tests/core/documents/FakeWindows.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ov::bench {

namespace {

constexpr int32_t kRowWidth = 6000;
// Four bytes precede the samples in the block, so a row takes 4 + 4 * 6000 = 24004 bytes.
constexpr size_t kRowBytes = 4 + 4 * kRowWidth;

// A frame with one window at most. While Child is null it reports no windows; once set, the same
// window is returned for any index. The pointer is not owned.
class TOneWindowFrame : public IMDIFrame
{
public:
    IMainChild* Child = nullptr;
    IMainChild* ActiveMDIChild() const override { return Child; }
    int32_t MDIChildCount() const override { return Child ? 1 : 0; }
    IMainChild* MDIChild(int32_t) const override { return Child; }
};

// Moves all Size bytes through Io (read or write) unless the other end stops;
// the count moved.
template <class TIo> size_t TransferAll(int fd, char* data, size_t size, TIo io)
{
    // A stream socket may move fewer bytes than asked, so the loop goes on from where the last
    // call stopped. Zero or a negative result ends it, and the caller learns of a short transfer
    // from the count.
    size_t done = 0;
    while (done < size) {
        const ssize_t n = io(fd, data + done, size - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

ssize_t ReadSome(int fd, char* data, size_t size)
{
    return read(fd, data, size);
}

// Takes a plain char pointer, though write needs only a const one, so that it fits TransferAll the
// same way as ReadSome.
ssize_t WriteSome(int fd, char* data, size_t size)
{
    return write(fd, data, size);
}

std::string MakeFolder()
{
    // mkdtemp replaces the six X characters in this buffer, so the string holds the real folder
    // name afterwards. The caller removes the folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "ovlinkbenchXXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern + "/";
}

// The program's side: one image window, the link serving its socket on a
// thread of its own, and the block a remote program made.
struct TLinkHost
{
    TLinkHost()
    {
        SetApplicationMDIFrame(&frame);
        // Must be set before CreateView below, which needs a window. It hands out the member
        // window, so the host has to outlive its use.
        SetMainChildFactory([this]() -> IMainChild* { return &window; });
        std::unique_ptr<TAstroDocument> blank = TAstroDocument::CreateBlank(kRowWidth, 4, false, true);
        for (int32_t i = 0; i < blank->Image->Main->Count; ++i)
            blank->Image->Main->Data[i] = static_cast<float>(i % 65536);
        if (!blank->CreateView(0, false)) std::abort();
        // The document must outlive this constructor, as the window goes on showing it; the
        // unique_ptr would delete it here.
        blank.release();
        frame.Child = &window;
        // The process id keeps two runs at the same time from sharing a block. The block created
        // next uses the same name, which is how the link finds it.
        link.BlockName = "RA5VURI-bench-" + std::to_string(getpid());
        if (!block.Create(TSharedMem::SystemName(link.BlockName), TSharedMem::BlockSize)) std::abort();
        if (!endpoint.Open(folder, LinkRequestCodes())) std::abort();
        // Started last, because the thread uses the endpoint and the link at once.
        server = std::thread([this] {
            while (!stop.load()) {
                pollfd p{endpoint.Descriptor(), POLLIN, 0};
                // The wait ends after 50 ms without a request, so the loop sees stop soon after it
                // is set.
                if (poll(&p, 1, 50) == 1)
                    endpoint.ServePending(
                        [this](const platform::TCopyDataRequest& r) { return link.WndProc(r); });
            }
        });
    }
    ~TLinkHost()
    {
        // The thread has to be joined before the endpoint it polls is closed. The factory and
        // frame are reset because they refer to members of this object, and the folder goes last,
        // after the socket in it is closed.
        stop.store(true);
        server.join();
        endpoint.Close();
        LinkSharedMemory().Close();
        block.Close();
        SetMainChildFactory(nullptr);
        SetApplicationMDIFrame(nullptr);
        std::filesystem::remove_all(folder);
    }

    std::string folder = MakeFolder();
    TOneWindowFrame frame;
    test::TFakeMainChild window{"Bench"};
    TOrveticaLink link;
    platform::TSharedMemoryBlock block;
    platform::TInstanceEndpoint endpoint;
    std::atomic<bool> stop{false};
    std::thread server;
};

void BM_LinkReadRow(benchmark::State& state)
{
    TLinkHost host;
    // One float more than the row is wide makes room for the four leading bytes: 6001 * 4 = 24004.
    std::vector<float> row(kRowWidth + 1);
    for (auto _ : state) {
        // The image has four rows, so the requested one exists. The server thread of this same
        // process answers.
        const std::optional<int32_t> answer =
            platform::SendCopyData(host.endpoint.SocketPath(), TOrveticaLink::ReadRow, "2", 2000);
        if (answer != TOrveticaLink::Done) state.SkipWithError("no answer");
        // Read only after the answer, when the row is already in the block.
        std::memcpy(row.data(), host.block.Data() + TSharedMem::PayloadOffset, kRowBytes);
        benchmark::DoNotOptimize(row.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kRowBytes));
}
BENCHMARK(BM_LinkReadRow)->UseRealTime();

// The peer: the same bytes sent back on a new Unix-socket connection.
void BM_UnixSocketEcho(benchmark::State& state)
{
    const std::string folder = MakeFolder();
    const std::string path = folder + "echo.sock";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Listening starts before the server thread and the first connect, so an early connection
    // waits in the queue instead of being refused.
    if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 8) != 0)
        std::abort();
    std::atomic<bool> stop{false};
    std::thread server([&] {
        std::vector<char> buffer(kRowBytes);
        while (!stop.load()) {
            pollfd p{listener, POLLIN, 0};
            if (poll(&p, 1, 50) != 1) continue;
            const int c = accept(listener, nullptr, nullptr);
            // No length is sent; both ends know kRowBytes. The server reads everything before it
            // writes and the client does the reverse, so they never both block in a write.
            const size_t got = TransferAll(c, buffer.data(), kRowBytes, ReadSome);
            TransferAll(c, buffer.data(), got, WriteSome);
            close(c);
        }
    });
    std::vector<char> out(kRowBytes, 'x');
    std::vector<char> in(kRowBytes);
    for (auto _ : state) {
        // A new connection for each pass, so its set-up and close are part of the time.
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) std::abort();
        TransferAll(fd, out.data(), kRowBytes, WriteSome);
        if (TransferAll(fd, in.data(), kRowBytes, ReadSome) != kRowBytes) state.SkipWithError("short echo");
        close(fd);
        benchmark::DoNotOptimize(in.data());
    }
    // The server polls the listener and uses locals of this function, so it is joined before they
    // go.
    stop.store(true);
    server.join();
    close(listener);
    std::filesystem::remove_all(folder);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kRowBytes));
}
BENCHMARK(BM_UnixSocketEcho)->UseRealTime();

} // namespace

} // namespace ov::bench
