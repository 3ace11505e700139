#include "base/options/TOVOptions.h"

#include "core/base/options/OptionsTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <filesystem>
#include <locale>
#include <sys/resource.h>
#include <sys/stat.h>

namespace ov {
namespace {

using testing::AgeFile;
using testing::ChangeEveryField;
using testing::ReadBytes;
using testing::StoredFieldLines;
using testing::TLines;
class OptionsFile : public testing::OptionsFolderTest
{
};

const std::string kGoldenFile = std::string(ORVETICA_TEST_DATA) + "/options/defaults.ini";

struct stat StatOf(const std::string& file)
{
    struct stat st
    {
    };
    EXPECT_EQ(stat(file.c_str(), &st), 0) << file;
    return st;
}

// True when File was not written since Before was taken.
bool Untouched(const std::string& file, const struct stat& before)
{
    const struct stat after = StatOf(file);
    return after.st_ino == before.st_ino && after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
           after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
}

// The folders of the fixture: defaults name /home/observer and /tmp.
TEST_F(OptionsFile, DefaultsAreWrittenAsTheGoldenFile)
{
    TOVOptions options;
    ASSERT_TRUE(options.SaveToIni());
    EXPECT_EQ(ReadBytes(OptionsFilePath()), ReadBytes(kGoldenFile));
}

TEST_F(OptionsFile, GoldenFileReadsBackAsTheDefaultsAndIsNotRewritten)
{
    std::filesystem::create_directories(ConfigPath());
    std::filesystem::copy_file(kGoldenFile, OptionsFilePath());
    AgeFile(OptionsFilePath());
    const struct stat before = StatOf(OptionsFilePath());

    TOVOptions options;
    ChangeEveryField(options);
    options.LoadFromIni();
    EXPECT_EQ(StoredFieldLines(options), StoredFieldLines(TOVOptions()));
    ASSERT_TRUE(options.SaveToIni());
    EXPECT_TRUE(Untouched(OptionsFilePath(), before));
}

TEST_F(OptionsFile, SecondSaveWithoutChangeLeavesTheFile)
{
    TOVOptions options;
    ASSERT_TRUE(options.SaveToIni());
    AgeFile(OptionsFilePath());
    const struct stat before = StatOf(OptionsFilePath());
    ASSERT_TRUE(options.SaveToIni());
    EXPECT_TRUE(Untouched(OptionsFilePath(), before));

    options.Files.JpegCompress = 11;
    ASSERT_TRUE(options.SaveToIni());
    EXPECT_FALSE(Untouched(OptionsFilePath(), before));
    EXPECT_NE(ReadBytes(OptionsFilePath()).find("\r\nJpegCompress=11\r\n"), std::string::npos);
}

// The whole round trip under a locale whose decimal separator is a comma.
TEST_F(OptionsFile, RoundTripIgnoresAGermanLocale)
{
    TOVOptions changed;
    ChangeEveryField(changed);

    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "run scripts/setup to generate de_DE.UTF-8";
    const std::locale previous = std::locale::global(std::locale("de_DE.UTF-8"));
    struct TRestore
    {
        std::locale global;
        ~TRestore()
        {
            std::locale::global(global);
            std::setlocale(LC_ALL, "C");
        }
    } restore{previous};

    TOVOptions defaults;
    ASSERT_TRUE(defaults.SaveToIni());
    EXPECT_EQ(ReadBytes(OptionsFilePath()), ReadBytes(kGoldenFile));

    ASSERT_TRUE(changed.SaveToIni());
    const std::string written = ReadBytes(OptionsFilePath());
    // Each double text that ChangeEveryField reads comes back written the same way.
    for (const char* text :
         {"=-0.000123456789012345\r\n", "=1.5E20\r\n", "=123456789.123456\r\n", "=1E-7\r\n", "=-2.25\r\n"})
        EXPECT_NE(written.find(text), std::string::npos) << text;

    TOVOptions read;
    read.LoadFromIni();
    EXPECT_EQ(StoredFieldLines(read), StoredFieldLines(changed));

    // Written again from what was read: the same bytes.
    read.ConfigFolderCache = Root() / "again/";
    std::filesystem::create_directories(read.ConfigFolderCache);
    ASSERT_TRUE(read.SaveToIni());
    EXPECT_EQ(ReadBytes(read.ConfigFolderCache + std::string(OptionsFileName)), written);
}

TEST_F(OptionsFile, FileHasMarkCrLfAndStartsWithAnEmptyLine)
{
    TOVOptions options;
    ASSERT_TRUE(options.SaveToIni());
    const std::string bytes = ReadBytes(OptionsFilePath());
    EXPECT_TRUE(bytes.starts_with("\xEF\xBB\xBF\r\n[ObservatoryOptions]\r\nOrigin=\r\n"));
    EXPECT_TRUE(bytes.ends_with("\r\nHeaderSizeDelta=0\r\n"));
    size_t bareLineFeeds = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) ++bareLineFeeds;
    EXPECT_EQ(bareLineFeeds, 0u);
}

TEST_F(OptionsFile, FallbackFileIsReadAndNeverWritten)
{
    const std::string fallback = ConfigPath() + "/" + std::string(OptionsFallbackFileName);
    std::filesystem::create_directories(ConfigPath());
    const std::string text = "\xEF\xBB\xBF\r\n[FileOptions]\r\nJpegCompress=55\r\n";
    Root().Write("config/" + std::string(OptionsFallbackFileName), text);
    AgeFile(fallback);
    const struct stat before = StatOf(fallback);

    TOVOptions options;
    options.LoadFromIni();
    EXPECT_EQ(options.Files.JpegCompress, 55);
    options.Files.JpegCompress = 56;
    ASSERT_TRUE(options.SaveToIni());
    EXPECT_TRUE(Untouched(fallback, before));
    EXPECT_EQ(ReadBytes(fallback), text);

    // Once the options file exists, the fallback file is not read.
    TOVOptions next;
    next.LoadFromIni();
    EXPECT_EQ(next.Files.JpegCompress, 56);
}

TEST_F(OptionsFile, MissingFilesLeaveTheDefaults)
{
    TOVOptions options;
    options.LoadFromIni();
    EXPECT_EQ(StoredFieldLines(options), StoredFieldLines(TOVOptions()));
    EXPECT_FALSE(std::filesystem::exists(OptionsFilePath()));
}

TEST_F(OptionsFile, FailedWriteKeepsThePreviousFile)
{
    std::filesystem::create_directories(ConfigPath());
    const std::string previous = "\xEF\xBB\xBF\r\n[FileOptions]\r\nJpegCompress=3\r\n";
    Root().Write("config/" + std::string(OptionsFileName), previous);

    // The file system refuses to grow a file past 1 KiB, as a full disk would:
    // the new text (several KiB) cannot be written whole.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    TOVOptions options;
    const bool saved_ok = options.SaveToIni();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(ReadBytes(OptionsFilePath()), previous);
    // No half-written temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ConfigPath()), {}), 1);
}

TEST_F(OptionsFile, SaveFailsWhereNoFileCanBe)
{
    // The options file's name is taken by a folder.
    std::filesystem::create_directories(OptionsFilePath());
    TOVOptions options;
    EXPECT_FALSE(options.SaveToIni());
    EXPECT_TRUE(std::filesystem::is_directory(OptionsFilePath()));

    // The configuration folder went away after it was computed.
    TOVOptions gone;
    gone.ConfigFolderCache = Root() / "gone/";
    EXPECT_FALSE(gone.SaveToIni());
    EXPECT_FALSE(std::filesystem::exists(Root() / "gone"));
}

TEST_F(OptionsFile, LoadingHandsTheProcessorSwitchesOver)
{
    std::filesystem::create_directories(ConfigPath());
    Root().Write("config/" + std::string(OptionsFileName),
                 "\r\n[MiscOptions]\r\nPermitSSE=False\r\nPermitMT=False\r\n");
    platform::SetPermitSSE(true);
    platform::SetPermitMT(true);
    TOVOptions options;
    options.LoadFromIni();
    EXPECT_FALSE(platform::GetPermitSSE());
    EXPECT_FALSE(platform::GetPermitMT());

    Root().Write("config/" + std::string(OptionsFileName), "\r\n[MiscOptions]\r\nPermitMT=True\r\n");
    options.LoadFromIni();
    EXPECT_FALSE(platform::GetPermitSSE()); // the field kept its value
    EXPECT_TRUE(platform::GetPermitMT());
}

TEST(TOVOptions, ResetGlobalOptionsGivesBackTheDefaultsInPlace)
{
    TFileOptions* files = &GlobalOptions.Files;
    GlobalOptions.Files.JpegCompress = 99;
    GlobalOptions.Misc.MinimizeOnTaskbar = true;
    GlobalOptions.ConfigFolderCache = "/somewhere/";
    ResetGlobalOptions();
    EXPECT_EQ(files, &GlobalOptions.Files);
    EXPECT_EQ(files->JpegCompress, 10);
    EXPECT_FALSE(GlobalOptions.Misc.MinimizeOnTaskbar);
    EXPECT_EQ(GlobalOptions.ConfigFolderCache, "");
}

} // namespace
} // namespace ov
