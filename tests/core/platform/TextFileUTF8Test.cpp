#include "platform/TextFileUTF8.h"

#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace ov::platform {
namespace {

using test::ReadBytes;
using test::TTempFolder;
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

TEST(TextFileUTF8, LoadTakesBytesThatAreNotUtf8AsLatin1)
{
    TTempFolder folder;
    // A file saved in an 8-bit code page: à and the degree sign.
    const std::string file = folder.Write("latin1.txt", "Citt\xE0\r\n12\xB0"
                                                        "5\r\n");
    EXPECT_EQ(LoadStringListUTF8(file), (Lines{"Citt\xC3\xA0", "12\xC2\xB0"
                                                               "5"}));
    // After a UTF-8 mark the same rule holds for a stray byte.
    const std::string marked = folder.Write("marked.txt", "\xEF\xBB\xBF\xC3\xA0\xE0");
    EXPECT_EQ(LoadStringListUTF8(marked), (Lines{"\xC3\xA0\xC3\xA0"}));
}

TEST(TextFileUTF8, LoadHonoursUtf16ByteOrderMarks)
{
    TTempFolder folder;
    const std::string little = folder.Write("le.txt", std::string("\xFF\xFE"
                                                                  "a\0\r\0\n\0\xE9\0\xAC\x20",
                                                                  12));
    EXPECT_EQ(LoadStringListUTF8(little), (Lines{"a", "\xC3\xA9\xE2\x82\xAC"}));
    const std::string big = folder.Write("be.txt", std::string("\xFE\xFF\0a\0\n\0b", 8));
    EXPECT_EQ(LoadStringListUTF8(big), (Lines{"a", "b"}));
}

// UTF-32 is no encoding of the program's text files: its little-endian mark
// begins like UTF-16's, and read as UTF-16 or as bytes its text would come
// out with a NUL after every character.
TEST(TextFileUTF8, LoadRefusesUtf32ByteOrderMarks)
{
    TTempFolder folder;
    const std::string little = folder.Write("utf32-bom.txt", std::string("\xFF\xFE\0\0"
                                                                         "a\0\0\0\n\0\0\0b\0\0\0",
                                                                         16));
    EXPECT_FALSE(LoadStringListUTF8(little).has_value());
    const std::string big =
        folder.Write("utf32be-bom.txt", std::string("\0\0\xFE\xFF\0\0\0a\0\0\0\n\0\0\0b", 16));
    EXPECT_FALSE(LoadStringListUTF8(big).has_value());
    // A UTF-16 text whose first character is not NUL stays UTF-16.
    const std::string utf16 = folder.Write("le.txt", std::string("\xFF\xFE"
                                                                 "a\0\0\x01",
                                                                 6));
    EXPECT_EQ(LoadStringListUTF8(utf16), (Lines{"a\xC4\x80"}));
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
    ASSERT_TRUE(SaveStringListUTF8(file, {"a", "Citt\xC3\xA0"}, false));
    EXPECT_EQ(ReadBytes(file), "a\r\nCitt\xC3\xA0\r\n");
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
