/*
 * Checks the path of option objects through an INI text: a class's field table drives both writing
 * and reading, and the text travels as a list of lines. Writing appends a section to that list;
 * reading finds the section by class name and index, then looks for keys up to the next section.
 * Values that are missing or unreadable leave their field as it was, so the tests compare with
 * defaults or with values set beforehand. The last tests load such lists from disk and save them,
 * where a file whose lines are already the same is not written again.
 */
#include "base/options/OptionsIni.h"
#include "base/options/TFileOptions.h"
#include "base/options/TImageOptions.h"

#include "core/base/options/OptionsTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

// An options class of the tests' own, made the way every options class is: a
// field list and one line in its .cpp. It has the kinds and names the
// program's classes lack (the three-valued enumeration, a field kept out of
// the file).
#define OV_PROBE_OPTIONS_FIELDS(FIELD)                                                                       \
    FIELD(int32_t, Count, -5)                                                                                \
    FIELD(double, Ratio, 0.8)                                                                                \
    FIELD(double, Level, 65535.0)                                                                            \
    FIELD(double, Big, 1e9)                                                                                  \
    FIELD(bool, Flag, true)                                                                                  \
    FIELD(ov::TMinorPlanetName, PlanetName, ov::TMinorPlanetName::mpnName)                                   \
    FIELD(std::string, Note, "Z\xC3\xBCrich")                                                                \
    FIELD(std::string, Scratch_, "kept out")

namespace ov {
namespace {

// The field list expands twice, here into members with their defaults and below into the table
// behind Fields(), so members and table cannot drift apart.
class TProbeOptions
{
public:
    static constexpr std::string_view ClassName = "TProbeOptions";
    OV_PROBE_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)
    static std::span<const TOptionsField<TProbeOptions>> Fields();
};

OV_DEFINE_OPTIONS_FIELDS(TProbeOptions, OV_PROBE_OPTIONS_FIELDS)

using test::AgeFile;
using test::ReadBytes;
using test::TLines;
using test::TTempFolder;

TEST(OptionsIni, FieldTableFollowsTheFieldList)
{
    const auto fields = TProbeOptions::Fields();
    // Has to stop the test on a mismatch, because the loop indexes the expected array by the size
    // of the table.
    ASSERT_EQ(fields.size(), 8u);
    const std::pair<std::string_view, TOptionKind> expected[] = {
        {"Count", TOptionKind::Integer}, {"Ratio", TOptionKind::Double},
        {"Level", TOptionKind::Double},  {"Big", TOptionKind::Double},
        {"Flag", TOptionKind::Boolean},  {"PlanetName", TOptionKind::Enumeration},
        {"Note", TOptionKind::Text},     {"Scratch_", TOptionKind::Text},
    };
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].Name, expected[i].first);
        EXPECT_EQ(fields[i].Kind, expected[i].second) << fields[i].Name;
    }
    // The names of an enumeration's values travel with its table entry; an integer field has none.
    EXPECT_EQ(fields[5].Names.size(), 3u);
    EXPECT_TRUE(fields[0].Names.empty());
}

TEST(OptionsIni, SectionNamesDropTheTAndAddAnIndexAboveZero)
{
    EXPECT_EQ(OptionsSectionName("TFileOptions", 0), "[FileOptions]");
    EXPECT_EQ(OptionsSectionName("TPlateSolveOptions", 1), "[PlateSolveOptions1]");
    EXPECT_EQ(OptionsSectionName("TFocuserOptions", 2), "[FocuserOptions2]");
    EXPECT_EQ(OptionsSectionName("TSwitchOptions", 12), "[SwitchOptions12]");
    // This overload takes the class name from the object, so an object and its name lead to the
    // same section.
    EXPECT_EQ(OptionsSectionName(TProbeOptions(), 0), "[ProbeOptions]");
}

TEST(OptionsIni, FindKeyInSectionSkipsShortLinesAndStopsAtTheNextSection)
{
    const TLines lines = {
        "[FileOptions]", // 0
        "",              // 1
        "[",             // 2: too short to end the search
        "[]",            // 3: too short as well
        "DimXY=1",       // 4: begins with DimX, but not DimX=
        "dimx=2",        // 5: keys compare with case
        "DimX=3",        // 6
        "DimX=4",        // 7: a second line of the same key
        "A=",            // 8: two characters: skipped
        "[DslrOptions]", // 9
        "DimY=5",        // 10
    };
    struct Case
    {
        const char* key;
        int32_t start;
        int32_t found;
    };
    // Starting at 7 passes over the first DimX and finds the second. Starting at 8 meets a short
    // line and then the next section. A start outside the list finds nothing.
    const Case cases[] = {
        {"DimX", 1, 6},  {"DimX", 7, 7},   {"DimX", 8, -1}, {"DimXY", 1, 4},  {"dimx", 1, 5},
        {"DimY", 1, -1}, {"DimY", 10, 10}, {"A", 0, -1},    {"DimX", -3, -1}, {"DimX", 99, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindKeyInSection(c.key, lines, c.start), c.found) << c.key << " from " << c.start;
    // Searching from the section line itself ends at once (so does a negative start).
    EXPECT_EQ(FindKeyInSection("DimX", lines, 0), -1);
    // Two characters, however many bytes they take, are too short to end it.
    EXPECT_EQ(FindKeyInSection("DimX", {"[FileOptions]", "[\xC3\xA9", "DimX=1"}, 1), 2);
}

TEST(OptionsIni, WriteGivesTheSectionAndOneLinePerStoredField)
{
    TProbeOptions probe;
    // The existing line shows that writing appends and does not clear the list first.
    TLines lines = {"kept"};
    IniWriteObjectFields(lines, probe, 0);
    IniWriteObjectFields(lines, probe, 2);
    // An empty line precedes each section, and fields follow in the order of the field list.
    // Scratch_ is missing because its name ends in an underscore, which keeps a field out of the
    // file.
    const TLines expected = {
        "kept",
        "",
        "[ProbeOptions]",
        "Count=-5",
        "Ratio=0.8",
        "Level=65535",
        "Big=1000000000",
        "Flag=True",
        "PlanetName=mpnName",
        "Note=Z\xC3\xBCrich",
        "",
        "[ProbeOptions2]",
        "Count=-5",
        "Ratio=0.8",
        "Level=65535",
        "Big=1000000000",
        "Flag=True",
        "PlanetName=mpnName",
        "Note=Z\xC3\xBCrich",
    };
    EXPECT_EQ(lines, expected);
}

TEST(OptionsIni, ReadFindsTheSectionWithoutRegardToCaseAndKeysWithCase)
{
    TFileOptions files;
    // The section is found despite its lower case, but the key autozoom does not match Autozoom,
    // so that field keeps its default.
    IniReadObjectFields({"[fileoptions]", "JpegCompress=3", "autozoom=False"}, files, 0);
    EXPECT_EQ(files.JpegCompress, 3);
    EXPECT_TRUE(files.Autozoom);

    // The whole line counts: blanks around the section line hide it.
    TFileOptions blanks;
    IniReadObjectFields({" [FileOptions]", "JpegCompress=3"}, blanks, 0);
    IniReadObjectFields({"[FileOptions] ", "JpegCompress=4"}, blanks, 0);
    EXPECT_EQ(blanks.JpegCompress, 10);
}

TEST(OptionsIni, EmptyValuesSetOnlyTextFields)
{
    TFileOptions files;
    // Starts with a text so that the empty value is seen to replace it, whereas numbers, flags and
    // enumerations ignore an empty value.
    files.LastOpenDir = "/data/";
    IniReadObjectFields({"[FileOptions]", "LastOpenDir=", "JpegCompress=", "FITSTimeOffset=", "Autozoom="},
                        files, 0);
    EXPECT_EQ(files.LastOpenDir, "");
    EXPECT_EQ(files.JpegCompress, 10);
    EXPECT_EQ(files.FITSTimeOffset, 0.0);
    EXPECT_TRUE(files.Autozoom);

    TImageOptions image;
    // Set to something other than the default, so leaving the field alone can be told from
    // resetting it.
    image.OutSideMode = TOutsideMode::omBackground;
    IniReadObjectFields({"[ImageOptions]", "OutSideMode="}, image, 0);
    EXPECT_EQ(image.OutSideMode, TOutsideMode::omBackground);
}

TEST(OptionsIni, UnreadableValuesLeaveTheirFieldAndTheRestIsRead)
{
    TFileOptions files;
    // Two bad values stand before a good one to show that reading goes on after a failure.
    IniReadObjectFields({"[FileOptions]", "RowOrderFITS=Yes", "JpegCompress=ten", "ThumbnailX=7"}, files, 0);
    EXPECT_TRUE(files.RowOrderFITS);
    EXPECT_EQ(files.JpegCompress, 10);
    EXPECT_EQ(files.ThumbnailX, 7);
    IniReadObjectFields({"[FileOptions]", "RowOrderFITS=FALSE"}, files, 0);
    EXPECT_FALSE(files.RowOrderFITS);

    TImageOptions image;
    // The comma leaves GridX at its default of 2.0, while 1.5E1 is read as 15.
    IniReadObjectFields({"[ImageOptions]", "GridX=1,5", "GridY=1.5E1", "OutSideMode=omSomething"}, image, 0);
    EXPECT_EQ(image.GridX, 2.0);
    EXPECT_EQ(image.GridY, 15.0);
    EXPECT_EQ(image.OutSideMode, TOutsideMode::omConstant);
    IniReadObjectFields({"[ImageOptions]", "OutSideMode=OMBACKGROUND"}, image, 0);
    EXPECT_EQ(image.OutSideMode, TOutsideMode::omBackground);

    // Texts a number parser takes for a value no real field can mean.
    for (const char* text : {"nan", "NaN", "inf", "-inf", "Infinity", "1e999", "-1e400"}) {
        SCOPED_TRACE(text);
        TImageOptions grid;
        // Neither starting value is the default, so the check fails if a refused text is stored
        // and also if it resets the field.
        grid.GridX = 3.5;
        TFileOptions offset;
        offset.FITSTimeOffset = -2.0;
        IniReadObjectFields({"[ImageOptions]", std::string("GridX=") + text}, grid, 0);
        IniReadObjectFields({"[FileOptions]", std::string("FITSTimeOffset=") + text}, offset, 0);
        EXPECT_EQ(grid.GridX, 3.5);
        EXPECT_EQ(offset.FITSTimeOffset, -2.0);
    }
}

TEST(OptionsIni, KeysBelongToTheSectionTheyStandIn)
{
    TFileOptions files;
    // Both thumbnail sizes must stay at their default of 4: one key stands above the section, the
    // other below the next section line and again in a repeated section.
    IniReadObjectFields(
        {
            "ThumbnailY=1", // before the section
            "[FileOptions]",
            "[",            // not the end of the section
            "OpenDir=/a=b", // the value is what follows the first "="
            "JpegCompress=20",
            "JpegCompress=30", // the first line of a key wins
            "Unknown=1",       // no such field: ignored
            "[DslrOptions]",
            "ThumbnailX=9", // belongs to the next section
            "[FileOptions]",
            "ThumbnailX=8", // a second section of the same name is not read
        },
        files, 0);
    EXPECT_EQ(files.OpenDir, "/a=b");
    EXPECT_EQ(files.JpegCompress, 20);
    EXPECT_EQ(files.ThumbnailX, 4);
    EXPECT_EQ(files.ThumbnailY, 4);
}

TEST(OptionsIni, ReadTakesTheSectionOfItsIndexAndLeavesAMissingOneAlone)
{
    // Index 1 has no section here although 0 and 2 do. Asking for it must leave the object alone
    // and not fall back on a neighbour.
    const TLines lines = {"[ProbeOptions]", "Count=1", "", "[ProbeOptions2]", "Count=2", "Scratch_=read"};
    TProbeOptions second;
    IniReadObjectFields(lines, second, 2);
    EXPECT_EQ(second.Count, 2);
    EXPECT_EQ(second.Scratch_, "read"); // kept out of the file, but read like any field
    TProbeOptions missing;
    IniReadObjectFields(lines, missing, 1);
    EXPECT_EQ(missing.Count, -5);
    IniReadObjectFields({}, missing, 0);
    EXPECT_EQ(missing.Count, -5);
}

TEST(OptionsIni, WrittenFieldsReadBack)
{
    TProbeOptions written;
    // The values differ from the defaults, so a field that was never read back would show. They
    // also sit at limits: the lowest integer, a tiny number that needs an exponent, and a whole
    // number of exactly 15 digits.
    written.Count = -2147483647 - 1;
    written.Ratio = 0.1 + 0.2;
    written.Level = -1.25e-300;
    written.Big = 123456789012345.0;
    written.Flag = false;
    written.PlanetName = TMinorPlanetName::mpnCodeName;
    // An empty text must be written as a key without a value and read back as empty, or the
    // default note would reappear.
    written.Note = "";
    TLines lines;
    IniWriteObjectFields(lines, written, 0);
    TProbeOptions read;
    IniReadObjectFields(lines, read, 0);
    EXPECT_EQ(read.Count, written.Count);
    // The one value that changes on the way: 0.1 + 0.2 is written as 0.3, and that is what comes
    // back.
    EXPECT_EQ(read.Ratio, 0.3); // 15 significant digits
    EXPECT_EQ(read.Level, written.Level);
    EXPECT_EQ(read.Big, written.Big);
    EXPECT_EQ(read.Flag, written.Flag);
    EXPECT_EQ(read.PlanetName, written.PlanetName);
    EXPECT_EQ(read.Note, "");
}

TEST(OptionsIni, SameStringListsComparesLinesWithCase)
{
    EXPECT_TRUE(SameStringLists({}, {}));
    EXPECT_TRUE(SameStringLists({"a", ""}, {"a", ""}));
    EXPECT_FALSE(SameStringLists({"a"}, {"A"}));
    // A trailing empty line counts as a difference, so adding one is enough for a file to be
    // written again.
    EXPECT_FALSE(SameStringLists({"a"}, {"a", ""}));
    EXPECT_FALSE(SameStringLists({"a", "b"}, {"b", "a"}));
}

TEST(OptionsIni, LoadStringListIfExistsGivesAnEmptyListForNoFile)
{
    TTempFolder folder;
    EXPECT_TRUE(LoadStringListIfExists(folder / "missing.ini").empty());
    // A folder is treated like a missing file.
    EXPECT_TRUE(LoadStringListIfExists(folder.Path()).empty());
    // The byte E0 at this place is not valid UTF-8, so the text is read as Latin-1 and the letter
    // becomes the two bytes C3 A0. The final line end adds no empty line to the list.
    const std::string file = folder.Write("latin1.ini", "\r\n[FileOptions]\r\nLastOpenDir=/Citt\xE0\r\n");
    EXPECT_EQ(LoadStringListIfExists(file), (TLines{"", "[FileOptions]", "LastOpenDir=/Citt\xC3\xA0"}));
}

TEST(OptionsIni, SaveStringListIfChangedWritesOnlyANewText)
{
    TTempFolder folder;
    const std::string file = folder / "out.ini";
    ASSERT_TRUE(SaveStringListIfChanged(file, {"", "[A]", "X=1"}));
    // A new file starts with the UTF-8 mark and ends its lines with CR LF, the last one included.
    EXPECT_EQ(ReadBytes(file), "\xEF\xBB\xBF\r\n[A]\r\nX=1\r\n");

    // Times are compared in whole seconds below, so a second write right after the first could go
    // unnoticed without this step.
    AgeFile(file);
    struct stat before;
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    // The result is true although nothing is written: it tells that the file holds the lines, not
    // that it was changed.
    ASSERT_TRUE(SaveStringListIfChanged(file, {"", "[A]", "X=1"}));
    struct stat after;
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    // The inode number reveals a file replaced by a new one, and the time reveals one rewritten in
    // place.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);

    ASSERT_TRUE(SaveStringListIfChanged(file, {"", "[A]", "X=2"}));
    EXPECT_EQ(ReadBytes(file), "\xEF\xBB\xBF\r\n[A]\r\nX=2\r\n");

    // The lines are compared, not the bytes: the same lines without a mark and
    // with LF ends are left as they are.
    const std::string plain = folder.Write("plain.ini", "\n[A]\nX=2\n");
    ASSERT_TRUE(SaveStringListIfChanged(plain, {"", "[A]", "X=2"}));
    EXPECT_EQ(ReadBytes(plain), "\n[A]\nX=2\n");

    // Saving does not create the folder for its file; it reports failure and leaves nothing
    // behind.
    EXPECT_FALSE(SaveStringListIfChanged(folder / "missing/out.ini", {"a"}));
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

} // namespace
} // namespace ov
