/*
 * Checks the night log from the formatting of a line up to writes from several threads. The first
 * tests call the formatting, file naming and appending functions directly with fixed times and
 * paths. The fixture tests go through LogWrite, whose folder, on/off switch and memory of repeated
 * lines are global state, so each test starts and ends with a reset. They judge the result by
 * reading the files back from a private folder, and move a manual clock to test the rule for
 * repeated lines.
 */
#include "devices/DeviceLog.h"

#include "core/platform/TempFolder.h"
#include "platform/Clock.h"
#include "platform/FolderListing.h"
#include "vcl/JulianDates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ov {
namespace {

using platform::test::ReadBytes;
using platform::test::TTempFolder;

// The whole part of the result is the day and the fraction is the time of day, so noon, 43200000
// ms, adds 0.5.
double DateTime(int32_t year, int32_t month, int32_t day, double msOfDay)
{
    return JulianToDateTime(JulianDate(year, month, day)) + msOfDay / 86400000.0;
}

// Logging into a fresh folder on a clock the test moves.
class DeviceLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetDeviceLog();
        platform::SetClock(&clock_);
        LogSetup(folder_.Path(), true);
    }
    // The global clock pointer must be cleared here, before the fixture's own clock is destroyed.
    void TearDown() override
    {
        platform::SetClock(nullptr);
        ResetDeviceLog();
    }

    // The log file's text (there is at most one: all writes of a test fall
    // on one night, unless it runs across midnight).
    std::string LogText() const
    {
        std::vector<std::string> files;
        platform::ListFolderFiles(folder_.Path(), "*.txt", files, false);
        std::string text;
        for (const std::string& file : files)
            text += ReadBytes(file);
        return text;
    }
    size_t LineCount() const
    {
        // Each written line ends in CR LF, so counting LF characters counts lines.
        const std::string text = LogText();
        return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    }

    TTempFolder folder_;
    platform::TManualClock clock_{1000};
};

TEST(DeviceLogFormat, LineHasTimeCategoryAndBanner)
{
    // The sum is 86399999 ms, the last millisecond of the day, where rounding up would show as a
    // wrong time.
    const double at = DateTime(2024, 3, 5, 23 * 3600000.0 + 59 * 60000.0 + 59999.0);
    EXPECT_EQ(FormatLogLine(LogCamera, "Connected: d64_sxvh.so", false, at),
              "23:59:59.999  CAMERA  Connected: d64_sxvh.so");
    EXPECT_EQ(FormatLogLine(LogAutoguide, "Star lost", true, at),
              "23:59:59.999  AUTOGUIDE  ******************** ERROR ******************** Star lost");
    // Category numbers without a name, below or above the named ones, still give a line.
    EXPECT_EQ(FormatLogLine(0, "x", false, at), "23:59:59.999  _none  x");
    EXPECT_EQ(FormatLogLine(200, "x", false, at), "23:59:59.999  _none  x");
    EXPECT_EQ(LogCategoryName(LogWeatherStation), "WEATHER_STATION");
    EXPECT_EQ(LogCategoryName(LogMeridianFlip), "MERIDIAN_FLIP");
}

// A whole calendar day shares one file, named after the day before and the day itself. Year and
// month come from the earlier day, so 1 January 2025 is logged under 2024_12_31-01.
TEST(DeviceLogFormat, FileIsNamedAfterTheNightAndTurnsAtMidnight)
{
    const double lastMs = DateTime(2024, 3, 5, 86399999.0);
    EXPECT_EQ(LogFileName(lastMs), "2024_03_04-05.txt");
    EXPECT_EQ(LogFileName(lastMs + 1.0 / 86400000.0), "2024_03_05-06.txt");
    EXPECT_EQ(LogFileName(DateTime(2024, 3, 6, 12 * 3600000.0)), "2024_03_05-06.txt");
    // Across a month, a year and a leap day.
    EXPECT_EQ(LogFileName(DateTime(2024, 3, 1, 1000.0)), "2024_02_29-01.txt");
    EXPECT_EQ(LogFileName(DateTime(2025, 1, 1, 1000.0)), "2024_12_31-01.txt");
}

// The cut counts characters, not UTF-8 bytes, and the line end comes on top of the 255. Each
// UTF-16 unit is written as its low byte: the last sample is U+1F52D, the pair D83D DD2D, and
// leaves 3D 2D.
TEST(DeviceLogAppend, LinesAreCutAndWrittenAsEightBitCharacters)
{
    TTempFolder folder;
    const std::string path = folder / "log.txt";
    AppendLogLine(path, std::string(300, 'a'));
    AppendLogLine(path, "-5.5\xC2\xB0");     // "°" is one character, one byte
    AppendLogLine(path, "\xE2\x82\xAC");     // U+20AC keeps its low byte only
    AppendLogLine(path, "\xF0\x9F\x94\xAD"); // beyond the BMP: two surrogates
    AppendLogLine(path, "");                 // writes nothing
    const std::string expected =
        std::string(255, 'a') + "\r\n" + "-5.5\xB0\r\n" + "\xAC\r\n" + std::string("\x3D\x2D") + "\r\n";
    EXPECT_EQ(ReadBytes(path), expected);
}

TEST(DeviceLogAppend, LockedFileLosesTheLineQuietly)
{
    TTempFolder folder;
    const std::string path = folder.Write("log.txt", "old\r\n");
    // An flock lock belongs to the open file description, so this one conflicts with the
    // descriptor AppendLogLine opens, even within one process. The lock is released by the close
    // below, after the append has returned, so an append that waited for it without limit would
    // hang here.
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    AppendLogLine(path, "lost");
    close(fd);
    EXPECT_EQ(ReadBytes(path), "old\r\n");
    AppendLogLine(path, "kept");
    EXPECT_EQ(ReadBytes(path), "old\r\nkept\r\n");
}

TEST(DeviceLogAppend, MissingFolderLosesTheLine)
{
    TTempFolder folder;
    AppendLogLine(folder / "no/such/folder/log.txt", "lost");
    // The first missing level is checked, which shows that no part of the path was created.
    EXPECT_FALSE(std::filesystem::exists(folder / "no"));
}

TEST_F(DeviceLog, WritesOneLinePerCallWhenOn)
{
    LogWrite(LogCamera, "Connected", false);
    LogWrite(LogTelescope, "Slewing", false);
    const std::string text = LogText();
    ASSERT_EQ(LineCount(), 2u);
    EXPECT_NE(text.find("  CAMERA  Connected\r\n"), std::string::npos);
    EXPECT_NE(text.find("  TELESCOPE  Slewing\r\n"), std::string::npos);
    // The time itself is not known here, so the shape hh:nn:ss.zzz is checked by its separators.
    // The two lines asserted above make these positions valid.
    EXPECT_EQ(text[2], ':');
    EXPECT_EQ(text[8], '.');
}

TEST_F(DeviceLog, RepeatedLinesAreDroppedForTenSeconds)
{
    struct Step
    {
        uint32_t advanceMs;
        uint8_t category;
        const char* text;
        bool isError;
        size_t linesAfter;
    };
    // The rows build on each other. The lower-case text is first written at tick 2000, so at 12000
    // it is exactly 10 s old and dropped, and at 12001 it is written again.
    const Step steps[] = {
        {0, LogCamera, "Temperature = -10.0", false, 1},
        {1000, LogCamera, "Temperature = -10.0", false, 1},  // repeated: dropped
        {0, LogCamera, "Temperature = -10.0", true, 1},      // the error flag is not compared
        {0, LogGuider, "Temperature = -10.0", false, 2},     // another category
        {0, LogGuider, "Temperature = -10.1", false, 3},     // another text
        {0, LogGuider, "temperature = -10.1", false, 4},     // case counts
        {10000, LogGuider, "temperature = -10.1", false, 4}, // exactly 10 s: still dropped
        {1, LogGuider, "temperature = -10.1", false, 5},
    };
    for (const Step& s : steps) {
        clock_.AdvanceMs(s.advanceMs);
        LogWrite(s.category, s.text, s.isError);
        EXPECT_EQ(LineCount(), s.linesAfter) << s.text << " after " << clock_.Ms();
    }
}

// The line is written at tick 1000, dropped at 7000 and due again at 12000. That is 11 s after the
// written line but 5 s after the dropped one, so a renewed time would leave one line instead of
// two.
TEST_F(DeviceLog, DroppedLineDoesNotRenewTheTime)
{
    LogWrite(LogFocuser, "Moving", false);
    clock_.AdvanceMs(6000);
    LogWrite(LogFocuser, "Moving", false);
    clock_.AdvanceMs(5000);
    LogWrite(LogFocuser, "Moving", false);
    EXPECT_EQ(LineCount(), 2u);
}

TEST_F(DeviceLog, RepeatRuleHoldsAcrossTheTickWrap)
{
    // This is 4096 ms before the 32-bit counter wraps. After 8000 ms it reads 3904, and the
    // unsigned difference is still 8000. After 3000 more it is 11000, past the limit.
    clock_.SetMs(0xFFFFF000u);
    LogWrite(LogDome, "Rotating", false);
    clock_.AdvanceMs(8000); // past the wrap, 8 s later
    LogWrite(LogDome, "Rotating", false);
    EXPECT_EQ(LineCount(), 1u);
    clock_.AdvanceMs(3000);
    LogWrite(LogDome, "Rotating", false);
    EXPECT_EQ(LineCount(), 2u);
}

TEST_F(DeviceLog, ForcedWritesIgnoreTheSwitchAndLeaveItOff)
{
    LogSetup(folder_.Path(), false);
    LogWrite(LogScript, "not written", false);
    EXPECT_EQ(LineCount(), 0u);
    // A forced write still needs the folder, which the setup call above gave although it turned
    // logging off.
    LogWriteForced(LogScript, "from a script", false);
    EXPECT_FALSE(LogEnabled());
    LogWrite(LogScript, "still off", false);
    EXPECT_EQ(LineCount(), 1u);
    EXPECT_NE(LogText().find("  SCRIPT  from a script"), std::string::npos);
}

TEST_F(DeviceLog, SetupAddsTheTrailingSlash)
{
    std::string folder = folder_.Path();
    // Without this precondition the test would prove nothing. If no slash were added, the file
    // name would be joined to the folder's own name and the log would land beside the folder,
    // giving a count of 0.
    ASSERT_NE(folder.back(), '/');
    LogSetup(folder, true);
    LogWrite(LogFile, "Saved", false);
    EXPECT_EQ(LineCount(), 1u);
}

TEST_F(DeviceLog, WithoutFolderNothingIsWritten)
{
    // This forgets the folder given in SetUp. The write is forced so that the switch cannot be the
    // reason that nothing appears.
    ResetDeviceLog();
    LogWriteForced(LogScript, "nowhere to go", false);
    EXPECT_EQ(LineCount(), 0u);
}

// Thread and line number make each text unique, so the rule for repeated lines drops none of the
// 200, although the clock stands still.
TEST_F(DeviceLog, ThreadsWriteWholeLines)
{
    constexpr int kThreads = 4;
    constexpr int kLines = 50;
    std::vector<std::thread> threads;
    // The thread number is captured by value because the loop changes it while the threads run.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int k = 0; k < kLines; ++k)
                LogWrite(LogCamera, "thread " + std::to_string(t) + " line " + std::to_string(k), false);
        });
    for (std::thread& thread : threads)
        thread.join();
    const std::string text = LogText();
    EXPECT_EQ(LineCount(), static_cast<size_t>(kThreads * kLines));
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kLines; ++k)
            EXPECT_NE(
                text.find("  CAMERA  thread " + std::to_string(t) + " line " + std::to_string(k) + "\r\n"),
                std::string::npos);
}

} // namespace
} // namespace ov
