/*
 * Checks the local channel between running instances: sending a coded request over a Unix socket,
 * listing instances, preparing the private folder and taking the instance lock. The fixture opens
 * one endpoint in a private folder and serves it on the test thread, while a sender runs on
 * another thread or a raw socket writes hand-made frames. Requests that pass the checks land in
 * received_, so an empty vector shows that a frame was refused. Some tests replace the peer user
 * lookup to play a foreign user.
 */
#include "platform/InstanceChannel.h"
#include "platform/FileServices.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <future>
#include <thread>

namespace ov::platform {
namespace {

using test::TTempFolder;

// The endpoint accepts code 2624 only. It stays open for the whole test unless the test closes it.
class InstanceChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The temporary folder may be readable by others; the instances' folder never is.
        folder_ = temp_ / "run";
        ASSERT_TRUE(PreparePrivateFolder(folder_));
        ASSERT_TRUE(endpoint_.Open(folder_, {2624}));
    }
    // The replacement reader is not tied to the fixture, so it is taken out again lest it make
    // later tests see a foreign user.
    void TearDown() override { SetPeerUidReader(nullptr); }

    // Serves the endpoint on this thread until Done is ready or 20 s have passed.
    template <class T> T ServeUntil(std::future<T>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
               std::chrono::steady_clock::now() < end) {
            // The 20 ms wait keeps the loop returning to look at the future, since a refused
            // request may finish the sender without another event here.
            pollfd p{endpoint_.Descriptor(), POLLIN, 0};
            if (poll(&p, 1, 20) > 0)
                endpoint_.ServePending([this](const TCopyDataRequest& request) {
                    received_.push_back(request);
                    return 77;
                });
        }
        // If the time ran out first, this still blocks until the sender gives up by itself.
        return done.get();
    }

    // Writes Bytes on a fresh connection, closes its sending side and serves it.
    void SendRaw(const std::string& bytes)
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, endpoint_.SocketPath().c_str());
        // A Unix stream connection succeeds as soon as it is queued at the listener, so connecting
        // and serving can follow each other on one thread.
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        // Marks the end of the data, so a frame cut short is seen as ended instead of being waited
        // for.
        shutdown(fd, SHUT_WR);
        EXPECT_EQ(endpoint_.ServePending([this](const TCopyDataRequest& r) {
            received_.push_back(r);
            return 1;
        }),
                  0);
        char reply[8];
        // Closed unanswered (a reset when unread bytes were left behind).
        EXPECT_LE(read(fd, reply, sizeof reply), 0) << "a refused frame gets no reply";
        close(fd);
    }

    // Builds the 12 bytes before the data: four of magic, then code and length with the lowest
    // byte first. Code 2624 is 0x0A40 and goes out as 40 0A 00 00.
    static std::string Header(const char* magic, uint32_t code, uint32_t length)
    {
        std::string frame(magic, 4);
        for (uint32_t v : {code, length})
            for (int i = 0; i < 4; ++i)
                frame.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return frame;
    }

    TTempFolder temp_;
    std::string folder_;
    TInstanceEndpoint endpoint_;
    std::vector<TCopyDataRequest> received_;
};

TEST_F(InstanceChannelTest, RequestReachesHandlerAndReplyReachesSender)
{
    // The explicit length keeps the zero bytes, which would otherwise end the string after "a".
    // They must arrive unchanged.
    const std::string data("a\0b\0\0\0", 6);
    // The sender waits for its reply, so it needs its own thread while this one serves the
    // endpoint.
    auto reply = std::async(std::launch::async,
                            [&] { return SendCopyData(endpoint_.SocketPath(), 2624, data, 20000); });
    EXPECT_EQ(ServeUntil(reply), std::optional<int32_t>(77));
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].Code, 2624u);
    EXPECT_EQ(received_[0].Data, data);
}

TEST_F(InstanceChannelTest, CodesTheInstanceDoesNotAcceptAreRefused)
{
    auto reply =
        std::async(std::launch::async, [&] { return SendCopyData(endpoint_.SocketPath(), 1, "x", 3000); });
    EXPECT_FALSE(ServeUntil(reply).has_value());
    EXPECT_TRUE(received_.empty());
}

TEST_F(InstanceChannelTest, MalformedFramesAreDroppedUnanswered)
{
    SendRaw(Header("XXXX", 2624, 2) + std::string(2, 'a')); // wrong magic
    // Only the header is sent: the announced length alone must be enough for a refusal.
    SendRaw(Header("OVRQ", 2624, MaxCopyDataBytes + 2));    // oversized
    SendRaw(Header("OVRQ", 2624, 10) + "abc");              // cut short
    SendRaw(std::string("OVR"));                            // no header
    EXPECT_TRUE(received_.empty());
}

TEST_F(InstanceChannelTest, SenderRefusesOversizedData)
{
    EXPECT_FALSE(SendCopyData(endpoint_.SocketPath(), 2624, std::string(MaxCopyDataBytes + 1, 'x'), 100));
}

TEST_F(InstanceChannelTest, PeersOfAnotherUserAreRefusedOnBothSides)
{
    // Reports success with a user id one above our own, so the peer looks known but foreign.
    SetPeerUidReader([](int, uid_t& uid) {
        uid = geteuid() + 1;
        return true;
    });
    // The instance drops a well-formed request from another user...
    SendRaw(Header("OVRQ", 2624, 2) + std::string(2, 'a'));
    EXPECT_TRUE(received_.empty());
    // ...and a sender never talks to an instance of another user.
    EXPECT_FALSE(SendCopyData(endpoint_.SocketPath(), 2624, "ab", 500).has_value());
}

TEST_F(InstanceChannelTest, ListingFindsLiveInstancesWithCaptionsAndRemovesStaleSockets)
{
    // A live listener under another pid's name, and a socket nobody listens on.
    const std::string live = folder_ + "/999991.sock";
    // The test process itself holds this listener. Nobody accepts on it, but its queue lets a
    // probing connection succeed.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, live.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(fd, 4), 0);
    temp_.Write("run/999991.caption", "Orvetica 9.0 - 64 bit - [2]");

    const std::string stale = folder_ + "/999992.sock";
    const int dead = socket(AF_UNIX, SOCK_STREAM, 0);
    std::strcpy(address.sun_path, stale.c_str());
    ASSERT_EQ(bind(dead, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Closing a bound socket leaves its file behind, as a crashed instance would. Connecting to it
    // is then refused, which marks it as stale.
    close(dead);
    temp_.Write("run/999992.caption", "gone");
    temp_.Write("run/notapid.sock", "");

    const std::vector<TInstancePeer> peers = ListInstances(folder_);
    // The fixture's own endpoint is open in the same folder and "notapid.sock" has no pid in its
    // name; neither is counted.
    ASSERT_EQ(peers.size(), 1u);
    EXPECT_EQ(peers[0].Pid, 999991);
    EXPECT_EQ(peers[0].Caption, "Orvetica 9.0 - 64 bit - [2]");
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/999992.caption"));

    SetPeerUidReader([](int, uid_t& uid) {
        uid = geteuid() + 1;
        return true;
    });
    // The listener is still alive, so it is the foreign user id that removes it from the list.
    EXPECT_TRUE(ListInstances(folder_).empty());
    close(fd);
}

TEST_F(InstanceChannelTest, ClosingRemovesSocketAndCaption)
{
    endpoint_.SetCaption("x");
    // Copied before closing, as the path is needed afterwards to see that the file is gone.
    const std::string socket = endpoint_.SocketPath();
    EXPECT_TRUE(std::filesystem::exists(socket));
    struct stat st;
    ASSERT_EQ(stat(socket.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    endpoint_.Close();
    EXPECT_FALSE(std::filesystem::exists(socket));
    EXPECT_TRUE(std::filesystem::is_empty(folder_) ||
                !std::filesystem::exists(folder_ + "/" + std::to_string(getpid()) + ".caption"));
}

TEST(InstanceFolderTest, OnlyAPrivateFolderOfThisUserIsAccepted)
{
    TTempFolder temp;
    const std::string folder = temp / "run";
    // Open to others at first: by default the call tightens the mode to 0700 and accepts the
    // folder.
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(PreparePrivateFolder(folder));
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const std::string link = temp / "link";
    // The link leads to the folder just accepted, so it is refused for being a link and not for
    // its target.
    ASSERT_EQ(symlink(folder.c_str(), link.c_str()), 0);
    EXPECT_FALSE(PreparePrivateFolder(link));
    // Also named with a trailing separator, which would make a look follow it.
    EXPECT_FALSE(PreparePrivateFolder(link + "/"));
    EXPECT_FALSE(PreparePrivateFolder(temp.Write("file")));
    EXPECT_FALSE(PreparePrivateFolder(""));
}

TEST(InstanceFolderTest, AFolderOthersMayEnterIsRefusedWhenAskedAndLeftAsItIs)
{
    TTempFolder temp;
    const std::string folder = temp / "read";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    EXPECT_TRUE(PreparePrivateFolder(folder, TLooseFolder::Refuse));
    // Set with chmod because the mode given to mkdir is cut by the umask. With Refuse the folder
    // must keep 0750, where the default would change it.
    ASSERT_EQ(chmod(folder.c_str(), 0750), 0);
    EXPECT_FALSE(PreparePrivateFolder(folder, TLooseFolder::Refuse));
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
    // A missing one is made private and accepted.
    EXPECT_TRUE(PreparePrivateFolder(temp / "new", TLooseFolder::Refuse));
}

TEST(InstanceLockTest, OneHolderAtATimeUntilReleased)
{
    TTempFolder temp;
    // Both objects live in one process, so the lock has to keep out a second holder there too, not
    // just another process.
    TInstanceLock first, second;
    EXPECT_EQ(first.TryTake(temp.Path()), TInstanceLock::Taken);
    EXPECT_EQ(second.TryTake(temp.Path()), TInstanceLock::Busy);
    first.Release();
    EXPECT_EQ(second.TryTake(temp.Path()), TInstanceLock::Taken);
    // A folder that is not there gives Failed, which keeps a real error apart from Busy.
    EXPECT_EQ(first.TryTake(temp / "missing"), TInstanceLock::Failed);
}

} // namespace
} // namespace ov::platform
