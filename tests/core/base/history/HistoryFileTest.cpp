/*
 * Sends history lists through real files in a temporary folder. Saving is compared byte for byte,
 * then loading is tried on the saved file, on files with other encodings and line ends, on badly
 * damaged content, and on files that cannot be used. Damaged lines are dropped one by one while
 * the rest still load, but a file refused as a whole leaves the list unchanged.
 */
#include "base/history/HistoryFile.h"

#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

using namespace ov;
using ov::platform::test::ReadBytes;
using ov::platform::test::TTempFolder;

TEST(HistoryFile, SavedAsUtf8WithMarkAndCrLf)
{
    TTempFolder folder;
    THistoryList list;
    list.AddFilterParams(18, true, std::array<double, 1>{1.5}, 0);
    list.AddEvent(8, false, "abc");
    const std::string name = folder / "m42.his";
    ASSERT_TRUE(SaveHistoryFile(list, name));
    // The code starts at column 68, counted from zero: the first body has 17 characters and gets
    // 51 blanks, the second has 12 and gets 56.
    EXPECT_EQ(ReadBytes(name), "\xEF\xBB\xBF# Orvetica 8 Processing history\r\n#\r\n"
                               "Gauss: 1.5 [Mask]" +
                                   std::string(51, ' ') + "A018\r\nScript \"abc\"" + std::string(56, ' ') +
                                   "A908\r\n");

    THistoryList back;
    ASSERT_TRUE(LoadHistoryFile(back, name));
    // The two header lines start with "#" and so do not count as entries.
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.GetItem(0)->FilterKind, 18);
    EXPECT_EQ(back.GetItem(0)->Params[0], 1.5);
    EXPECT_TRUE(back.GetItem(0)->Masked);
    EXPECT_EQ(back.GetItem(1)->Kind, 8);
    EXPECT_EQ(back.GetItem(1)->Text, "abc");
}

TEST(HistoryFile, ReadsFilesOfOtherShapes)
{
    TTempFolder folder;
    // No byte-order mark, LF line ends, a Latin-1 byte in a text.
    const std::string name = folder.Write("plain.his", "# header\n"
                                                       "Script \"caf\xE9\"                                  "
                                                       "                      A908\n"
                                                       "Gauss: 2                                          "
                                                       "                  A018");
    THistoryList list;
    ASSERT_TRUE(LoadHistoryFile(list, name));
    // The last line has no line end and must still be read.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(0)->Text, "café");
    EXPECT_EQ(list.GetItem(1)->Params[0], 2);
}

TEST(HistoryFile, HostileFileLoadsWhatItCan)
{
    TTempFolder folder;
    std::string content = "\xEF\xBB\xBF";
    content += std::string(300000, 'z') + "\r\n";
    // The length is passed because the data starts with NUL bytes; built from the bare literal,
    // the string would be empty.
    content += std::string("\0\0\0A018\r\n", 10);
    content += "\"\"\"\"\"\"\"\"\r";
    content += "Gauss: 1e999999 -- 3 [Mask] [Mask A018\r\n";
    content += "Script \"unterminated" + std::string(200000, ':') + "A908\n";
    content += "A018\r\n\r\n\r\n";
    const std::string name = folder.Write("hostile.his", content);
    THistoryList list;
    ASSERT_TRUE(LoadHistoryFile(list, name));
    // Entries come from the NUL line, the Gauss line and the Script line. The long run of z has no
    // code at its end, and a bare A018 has nothing in front of its code.
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(0)->FilterKind, 18);
    EXPECT_EQ(list.GetItem(1)->FilterKind, 18);
    EXPECT_TRUE(list.GetItem(1)->Masked);
    // The number splits at its letter, so 1e999999 arrives as 1 and 999999.
    EXPECT_EQ(list.GetItem(1)->Params[0], 1);
    EXPECT_EQ(list.GetItem(1)->Params[1], 999999);
    EXPECT_EQ(list.GetItem(2)->Kind, 8);
    // "unterminated" has 12 letters and 200000 colons follow; with no closing quote the text loses
    // its last character.
    EXPECT_EQ(list.GetItem(2)->Text.size(), 12 + 200000 - 1);
}

TEST(HistoryFile, UnreadableOrOversizedFileLeavesTheList)
{
    TTempFolder folder;
    THistoryList list;
    list.AddEvent(8, false, "kept");
    EXPECT_FALSE(LoadHistoryFile(list, folder / "missing.his"));
    EXPECT_FALSE(LoadHistoryFile(list, folder.Path()));
    const std::string huge = folder.Write("huge.his", "Gauss: 1 A018\r\n");
    // The file grows to one byte past the limit while its first line stays a valid entry, so an
    // unchanged list shows that nothing was taken from it.
    std::filesystem::resize_file(huge, kHistoryFileMaxBytes + 1);
    EXPECT_FALSE(LoadHistoryFile(list, huge));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0)->Text, "kept");

    EXPECT_FALSE(SaveHistoryFile(list, folder / "no such folder/h.his"));
}
