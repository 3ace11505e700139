/*
 * Exercises two mounts driven by messages: one served by a client in another process, the other
 * broadcasting its moves to receivers on a shared port. The fixture opens a message bus in a
 * temporary folder and can fork a child that plays the client; the child logs the codes it gets to
 * a pipe, so that a test can compare the whole exchange. Moves are timed on a replaceable clock
 * and cost no real time, while the child answers in real time.
 */
#include "app/link/OrveticaLink.h"
#include "base/options/TOVOptions.h"
#include "core/platform/TempFolder.h"
#include "core/support/BusWaitClock.h"
#include "devices/TMessageTE.h"
#include "devices/TSharedTE.h"
#include "devices/TelescopeProtocols.h"
#include "platform/Clock.h"
#include "platform/MessageBus.h"
#include "platform/MessageBusEndpoint.h"
#include "vcl/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ov {
namespace {

// Right ascension takes the low 16 bits at 2700 units per hour, declination the high 16 at 360
// units per degree counted from -90. So 12 h gives 32400, and 45 degrees gives (45 + 90) x 360 =
// 48600. Values below the range become 0, 30 h would be 81000 and is cut to 65535, and half a unit
// (1/5400 h) gives 0.
TEST(MessagePosition, PackedIntoTwoHalves)
{
    const struct
    {
        double Ra, Dec;
        uint32_t Low, High;
    } cases[] = {
        {12.0, 45.0, 32400, 48600},  {0.0, -90.0, 0, 0},  {24.0, 90.0, 64800, 64800},
        {1.0 / 5400, 0.0, 0, 32400}, {-3.0, -95.0, 0, 0}, {30.0, 0.0, 65535, 32400},
    };
    for (const auto& c : cases) {
        const uint32_t packed = PackMessagePosition(c.Ra, c.Dec);
        EXPECT_EQ(packed & 0xFFFFu, c.Low) << c.Ra;
        EXPECT_EQ(packed >> 16, c.High) << c.Dec;
    }
    double ra = 0.0;
    double dec = 0.0;
    UnpackMessagePosition(PackMessagePosition(12.0, 45.0), ra, dec);
    EXPECT_DOUBLE_EQ(ra, 12.0);
    EXPECT_DOUBLE_EQ(dec, 45.0);
}

// The link of this process on its own bus folder, a second process as the
// client, recorded boxes.
class InterprocessMount : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        vcl::SetUiServices(&ui);
        ASSERT_TRUE(bus.Open(tmp.Path() + "/"));
        platform::SetProcessMessageBus(&bus);
    }
    void TearDown() override
    {
        // The clock a test installed was a local of its body and is already gone, so its pointer
        // is dropped before anything else.
        platform::SetClock(nullptr);
        platform::SetProcessMessageBus(nullptr);
        vcl::SetUiServices(nullptr);
        // Without a child client_ is -1, and kill(-1) would signal every process this user may
        // signal. waitpid then collects the child so that no zombie stays behind.
        if (client_ > 0) {
            kill(client_, SIGKILL);
            waitpid(client_, nullptr, 0);
        }
        if (report_ >= 0) close(report_);
    }

    // The client: answers the handshake with Capability, then each code
    // (writing "code value" lines to the report pipe) as a mount would; code
    // 500 makes it fall silent.
    void StartClient(int32_t capability)
    {
        // ready carries one byte once the child's endpoint is open, report carries its log.
        // Without that byte the handshake could be sent before the child listens.
        int ready[2];
        int report[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(report), 0);
        const std::string folder = tmp.Path() + "/";
        client_ = fork();
        // The child leaves by _exit on each path, so the fixture's destructors and the exit
        // handlers copied by fork do not run in it; a normal return would carry on with the tests
        // in a second process.
        if (client_ == 0) {
            close(ready[0]);
            close(report[0]);
            platform::TMessageBusEndpoint own;
            if (!own.Open(folder)) _exit(2);
            if (write(ready[1], "r", 1) != 1) _exit(2);
            int32_t reads = 0;
            // Up to a minute: a test slowed by a loaded machine must still
            // find its client there (the test kills it when it ends).
            for (int rounds = 0; rounds < 1200; ++rounds) {
                pollfd p{own.Descriptor(), POLLIN, 0};
                poll(&p, 1, 50);
                bool silent = false;
                own.ServePending([&](std::string_view name, int32_t w, int32_t l) -> int32_t {
                    // Silent means silent for the request that may follow
                    // at once, served in this same pass: it gets no answer.
                    if (silent) {
                        sleep(10);
                        _exit(0);
                    }
                    if (name != "OV_TELESCOPE") return 0;
                    // The handshake is answered by a broadcast and not by the return value:
                    // capability 19 goes out as 1043, with the child's process id as the second
                    // number. It is not logged.
                    if (w == 256) {
                        own.Broadcast("OV_TELESCOPE", 1024 + capability, static_cast<int32_t>(getpid()));
                        return 0;
                    }
                    if (w == 500) {
                        silent = true;
                        return 0;
                    }
                    // Two 32-bit numbers take at most 11 characters each, so 40 is enough. The
                    // line is written before the answer returns, so whoever has the answer can
                    // already read the line.
                    char line[40];
                    const int n = std::snprintf(line, sizeof line, "%d %d\n", w, l);
                    if (write(report[1], line, static_cast<size_t>(n)) != n) _exit(3);
                    switch (w) {
                    case MsgReadRaDec:
                        // Only the first request gets a position. The 0 sent afterwards is also
                        // the packed form of 0 h and -90 degrees, which the driver therefore
                        // cannot report as a position.
                        return ++reads == 1 ? static_cast<int32_t>(PackMessagePosition(12.0, 45.0)) : 0;
                    case MsgReadAltAz:
                        // Azimuth travels in the right ascension half, as hours: 150 / 15 = 10.
                        return static_cast<int32_t>(PackMessagePosition(150.0 / 15.0, 30.0));
                    // The driver has to take 2, 32 and 128 as success for these requests; Unpark
                    // falls to the default 0 and fails.
                    case MsgGoto:
                    case MsgIsSlewing:
                        return 2;
                    case MsgPark:
                        return 32;
                    case MsgFindHome:
                        return 128;
                    default:
                        return 0;
                    }
                });
                if (silent) {
                    sleep(10);
                    _exit(0);
                }
            }
            _exit(0);
        }
        // With the parent's write ends closed, the read below returns 0 if the child dies early,
        // instead of waiting for ever.
        close(ready[1]);
        close(report[1]);
        report_ = report[0];
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
    }
    // The codes the client has been sent so far.
    std::string Report()
    {
        std::string text;
        char buffer[256];
        pollfd p{report_, POLLIN, 0};
        // A zero timeout takes what has arrived and never waits for more. Lines once read are gone
        // from the pipe, so a later call returns newer ones only.
        while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
            const ssize_t n = read(report_, buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }

    platform::test::TTempFolder tmp;
    // Declared after tmp, so the endpoint is destroyed before the folder it was opened on.
    platform::TMessageBusEndpoint bus;
    TOrveticaLink link;
    vcl::TRecordingUiServices ui;
    pid_t client_ = -1;
    int report_ = -1;
};

TEST_F(InterprocessMount, NoClientMeansNoConnection)
{
    // The search for a client runs on this clock, which stands at 2000 ms after the first two
    // tries. The second argument of Connect decides whether the failure shows a box.
    platform::TManualClock clock;
    platform::SetClock(&clock);
    auto scope = CreateMainDriver(13, {nullptr, nullptr, &link});
    EXPECT_FALSE(scope->Connect(1, false, false));
    EXPECT_TRUE(ui.Boxes.empty());
    EXPECT_FALSE(scope->Connect(1, true, false));
    ASSERT_EQ(ui.Boxes.size(), 1u);
    EXPECT_EQ(ui.Boxes[0].Caption, "Telescope");
    EXPECT_EQ(ui.Boxes[0].Text, "Client not found");
    EXPECT_EQ(clock.Ms(), 2000u);
    EXPECT_FALSE(TMessageTE(nullptr).Connect(1, false, false));
}

TEST_F(InterprocessMount, TheClientAnswersEachOperation)
{
    StartClient(19);
    auto scope = CreateGuideDriver(8, {nullptr, nullptr, &link});
    {
        // The child answers the handshake in real time, so Connect runs on a clock built over the
        // bus descriptor. That clock ends with this block, and the manual one has to replace it
        // before the driver waits again.
        test::TBusWaitClock handshake(bus.Descriptor());
        platform::SetClock(&handshake);
        ASSERT_TRUE(scope->Connect(1, true, false));
    }
    platform::TManualClock clock(0);
    platform::SetClock(&clock);
    EXPECT_EQ(link.TelescopeCapability, 19);
    // 19 is 16 + 2 + 1, three bits set, and three of the ten codes answer true.
    for (uint8_t code = 0; code < 10; ++code)
        EXPECT_EQ(scope->Can(code), code == CanChooseSpeed || code == CanGoto || code == CanReadCoordinates)
            << int(code);

    double ra = 0.0;
    double dec = 0.0;
    EXPECT_TRUE(scope->ReadRaDec(ra, dec));
    EXPECT_DOUBLE_EQ(ra, 12.0);
    EXPECT_DOUBLE_EQ(dec, 45.0);
    EXPECT_FALSE(scope->ReadRaDec(ra, dec)); // the client's 0: no position
    double az = 0.0;
    double alt = 0.0;
    EXPECT_TRUE(scope->ReadAltAz(az, alt));
    EXPECT_DOUBLE_EQ(az, 150.0);
    EXPECT_DOUBLE_EQ(alt, 30.0);
    EXPECT_TRUE(scope->Goto(12.0, 45.0));
    EXPECT_TRUE(scope->IsSlewing());
    EXPECT_TRUE(scope->Park());
    EXPECT_FALSE(scope->Unpark()); // not handled
    EXPECT_TRUE(scope->FindHome());
    scope->Sync(0.0, -90.0);
    scope->SetGuideRate(2);
    scope->MoveNorthWest(200);
    EXPECT_EQ(clock.Ms(), 200u);
    scope->MoveSouthEast(-1);
    scope->StopAll();
    scope->FocuserMotion(17);
    scope->Disconnect();
    // Goto's argument is printed signed: 48600 x 65536 + 32400 passes 2^31 and appears as
    // -1109885296. Sync to 0 h and -90 degrees packs to 0. MoveNorthWest gives 272 5 and, after
    // its 200 ms, 272 0; MoveSouthEast(-1) gives 272 10, and its 272 0 comes from StopAll.
    EXPECT_EQ(Report(),
              "289 0\n289 0\n290 0\n274 " + std::to_string(static_cast<int32_t>(48600u << 16 | 32400u)) +
                  "\n288 0\n278 0\n279 0\n307 0\n304 0\n273 2\n272 5\n272 0\n272 10\n272 0\n276 17\n"
                  "257 0\n");

    // A client that stops answering holds the program at most two seconds.
    link.SendToTelescopeClient(500, 0);
    // Measured on the real clock, since the manual one is still installed and does not shorten the
    // wait for a reply. The upper bound leaves room for a loaded machine.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(scope->IsSlewing());
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(1900));
    EXPECT_LT(waited, std::chrono::milliseconds(4000));
}

TEST(SharedPortMount, BroadcastsItsMovesAndWaitsOnItsClosedPort)
{
    ResetGlobalOptions();
    platform::TManualClock clock(0);
    platform::SetClock(&clock);
    std::string heard;
    const int32_t id = platform::AddMessageReceiver(RegisterSharedPortMessage(), [&](int32_t w, int32_t l) {
        heard += std::to_string(clock.Ms()) + ":" + std::to_string(w) + "," + std::to_string(l) + " ";
    });
    auto scope = CreateMainDriver(12, {});
    ASSERT_TRUE(scope->Connect(1, true, false));
    scope->MoveNorthWest(200);
    scope->MoveEast(-1);
    scope->StopAll();
    scope->SetGuideRate(4);
    // Entries read time:code,value. North-west sends 1 and 4, then 5 and 8 after 200 ms to end
    // them. MoveEast(-1) sends 3 and no stop of its own, StopAll sends 9, and SetGuideRate adds
    // nothing.
    EXPECT_EQ(heard, "0:1,1 0:4,1 200:5,1 200:8,1 200:3,1 200:9,1 ");
    for (uint8_t code = 0; code < 10; ++code)
        EXPECT_TRUE(scope->Can(code));
    const uint32_t start = clock.Ms();
    EXPECT_FALSE(scope->Goto(5.0, 20.0));
    // Nothing can come on a closed port: no reply is waited for.
    EXPECT_EQ(clock.Ms() - start, 0u);
    // The receiver refers to heard and clock, locals of this test, so it has to go before they do.
    platform::RemoveMessageReceiver(id);
    platform::SetClock(nullptr);
}

} // namespace
} // namespace ov
