/*
 * Tests the text files that hold preprocessing lists. TILPFile finds the sections of an image
 * list, TPPRecent keeps named sets of recently used lists, and the filter list functions save,
 * load and parse operation rows. TPPRecent and the filter rows are changed in memory and then
 * written out, and both leave the file alone when its content would not change. The tests compare
 * exact bytes, since line ends and field order are part of the formats, and they use temporary
 * folders.
 */
#include "base/history/HistoryCodes.h"
#include "core/platform/TempFolder.h"
#include "preprocessing/FilterList.h"
#include "preprocessing/TILPFile.h"
#include "preprocessing/TPPRecent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ov {
namespace {

using platform::test::ReadBytes;
using platform::test::TTempFolder;
using Lines = std::vector<std::string>;

// The fields first and count are the expected results: the index in Lines of the section's first
// file, and how many files follow. Both are 0 when the section does not exist.
struct SectionCase
{
    const char* name;
    Lines lines;
    int32_t kind;
    int32_t lightIndex;
    int32_t first;
    int32_t count;
};

TEST(TILPFileTest, Sections)
{
    const Lines plain{"#ILP list", "a.fit", "b.fit", "#darkframe", "d.fit"};
    const Lines filters{"#ILP", "#filter R", "r1.fit", "r2.fit", "#filter G", "g1.fit", "#Bias ", "b.fit"};
    const SectionCase cases[] = {
        {"leading lights", plain, TILPFile::kLights, 0, 1, 2},
        {"dark section", plain, TILPFile::kDarkFrames, 0, 4, 1},
        {"no flats", plain, TILPFile::kFlatFields, 0, 0, 0},
        {"first filter", filters, TILPFile::kLights, 0, 2, 2},
        {"second filter", filters, TILPFile::kLights, 1, 5, 1},
        {"no third filter", filters, TILPFile::kLights, 2, 0, 0},
        {"names trimmed and lower-cased", filters, TILPFile::kBias, 0, 7, 1},
        {"section at the end", {"#ILP", "a.fit", "#flatfield"}, TILPFile::kFlatFields, 0, 3, 0},
        {"light section", {"#ILP", "#darkframe", "d.fit", "#light", "l1", "l2"}, TILPFile::kLights, 0, 4, 2},
        {"one line", {"#ILP"}, TILPFile::kLights, 0, 0, 0},
        {"not an image list", {"#ILX", "a.fit"}, TILPFile::kLights, 0, 0, 0},
        {"unknown kind", plain, 7, 0, 0, 0},
    };
    for (const SectionCase& c : cases) {
        TILPFile ilp;
        ilp.Lines = c.lines;
        // Starting at -1 shows that GetSection writes both results even when it finds nothing.
        int32_t first = -1;
        int32_t count = -1;
        ilp.GetSection(c.kind, c.lightIndex, first, count);
        EXPECT_EQ(first, c.first) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
    }
}

TEST(TILPFileTest, FilterSectionsAndLoading)
{
    TTempFolder folder;
    TILPFile ilp;
    EXPECT_TRUE(
        ilp.LoadFromFile(folder.Write("n.ilp", "#ILP\r\n#filter R\r\nr.fit\r\n#Filter G\r\ng.fit\r\n")));
    // The names are returned with their case kept, although "#Filter" and "#filter" are both
    // recognised.
    EXPECT_EQ(ilp.GetFilterSections(), (Lines{"filter R", "Filter G"}));
    EXPECT_TRUE(ilp.LoadFromFile(folder.Write("one.ilp", "#ILP\n#filter R\nr.fit\n")));
    // One filter alone is not reported as a choice; the list is empty until there are two.
    EXPECT_TRUE(ilp.GetFilterSections().empty());
    EXPECT_FALSE(ilp.LoadFromFile(folder / "missing.ilp"));
    // A failed load clears the lines, so the previous list cannot be mistaken for the missing
    // file's content.
    EXPECT_TRUE(ilp.Lines.empty());
}

// A store with Sets sets of the six lists, named set0, set1, ...
TPPRecent StoreWithSets(int32_t sets)
{
    // Each set gets six lists of one file each, which makes 12 lines per set.
    TPPRecent recent;
    for (int32_t s = 0; s < sets; ++s)
        for (int32_t tag = 10; tag <= 15; ++tag)
            recent.StoreList("set" + std::to_string(s), tag, {"/f/" + std::to_string(tag) + ".fit"});
    return recent;
}

TEST(TPPRecentTest, StoreRestoreAndReplace)
{
    TTempFolder folder;
    const std::string file = folder / "OVPreRecent.ini";
    TPPRecent recent;
    recent.StoreList("M42", 10, {"/a/1.fit", "/a/2.fit"});
    recent.StoreList("M42", 11, {"/a/d.fit"});
    // Tags below 10 are outside the six lists and are dropped without a trace.
    recent.StoreList("M42", 9, {"/ignored.fit"});
    recent.StoreList("M42", 10, {"/b/3.fit"});
    // Replacing a list does not remove the old lines. The old header becomes "***" and the new
    // block goes to the end, so later blocks are newer.
    EXPECT_EQ(recent.Lines,
              (Lines{"***", "/a/1.fit", "/a/2.fit", "*11M42", "/a/d.fit", "*10M42", "/b/3.fit"}));
    Lines entries{"kept"};
    recent.RestoreList("M42", 10, entries);
    // RestoreList appends, so callers that want only the stored entries must clear the vector
    // first.
    EXPECT_EQ(entries, (Lines{"kept", "/b/3.fit"}));

    ASSERT_TRUE(recent.SaveToFile(file));
    // Saving drops the block marked "***" together with its files and ends the lines with CR LF.
    EXPECT_EQ(ReadBytes(file), "*11M42\r\n/a/d.fit\r\n*10M42\r\n/b/3.fit\r\n");

    TPPRecent loaded;
    loaded.LoadFromFile(file);
    entries.clear();
    loaded.RestoreList("M42", 11, entries);
    EXPECT_EQ(entries, (Lines{"/a/d.fit"}));
    entries.clear();
    loaded.RestoreList("M31", 11, entries);
    EXPECT_TRUE(entries.empty());
}

TEST(TPPRecentTest, SaveKeepsNinetySetsAndWritesOnlyChanges)
{
    TTempFolder folder;
    const std::string file = folder / "OVPreRecent.ini";
    // 16 sets of six lists are 96 headers, six more than a saved file keeps.
    TPPRecent recent = StoreWithSets(16);
    ASSERT_TRUE(recent.SaveToFile(file));
    TPPRecent loaded;
    loaded.LoadFromFile(file);
    int32_t headers = 0;
    for (const std::string& line : loaded.Lines)
        if (line.starts_with("*")) ++headers;
    EXPECT_EQ(headers, 90);
    // The first six headers (all of set0) went.
    EXPECT_EQ(loaded.Lines.front(), "*10set1");
    // 90 headers with one file line each.
    EXPECT_EQ(loaded.Lines.size(), 180u);

    // An unchanged store leaves the file alone.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    // Setting the time back an hour makes a rewrite visible even where file times are coarse.
    std::filesystem::last_write_time(file, old);
    ASSERT_TRUE(loaded.SaveToFile(file));
    EXPECT_EQ(std::filesystem::last_write_time(file), old);
}

TEST(TPPRecentTest, LoadRefusesOtherFiles)
{
    TTempFolder folder;
    TPPRecent recent;
    // The first line decides: it is blank here, so the whole file is refused although a valid
    // block follows.
    recent.LoadFromFile(folder.Write("a.ini", "\r\n*10x\r\n/a.fit\r\n"));
    EXPECT_TRUE(recent.Lines.empty());
    recent.LoadFromFile(folder.Write("b.ini", "[Section]\r\n"));
    EXPECT_TRUE(recent.Lines.empty());
    recent.LoadFromFile(folder / "missing.ini");
    EXPECT_TRUE(recent.Lines.empty());
}

TEST(TPPRecentTest, NamesNewestFirst)
{
    TPPRecent recent;
    recent.Lines = {"*10M42", "/a", "*11M42", "/d", "***", "/x", "*10Jupiter", "/j", "*1", "*10"};
    Lines names{"stale"};
    recent.GetNames(names, "<new>");
    // The names are collected from the end backwards, and M42 appears once despite its two lists.
    // The replaced block and the headers "*1" and "*10" give no name. Old content of the vector is
    // cleared and the given text comes first.
    EXPECT_EQ(names, (Lines{"<new>", "Jupiter", "M42"}));
}

TEST(TPPRecentTest, DescribeList)
{
    struct Case
    {
        int32_t files;
        int32_t extra;
        const char* first;
        const char* last;
        const char* caption;
    };
    // The last name is shortened to the part that differs, but a number stays whole: img101 and
    // img112 share "img1", yet the caption ends in 112. A single name of 19 characters is kept,
    // while one of 20 is cut to 17 plus two dots. Extra operations follow a plus sign, and without
    // files the caption is empty or NoName.
    const Case cases[] = {
        {0, 0, "a.fit", "b.fit", ""},
        {12, 0, "M42_01.fit", "M42_12.fit", "M42_01-12[12]"},
        {3, 2, "/n/img101.fit", "/n/img112.fit", "img101-112[3+2]"},
        {2, 0, "dark.fit", "flat_long.fit", "dark-flat_long[2]"},
        {2, 0, "a_very_long_name_001.fit", "a_very_long_name_002.fit", "a_very_long_name..[2]"},
        {1, 0, "Jupiter.ser", "", "Jupiter[1]"},
        {1, 0, "abcdefghijklmnopqrst.fit", "", "abcdefghijklmnopq..[1]"},
        {1, 0, "abcdefghijklmnopqrs.fit", "", "abcdefghijklmnopqrs[1]"},
        {0, 4, "", "", "NoName[0+4]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TPPRecent::DescribeList(c.files, c.extra, c.first, c.last), c.caption) << c.first;
}

TEST(FilterListTest, SaveAndLoadByteExact)
{
    TTempFolder folder;
    const std::string file = folder / "OVPreOpera90.ini";
    std::vector<TFilterListRow> rows{{"Gauss", "1.5", false, 3}, {"Noise", "2", true, 90}};
    ASSERT_TRUE(SaveFilterList(rows, file));
    // A line holds code, value and After as 0 or 1. The caption is not stored; loading takes it
    // from FilterKindName.
    EXPECT_EQ(ReadBytes(file), "Filter=3|1.5|0\r\nFilter=90|2|1\r\n");

    // The old row must be gone after the load: a file that can be read replaces the rows instead
    // of adding to them.
    std::vector<TFilterListRow> loaded{{"old", "", false, 1}};
    LoadFilterList(loaded, file);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].Code, 3);
    EXPECT_EQ(loaded[0].Value, "1.5");
    EXPECT_FALSE(loaded[0].After);
    EXPECT_EQ(loaded[1].Caption, FilterKindName(90));
    EXPECT_TRUE(loaded[1].After);
    EXPECT_EQ(FilterListItemText(loaded[1]), "90|2|1");

    Lines log;
    FilterListLogLines(loaded, log);
    EXPECT_EQ(log[1], " " + FilterKindName(90) + ": 2 After");

    // A missing file leaves the rows as they were.
    LoadFilterList(loaded, folder / "missing.ini");
    EXPECT_EQ(loaded.size(), 2u);
}

TEST(FilterListTest, EmptyListIsWrittenOnceOverAMissingFile)
{
    TTempFolder folder;
    const std::string file = folder / "ops.ini";
    // An empty list equals the content of a missing file, yet the file must still be created.
    ASSERT_TRUE(SaveFilterList({}, file));
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(ReadBytes(file), "");
    std::filesystem::remove(file);
    folder.Write("ops.ini", "Filter=3|1|0\r\n");
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(file, old);
    ASSERT_TRUE(SaveFilterList({{"Gauss", "1", false, 3}}, file));
    // The caption is not part of the file, so this row gives the same text as the stored line and
    // nothing is written.
    EXPECT_EQ(std::filesystem::last_write_time(file), old);
}

TEST(FilterListTest, ParseTakesOnlyWellFormedPreprocessingLines)
{
    struct Case
    {
        const char* text;
        bool added;
    };
    // A line needs exactly three fields. The code may have blanks around it and the value may be
    // empty, but the last field must be exactly 0 or 1, so "01" fails. Codes 6, 108 and -1 are
    // numbers but not offered operations.
    const Case cases[] = {
        {"3|1.5|0", true},  {" 7 |x|1", true},  {"91||0", true},   {"6|1|0", false},
        {"abc|1|0", false}, {"3|1|2", false},   {"3|1", false},    {"3|1|0|9", false},
        {"3|1|01", false},  {"108|1|0", false}, {"-1|1|0", false}, {"", false},
    };
    for (const Case& c : cases) {
        std::vector<TFilterListRow> rows;
        // A refused line adds no row, and there is no return value, so the row count is what tells
        // the two outcomes apart.
        ParseFilterListItem(c.text, rows);
        EXPECT_EQ(rows.size(), c.added ? 1u : 0u) << c.text;
    }
}

} // namespace
} // namespace ov
