#include "devices/TPHD2.h"

#include "FakeGuidingServer.h"

#include "base/options/TOVOptions.h"
#include "core/platform/TempFolder.h"
#include "devices/DeviceLog.h"
#include "devices/DitherWait.h"
#include "devicewindows/TPHD2Link.h"
#include "platform/Clock.h"
#include "platform/FolderListing.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <sys/time.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace ov::test::phd2_client {

std::string ReplyFor(const std::string& request, const std::string& body)
{
    const size_t at = request.find("\"id\": ");
    const std::string id = at == std::string::npos ? "0" : request.substr(at + 6, 2);
    return R"({"jsonrpc":"2.0",)" + body + R"(,"id":)" + id + "}";
}

// Answers every request with result 0 (get_app_state with "Guiding").
std::vector<std::string> AnswerAll(const std::string& request)
{
    if (request.find("get_app_state") != std::string::npos)
        return {ReplyFor(request, R"("result":"Guiding")")};
    return {ReplyFor(request, R"("result":0)")};
}

const std::string kSettledOk =
    R"({"Event":"SettleDone","Timestamp":3.1,"Host":"localhost","Inst":1,"Status":0,"TotalFrames":5,"DroppedFrames":0})";
const std::string kSettledFailed =
    R"({"Event":"SettleDone","Timestamp":3.1,"Host":"localhost","Inst":1,"Status":1,"Error":"timed-out waiting for guider to settle","TotalFrames":5,"DroppedFrames":0})";

class PHD2Client : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        platform::SetClock(&clock);
        server.SetHandler(AnswerAll);
    }
    void TearDown() override
    {
        platform::SetClock(nullptr);
        ResetGlobalOptions();
    }

    // Sends Bytes and gives them time to arrive.
    void PushNow(const std::string& bytes)
    {
        server.Push(bytes);
        server.Flush();
        usleep(20000);
    }

    platform::TManualClock clock{100000};
    TFakeGuidingServer server;
    TPHD2 phd{server.Port()};
};

TEST_F(PHD2Client, SendsEachRequestExactly)
{
    struct TRequestCase
    {
        std::function<bool(TPHD2&)> Call;
        std::string Line;
    };
    const std::vector<TRequestCase> cases = {
        {[](TPHD2& p) { return p.SetConnected(true); },
         R"({"method": "set_connected", "params": [true,"full"], "id": 41})"},
        {[](TPHD2& p) { return p.SetPaused(false); },
         R"({"method": "set_paused", "params": [false,"full"], "id": 42})"},
        {[](TPHD2& p) { return p.StopCapture(); }, R"({"method": "stop_capture", "id": 43})"},
        {[](TPHD2& p) { return p.SetExposure(1500); },
         R"({"method": "set_exposure", "params": [1500], "id": 44})"},
        {[](TPHD2& p) { return p.Guide(true, 1.25, 8.5, 61); },
         R"({"method": "guide", "params": [{"pixels": 1.3, "time": 8, "timeout": 61}, true], "id": 46})"},
        {[](TPHD2& p) { return p.GetAppState() == "Guiding"; }, R"({"method": "get_app_state", "id": 38})"},
    };
    std::string expected;
    for (const TRequestCase& c : cases) {
        SCOPED_TRACE(c.Line);
        EXPECT_TRUE(c.Call(phd));
        expected += c.Line + "\r\n";
    }
    EXPECT_EQ(server.Received(), expected);
    EXPECT_EQ(server.Accepted(), 1);
}

TEST_F(PHD2Client, TheCommandLayerGetsResultCodes)
{
    TPHD2Link link(phd);
    EXPECT_EQ(link.Guide(0.8, 5, 60), 1);
    EXPECT_EQ(
        server.Requests().back(),
        R"({"method": "guide", "params": [{"pixels": 0.8, "time": 5, "timeout": 60}, false], "id": 46})");
    EXPECT_EQ(link.GetAppState(), "Guiding");
    server.SetHandler([](const std::string& request) -> std::vector<std::string> {
        return {ReplyFor(request, R"("error":{"code":1,"message":"no"})")};
    });
    EXPECT_EQ(link.StopCapture(), 0);
}

TEST_F(PHD2Client, DitherArgumentsFallBackToTheOptionsAndAreClamped)
{
    GlobalOptions.Guide.DitherPHDAmount = 2.5;
    GlobalOptions.Guide.DitherPHDPixel = 0.8;
    GlobalOptions.Guide.DitherPHDTime = 6.0;
    GlobalOptions.Guide.DitherPHDTimeOut = 25.0;
    struct TDitherCase
    {
        double Amount, Pixels, Time, Timeout;
        std::string Params;
    };
    const std::vector<TDitherCase> cases = {
        {-1, -1, -1, -1, R"([2, false, {"pixels": 0.8, "time": 6, "timeout": 25}])"},
        {20, 2, 5, 30, R"([15, false, {"pixels": 2.0, "time": 5, "timeout": 30}])"},
        {0, 0.1, 3, 200, R"([2, false, {"pixels": 0.3, "time": 3, "timeout": 120}])"},
        {1, 0.1, 3, 0, R"([1, false, {"pixels": 0.3, "time": 3, "timeout": 25}])"},
        {3, 1.5, 0.4, 20, R"([3, false, {"pixels": 1.5, "time": 1, "timeout": 20}])"},
        {3, 1.5, 2.5, 20.5, R"([3, false, {"pixels": 1.5, "time": 2, "timeout": 20}])"},
        {0.4, 9, 99, 5, R"([1, false, {"pixels": 4.0, "time": 15, "timeout": 10}])"},
    };
    for (const TDitherCase& c : cases) {
        SCOPED_TRACE(c.Params);
        EXPECT_TRUE(phd.Dither(c.Amount, c.Pixels, c.Time, c.Timeout));
        EXPECT_EQ(server.Requests().back(),
                  R"({"method": "dither", "params": )" + c.Params + R"(, "id": 45})");
    }
}

TEST_F(PHD2Client, FindsItsReplyAmongEventsGarbageAndStaleReplies)
{
    server.SetHandler([](const std::string& request) -> std::vector<std::string> {
        return {"not json at all",
                R"({"Event":"GuideStep","Frame":3,"dx":0.1})",
                R"({"jsonrpc":"2.0","result":"Looping","id":12})",
                std::string(TPHD2::MaxLineBytes + 100, 'x'),
                R"({"jsonrpc":"2.0","result":"Paused","id":39})",
                ReplyFor(request, R"("result":"Looping")")};
    });
    EXPECT_EQ(phd.GetAppState(), "Looping");
    EXPECT_TRUE(phd.Connected());
}

TEST_F(PHD2Client, AnErrorReplyIsARefusal)
{
    server.SetHandler([](const std::string& request) -> std::vector<std::string> {
        return {ReplyFor(request, R"("error":{"code":1,"message":"cannot dither when not guiding"})")};
    });
    EXPECT_FALSE(phd.Dither(-1, -1, -1, -1));
    EXPECT_FALSE(phd.SetPaused(true));
    EXPECT_EQ(phd.GetAppState(), "Error");
    EXPECT_TRUE(phd.Connected());
}

TEST_F(PHD2Client, AnEmptyOrMissingStateIsAnError)
{
    for (const std::string& body : {std::string(R"("result":"")"), std::string(R"("result":3)")}) {
        server.SetHandler([body](const std::string& request) -> std::vector<std::string> {
            return {ReplyFor(request, body)};
        });
        EXPECT_EQ(phd.GetAppState(), "Error") << body;
    }
}

TEST_F(PHD2Client, AReplyAfterFifteenLinesIsLostAndDroppedLater)
{
    server.SetHandler([](const std::string& request) {
        std::vector<std::string> lines(15, R"({"Event":"LoopingExposures","Frame":1})");
        lines.push_back(ReplyFor(request, R"("result":0)"));
        return lines;
    });
    EXPECT_FALSE(phd.StopCapture());
    // The late reply of 43 must not answer the next request.
    server.SetHandler([](const std::string& request) -> std::vector<std::string> {
        return {ReplyFor(request, R"("error":{"code":1,"message":"no"})")};
    });
    EXPECT_FALSE(phd.StopCapture());
}

TEST_F(PHD2Client, SettleDoneComesFromTheEventAndPollsAtMostEvery350Ms)
{
    ASSERT_TRUE(phd.Dither(-1, -1, -1, -1));
    EXPECT_FALSE(phd.SettleDone());
    PushNow(kSettledOk + "\r\n");
    // Within 350 ms the poll answers false without reading.
    clock.AdvanceMs(350);
    EXPECT_FALSE(phd.SettleDone());
    clock.AdvanceMs(1);
    EXPECT_TRUE(phd.SettleDone());
    EXPECT_FALSE(phd.SettleFailed());
    // The next dither waits again.
    ASSERT_TRUE(phd.Dither(-1, -1, -1, -1));
    clock.AdvanceMs(400);
    EXPECT_FALSE(phd.SettleDone());
}

TEST_F(PHD2Client, ASettleEventReadDuringARequestIsKept)
{
    ASSERT_TRUE(phd.Dither(-1, -1, -1, -1));
    PushNow(kSettledOk + "\r\n");
    // The state query reads the event before it writes.
    EXPECT_EQ(phd.GetAppState(), "Guiding");
    EXPECT_TRUE(phd.SettleDone());
}

// The settling of one dither may end after the next dither was asked for:
// its event, still unread or read before the new reply, must not end the
// new settling, or frames would expose while the guider still settles.
TEST_F(PHD2Client, ALateSettleEventNeverSettlesTheNextRequest)
{
    ASSERT_TRUE(phd.Dither(-1, -1, -1, -1));
    PushNow(kSettledOk + "\r\n");
    ASSERT_TRUE(phd.Dither(-1, -1, -1, -1));
    clock.AdvanceMs(400);
    EXPECT_FALSE(phd.SettleDone());
    PushNow(kSettledFailed + "\r\n");
    clock.AdvanceMs(400);
    EXPECT_TRUE(phd.SettleDone());
    EXPECT_TRUE(phd.SettleFailed());

    // The guider sends the old settling's end just before the reply.
    server.SetHandler([](const std::string& request) -> std::vector<std::string> {
        if (request.find("\"guide\"") != std::string::npos || request.find("\"dither\"") != std::string::npos)
            return {kSettledOk, ReplyFor(request, R"("result":0)")};
        return AnswerAll(request);
    });
    for (const bool guide : {true, false}) {
        ASSERT_TRUE(guide ? phd.Guide(false, 1.5, 10, 60) : phd.Dither(-1, -1, -1, -1));
        clock.AdvanceMs(400);
        EXPECT_FALSE(phd.SettleDone()) << guide;
        EXPECT_FALSE(phd.SettleFailed()) << guide;
        PushNow(kSettledOk + "\r\n");
        clock.AdvanceMs(400);
        EXPECT_TRUE(phd.SettleDone()) << guide;
    }
}

TEST_F(PHD2Client, ASettledGuiderEndsTheDitherWaitWithABeepOnTheFirstSwitch)
{
    vcl::TRecordingUiServices ui;
    vcl::SetUiServices(&ui);
    GlobalOptions.Guide.DitherModePHD = true;
    GlobalOptions.TestSwitch1 = true;
    ASSERT_TRUE(phd.Dither(-1, -1, -1, -1));
    TDitherWait wait;
    wait.Start(60000);
    clock.AdvanceMs(400);
    EXPECT_FALSE(wait.Done(&phd));
    EXPECT_TRUE(wait.Active);
    PushNow(kSettledOk + "\r\n");
    clock.AdvanceMs(400);
    EXPECT_TRUE(wait.Done(&phd));
    EXPECT_FALSE(wait.Active);
    EXPECT_EQ(ui.Beeps, 1);
    vcl::SetUiServices(nullptr);
}

TEST_F(PHD2Client, AFailedSettleEndsTheDitherWaitWithItsReason)
{
    platform::test::TTempFolder folder;
    ResetDeviceLog();
    LogSetup(folder.Path(), true);
    GlobalOptions.Guide.DitherModePHD = true;
    ASSERT_TRUE(phd.Dither(-1, -1, -1, -1));
    TDitherWait wait;
    wait.Start(60000);
    PushNow(kSettledFailed + "\r\n");
    clock.AdvanceMs(400);
    EXPECT_TRUE(wait.Done(&phd));
    EXPECT_FALSE(wait.Active);
    EXPECT_TRUE(phd.SettleFailed());
    EXPECT_EQ(phd.SettleError(), "timed-out waiting for guider to settle");
    std::vector<std::string> files;
    platform::ListFolderFiles(folder.Path(), "*.txt", files, false);
    std::string log;
    for (const std::string& file : files)
        log += platform::test::ReadBytes(file);
    EXPECT_NE(log.find("Settle failed: timed-out waiting for guider to settle"), std::string::npos) << log;
    ResetDeviceLog();
}

TEST_F(PHD2Client, ADroppedConnectionEndsTheWait)
{
    ASSERT_TRUE(phd.Dither(-1, -1, -1, -1));
    server.DropClient();
    clock.AdvanceMs(400);
    phd.SettleDone();
    EXPECT_FALSE(phd.Connected());
    EXPECT_TRUE(phd.SettleDone());
    // The next request connects again.
    EXPECT_TRUE(phd.StopCapture());
    EXPECT_EQ(server.Accepted(), 2);
}

TEST(PHD2ClientAlone, WithoutAGuiderEverythingFailsQuietlyAndRetriesOncePerSecond)
{
    // A port nobody listens on.
    uint16_t port = 0;
    {
        TFakeGuidingServer probe;
        port = probe.Port();
    }
    platform::TManualClock clock(50000);
    platform::SetClock(&clock);
    TPHD2 phd(port);
    EXPECT_FALSE(phd.SetPaused(true));
    EXPECT_EQ(clock.Ms(), 50000u) << "the first attempt does not wait";
    EXPECT_EQ(phd.GetAppState(), "Error");
    EXPECT_GT(clock.Ms(), 51000u) << "the second waits out the second since the first";
    EXPECT_LT(clock.Ms(), 51100u);
    EXPECT_TRUE(phd.SettleDone());
    EXPECT_FALSE(phd.IsRunning());
    EXPECT_FALSE(phd.Connected());
    GlobalOptions.Guide.DitherModePHD = true;
    TDitherWait wait;
    wait.Start(60000);
    EXPECT_TRUE(wait.Done(&phd));
    platform::SetClock(nullptr);
    ResetGlobalOptions();
}

TEST(PHD2ClientAlone, ReplyAndSettleHelpers)
{
    EXPECT_TRUE(PHD2ReplyHasId(R"({"jsonrpc":"2.0","id":41})", "41"));
    EXPECT_FALSE(PHD2ReplyHasId(R"("id":41})", "41"));
    EXPECT_FALSE(PHD2ReplyHasId(R"({"jsonrpc":"2.0","id":42})", "41"));
    EXPECT_EQ(BoolToJson(true), "true");
    struct TClampCase
    {
        double Pixels, Time, Timeout, WantPixels, WantTime, WantTimeout;
    };
    for (const TClampCase& c : std::vector<TClampCase>{
             {0.1, 0.4, 5, 0.3, 1, 10}, {9, 20, 200, 4, 15, 120}, {1.5, 5, 60, 1.5, 5, 60}}) {
        double pixels = c.Pixels, time = c.Time, timeout = c.Timeout;
        ClampSettleParams(pixels, time, timeout);
        EXPECT_DOUBLE_EQ(pixels, c.WantPixels);
        EXPECT_DOUBLE_EQ(time, c.WantTime);
        EXPECT_DOUBLE_EQ(timeout, c.WantTimeout);
    }
}

// A guider with a long backlog of events: once the client is connected it
// queues Lines guide-step events and then a failed SettleDone behind them,
// all at once, and records whether a request came afterwards.
class TChattyGuider
{
public:
    static constexpr int32_t Lines = 5000;

    TChattyGuider()
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::listen(listen_, 1);
        socklen_t size = sizeof address;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~TChattyGuider()
    {
        stop_ = true;
        thread_.join();
        if (client_ >= 0) ::close(client_);
        ::close(listen_);
    }
    uint16_t Port() const { return port_; }
    // The whole backlog is in the socket buffers (bounded wait).
    bool WaitQueued() const
    {
        for (int32_t i = 0; i < 500 && !queued_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return queued_;
    }
    bool RequestSeen() const
    {
        for (int32_t i = 0; i < 1000 && !requestSeen_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return requestSeen_;
    }

private:
    void Run()
    {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1) return;
        client_ = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client_ < 0) return;
        // Room for the whole backlog before the client reads any of it.
        const int bytes = 1 << 20;
        ::setsockopt(client_, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
        const timeval step{0, 100000};
        ::setsockopt(client_, SOL_SOCKET, SO_SNDTIMEO, &step, sizeof step);
        std::string backlog;
        for (int32_t i = 0; i < Lines; ++i)
            backlog += R"({"Event":"GuideStep","Frame":1,"dx":0.1})"
                       "\r\n";
        backlog += kSettledFailed + "\r\n";
        size_t sent = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!stop_ && sent < backlog.size() && std::chrono::steady_clock::now() < end) {
            const ssize_t n = ::send(client_, backlog.data() + sent, backlog.size() - sent, MSG_NOSIGNAL);
            if (n > 0) sent += static_cast<size_t>(n);
        }
        queued_ = sent == backlog.size();
        char chunk[4096];
        while (!stop_) {
            pollfd q{client_, POLLIN, 0};
            if (::poll(&q, 1, 20) == 1 && ::recv(client_, chunk, sizeof chunk, 0) > 0) requestSeen_ = true;
        }
    }

    int listen_ = -1;
    int client_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> queued_{false};
    std::atomic<bool> requestSeen_{false};
};

int64_t PhdElapsedMs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

// On the real clock: these faults are about time that really passes.
TEST(PHD2ClientAlone, APeerThatNeverEndsItsLineCostsACallAboutThreeSeconds)
{
    TFakeGuidingServer server;
    server.SetGreeting({});
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        // One byte every 50 ms, never a line end, for at most 30 s: a call
        // that waited for a line end would last all of it.
        for (int32_t i = 0; i < 600 && !done; ++i) {
            server.Push("x");
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    TPHD2 phd(server.Port());
    const auto start = std::chrono::steady_clock::now();
    const std::string state = phd.GetAppState();
    const int64_t elapsed = PhdElapsedMs(start);
    done = true;
    trickle.join();
    EXPECT_EQ(state, "Error");
    EXPECT_LT(elapsed, 10000) << "one call is bounded by 15 lines of 200 ms";
}

// A guider that takes requests and never answers one: each call reads its
// 15 lines of 200 ms, 3 s in all, unless the link is closed meanwhile.
class PHD2SilentGuider : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.SetGreeting({});
        server.SetHandler([](const std::string&) { return std::vector<std::string>{}; });
    }
    void TearDown() override { SetGuidingLinkClosed(false); }
    // Runs Call on a thread of its own and closes the link once its request
    // has reached the guider: how long the call lasted after that.
    int64_t MsToEndAfterClosing(const std::function<void()>& call)
    {
        const size_t before = server.Requests().size();
        std::atomic<bool> ended{false};
        std::thread caller([&] {
            call();
            ended = true;
        });
        for (int32_t i = 0; i < 500 && server.Requests().size() == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(ended.load()) << "the call ended before the link was closed";
        const auto start = std::chrono::steady_clock::now();
        SetGuidingLinkClosed(true);
        caller.join();
        return PhdElapsedMs(start);
    }

    TFakeGuidingServer server;
    TPHD2 phd{server.Port()};
};

// Closing the link (what SIGTERM does to a headless run) ends the call in
// flight, and after it nothing more goes out: no request, no connection.
TEST_F(PHD2SilentGuider, AClosedLinkEndsItsCallAndSendsNothingMore)
{
    bool paused = true;
    const int64_t elapsed = MsToEndAfterClosing([&] { paused = phd.SetPaused(true); });
    EXPECT_FALSE(paused);
    // A call that kept reading would go on for the rest of its 3 s, 2.8 s or
    // more after the closing.
    EXPECT_LT(elapsed, 1400);
    ASSERT_EQ(server.Requests().size(), 1u);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(phd.GetAppState(), "Error");
    EXPECT_FALSE(phd.Dither(-1, -1, -1, -1));
    EXPECT_TRUE(phd.SettleDone());
    phd.Disconnect();
    EXPECT_FALSE(phd.IsRunning());
    EXPECT_FALSE(phd.StopCapture());
    // Any of them waiting for the silent guider would take its 3 s.
    EXPECT_LT(PhdElapsedMs(start), 1500);
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Accepted(), 1);
    // Open again, the link works as before.
    SetGuidingLinkClosed(false);
    EXPECT_FALSE(phd.StopCapture());
    EXPECT_EQ(server.Requests().size(), 2u);
}

// The program's clock in virtual time that closes the guiding link, as
// SIGTERM does, at its first reading after Phd took the SettleDone event the
// guider had queued: while the call looks at what came before its request.
class TLinkClosingClock final : public platform::IClock
{
public:
    explicit TLinkClosingClock(const TPHD2& phd) : phd_(phd) {}
    double MsClock() const override { return clock_.MsClock(); }
    uint32_t TickCount() const override
    {
        Watch();
        return clock_.TickCount();
    }
    uint64_t TickCount64() const override
    {
        Watch();
        return clock_.TickCount64();
    }
    void SleepMs(uint32_t ms) override { clock_.SleepMs(ms); }
    bool Closed() const { return closed_; }

private:
    void Watch() const
    {
        if (closed_ || !phd_.SettleFailed()) return;
        closed_ = true;
        SetGuidingLinkClosed(true);
    }

    const TPHD2& phd_;
    platform::TManualClock clock_{100000};
    mutable bool closed_ = false;
};

class PHD2LinkClosing : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SetGuidingLinkClosed(false);
        platform::SetClock(nullptr);
    }
};

// The link closed while a call reads the lines queued before its request:
// the request never goes out, and the call answers as without the guider.
TEST_F(PHD2LinkClosing, ALinkClosedWhileTheQueuedLinesAreReadSendsNoRequest)
{
    const struct
    {
        const char* Name;
        // The call answered as without the guiding program.
        std::function<bool(TPHD2&)> AnsweredAsMissing;
    } cases[] = {
        {"set_paused", [](TPHD2& p) { return !p.SetPaused(true); }},
        {"stop_capture", [](TPHD2& p) { return !p.StopCapture(); }},
        {"set_connected", [](TPHD2& p) { return !p.SetConnected(true); }},
        {"set_exposure", [](TPHD2& p) { return !p.SetExposure(1500); }},
        {"get_app_state", [](TPHD2& p) { return p.GetAppState() == "Error"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeGuidingServer server;
        server.SetGreeting({});
        server.SetHandler(AnswerAll);
        TPHD2 phd(server.Port());
        TLinkClosingClock clock(phd);
        platform::SetClock(&clock);
        phd.Connect();
        ASSERT_TRUE(phd.Connected());
        for (int32_t i = 0; i < 500 && server.Accepted() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        server.Push(kSettledFailed + "\r\n");
        server.Flush();
        usleep(20000);

        EXPECT_TRUE(c.AnsweredAsMissing(phd));
        ASSERT_TRUE(clock.Closed()) << "the queued line was not read";
        // Open again: a request that reaches the guider now arrives behind
        // anything the closed call sent.
        SetGuidingLinkClosed(false);
        EXPECT_TRUE(phd.StopCapture());
        EXPECT_EQ(server.Requests(), std::vector<std::string>{R"({"method": "stop_capture", "id": 43})"});
        platform::SetClock(nullptr);
    }
}

TEST(PHD2ClientAlone, ABacklogOfEventsDoesNotHoldTheRequestBack)
{
    TChattyGuider guider;
    TPHD2 phd(guider.Port());
    ASSERT_TRUE(phd.IsRunning());
    ASSERT_TRUE(guider.WaitQueued());
    const auto start = std::chrono::steady_clock::now();
    phd.SetConnected(true);
    EXPECT_LT(PhdElapsedMs(start), 4000);
    EXPECT_TRUE(guider.RequestSeen());
    // One call read a few dozen lines, not the thousands queued before the
    // request: the settle event behind them is still unread.
    EXPECT_FALSE(phd.SettleFailed()) << "the whole backlog was read before the request went out";
}

} // namespace ov::test::phd2_client
