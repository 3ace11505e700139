/*
 * Exercises an endpoint that binds a Unix datagram socket in a private folder and trades messages
 * with other endpoints there. Where two sides are needed, both live in the test process: one
 * sends, and the other's queue is emptied by Drain or answered from a background thread. Arrived
 * datagrams wait in the socket until ServePending hands the accepted ones to a handler. The bus
 * pointer and the uid map are process-wide, so they are reset after each test.
 */
#include "platform/MessageBusEndpoint.h"
#include "platform/FileServices.h"
#include "platform/MessageBus.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <tuple>
#include <vector>

namespace ov::platform {
namespace {

using test::TTempFolder;
using TBusMessage = std::tuple<std::string, int32_t, int32_t>;

class MessageBusEndpointTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder_ = temp_ / "run";
        ASSERT_TRUE(PreparePrivateFolder(folder_));
    }
    void TearDown() override
    {
        // The endpoints are locals of the test body and gone by now, so a pointer left by a test
        // that stopped early would dangle into the next one.
        SetProcessMessageBus(nullptr);
        SetMessageBusSenderUidMap(nullptr);
    }

    // Serves Endpoint until Stop, answering Answer to every message.
    std::thread ServeInBackground(TMessageBusEndpoint& endpoint, int32_t answer)
    {
        // The thread refers to the endpoint and to stop_, so the caller sets stop_ and joins
        // before closing the endpoint or leaving the test.
        return std::thread([&endpoint, answer, this] {
            while (!stop_) {
                endpoint.ServePending([answer](std::string_view, int32_t, int32_t) { return answer; });
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }

    // Takes what is queued now and returns without waiting for more, so a test can send first and
    // drain afterwards on the same thread.
    static std::vector<TBusMessage> Drain(TMessageBusEndpoint& endpoint)
    {
        std::vector<TBusMessage> got;
        endpoint.ServePending([&got](std::string_view name, int32_t w, int32_t l) {
            got.emplace_back(std::string(name), w, l);
            return 0;
        });
        return got;
    }

    // Sends Bytes to Endpoint's socket as an unrelated program would.
    static void SendRaw(const TMessageBusEndpoint& endpoint, const std::string& bytes)
    {
        const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, endpoint.SocketPath().c_str());
        EXPECT_EQ(
            sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address),
            static_cast<ssize_t>(bytes.size()));
        close(fd);
    }

    // Builds 4 + 5 * 4 = 24 header bytes, low byte first on any host, then the name: 300 becomes
    // 2C 01 00 00. The length is passed apart from the name so that the two can disagree. The
    // fixed 1 and 2 arrive as w and l.
    static std::string Datagram(uint32_t kind, uint32_t nameLength, const std::string& name)
    {
        std::string out = "OVMB";
        for (const uint32_t v : {kind, 7u, 1u, 2u, nameLength})
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return out + name;
    }

    TTempFolder temp_;
    std::string folder_;
    std::atomic<bool> stop_{false};
};

TEST_F(MessageBusEndpointTest, ABroadcastReachesOwnReceiversAtOnceAndTheOtherInstanceByDatagram)
{
    TMessageBusEndpoint first;
    TMessageBusEndpoint second;
    ASSERT_TRUE(first.Open(folder_));
    // An endpoint opened without a name is called after the process id, so a second one in this
    // process needs a name of its own.
    ASSERT_TRUE(second.Open(folder_, "SecondInstance"));
    SetProcessMessageBus(&first);
    std::vector<TBusMessage> here;
    const int32_t id = AddMessageReceiver(
        "OV_GENERIC", [&here](int32_t w, int32_t l) { here.emplace_back("OV_GENERIC", w, l); });

    // 0x10203 needs more than 16 bits, so a value cut short on either way would show.
    BroadcastMessage("OV_GENERIC", 1, 0x10203);
    RemoveMessageReceiver(id);

    EXPECT_EQ(here, (std::vector<TBusMessage>{{"OV_GENERIC", 1, 0x10203}}));
    EXPECT_EQ(Drain(second), (std::vector<TBusMessage>{{"OV_GENERIC", 1, 0x10203}}));
    // Never back to the sender.
    EXPECT_TRUE(Drain(first).empty());
    EXPECT_EQ(first.SocketPath(), folder_ + "/" + std::to_string(getpid()) + ".bus");
    first.Close();
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/" + std::to_string(getpid()) + ".bus"));
    EXPECT_EQ(ProcessMessageBus(), nullptr);
}

TEST_F(MessageBusEndpointTest, ForeignMalformedOrOversizedDatagramsAreDropped)
{
    TMessageBusEndpoint endpoint;
    ASSERT_TRUE(endpoint.Open(folder_));
    SendRaw(endpoint, "hello");
    SendRaw(endpoint, Datagram(1, 4, "OV_X"));                  // well formed
    SendRaw(endpoint, Datagram(1, 5, "OV_X"));                  // length lies
    SendRaw(endpoint, Datagram(9, 4, "OV_X"));                  // unknown kind
    SendRaw(endpoint, Datagram(1, 300, std::string(300, 'A'))); // too long a name
    // Claims 70000 bytes of name but carries 30000.
    SendRaw(endpoint, Datagram(1, 70000, std::string(70000 - 40000, 'B')));
    // One of the six datagrams survives, and the bad ones before and after it do not stop the
    // reading.
    EXPECT_EQ(Drain(endpoint), (std::vector<TBusMessage>{{"OV_X", 1, 2}}));

    // The sender now counts as the user one above the real one, so the very bytes accepted before
    // are dropped.
    SetMessageBusSenderUidMap([](uid_t uid) { return uid + 1; });
    SendRaw(endpoint, Datagram(1, 4, "OV_X"));
    EXPECT_TRUE(Drain(endpoint).empty());
}

TEST_F(MessageBusEndpointTest, ANamedPeerAnswersWithinTheWaitOrCountsAsSilent)
{
    TMessageBusEndpoint instance;
    ASSERT_TRUE(instance.Open(folder_));
    EXPECT_FALSE(instance.PeerExists("TFormOVPluginStarnet"));
    EXPECT_EQ(instance.SendToPeer("TFormOVPluginStarnet", "1044", 1002, 1002, 50), std::nullopt);

    TMessageBusEndpoint peer;
    ASSERT_TRUE(peer.Open(folder_, "TFormOVPluginStarnet"));
    TMessageBusEndpoint twin;
    EXPECT_FALSE(twin.Open(folder_, "TFormOVPluginStarnet"));
    EXPECT_FALSE(twin.Open(folder_, "../escape"));
    EXPECT_TRUE(instance.PeerExists("TFormOVPluginStarnet"));

    // Silent: nobody serves the peer's socket.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(instance.SendToPeer("TFormOVPluginStarnet", "1044", 1002, 1002, 100), std::nullopt);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    // Drain's handler returns 0 and the server below returns 1, so a late answer to this first
    // request cannot pass for the answer to the second.
    Drain(peer); // the unanswered request

    std::thread server = ServeInBackground(peer, 1);
    // Served: the answer comes, however late a busy machine runs the peer.
    const auto answer = instance.SendToPeer("TFormOVPluginStarnet", "1044", 1002, 1002, 20000);
    stop_ = true;
    server.join();
    EXPECT_EQ(answer, 1);

    peer.Close();
    EXPECT_FALSE(instance.PeerExists("TFormOVPluginStarnet"));
}

TEST_F(MessageBusEndpointTest, ABroadcastRemovesSocketsNobodyListensOn)
{
    TMessageBusEndpoint endpoint;
    ASSERT_TRUE(endpoint.Open(folder_));
    const std::string stale = folder_ + "/999999.bus";
    {
        // Closing a bound socket leaves its file in the folder, as a process that died would; a
        // datagram sent there is refused.
        const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, stale.c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(fd);
    }
    ASSERT_TRUE(std::filesystem::exists(stale));
    endpoint.Broadcast("OV_GENERIC", 11, 11);
    EXPECT_FALSE(std::filesystem::exists(stale));
}

} // namespace
} // namespace ov::platform
