/*
 * Checks the conversion between timespec and 64-bit file times, and the reading and writing of a
 * file's stamps. A file time counts 100 ns steps from 1601, so the conversions shift the epoch and
 * drop the last two digits of the nanoseconds. The file tests write known stamps with SetFileTimes
 * and read them back with GetFileTimes, using the record's Valid and Written flags to tell which
 * call succeeded.
 */
#include "platform/FileTimes.h"

#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <limits>
#include <sys/stat.h>

namespace ov::platform {
namespace {

using test::TTempFolder;

// 2001-02-03 04:05:06.7891234 UTC: 981173106 s after the Unix epoch.
constexpr int64_t kSample = kUnixEpochFileTime + 981173106LL * 10000000 + 7891234;

TEST(FileTimes, ConversionBetweenFileTimeAndTimespec)
{
    struct Case
    {
        timespec ts;
        int64_t fileTime;
        timespec back; // the timespec the file time converts back to
    };
    // The third row, one nanosecond before 1970, works out as 116444736000000000 - 10000000 +
    // 9999999 = 116444735999999999. Negative times keep a positive tv_nsec, so the seconds are
    // rounded down, not towards zero.
    const Case cases[] = {
        {{0, 0}, 116444736000000000, {0, 0}},
        {{981173106, 789123456}, kSample, {981173106, 789123400}}, // cut to 100 ns
        {{-1, 999999999}, 116444735999999999, {-1, 999999900}},    // just before 1970
        {{-11644473600, 0}, 0, {-11644473600, 0}},                 // 1601-01-01
        {{-11644473600, 100}, 1, {-11644473600, 100}},
        {{-11644473601, 999999900}, -1, {-11644473601, 999999900}}, // before 1601
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileTimeFromTimespec(c.ts), c.fileTime) << c.ts.tv_sec;
        const timespec back = TimespecFromFileTime(c.fileTime);
        EXPECT_EQ(back.tv_sec, c.back.tv_sec) << c.fileTime;
        EXPECT_EQ(back.tv_nsec, c.back.tv_nsec) << c.fileTime;
    }
}

TEST(FileTimes, ConversionSaturatesInsteadOfOverflowing)
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    // Seconds are multiplied by 10000000, so a thousandth of the range is already ten thousand
    // times too large and must stop at the limit.
    EXPECT_EQ(FileTimeFromTimespec({kMax / 1000, 0}), kMax);
    EXPECT_EQ(FileTimeFromTimespec({kMin / 1000, 0}), kMin);
    const timespec lowest = TimespecFromFileTime(kMin);
    EXPECT_LT(lowest.tv_sec, 0);
    // A plain division would leave a remainder of -4775808 steps here. One second has to be
    // borrowed, giving 5224192 steps or 522419200 ns, because a timespec needs tv_nsec from 0 to
    // 999999999.
    EXPECT_GE(lowest.tv_nsec, 0);
    EXPECT_LT(lowest.tv_nsec, 1000000000);
}

TEST(FileTimes, TimesWrittenAreReadBack)
{
    TTempFolder folder;
    const std::string file = folder.Write("a.fit", "data");
    TFileTimes rec;
    rec.LastWrite = kSample;
    rec.LastAccess = kSample + 10000000; // one second later
    ASSERT_TRUE(SetFileTimes(rec, file));
    EXPECT_TRUE(rec.Written);

    TFileTimes read;
    read.Written = true; // an out record: every field is the call's
    ASSERT_TRUE(GetFileTimes(read, file));
    EXPECT_TRUE(read.Valid);
    EXPECT_FALSE(read.Written);
    EXPECT_EQ(read.LastWrite, kSample);
    EXPECT_EQ(read.LastAccess, kSample + 10000000);
    // The birth time when the file system keeps one (just now), else the last write.
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // Setting the stamps also moved the change time, and that happened after the file was made, so
    // a true birth time cannot lie after it.
    const int64_t changed = FileTimeFromTimespec(st.st_ctim);
    EXPECT_TRUE(read.Creation == kSample || (read.Creation > kSample && read.Creation <= changed))
        << read.Creation;
}

TEST(FileTimes, TimesCarryFromOneFileToAnother)
{
    TTempFolder folder;
    const std::string original = folder.Write("original.fit", "x");
    const std::string copy = folder.Write("copy.fit", "x");
    TFileTimes rec;
    rec.LastWrite = kSample;
    rec.LastAccess = kSample;
    ASSERT_TRUE(SetFileTimes(rec, original));

    TFileTimes times;
    ASSERT_TRUE(GetFileTimes(times, original));
    ASSERT_TRUE(SetFileTimes(times, copy));
    TFileTimes copied;
    ASSERT_TRUE(GetFileTimes(copied, copy));
    // Creation is not compared: the copy may report a birth time of its own.
    EXPECT_EQ(copied.LastWrite, times.LastWrite);
    EXPECT_EQ(copied.LastAccess, times.LastAccess);
}

TEST(FileTimes, ZeroLeavesAStampUnchanged)
{
    TTempFolder folder;
    const std::string file = folder.Write("a.fit", "x");
    TFileTimes first;
    first.LastWrite = kSample;
    first.LastAccess = kSample;
    ASSERT_TRUE(SetFileTimes(first, file));

    TFileTimes onlyWrite;
    // Only this stamp is given, two seconds later than before. LastAccess stays at its default,
    // which must leave the file's access time alone.
    onlyWrite.LastWrite = kSample + 20000000;
    ASSERT_TRUE(SetFileTimes(onlyWrite, file));
    TFileTimes read;
    ASSERT_TRUE(GetFileTimes(read, file));
    EXPECT_EQ(read.LastWrite, kSample + 20000000);
    EXPECT_EQ(read.LastAccess, kSample);
}

TEST(FileTimes, MissingFilesAndFoldersFail)
{
    TTempFolder folder;
    for (const std::string& name : {folder / "missing.fit", folder.Path(), std::string()}) {
        TFileTimes rec;
        // The flags are set beforehand so that the checks show a failing call clearing them, not
        // merely leaving them false.
        rec.Valid = true;
        rec.LastWrite = kSample;
        EXPECT_FALSE(GetFileTimes(rec, name)) << name;
        EXPECT_FALSE(rec.Valid);
        rec.LastWrite = kSample;
        rec.Written = true;
        EXPECT_FALSE(SetFileTimes(rec, name)) << name;
        EXPECT_FALSE(rec.Written);
    }
}

} // namespace
} // namespace ov::platform
