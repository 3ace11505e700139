/*
 * Checks how the script's wait decides that the star-removal plug-in has finished. StarnetDone
 * sends a busy query over the process's message bus and reports done unless the peer answers 1; an
 * absent or silent peer counts as done too. The query blocks its caller, so the answering peer is
 * served from a second thread.
 */
#include "platform/FileServices.h"
#include "platform/MessageBusEndpoint.h"
#include "script/StarnetPeer.h"
#include "script/TScriptRunControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace ov {
namespace {

// The script's wait for the star-removal plug-in, against a peer on a
// private bus folder.
class StarnetWaitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, hence the writable string; afterwards
        // pattern holds the real folder name.
        std::string pattern = (std::filesystem::temp_directory_path() / "ovstarnetXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
        folder_ = base_ + "/run";
        ASSERT_TRUE(platform::PreparePrivateFolder(folder_));
        ASSERT_TRUE(instance_.Open(folder_));
        platform::SetProcessMessageBus(&instance_);
    }
    void TearDown() override
    {
        platform::SetProcessMessageBus(nullptr);
        // The error code keeps a failed cleanup from throwing.
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
    }

    // StarnetDone while the peer answers Answer to the busy query.
    bool DoneWhilePeerAnswers(int32_t answer)
    {
        platform::TMessageBusEndpoint peer;
        EXPECT_TRUE(peer.Open(folder_, kStarnetPeer));
        std::atomic<bool> stop{false};
        // A plain integer is enough, as it is read only after join.
        int32_t asked = 0;
        std::thread server([&] {
            while (!stop) {
                peer.ServePending([&](std::string_view name, int32_t w, int32_t l) {
                    if (name == kStarnetMessage && w == kStarnetBusyQuery && l == kStarnetBusyQuery) ++asked;
                    return answer;
                });
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        const bool done = DefaultScriptWaitProbes().StarnetDone();
        stop = true;
        server.join();
        EXPECT_EQ(asked, 1);
        return done;
    }

    std::string base_;
    std::string folder_;
    platform::TMessageBusEndpoint instance_;
};

TEST_F(StarnetWaitTest, TheWaitEndsUnlessThePeerAnswersBusy)
{
    // The helper's peer is gone when it returns, so the next call can open the same name again.
    EXPECT_FALSE(DoneWhilePeerAnswers(1));
    EXPECT_TRUE(DoneWhilePeerAnswers(0));
    // Gone away: no peer socket at all.
    EXPECT_TRUE(DefaultScriptWaitProbes().StarnetDone());
    // Silent: bound but never answering, given up after the bus's wait.
    platform::TMessageBusEndpoint silent;
    ASSERT_TRUE(silent.Open(folder_, kStarnetPeer));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(DefaultScriptWaitProbes().StarnetDone());
    // Only a lower bound is checked, since a busy machine may take longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(platform::TMessageBusEndpoint::PeerAnswerTimeoutMs));
}

} // namespace
} // namespace ov
