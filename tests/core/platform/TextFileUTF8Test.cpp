#include "platform/TextFileUTF8.h"

#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace ov::platform {
namespace {

using testing::ReadBytes;
using testing::TTempFolder;
using Lines = std::vector<std::string>;

TEST(TextFileUTF8, LoadSplitsAtEveryKindOfLineBreak)
{
    struct Case
    {
        const char* bytes;
        Lines lines;
    };
    const Case cases[] = {
        {"", {}},
        {"\xEF\xBB\xBF", {}},
        {"\xEF\xBB\xBF"
         "a\r\nb\r\n",
         {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}}, // LF then CR: two breaks
        {"\r\n", {""}},
        {"x\r\n\r\n", {"x", ""}},
        {"Citt\xC3\xA0\r\n", {"Citt\xC3\xA0"}},
        {"a\xEF\xBB\xBF"
         "b",
         {"a\xEF\xBB\xBF"
          "b"}}, // a mark inside the text is text
    };
    TTempFolder folder;
    for (const Case& c : cases) {
        const std::string file = folder.Write("in.txt", c.bytes);
        const std::optional<Lines> got = LoadStringListUTF8(file);
        ASSERT_TRUE(got.has_value()) << c.bytes;
        EXPECT_EQ(*got, c.lines) << c.bytes;
    }
}

TEST(TextFileUTF8, LoadFailsWithoutAReadableFile)
{
    TTempFolder folder;
    EXPECT_FALSE(LoadStringListUTF8(folder / "missing.txt").has_value());
    EXPECT_FALSE(LoadStringListUTF8(folder.Path()).has_value());
    EXPECT_FALSE(LoadStringListUTF8("").has_value());
}

TEST(TextFileUTF8, SaveWritesMarkAndCrLfAfterEveryLine)
{
    TTempFolder folder;
    const std::string file = folder / "out.txt";
    ASSERT_TRUE(SaveStringListUTF8(file, {"a", "", "Citt\xC3\xA0"}));
    EXPECT_EQ(ReadBytes(file), "\xEF\xBB\xBF"
                               "a\r\n\r\nCitt\xC3\xA0\r\n");
    ASSERT_TRUE(SaveStringListUTF8(file, {}));
    EXPECT_EQ(ReadBytes(file), "\xEF\xBB\xBF");
}

TEST(TextFileUTF8, SavedLinesLoadBack)
{
    TTempFolder folder;
    const std::string file = folder / "round.txt";
    const Lines lines{"{ANNOTATE 1 2 3}", "", "  blanks kept  ", "\xE2\x98\x85 star"};
    ASSERT_TRUE(SaveStringListUTF8(file, lines));
    EXPECT_EQ(LoadStringListUTF8(file), lines);
}

TEST(TextFileUTF8, SaveReplacesAndKeepsPermissions)
{
    TTempFolder folder;
    const std::string file = folder.Write("keep.txt", "old text that is longer than the new one");
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(SaveStringListUTF8(file, {"new"}));
    EXPECT_EQ(ReadBytes(file), "\xEF\xBB\xBFnew\r\n");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Only the file itself is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST(TextFileUTF8, FailedSaveLeavesNothingBehind)
{
    TTempFolder folder;
    EXPECT_FALSE(SaveStringListUTF8(folder / "missing/out.txt", {"a"}));
    EXPECT_FALSE(SaveStringListUTF8("", {"a"}));
    EXPECT_FALSE(SaveStringListUTF8(folder.Path() + "/", {"a"}));
    // A folder cannot be replaced by a file: the write succeeds, the rename fails.
    std::filesystem::create_directory(folder / "taken");
    EXPECT_FALSE(SaveStringListUTF8(folder / "taken", {"a"}));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "taken"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

} // namespace
} // namespace ov::platform
