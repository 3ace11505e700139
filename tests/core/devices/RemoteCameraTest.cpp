#include "devices/RemoteCamera.h"

#include "core/devices/PluginTestSupport.h"
#include "devices/CameraBuffers.h"
#include "devices/RemoteHost.h"
#include "devices/TCameraInterface.h"
#include "platform/ChildProcess.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ov {
namespace {

using platform::test::TTempFolder;
using test::InstallFile;
using test::TakeFakeCalls;

// A block name no other test (or test run) uses.
std::string UniqueBlockName()
{
    static std::atomic<int> counter{0};
    return "ORVETICA_REMOTE_CAM_TEST_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
}

// The block Name mapped as plain bytes, to check the layout independently of
// TRemoteMem's accessors.
class TRawBlock
{
public:
    explicit TRawBlock(const std::string& name)
    {
        const int fd = shm_open(("/" + name).c_str(), O_RDWR, 0);
        if (fd < 0) return;
        void* view = mmap(nullptr, TRemoteMem::BlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (view != MAP_FAILED) bytes_ = static_cast<uint8_t*>(view);
    }
    ~TRawBlock()
    {
        if (bytes_) munmap(bytes_, TRemoteMem::BlockSize);
    }
    TRawBlock(const TRawBlock&) = delete;
    TRawBlock& operator=(const TRawBlock&) = delete;

    uint8_t* Bytes() const { return bytes_; }

private:
    uint8_t* bytes_ = nullptr;
};

// A mailbox without a host, on a clock that moves only while the program
// polls: every exchange times out, in no time.
class Mailbox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::SetClock(&clock_);
        ResetRemoteStatisticsFailures();
        ASSERT_TRUE(mem_.Create(UniqueBlockName()));
    }
    void TearDown() override
    {
        SetRemoteDialogHooks({}, {});
        platform::SetClock(nullptr);
    }

    platform::TManualClock clock_;
    TRemoteMem mem_;
};

TEST(MailboxBlock, FieldsLieAtTheirOffsets)
{
    TRemoteMem program;
    const std::string name = UniqueBlockName();
    ASSERT_TRUE(program.Open(true, name));
    EXPECT_EQ(program.Name(), name);
    program.SetCommand(27);
    program.Status().store(1111);
    program.SetArgument(1, -5);
    program.SetArgument(6, 0x01020304);
    program.WriteInt(TRemoteMem::ResultOffset, 77);
    program.WriteText(TRemoteMem::ModeNamesOffset + 7 * 256, "last mode");
    program.PixelArea()[TRemoteMem::PixelAreaWords - 1] = 0xABCD;

    const TRawBlock raw(name);
    const uint8_t* b = raw.Bytes();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b[0], 27);
    EXPECT_EQ(b[4] | b[5] << 8, 1111);
    EXPECT_EQ(b[8], 0xFB); // -5, little-endian
    EXPECT_EQ(b[28], 0x04);
    EXPECT_EQ(b[31], 0x01);
    EXPECT_EQ(b[288], 77);
    EXPECT_EQ(b[564 + 7 * 256], 9);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b) + 564 + 7 * 256 + 1, 9), "last mode");
    EXPECT_EQ(b[TRemoteMem::BlockSize - 1], 0xAB);
    EXPECT_EQ(b[3380 + 2 * (TRemoteMem::PixelAreaWords - 1)], 0xCD);
    // The host's view of the same block.
    TRemoteMem host;
    ASSERT_TRUE(host.OpenExisting(name));
    EXPECT_EQ(host.Argument(6), 0x01020304);
    EXPECT_EQ(host.ReadText(TRemoteMem::ModeNamesOffset + 7 * 256), "last mode");
    EXPECT_EQ(TRemoteMem::PixelAreaWords, 81000002u);
}

TEST(MailboxBlock, CreatedOnlyNewAndOpenedOnlyWhenPrivateAndWhole)
{
    const std::string name = UniqueBlockName();
    TRemoteMem first;
    ASSERT_TRUE(first.Create(name));
    TRemoteMem second;
    EXPECT_FALSE(second.Create(name)); // never takes over a block that exists
    EXPECT_FALSE(second.OpenExisting("ORVETICA_REMOTE_CAM_NONE"));
    EXPECT_FALSE(second.Create("a/b"));
    EXPECT_EQ(second.Name(), "ND");

    // Blocks the host must refuse: open to others, or of the wrong size.
    const auto make = [](const std::string& n, mode_t mode, off_t size) {
        const int fd = shm_open(("/" + n).c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
        ASSERT_GE(fd, 0);
        fchmod(fd, mode);
        ASSERT_EQ(ftruncate(fd, size), 0);
        close(fd);
    };
    const std::string open = UniqueBlockName();
    const std::string small = UniqueBlockName();
    make(open, 0644, TRemoteMem::BlockSize);
    make(small, 0600, 4096);
    EXPECT_FALSE(second.OpenExisting(open));
    EXPECT_FALSE(second.OpenExisting(small));
    shm_unlink(("/" + open).c_str());
    shm_unlink(("/" + small).c_str());

    // The creator removes the name when it closes.
    first.CloseMapping();
    EXPECT_FALSE(second.OpenExisting(name));
}

TEST(MailboxBlock, TextsAreCutWholeAndReadAsUtf8OrLatin1)
{
    TRemoteMem mem;
    ASSERT_TRUE(mem.Create(UniqueBlockName()));
    std::string text(254, 'a');
    text += "\xC2\xB0"; // a two-byte character across the 255-byte limit
    mem.WriteText(TRemoteMem::ReplyOffset, text);
    EXPECT_EQ(mem.ReadText(TRemoteMem::ReplyOffset), std::string(254, 'a'));
    const uint8_t latin1[] = {3, 'A', 0xB0, 'B'};
    const TRawBlock raw(mem.Name());
    ASSERT_NE(raw.Bytes(), nullptr);
    std::memcpy(raw.Bytes() + TRemoteMem::ReplyOffset, latin1, sizeof latin1);
    EXPECT_EQ(mem.ReadText(TRemoteMem::ReplyOffset), "A\xC2\xB0"
                                                     "B");
}

TEST_F(Mailbox, UnansweredCommandsTimeOutAndGiveTheirDefaults)
{
    struct Case
    {
        TRemoteCommand command;
        uint32_t timeoutMs;
    };
    for (const Case c : {Case{TRemoteCommand::Initialize, 6000}, Case{TRemoteCommand::GetStatistics, 1000},
                         Case{TRemoteCommand::GetTitle, 2000}}) {
        const uint32_t start = clock_.Ms();
        EXPECT_FALSE(RemoteCall(mem_, c.command));
        const uint32_t waited = clock_.Ms() - start;
        EXPECT_GT(waited, c.timeoutMs);
        EXPECT_LE(waited, c.timeoutMs + 20);
        EXPECT_EQ(mem_.Status().load(), 0);
        EXPECT_EQ(mem_.Command(), static_cast<uint8_t>(c.command));
    }
    EXPECT_EQ(RemoteGetTitle(mem_), "ERROR");
    EXPECT_TRUE(RemoteIsSecondary(mem_));
    EXPECT_FALSE(RemoteGetOK(mem_));
    EXPECT_EQ(RemoteGetTemperature(mem_), 0);
    EXPECT_EQ(RemoteTelescopeRelay(mem_, 1, 0).Text, "");
    EXPECT_EQ(RemoteTelescopeRelay(mem_, 1, 0).Value, 0);

    TBinningData modes;
    modes.ModeNames[5] = "stale";
    RemoteGetModes(mem_, modes);
    EXPECT_EQ(modes.ModeCount, 1);
    EXPECT_EQ(modes.FocusModeCount, 1);
    EXPECT_EQ(modes.BinningCount, 1);
    EXPECT_EQ(modes.ModeNames[0], "1-1");
    EXPECT_EQ(modes.BinningNames[0], "1-1");
    EXPECT_EQ(modes.ModeNames[5], "");
}

TEST_F(Mailbox, FailedStatisticsCycleTheirPoints)
{
    const char* expected[] = {"ERROR.", "ERROR..", "ERROR...", "ERROR.", "ERROR.."};
    for (const char* text : expected)
        EXPECT_EQ(RemoteGetStatistics(mem_), text);
}

// A clock for a host thread of the test: the program's first sleep waits
// until the host has taken the command up, and then the clock runs in virtual
// time, so the program polls far beyond its time-out in no time.
class THostPacedClock final : public platform::IClock
{
public:
    double MsClock() const override { return static_cast<double>(now_.load()); }
    uint32_t TickCount() const override { return now_.load(); }
    uint64_t TickCount64() const override { return now_.load(); }
    void SleepMs(uint32_t ms) override
    {
        while (!Claimed.load())
            std::this_thread::yield();
        now_.fetch_add(ms);
    }

    std::atomic<bool> Claimed{false};

private:
    std::atomic<uint32_t> now_{0};
};

TEST(MailboxHost, HostWorkingIsWaitedForBeyondTheTimeout)
{
    THostPacedClock clock;
    platform::SetClock(&clock);
    TRemoteMem mem;
    ASSERT_TRUE(mem.Create(UniqueBlockName()));
    // A host that takes the command up and answers after 20 s.
    std::thread host([&] {
        std::atomic_ref<int32_t> status = mem.Status();
        int32_t posted = TRemoteMem::StatusPosted;
        while (!status.compare_exchange_weak(posted, TRemoteMem::StatusWorking))
            posted = TRemoteMem::StatusPosted;
        clock.Claimed.store(true);
        while (clock.TickCount() < 20000)
            std::this_thread::yield();
        mem.WriteText(TRemoteMem::ReplyOffset, "Slow Camera");
        status.store(TRemoteMem::StatusDone, std::memory_order_release);
    });
    EXPECT_EQ(RemoteGetTitle(mem), "Slow Camera");
    host.join();
    platform::SetClock(nullptr);
    EXPECT_GE(clock.TickCount(), 20000u);
    EXPECT_EQ(mem.Status().load(), TRemoteMem::StatusDone);
}

TEST_F(Mailbox, EndedHostFailsTheExchangeAtOnce)
{
    std::unique_ptr<platform::TChildProcess> ended = platform::TChildProcess::Start({"true"});
    ASSERT_NE(ended, nullptr);
    ASSERT_TRUE(ended->WaitFor(std::chrono::seconds(10)));
    mem_.Host = ended.get();
    std::atomic_ref<int32_t> status = mem_.Status();
    const uint32_t start = clock_.Ms();
    EXPECT_FALSE(RemoteCall(mem_, TRemoteCommand::GetOK));
    EXPECT_EQ(clock_.Ms() - start, 10u);
    EXPECT_EQ(status.load(), 0);
    mem_.Host = nullptr;
}

TEST_F(Mailbox, StampsDecideWhatIsSent)
{
    struct Case
    {
        int32_t width;
        int32_t height;
        bool accepted;
    };
    const Case cases[] = {{9000, 9000, true}, {9001, 9000, false}, {20000, 4050, true}, {20001, 10, false},
                          {10, 20001, false}, {0, 10, false},      {1, 4, true}};
    for (const Case& c : cases) {
        std::vector<uint16_t> stamp(4, 0);
        StampImageBufferHeader(stamp, c.width, c.height);
        int32_t width = 0;
        int32_t height = 0;
        EXPECT_EQ(RemoteStampAccepted(stamp, width, height), c.accepted) << c.width << " x " << c.height;
    }

    // A refused stamp, a missing one or a buffer smaller than its stamp:
    // nothing is posted and the exposure counts as failed.
    mem_.SetCommand(0);
    mem_.Status().store(TRemoteMem::StatusDone);
    std::vector<uint16_t> wide(200010, 0);
    StampImageBufferHeader(wide, 20001, 10);
    std::vector<uint16_t> unstamped(16, 0);
    std::vector<uint16_t> short16(16, 0);
    StampImageBufferHeader(short16, 5, 5);
    for (std::vector<uint16_t>* buffer : {&wide, &unstamped, &short16}) {
        bool failed = false;
        EXPECT_EQ(RemoteFastExposure(mem_, TRemoteCommand::FastExposure, 100, 1, *buffer, failed), 0);
        EXPECT_TRUE(failed);
        EXPECT_EQ(mem_.Command(), 0);
        EXPECT_EQ(mem_.Status().load(), TRemoteMem::StatusDone);
    }
    EXPECT_EQ(clock_.Ms(), 0u);
}

TEST_F(Mailbox, SetupDialogPumpsMessagesUntilTheWindowCloses)
{
    int pumps = 0;
    std::string nested;
    SetRemoteDialogHooks(
        [&] {
            ++pumps;
            // A handler that reaches the driver meanwhile is refused at once
            // rather than mixing its exchange into the dialog's.
            nested = RemoteGetTitle(mem_);
        },
        [&] { return pumps >= 3; });
    EXPECT_EQ(RemoteShowDialog(mem_, 0), 0);
    EXPECT_EQ(pumps, 3);
    EXPECT_EQ(nested, "ERROR");
    EXPECT_EQ(mem_.Status().load(), TRemoteMem::StatusPosted);
    EXPECT_EQ(clock_.Ms(), 30u);

    // Asked by the program itself (flag 1) the dialog pumps nothing.
    pumps = 0;
    EXPECT_EQ(RemoteShowDialog(mem_, 1), 0);
    EXPECT_EQ(pumps, 0);
}

// The mailbox served by TRemoteHost on a thread of this process, with the full
// fake plug-in behind it: each command reaches its driver call and its answer
// comes back. Both sides use one mapping, so that a thread checker sees the
// status hand the block over.
class ServedMailbox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path_ = InstallFile(folder_, ORVETICA_TEST_FAKE_CAMERA_FULL, "d_full.so");
        ASSERT_TRUE(driver_.LoadPlugin(folder_.Path(), "d_full.so"));
        ASSERT_TRUE(mem_.Create(UniqueBlockName()));
        host_ = std::thread([this] {
            TRemoteHost host(mem_, driver_);
            while (!stop_.load() && !host.Finished())
                if (!host.ServeOnce()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }
    void TearDown() override
    {
        stop_.store(true);
        if (host_.joinable()) host_.join();
    }
    std::string Calls() { return TakeFakeCalls(path_); }

    TTempFolder folder_;
    std::string path_;
    TCameraInterface driver_;
    TRemoteMem mem_;
    std::atomic<bool> stop_{false};
    std::thread host_;
};

TEST_F(ServedMailbox, CommandsReachTheDriverAndAnswersComeBack)
{
    Calls();
    // The block is open already, so its name is not asked again.
    EXPECT_TRUE(RemoteInitialize(mem_, "OV0", 3, 906, true));
    EXPECT_EQ(Calls(), "secondary(1) initialize(3) guiversion(906)");
    EXPECT_EQ(RemoteShowDialog(mem_, 1), 11);
    EXPECT_EQ(RemoteGetTitle(mem_), "Fake Camera \xC2\xB0");
    EXPECT_EQ(RemoteWindowMode(mem_, 0, 0, 4000, 3000, 1, 0), 1);
    EXPECT_EQ(RemoteGetWidth(mem_, 0), 4);
    EXPECT_EQ(RemoteGetHeight(mem_, 0), 3);
    EXPECT_TRUE(RemoteModifyWindow(mem_, 1, -1, 0, 0));
    EXPECT_TRUE(RemoteStartExposure(mem_, 2500, 1));
    EXPECT_EQ(RemoteGetTemperature(mem_), -12345);
    EXPECT_TRUE(RemoteSetTemperature(mem_, -20000, 80));
    EXPECT_EQ(RemoteGetStatistics(mem_), "-12.3\xC2\xB0  40%");
    EXPECT_EQ(RemoteGetInfo(mem_), 4);
    EXPECT_TRUE(RemoteIsSecondary(mem_));
    EXPECT_EQ(RemoteExtCommand(mem_, 2, 0), 2);
    EXPECT_EQ(RemoteTelescopeRelay(mem_, 1, 0).Text, "Fake relays");
    EXPECT_EQ(RemoteFilterWheelRelay(mem_, 4, 3).Value, 4003);
    EXPECT_EQ(Calls(), "showdialog(1) gettitle windowmode(0,0,4000,3000,1) getwidth(0) getheight(0) "
                       "modifywindow(1,-1,0,0,0) startexposure(2500,1) gettemperature "
                       "settemperature(-20000,80) getstatistics getinfo extcommand(2,0) telescope(1,0) "
                       "filterwheel(4,3)");

    TBinningData modes;
    RemoteGetModes(mem_, modes);
    EXPECT_EQ(modes.ModeCount, 3);
    EXPECT_EQ(modes.FocusModeCount, 2);
    EXPECT_EQ(modes.ModeNames[1], "Mode B");
    EXPECT_EQ(modes.BinningCount, 0);

    // Pixels: read into the pixel area, copied out by the end of download.
    std::vector<uint16_t> image(12, 0);
    EXPECT_TRUE(RemoteReadImage(mem_, 4, 3));
    EXPECT_TRUE(RemoteEndDownload(mem_, 4, 3, image));
    EXPECT_EQ(image, (std::vector<uint16_t>{1, 2, 3, 4, 101, 102, 103, 104, 201, 202, 203, 204}));
    // An end of download larger than the caller's buffer copies nothing.
    std::vector<uint16_t> small(11, 0);
    EXPECT_TRUE(RemoteEndDownload(mem_, 4, 3, small));
    EXPECT_EQ(small, std::vector<uint16_t>(11, 0));

    std::vector<uint16_t> fast(6, 0);
    StampImageBufferHeader(fast, 3, 2);
    bool failed = true;
    EXPECT_EQ(RemoteFastExposure(mem_, TRemoteCommand::GuideExposure, 50, 1, fast, failed), 1);
    EXPECT_FALSE(failed);
    EXPECT_EQ(fast, (std::vector<uint16_t>{9, 10, 11, 109, 110, 111}));
    RemoteExtCommand(mem_, 95, 0);
    StampImageBufferHeader(fast, 3, 2);
    EXPECT_EQ(RemoteFastExposure(mem_, TRemoteCommand::FastExposure, 50, 1, fast, failed), 0);
    EXPECT_TRUE(failed);

    EXPECT_TRUE(RemoteFinalize(mem_));
    host_.join();
    EXPECT_FALSE(driver_.IsInitialized());
    EXPECT_FALSE(test::IsLoaded(path_));
}

} // namespace
} // namespace ov
