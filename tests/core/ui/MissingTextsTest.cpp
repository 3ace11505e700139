#include "ui/MissingTexts.h"

#include "base/options/TOVOptions.h"
#include "core/base/options/OptionsTestSupport.h"
#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ov {
namespace {

using platform::test::ReadBytes;
using platform::test::TTempFolder;
using TLines = std::vector<std::string>;

TEST(MissingTexts, CollectedOnlyWhileSwitchedOn)
{
    TMissingTexts missing;
    missing.Add("Before");
    missing.Enable();
    missing.Add("During");
    missing.Disable();
    missing.Add("After");
    EXPECT_EQ(missing.Texts(), TLines{"During"});
}

TEST(MissingTexts, EachTextOnceWhateverItsCase)
{
    TMissingTexts missing;
    missing.Enable();
    for (const char* text : {"Open file", "Close", "open FILE", "", "Close", "Stop", "OPEN FILE"})
        missing.Add(text);
    // First spelling kept, order of the first miss.
    EXPECT_EQ(missing.Texts(), (TLines{"Open file", "Close", "Stop"}));
}

TEST(MissingTexts, SaveWritesOneTextALineAndForgets)
{
    TTempFolder folder;
    const std::string file = folder / "missing.txt";
    TMissingTexts missing;
    missing.Enable();
    for (const char* text : {"Close", "Two\r\nlines", "Caf\xC3\xA9", "close", "Lone\nbreak"})
        missing.Add(text);
    ASSERT_TRUE(missing.Save(file));
    EXPECT_EQ(ReadBytes(file), "Close\r\nTwo^plines\r\nCaf\xC3\xA9\r\nLone^pbreak\r\n");
    EXPECT_TRUE(missing.Texts().empty());
    EXPECT_FALSE(missing.Enabled());
}

TEST(MissingTexts, NoMissNoFile)
{
    TTempFolder folder;
    TMissingTexts missing;
    missing.Enable();
    EXPECT_TRUE(missing.Save(folder / "missing.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.txt"));
    EXPECT_FALSE(missing.Enabled());
}

TEST(MissingTexts, FailedSaveKeepsTheTexts)
{
    TTempFolder folder;
    TMissingTexts missing;
    missing.Enable();
    missing.Add("Close");
    EXPECT_FALSE(missing.Save(folder / "no/such/folder/missing.txt"));
    EXPECT_EQ(missing.Texts(), TLines{"Close"});
    EXPECT_TRUE(missing.Save(folder / "missing.txt"));
    EXPECT_EQ(ReadBytes(folder / "missing.txt"), "Close\r\n");
}

TEST(MissingTexts, ProgramWritesIntoTheConfigurationFolder)
{
    TTempFolder config;
    test::TScopedEnv env("ORVETICA_CONFIG_DIR", config.Path());
    ResetGlobalOptions();
    GlobalMissingTexts.Reset();

    AddMissingText("Ignored");
    EnableMissingTexts();
    AddMissingText("Zoom");
    DisableMissingTexts();
    AddMissingText("Ignored too");
    EXPECT_TRUE(SaveMissingTexts());
    EXPECT_EQ(ReadBytes(config / "missing.txt"), "Zoom\r\n");

    GlobalMissingTexts.Reset();
    ResetGlobalOptions();
}

} // namespace
} // namespace ov
