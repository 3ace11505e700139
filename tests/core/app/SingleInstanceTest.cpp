#include "app/startup/SingleInstance.h"

#include "core/platform/TempFolder.h"
#include "platform/ChildProcess.h"
#include "platform/Clock.h"
#include "platform/FileServices.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

namespace ov {
namespace {

using platform::test::TTempFolder;

TEST(SingleInstanceTest, ForwardedNameIsRebuiltUpToTheFirstPartWithADot)
{
    struct TCase
    {
        std::vector<std::string> parameters;
        std::string joined;
    };
    const TCase cases[] = {
        {{"M 31.fit"}, "M 31.fit"},    {{"M", "31.fit"}, "M 31.fit"},
        {{"a.fit", "b.fit"}, "a.fit"}, {{"My", "Sky", "x.fits", "y"}, "My Sky x.fits"},
        {{"lang"}, "lang "},           {{"a", "b"}, "a b "},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(JoinForwardedParameters(c.parameters), c.joined);
}

TEST(SingleInstanceTest, AScriptRunIsNotForwarded)
{
    EXPECT_FALSE(ForwardsParameters({"-script", "x.bas"}));
    EXPECT_FALSE(ForwardsParameters({}));
    EXPECT_TRUE(ForwardsParameters({"-script"}));
    EXPECT_TRUE(ForwardsParameters({"x.fit"}));
}

TEST(SingleInstanceTest, CopyDataIsUtf16WithItsTerminator)
{
    const std::string data = CopyDataText("M 31.fit"); // split by the shell as "M" "31.fit"
    EXPECT_EQ(data.size(), 2u * 8 + 2);
    EXPECT_EQ(data.substr(0, 4), std::string("M\0 \0", 4));
    EXPECT_EQ(data.substr(data.size() - 2), std::string(2, '\0'));
    EXPECT_EQ(TextOfCopyData(data), std::optional<std::string>("M 31.fit"));
    EXPECT_EQ(TextOfCopyData(CopyDataText("Å.fit")), std::optional<std::string>("Å.fit"));
}

TEST(SingleInstanceTest, CopyDataIsReadOnlyWithinItsSize)
{
    EXPECT_FALSE(TextOfCopyData(""));
    EXPECT_FALSE(TextOfCopyData(std::string("a\0b", 3)));
    EXPECT_FALSE(TextOfCopyData(std::string(platform::MaxCopyDataBytes + 2, 'a')));
    // No terminator: the text ends with the data, never beyond it.
    EXPECT_EQ(TextOfCopyData(std::string("a\0b\0", 4)), std::optional<std::string>("ab"));
    // A zero inside ends the text there.
    EXPECT_EQ(TextOfCopyData(std::string("a\0\0\0b\0\0\0", 8)), std::optional<std::string>("a"));
}

TEST(SingleInstanceTest, WithoutAnUsableFolderTheProcessIsFirst)
{
    platform::TManualClock clock;
    platform::TInstanceLock lock;
    const TInstanceCheck check = CheckSingleInstance("", {"a.fit"}, lock, clock);
    EXPECT_EQ(check.Mode, InstanceFirst);
    EXPECT_EQ(clock.Ms(), 0u);
}

TEST(SingleInstanceTest, WaitsTenTimesWhileAnotherInstanceStarts)
{
    TTempFolder temp;
    platform::TInstanceLock other, mine;
    ASSERT_EQ(other.TryTake(temp.Path()), platform::TInstanceLock::Taken);
    platform::TManualClock clock;
    const TInstanceCheck check = CheckSingleInstance(temp.Path(), {}, mine, clock);
    EXPECT_EQ(check.Mode, InstanceFirst);
    EXPECT_FALSE(mine.Held());
    EXPECT_EQ(clock.Ms(), 10u * 500);
}

// Real processes of the probe program in one instances' folder.
class InstanceProcessTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(platform::PreparePrivateFolder(folder_)); }

    struct TProbe
    {
        std::unique_ptr<platform::TChildProcess> process;
        std::string out;
    };

    TProbe Start(const std::string& name, int publishAfterMs, int holdMs,
                 std::vector<std::string> parameters = {}, int retryMs = 50)
    {
        TProbe probe;
        probe.out = temp_ / (name + ".txt");
        std::vector<std::string> argv = {ORVETICA_TEST_INSTANCE_PROBE,
                                         folder_,
                                         probe.out,
                                         std::to_string(retryMs),
                                         std::to_string(publishAfterMs),
                                         std::to_string(holdMs)};
        argv.insert(argv.end(), parameters.begin(), parameters.end());
        probe.process = platform::TChildProcess::Start(argv);
        EXPECT_TRUE(probe.process);
        return probe;
    }

    static std::vector<std::string> Lines(const TProbe& probe)
    {
        std::vector<std::string> lines;
        std::ifstream in(probe.out);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Waits until the probe wrote a line beginning with Prefix; that line.
    static std::string WaitForLine(const TProbe& probe, const std::string& prefix)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            for (const std::string& line : Lines(probe))
                if (line.starts_with(prefix)) return line;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "(no line " + prefix + ")";
    }

    TTempFolder temp_;
    std::string folder_ = temp_ / "run";
};

// The instances hold on for 30 s, each one still there when the next ones
// start however slowly a busy machine starts them; the test ends them.
TEST_F(InstanceProcessTest, FirstThenForwardThenSecond)
{
    TProbe first = Start("first", 0, 30000);
    EXPECT_EQ(WaitForLine(first, "mode="), "mode=1 count=0");
    EXPECT_EQ(WaitForLine(first, "ready"), "ready Orvetica 9.0 - 64 bit");

    // A name split by the shell arrives whole, relative to the sender's folder.
    TProbe forward = Start("forward", 0, 0, {"a", "b.fit", "c.fit"});
    ASSERT_TRUE(forward.process->WaitFor(std::chrono::seconds(10)));
    EXPECT_EQ(forward.process->ExitStatus(), 0);
    EXPECT_EQ(Lines(forward), (std::vector<std::string>{"mode=0 count=0", "forwarded=1"}));
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string name = std::string(cwd) + "/a b.fit";
    EXPECT_EQ(WaitForLine(first, "received="),
              "received=" + name + " bytes=" + std::to_string(2 * name.size() + 2));

    TProbe second = Start("second", 0, 30000);
    EXPECT_EQ(WaitForLine(second, "mode="), "mode=2 count=1");
    EXPECT_EQ(WaitForLine(second, "ready"), "ready Orvetica 9.0 - 64 bit - [2]");

    // Instance 1 ends (killed: its socket stays behind); a new start while
    // instance 2 runs takes number 1 again.
    first.process->Kill();
    ASSERT_TRUE(first.process->WaitFor(std::chrono::seconds(5)));
    TProbe third = Start("third", 0, 30000);
    EXPECT_EQ(WaitForLine(third, "mode="), "mode=2 count=0");
    EXPECT_EQ(WaitForLine(third, "ready"), "ready Orvetica 9.0 - 64 bit - [1]");

    // A script run is not forwarded: it runs as one more instance.
    TProbe script = Start("script", 0, 0, {"-script", "x.bas"});
    ASSERT_TRUE(script.process->WaitFor(std::chrono::seconds(10)));
    EXPECT_EQ(Lines(script).front(), "mode=2 count=2");
}

TEST_F(InstanceProcessTest, TwoStartedTogetherGiveOneFirst)
{
    // Each takes 600 ms to start; the one that did not get the lock waits for
    // the other's windows and then runs as a second instance. Its ten waits
    // of a second each outlast the other's start on a busy machine.
    TProbe a = Start("a", 600, 30000, {}, 1000);
    TProbe b = Start("b", 600, 30000, {}, 1000);
    const std::string modeA = WaitForLine(a, "mode=");
    const std::string modeB = WaitForLine(b, "mode=");
    EXPECT_TRUE((modeA == "mode=1 count=0" && modeB == "mode=2 count=1") ||
                (modeA == "mode=2 count=1" && modeB == "mode=1 count=0"))
        << modeA << " / " << modeB;
}

} // namespace
} // namespace ov
