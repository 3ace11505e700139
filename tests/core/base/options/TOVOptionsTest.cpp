/*
 * Tests how the options travel to the configuration file and back, with the fixture supplying the
 * folders they are kept in. SaveToIni is compared byte for byte with a golden file, and
 * LoadFromIni is judged by listing the stored fields of two option objects. Other tests cover what
 * happens around that path: unchanged content, a fallback file, failed writes, a foreign locale,
 * and settings that loading or first use converts. ConfigFolderCache decides where a save goes, so
 * some tests set it to redirect the file. The processor switches and GlobalOptions are shared by
 * the whole process, so tests that use them set their starting values first.
 */
#include "base/options/TOVOptions.h"

#include "core/base/options/OptionsTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <locale>
#include <sys/stat.h>

namespace ov {
namespace {

using test::AgeFile;
using test::ChangeEveryField;
using test::ReadBytes;
using test::StoredFieldLines;
using test::TLines;
const std::string kGoldenFile = std::string(ORVETICA_TEST_DATA) + "/options/defaults.ini";

class OptionsFile : public test::OptionsFolderTest
{
protected:
    // The golden file with this test's user-files folder in place of the
    // marker "<user files>" (the folder of the private temporary folder).
    std::string GoldenText() const
    {
        std::string text = ReadBytes(kGoldenFile);
        static constexpr std::string_view kMarker = "<user files>";
        // The search resumes where the path was just inserted, not behind it, so the loop ends
        // only because the path does not contain the marker itself.
        for (size_t at = text.find(kMarker); at != std::string::npos; at = text.find(kMarker, at))
            text.replace(at, kMarker.size(), UserPath());
        return text;
    }
};

struct stat StatOf(const std::string& file)
{
    struct stat st
    {
    };
    // EXPECT is used because the ASSERT macros need a function that returns void. If stat fails,
    // the test is marked as failed and the zeroed structure is returned.
    EXPECT_EQ(stat(file.c_str(), &st), 0) << file;
    return st;
}

// True when File was not written since Before was taken.
bool Untouched(const std::string& file, const struct stat& before)
{
    // The inode changes when a new file is renamed over the old one, the modification time when
    // the file is written in place. Comparing both catches either way of saving.
    const struct stat after = StatOf(file);
    return after.st_ino == before.st_ino && after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
           after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
}

// The folders of the fixture: defaults name /home/observer and the user-files
// folder.
TEST_F(OptionsFile, DefaultsAreWrittenAsTheGoldenFile)
{
    TOVOptions options;
    ASSERT_TRUE(options.SaveToIni());
    EXPECT_EQ(ReadBytes(OptionsFilePath()), GoldenText());
}

TEST_F(OptionsFile, GoldenFileReadsBackAsTheDefaultsAndIsNotRewritten)
{
    std::filesystem::create_directories(ConfigPath());
    WriteConfigFile(OptionsFileName, GoldenText());
    AgeFile(OptionsFilePath());
    // Taken after AgeFile, so that the aged time is the one a rewrite would disturb.
    const struct stat before = StatOf(OptionsFilePath());

    TOVOptions options;
    // Starting from changed values shows that the golden file names every stored field. A key
    // missing from it would leave the changed value in place and the two lists would differ.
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

    // The default is 10, so this is a real change and the file must now be written.
    options.Files.JpegCompress = 11;
    ASSERT_TRUE(options.SaveToIni());
    EXPECT_FALSE(Untouched(OptionsFilePath(), before));
    EXPECT_NE(ReadBytes(OptionsFilePath()).find("\r\nJpegCompress=11\r\n"), std::string::npos);
}

// The whole round trip under a locale whose decimal separator is a comma.
TEST_F(OptionsFile, RoundTripIgnoresAGermanLocale)
{
    // Filled before the locale changes, because ChangeEveryField reads its doubles from text and a
    // decimal comma must not affect the values the test starts from.
    TOVOptions changed;
    ChangeEveryField(changed);

    // Checked first, since the std::locale constructor below throws when the locale is not
    // installed, while this gives a message that says what to do.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "run scripts/setup to generate de_DE.UTF-8";
    const std::locale previous = std::locale::global(std::locale("de_DE.UTF-8"));
    // Restoring in a destructor also covers an ASSERT that returns early. Otherwise the tests that
    // follow in this process would run with a decimal comma.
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
    EXPECT_EQ(ReadBytes(OptionsFilePath()), GoldenText());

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
    // SaveToIni does not create a missing folder, so it is made here. As it holds no options file
    // yet, the text has to be written in full and cannot be skipped as unchanged.
    std::filesystem::create_directories(read.ConfigFolderCache);
    ASSERT_TRUE(read.SaveToIni());
    EXPECT_EQ(ReadBytes(read.ConfigFolderCache + std::string(OptionsFileName)), written);
}

TEST_F(OptionsFile, FileHasMarkCrLfAndStartsWithAnEmptyLine)
{
    TOVOptions options;
    ASSERT_TRUE(options.SaveToIni());
    const std::string bytes = ReadBytes(OptionsFilePath());
    // The first three bytes are the UTF-8 byte order mark. The empty line comes before the first
    // section as well, not just between sections.
    EXPECT_TRUE(bytes.starts_with("\xEF\xBB\xBF\r\n[ObservatoryOptions]\r\nOrigin=\r\n"));
    EXPECT_TRUE(bytes.ends_with("\r\nLogFile=False\r\nDistortions=False\r\n"));
    // Counts line feeds without a carriage return in front. The test for i == 0 keeps the look at
    // the previous byte inside the string.
    size_t bareLineFeeds = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) ++bareLineFeeds;
    EXPECT_EQ(bareLineFeeds, 0u);
}

TEST_F(OptionsFile, FallbackFileIsReadAndNeverWritten)
{
    const std::string fallback = ConfigPath() + "/" + std::string(OptionsFallbackFileName);
    const std::string text = "\xEF\xBB\xBF\r\n[FileOptions]\r\nJpegCompress=55\r\n";
    WriteConfigFile(OptionsFallbackFileName, text);
    AgeFile(fallback);
    const struct stat before = StatOf(fallback);

    TOVOptions options;
    options.LoadFromIni();
    EXPECT_EQ(options.Files.JpegCompress, 55);
    // A value different from the fallback's 55 shows at the end which file was read: 56 can only
    // come from the options file.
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
    // Loading alone must not create the file; that is left to SaveToIni.
    EXPECT_FALSE(std::filesystem::exists(OptionsFilePath()));
}

TEST_F(OptionsFile, FailedWriteKeepsThePreviousFile)
{
    const std::string previous = "\xEF\xBB\xBF\r\n[FileOptions]\r\nJpegCompress=3\r\n";
    WriteConfigFile(OptionsFileName, previous);

    // The file system refuses to grow a file past 1 KiB, as a full disk would:
    // the new text (several KiB) cannot be written whole.
    TOVOptions options;
    const bool saved_ok = test::WithSmallFileLimit([&options] { return options.SaveToIni(); });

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
    // With the cache already filled, SaveToIni uses this path as it stands. It must report failure
    // and not bring the folder back.
    gone.ConfigFolderCache = Root() / "gone/";
    EXPECT_FALSE(gone.SaveToIni());
    EXPECT_FALSE(std::filesystem::exists(Root() / "gone"));
}

TEST_F(OptionsFile, LoadingHandsTheProcessorSwitchesOver)
{
    WriteConfigFile(OptionsFileName, "\r\n[MiscOptions]\r\nPermitSSE=False\r\nPermitMT=False\r\n");
    // Both switches are set to true first, so that the False values below can only come from
    // loading.
    platform::SetPermitSSE(true);
    platform::SetPermitMT(true);
    TOVOptions options;
    options.LoadFromIni();
    EXPECT_FALSE(platform::GetPermitSSE());
    EXPECT_FALSE(platform::GetPermitMT());

    // The same object is loaded again from a file without PermitSSE. A missing key keeps the value
    // in memory, here False from the first load, and does not return to the default.
    WriteConfigFile(OptionsFileName, "\r\n[MiscOptions]\r\nPermitMT=True\r\n");
    options.LoadFromIni();
    EXPECT_FALSE(platform::GetPermitSSE()); // the field kept its value
    EXPECT_TRUE(platform::GetPermitMT());
}

TEST_F(OptionsFile, SurveyAndDebugStartEveryRunFromTheirDefaults)
{
    TOVOptions run;
    ChangeEveryField(run);
    // Guards the last comparison: if ChangeEveryField left the unstored fields alone, finding
    // defaults in the next run would prove nothing.
    ASSERT_NE(test::UnstoredFieldLines(run), test::UnstoredFieldLines(TOVOptions()));
    ASSERT_TRUE(run.SaveToIni());
    const std::string written = ReadBytes(OptionsFilePath());
    EXPECT_EQ(written.find("[SurveyOptions]"), std::string::npos);
    EXPECT_EQ(written.find("[DebugOptions]"), std::string::npos);

    TOVOptions next;
    next.LoadFromIni();
    EXPECT_EQ(StoredFieldLines(next), StoredFieldLines(run));
    EXPECT_EQ(test::UnstoredFieldLines(next), test::UnstoredFieldLines(TOVOptions()));
}

TEST_F(OptionsFile, StarsTakeGainAndNoiseFromTheObservatoryWhenAsked)
{
    const std::string observatory =
        "\r\n[ObservatoryOptions]\r\nSNGain=1.25\r\nSNReadout=7.5\r\nSNDarkCurrent=0.02\r\n";
    WriteConfigFile(OptionsFileName,
                    observatory + "\r\n[StarOptions]\r\nSNGain=2\r\nSNReadout=3\r\nSNDarkCurrent=4\r\n");
    // StarStarSNFromObservatory is absent here, so the section's own numbers stay although the
    // observatory has others.
    TOVOptions own;
    own.LoadFromIni();
    EXPECT_EQ(own.Stars.SNGain, 2.0);
    EXPECT_EQ(own.Stars.SNReadout, 3.0);
    EXPECT_EQ(own.Stars.SNDarkCurrent, 4.0);

    WriteConfigFile(OptionsFileName,
                    observatory + "\r\n[StarOptions]\r\nSNGain=2\r\nStarSNFromObservatory=True\r\n");
    TOVOptions taken;
    taken.LoadFromIni();
    // The observatory's gain replaces the 2 that the star section gives explicitly, so the switch
    // wins over stored values and does not merely fill gaps.
    EXPECT_EQ(taken.Stars.SNGain, 1.25);
    EXPECT_EQ(taken.Stars.SNReadout, 7.5);
    EXPECT_EQ(taken.Stars.SNDarkCurrent, 0.02);
}

TEST_F(OptionsFile, OlderBinningSettingsAreConvertedOnFirstUse)
{
    WriteConfigFile(OptionsFileName,
                    "\r\n[CameraImageOptions]\r\nBinningIndex=0\r\nBinning2x2=True\r\nBinning3x3=True\r\n");
    TOVOptions options;
    options.LoadFromIni();
    // Loading leaves the older flags as they are. The first call of BinningFactor converts them:
    // with both flags set the 3x3 one wins, the index becomes 2 and BinningSet turns true.
    EXPECT_FALSE(options.CameraImage.BinningSet);
    EXPECT_EQ(options.CameraImage.BinningFactor(), 3);
    EXPECT_TRUE(options.CameraImage.BinningSet);
    options.CameraImage.Binning2x2 = false;
    options.CameraImage.Binning3x3 = false;
    // Once converted, the flags are no longer consulted, so clearing them does not bring the
    // factor back to 1.
    EXPECT_EQ(options.CameraImage.BinningFactor(), 3);
    ASSERT_TRUE(options.SaveToIni());
    EXPECT_NE(ReadBytes(OptionsFilePath()).find("\r\nBinningIndex=2\r\n"), std::string::npos);
}

TEST_F(OptionsFile, SectionsWithAnIndexAreTheirOwn)
{
    WriteConfigFile(OptionsFileName,
                    "\r\n[FocuserOptions]\r\nStep1=11\r\n\r\n[FocuserOptions2]\r\nStep1=22\r\n"
                    "\r\n[CatalogOptions2]\r\nMaxMag=12.5\r\n\r\n[PlateSolveOptions]\r\nFieldX=99\r\n");
    TOVOptions options;
    options.LoadFromIni();
    EXPECT_EQ(options.Focuser.Step1, 11);
    EXPECT_EQ(options.Focuser2.Step1, 22);
    // Still the default: the 12.5 in CatalogOptions2 belongs to the second layer only.
    EXPECT_EQ(options.Catalog1.MaxMag, 16.0);
    EXPECT_EQ(options.Catalog2.MaxMag, 12.5);
    // The plate-solving section is "PlateSolveOptions1".
    EXPECT_EQ(options.PlateSolve.FieldX, 15.0);
}

TEST_F(OptionsFile, StarDatabaseFileLivesInItsFolderUnlessGivenOne)
{
    TOVOptions options;
    EXPECT_EQ(options.StarDatabaseFile(), UserPath() + "/StarDatabase/StarDatabase.txt");
    // The folder must exist once the path has been asked for, so a caller can create the file
    // without further steps.
    EXPECT_TRUE(std::filesystem::is_directory(UserPath() + "/StarDatabase"));
    options.Stars.Database = "";
    EXPECT_EQ(options.StarDatabaseFile(), UserPath() + "/StarDatabase/StarDatabase.txt");
    options.Stars.Database = "Bright.txt";
    EXPECT_EQ(options.StarDatabaseFile(), UserPath() + "/StarDatabase/Bright.txt");
    // A name that brings its own folder is returned unchanged, while a bare name is placed in the
    // StarDatabase folder and an empty one stands for the default name.
    options.Stars.Database = "/data/stars/Bright.txt";
    EXPECT_EQ(options.StarDatabaseFile(), "/data/stars/Bright.txt");
}

TEST(TOVOptions, CatalogLayersGetTheirOwnLimits)
{
    const TOVOptions options;
    EXPECT_EQ(options.Catalog1.FormatID, 3);
    EXPECT_EQ(options.Catalog1.MaxMag, 16.0);
    EXPECT_EQ(options.Catalog1.MinMag, 0.0);
    EXPECT_EQ(options.Catalog2.FormatID, 0);
    EXPECT_EQ(options.Catalog2.MinMag, 6.0);
    EXPECT_EQ(options.Catalog2.MaxMag, 22.0);
}

TEST(TOVOptions, ResetGlobalOptionsGivesBackTheDefaultsInPlace)
{
    // Taken before the reset and read after it: a pointer held into GlobalOptions must stay valid
    // and show the default of 10, not the 99 set below.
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
