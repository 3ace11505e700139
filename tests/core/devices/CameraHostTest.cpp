#include "devices/TCameraInterface.h"

#include "core/devices/PluginTestSupport.h"
#include "devices/CameraBuffers.h"
#include "devices/RemoteHost.h"
#include "platform/ChildProcess.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace ov {
namespace {

using platform::test::TTempFolder;
using test::InstallFile;
using Clock = std::chrono::steady_clock;

int64_t MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The real plug-in host beside the full fake plug-in in a private program
// folder, the driver hosted and initialised.
class CameraHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallFile(folder_, ORVETICA_TEST_TESMOND, std::string(CameraHostProgram));
        InstallFile(folder_, ORVETICA_TEST_FAKE_CAMERA_FULL, "d_full.so");
        ResetRemoteStatisticsFailures();
    }
    void Connect()
    {
        ASSERT_TRUE(driver_.StartHost(folder_.Path(), "d_full.so"));
        ASSERT_TRUE(driver_.Hosted());
        ASSERT_TRUE(driver_.Initialize(0, 906, false));
        ASSERT_TRUE(driver_.IsInitialized());
    }

    TTempFolder folder_;
    TCameraInterface driver_;
};

TEST_F(CameraHost, ExposesThroughTheHost)
{
    Connect();
    EXPECT_TRUE(IsMailboxName(driver_.MailboxName()));
    EXPECT_EQ(driver_.GetTitle(), "Fake Camera \xC2\xB0");
    EXPECT_TRUE(driver_.GetOK());
    EXPECT_TRUE(driver_.IsSecondary());
    EXPECT_EQ(driver_.TelescopeRelay(1, 0).Text, "Fake relays");
    EXPECT_EQ(driver_.FilterWheelRelay(0, 0).Value, 5);
    EXPECT_DOUBLE_EQ(driver_.GetTemperature(), -12.345);
    // Gain, offset and the start time do not cross the mailbox.
    EXPECT_EQ(driver_.GetGain(), 0.0);
    EXPECT_EQ(driver_.LastStartJD(), 0.0);
    TBinningData modes;
    driver_.GetModes(modes);
    EXPECT_EQ(modes.ModeCount, 3);
    EXPECT_EQ(modes.ModeNames[0], "Mode A");

    driver_.WindowMode(0, 0, 4000, 3000, 0, 0);
    ASSERT_EQ(driver_.GetWidth(0), 4);
    ASSERT_EQ(driver_.GetHeight(0), 3);
    EXPECT_TRUE(driver_.StartExposure(0.01, 1));
    EXPECT_FALSE(driver_.IsExposing());
    driver_.EndExposure();
    driver_.StartDownload();
    std::vector<uint16_t> image(12, 0);
    EXPECT_TRUE(driver_.ReadImage(4, 3, image));
    // A colour driver's pixels do not come back through the mailbox.
    ASSERT_TRUE(driver_.IsColor());
    driver_.EndDownload(4, 3, image);
    EXPECT_EQ(image, std::vector<uint16_t>(12, 0));
    driver_.ExtCommand(94, 0);
    driver_.EndDownload(4, 3, image);
    EXPECT_EQ(image, (std::vector<uint16_t>{1, 2, 3, 4, 101, 102, 103, 104, 201, 202, 203, 204}));

    std::vector<uint16_t> fast(6, 0);
    StampImageBufferHeader(fast, 3, 2);
    EXPECT_TRUE(driver_.FastExposure(0.02, 1, fast));
    EXPECT_FALSE(driver_.TakeFastError());
    EXPECT_EQ(fast, (std::vector<uint16_t>{7, 8, 9, 107, 108, 109}));
    driver_.ExtCommand(95, 0);
    StampImageBufferHeader(fast, 3, 2);
    EXPECT_FALSE(driver_.GuideExposure(0.02, 1, fast));
    EXPECT_TRUE(driver_.TakeFastError());

    driver_.Finalize();
    EXPECT_FALSE(driver_.Hosted());
    EXPECT_FALSE(driver_.IsInitialized());
    // The mailbox and its name stay for the next connection.
    const std::string mailbox = driver_.MailboxName();
    Connect();
    EXPECT_EQ(driver_.MailboxName(), mailbox);
    EXPECT_EQ(driver_.GetTitle(), "Fake Camera \xC2\xB0");
    driver_.Finalize();
}

TEST_F(CameraHost, LineModeReadPutsTheFirstLineAtTheBottom)
{
    Connect();
    driver_.ExtCommand(93, 0);
    driver_.ExtCommand(94, 0);
    driver_.WindowMode(0, 0, 4000, 3000, 0, 0);
    driver_.StartDownload();
    std::vector<uint16_t> image(12, 0);
    EXPECT_TRUE(driver_.ReadImage(4, 3, image));
    driver_.EndDownload(4, 3, image);
    EXPECT_EQ(image, (std::vector<uint16_t>{201, 202, 203, 204, 101, 102, 103, 104, 1, 2, 3, 4}));
    driver_.Finalize();
}

TEST_F(CameraHost, OversizedStampSendsNothing)
{
    Connect();
    EXPECT_EQ(driver_.GetTitle(), "Fake Camera \xC2\xB0");
    TRemoteMem& mem = driver_.Remote();
    std::vector<uint16_t> buffer(20001 * 10, 0);
    StampImageBufferHeader(buffer, 20001, 10);
    EXPECT_FALSE(driver_.FastExposure(0.01, 1, buffer));
    EXPECT_TRUE(driver_.TakeFastError());
    // The block still shows the title exchange.
    EXPECT_EQ(mem.Command(), static_cast<uint8_t>(TRemoteCommand::GetTitle));
    EXPECT_EQ(mem.Status().load(), TRemoteMem::StatusDone);
    driver_.Finalize();
}

TEST_F(CameraHost, HostWorkingLongerThanTheTimeoutIsWaitedFor)
{
    Connect();
    const Clock::time_point start = Clock::now();
    // The plug-in takes 3 s over a command whose time-out is 2 s.
    EXPECT_EQ(driver_.ExtCommand(90, 3000), 1);
    EXPECT_GE(MsSince(start), 3000);
    EXPECT_EQ(driver_.GetTitle(), "Fake Camera \xC2\xB0");
    driver_.Finalize();
}

TEST_F(CameraHost, HostKilledWhileWorkingEndsTheWaitAtOnce)
{
    Connect();
    const Clock::time_point start = Clock::now();
    // The plug-in kills its process in the middle of a command, which the
    // host had taken up: no time-out ends that wait, only the host's end.
    EXPECT_EQ(driver_.ExtCommand(91, 0), 0);
    // Every later command fails at once with its default; waiting out their
    // time-outs would take 6 s.
    EXPECT_EQ(driver_.GetStatistics(), "ERROR.");
    EXPECT_EQ(driver_.GetStatistics(), "ERROR..");
    EXPECT_EQ(driver_.GetStatistics(), "ERROR...");
    EXPECT_EQ(driver_.GetStatistics(), "ERROR.");
    EXPECT_EQ(driver_.GetTitle(), "ERROR");
    EXPECT_LT(MsSince(start), 3000);
    driver_.Finalize();
    EXPECT_FALSE(driver_.Hosted());
}

TEST_F(CameraHost, PluginTheHostRefusesFailsTheConnectionQuickly)
{
    chmod((folder_ / "d_full.so").c_str(), 0775);
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(driver_.StartHost(folder_.Path(), "d_full.so"));
    EXPECT_FALSE(driver_.Initialize(0, 906, false));
    EXPECT_LT(MsSince(start), 3000);
    EXPECT_FALSE(driver_.IsInitialized());
}

TEST_F(CameraHost, MissingOrUnsafeHostProgramIsNotStarted)
{
    chmod((folder_ / std::string(CameraHostProgram)).c_str(), 0775);
    EXPECT_FALSE(driver_.StartHost(folder_.Path(), "d_full.so"));
    TTempFolder empty;
    EXPECT_FALSE(driver_.StartHost(empty.Path(), "d_full.so"));
    EXPECT_TRUE(driver_.Hosted());
    // Without a host the initialisation times out (on a clock that runs in
    // virtual time here).
    platform::TManualClock clock;
    platform::SetClock(&clock);
    EXPECT_FALSE(driver_.Initialize(0, 906, false));
    platform::SetClock(nullptr);
    EXPECT_GT(clock.Ms(), 6000u);
}

// True once the process Pid has ended (a zombie nobody reaps counts as ended).
bool ProcessEnded(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

TEST_F(CameraHost, HostWhoseProgramHasGoneRemovesTheMailbox)
{
    // The block of a program that died, and a host whose starter ends at once.
    const std::string mailbox = "OV" + std::string(32, 'e');
    TRemoteMem block;
    ASSERT_TRUE(block.Create(RemoteBlockName(mailbox)));
    const std::string pidFile = folder_ / "host.pid";
    std::unique_ptr<platform::TChildProcess> starter = platform::TChildProcess::Start(
        {"sh", "-c", "\"$0\" \"$1\" \"$2\" & echo $! > \"$3\"", folder_ / std::string(CameraHostProgram),
         mailbox, "d_full.so", pidFile});
    ASSERT_NE(starter, nullptr);
    ASSERT_TRUE(starter->WaitFor(std::chrono::seconds(10)));
    pid_t host = 0;
    std::ifstream(pidFile) >> host;
    ASSERT_GT(host, 0);
    const Clock::time_point start = Clock::now();
    while (!ProcessEnded(host) && MsSince(start) < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(ProcessEnded(host));
    TRemoteMem other;
    EXPECT_FALSE(other.OpenExisting(RemoteBlockName(mailbox)));
}

} // namespace
} // namespace ov
