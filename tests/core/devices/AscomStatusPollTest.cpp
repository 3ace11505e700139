// The telescope window's engine on an Alpaca mount that stops answering: the
// status passes read off the polling thread, one at a time, and the answers
// come back through the installed poster; the script's reads stay
// synchronous and a read that waited for nothing is not waited for twice.
#include "base/options/TOVOptions.h"
#include "core/devices/DeviceLogTestSupport.h"
#include "core/devices/FakeAlpacaServer.h"
#include "devices/DevicePoll.h"
#include "devices/TTelescope.h"
#include "devicewindows/TTelescopeControl.h"
#include "platform/Clock.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ov {
namespace {

using test::TFakeAlpacaServer;
using TFault = TFakeAlpacaServer::TFault;

constexpr int32_t kAscomProtocol = 6;

// The answers the workers post, kept until the test takes them on its thread.
class TPollQueue
{
public:
    void Post(std::function<void()> call)
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    // Waits (at most TimeoutMs) for a posted answer and runs them all; false
    // when none came.
    bool RunPosted(int32_t timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            std::vector<std::function<void()>> calls;
            {
                std::lock_guard lock(mutex_);
                calls.swap(calls_);
            }
            for (auto& call : calls)
                call();
            if (!calls.empty()) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> calls_;
};

int32_t CountLines(const std::string& log, const std::string& line)
{
    std::istringstream in(log);
    int32_t count = 0;
    for (std::string l; std::getline(in, l);)
        count += l == line ? 1 : 0;
    return count;
}

class AscomStatusPoll : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        vcl::SetUiServices(&ui);
        platform::SetClock(&clock);
        server.SetCapabilities({"CanSlew", "CanSlewAsync"});
        server.SetValue("RightAscension", "5.5");
        server.SetValue("Declination", "45");
        server.SetValue("Slewing", "false");
        GlobalOptions.Telescope.AscomName = server.ProgId();
        scope.ProtocolA = kAscomProtocol;
        scope.AscomChooser = false;
        scope.IsVisible = [] { return true; };
        scope.OnPosition = [this] { ++positions; };
    }
    void TearDown() override
    {
        scope.DisconnectIfConnected();
        SetDevicePollPoster({});
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
    }
    void InstallQueue()
    {
        SetDevicePollPoster([this](std::function<void()> call) { queue.Post(std::move(call)); });
    }
    // One status pass, 1200 ms after the last.
    void Pass()
    {
        clock.AdvanceMs(TTelescopeControl::kStatusIntervalMs);
        scope.StatusTimer();
    }
    // The mount's holds once it holds one (an empty list after 10 s).
    std::vector<TFakeAlpacaServer::TStall> StallsOnceHeld() const
    {
        for (int32_t i = 0; i < 1000 && server.Stalls().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return server.Stalls();
    }

    TFakeAlpacaServer server;
    vcl::TRecordingUiServices ui;
    platform::TManualClock clock{1000};
    test::TDeviceLogCapture log;
    TPollQueue queue;
    TTelescopeControl scope;
    int32_t positions = 0;
};

TEST_F(AscomStatusPoll, ASilentMountHoldsNoPassAndItsAnswerIsTakenWhenItComes)
{
    InstallQueue();
    ASSERT_TRUE(scope.Connect(false, false));
    EXPECT_EQ(scope.CachedRA, 5.5);
    EXPECT_TRUE(scope.Capability(CanReadCoordinates));

    // The mount answers the next position only after 3 s.
    server.StallMs = 3000;
    server.SetValue("RightAscension", "7.25");
    server.SetFault("RightAscension", TFault::Stall);
    server.ClearRequests();
    positions = 0;
    Pass();
    // Nothing is known yet; the pass did not wait for it.
    EXPECT_EQ(scope.CachedRA, 5.5);
    EXPECT_EQ(positions, 0);
    EXPECT_TRUE(scope.StatusPollBusy());
    // Later passes find the reads running and ask nothing more.
    Pass();
    Pass();
    const auto passed = std::chrono::steady_clock::now();
    ASSERT_TRUE(queue.RunPosted(8000));
    // The mount answered after the three passes had returned.
    ASSERT_EQ(server.Stalls().size(), 1u);
    EXPECT_GT(server.Stalls()[0].End, passed);
    EXPECT_EQ(CountLines(server.Log(), "GET rightascension"), 1) << server.Log();
    EXPECT_EQ(scope.CachedRA, 7.25);
    EXPECT_EQ(positions, 1);
    EXPECT_FALSE(scope.StatusPollBusy());

    // Answers of a connection that has gone are not taken.
    server.SetValue("RightAscension", "9.75");
    Pass();
    scope.Disconnect();
    queue.RunPosted(5000);
    EXPECT_EQ(scope.CachedRA, 7.25);
    EXPECT_EQ(positions, 1);
}

// One position read that fails at connect (an HTTP 500) leaves whether the
// mount gives its coordinates unknown, not "cannot": the next status pass
// asks again and shows the position, and a script's read asks again too.
TEST_F(AscomStatusPoll, OneFailedPositionReadAtConnectIsAskedAgain)
{
    InstallQueue();
    server.SetFault("RightAscension", TFault::Http500Once);
    ASSERT_TRUE(scope.Connect(false, false));
    EXPECT_FALSE(scope.Capability(CanReadCoordinates));
    positions = 0;
    Pass();
    ASSERT_TRUE(queue.RunPosted(5000));
    EXPECT_TRUE(scope.Capability(CanReadCoordinates));
    EXPECT_EQ(positions, 1);
    EXPECT_EQ(scope.CachedRA, 5.5);
    scope.Disconnect();

    server.SetFault("RightAscension", TFault::Http500Once);
    ASSERT_TRUE(scope.Connect(false, false));
    EXPECT_FALSE(scope.Capability(CanReadCoordinates));
    clock.AdvanceMs(TTelescopeControl::kStatusIntervalMs);
    double ra = -1.0;
    double dec = -1.0;
    EXPECT_TRUE(scope.ReadRaDec(ra, dec));
    EXPECT_EQ(ra, 5.5);
    EXPECT_EQ(dec, 45.0);
    EXPECT_TRUE(scope.Capability(CanReadCoordinates));
}

TEST_F(AscomStatusPoll, ASlewIsFollowedFromThePostedAnswers)
{
    InstallQueue();
    ASSERT_TRUE(scope.Connect(false, false));
    server.SetValue("Slewing", "true");
    ASSERT_TRUE(scope.GotoRaDec(7.0, 45.0));
    Pass();
    ASSERT_TRUE(queue.RunPosted(5000));
    EXPECT_EQ(scope.SlewState, TTelescopeControl::SlewMoving);
    Pass();
    ASSERT_TRUE(queue.RunPosted(5000));
    EXPECT_EQ(scope.SlewState, TTelescopeControl::SlewMoving);
    server.SetValue("Slewing", "false");
    Pass();
    ASSERT_TRUE(queue.RunPosted(5000));
    EXPECT_EQ(scope.SlewState, TTelescopeControl::SlewFinished);
    Pass();
    EXPECT_EQ(scope.SlewState, TTelescopeControl::SlewIdle);
}

// A mount that says nothing while it slews still fails the slew after 20 s,
// though each pass finds the reads of an earlier one still waiting.
TEST_F(AscomStatusPoll, ASlewOfASilentMountFailsWhileItsReadsHang)
{
    InstallQueue();
    ASSERT_TRUE(scope.Connect(false, false));
    server.SetValue("Slewing", "true");
    ASSERT_TRUE(scope.GotoRaDec(7.0, 45.0));
    Pass();
    ASSERT_TRUE(queue.RunPosted(5000));
    ASSERT_EQ(scope.SlewState, TTelescopeControl::SlewMoving);
    server.StallMs = 30000;
    server.SetFault("Slewing", TFault::Stall);
    int32_t passes = 0;
    while (scope.SlewState == TTelescopeControl::SlewMoving && passes < 30) {
        Pass();
        ++passes;
    }
    EXPECT_EQ(scope.SlewState, TTelescopeControl::SlewIdle);
    // 1200 ms a pass: just over 20 s.
    EXPECT_GE(passes, 17);
    EXPECT_LE(passes, 18);
    EXPECT_TRUE(scope.StatusPollBusy());
    EXPECT_NE(log.Text().find("Telescope not responding"), std::string::npos);
    // No pass waited for the mount: it still holds the first read.
    const auto stalls = StallsOnceHeld();
    ASSERT_FALSE(stalls.empty());
    EXPECT_FALSE(stalls[0].Answered());
}

// The script's reads stay on the caller's thread; a failed read is tried
// again only when it failed at once, not after waiting for an answer.
TEST_F(AscomStatusPoll, AReadThatWaitedIsNotRetried)
{
    ASSERT_TRUE(scope.Connect(false, false));
    double ra = 0.0, dec = 0.0;
    // A refusal at once: the retry answers.
    clock.AdvanceMs(1000);
    server.SetFault("RightAscension", TFault::ErrorNumber);
    server.ClearRequests();
    EXPECT_FALSE(scope.ReadRaDec(ra, dec));
    EXPECT_EQ(CountLines(server.Log(), "GET rightascension"), 2);
    // A useless answer after 1.5 s: one read only.
    clock.AdvanceMs(1000);
    server.StallMs = 1500;
    server.SetValue("RightAscension", "99");
    server.SetFault("RightAscension", TFault::Stall);
    server.ClearRequests();
    EXPECT_FALSE(scope.ReadRaDec(ra, dec));
    EXPECT_EQ(CountLines(server.Log(), "GET rightascension"), 1);
}

// A capability whose read at connect got an answer that could not be read
// (an HTTP 500) is off but not "cannot": each status pass asks it again,
// and the first answer turns it on and tells the window; once known it is
// not asked again. A mount whose GOTO is unknown is followed meanwhile.
TEST_F(AscomStatusPoll, ACapabilityUnreadableAtConnectIsAskedAgainByTheStatusPasses)
{
    InstallQueue();
    server.SetCapabilities({"CanSlew", "CanSlewAsync", "CanPark"});
    server.SetFault("CanPark", TFault::Http500);
    server.SetFault("CanSlew", TFault::Http500);
    server.SetFault("CanSlewAsync", TFault::Http500);
    int32_t changes = 0;
    scope.OnConnectionChanged = [&changes] { ++changes; };
    ASSERT_TRUE(scope.Connect(false, false));
    for (const int32_t code : {CanPark, CanGoto}) {
        EXPECT_FALSE(scope.Capability(code)) << code;
        EXPECT_TRUE(scope.CapabilityUnknown(code)) << code;
    }
    EXPECT_FALSE(scope.CapabilityUnknown(CanSync));
    changes = 0;
    positions = 0;
    server.ClearRequests();
    Pass();
    ASSERT_TRUE(queue.RunPosted(5000));
    EXPECT_EQ(CountLines(server.Log(), "GET canpark"), 1) << server.Log();
    EXPECT_TRUE(scope.CapabilityUnknown(CanPark));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(positions, 1) << "the position is shown while the GOTO is unknown";

    for (const char* member : {"CanPark", "CanSlew", "CanSlewAsync"})
        server.SetFault(member, TFault::None);
    server.ClearRequests();
    Pass();
    ASSERT_TRUE(queue.RunPosted(5000));
    for (const int32_t code : {CanPark, CanGoto}) {
        EXPECT_TRUE(scope.Capability(code)) << code;
        EXPECT_FALSE(scope.CapabilityUnknown(code)) << code;
    }
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(CountLines(server.Log(), "GET canpark"), 1) << server.Log();

    server.ClearRequests();
    Pass();
    ASSERT_TRUE(queue.RunPosted(5000));
    EXPECT_EQ(server.Log().find("GET can"), std::string::npos) << server.Log();
}

} // namespace
} // namespace ov
