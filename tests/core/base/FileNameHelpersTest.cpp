/*
 * Pins the helpers that strip, classify, mask, shorten and repair file names. Most tests run a
 * table of inputs and expected texts through one function, and the name under test is printed when
 * a row fails. The masking functions build on the date stamp search: a stamp that is found has its
 * digits replaced by bars, so names that differ only in date or counter become equal. Positions
 * and lengths are in characters, not bytes, which the rows with non-ASCII letters check.
 */
#include "base/FileNameHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov {
namespace {

using TextCases = std::vector<std::pair<std::string, std::string>>;

TEST(FileNameHelpers, StripFitsExtRemovesTheFitsEndingsInTurn)
{
    // The compression ending goes first, then one FITS ending, each at most once: "M42.fits.fz"
    // loses both, "img.fit.fit" only the last. Only certain spellings match, so ".FIT" is removed
    // while ".Fit" and ".FITS" stay.
    const TextCases cases = {
        {"M42.fits.fz", "M42"},
        {"M42.FIT", "M42"},
        {"M42.FITS", "M42.FITS"},
        {"abc", "abc"},
        {"img.fit.fit", "img.fit"},
        {"M42.fts", "M42"},
        {"M42.FTS", "M42.FTS"},
        {"M42.fit.FZ", "M42"},
        {"M42.fz", "M42"},
        {".fz", ""},
        {"fz", "fz"},
        {"M42.fits.fits", "M42.fits"},
        {"M42.Fit", "M42.Fit"},
        {"", ""},
    };
    for (const auto& [name, expected] : cases) {
        // The function edits its argument in place, so it gets a copy and the table name stays
        // usable in the message.
        std::string n = name;
        StripFitsExt(n);
        EXPECT_EQ(n, expected) << name;
    }
}

TEST(FileNameHelpers, LowerCaseFileExtTakesTheTextFromTheLastDot)
{
    // A dot in a directory name does not count, and a final dot is itself the ending. Only ASCII
    // letters are lowered, so "Ä" stays.
    const TextCases cases = {
        {"/data/M42.FITS", ".fits"},
        {"M42.fits.fz", ".fz"},
        {"image.FIT", ".fit"},
        {"/data.d/M42", ""},
        {"M42", ""},
        {"M42.", "."},
        {".hidden", ".hidden"},
        {"Ω.ÄBC", ".Äbc"},
        {"", ""},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(LowerCaseFileExt(name), expected) << name;
}

TEST(FileNameHelpers, FindDateStampInNameGivesThePositionOfTheLastSixDigits)
{
    // Positions start at 1, and -1 means none. The digit run must have a separator before it and a
    // further character after it. Runs of six or eight digits match, those of seven or ten do not;
    // for eight, the position is that of the last six, so "M42_20240105_" gives 7. With two stamps
    // the first one counts.
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"M42_20240105_001.fit", 7},
        {"M42_240105.fit", 5},
        {"M42_1234567.fit", -1},
        {"M42-240105-x", 5},
        {"M42_240105", -1},
        {"240105_x", -1},
        {"M42 240105.fit", -1},
        {"M42_2024010500_x", -1},
        {"M42_240105_240106_", 5},
        {"_240105_x", 2},
        // Positions count characters: "Ω" is two bytes.
        {"Ω_240105.fit", 3},
        {"", -1},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(FindDateStampInName(name), expected) << name;
}

TEST(FileNameHelpers, MaskDateStampsMasksUpToTwoStamps)
{
    // A stamp at position 2 is left alone and ends the search, while one at position 3 is masked.
    // A masked stamp no longer has digits, so the second pass finds the next one; a third stay as
    // it is.
    const TextCases cases = {
        {"_240105_x", "_240105_x"},
        {"_240105_240106_", "_240105_240106_"},
        {"M42_240105.fit", "M42_||||||.fit"},
        {"M42_20240105_001.fit", "M42_20||||||_001.fit"},
        {"a_240101_240102_240103_", "a_||||||_||||||_240103_"},
        {"Ω_240105.fit", "Ω_||||||.fit"},
        {"flat.fit", "flat.fit"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(MaskDateStamps(name), expected) << name;
}

TEST(FileNameHelpers, MaskNameCountersMasksTheLastDigitsAndTheDateStamps)
{
    // The last digit run is masked wherever it stands, so "M42_001" and "M42_002" give the same
    // text. Earlier digits such as the 42 stay unless they belong to a date stamp.
    const TextCases cases = {
        {"M42_20240105_001.fit", "M42_20||||||_|||.fit"},
        {"M42_001.fit", "M42_|||.fit"},
        {"M42_002.fit", "M42_|||.fit"},
        {"flat.fit", "flat.fit"},
        {"dark12", "dark||"},
        {"Ω_7.fit", "Ω_|.fit"},
        {"", ""},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(MaskNameCounters(name), expected) << name;
}

TEST(FileNameHelpers, ShortenMiddleKeepsBothEnds)
{
    const std::string text = "ABCDEFGHIJKLMNOPQRST";
    // In the shortened rows each end keeps maxLen / 2 - 1 characters, and none for the smallest
    // limits. A limit of 10 keeps 4 + 4 around the three dots, which makes 11 characters. Text
    // that fits the limit is returned unchanged.
    const std::vector<std::tuple<std::string, int32_t, std::string>> cases = {
        {text, 10, "ABCD...QRST"},
        {text, 11, "ABCD...QRST"},
        {text, 12, "ABCDE...PQRST"},
        {text, 3, "..."},
        {text, 0, "..."},
        {text, 20, text},
        {text, 25, text},
        {"", 0, ""},
        // Characters, not bytes, are counted and kept whole.
        {"ÄÖÜäöüßÄÖÜäöü", 8, "ÄÖÜ...äöü"},
        {"ÄÖÜäö", 5, "ÄÖÜäö"},
    };
    for (const auto& [t, maxLen, expected] : cases)
        EXPECT_EQ(ShortenMiddle(t, maxLen), expected) << t << " " << maxLen;
}

TEST(FileNameHelpers, ValidFileNames)
{
    EXPECT_FALSE(IsValidFileName(""));
    EXPECT_TRUE(IsValidFileName("M42 R 300s.fit"));
    EXPECT_TRUE(IsValidFileName("Ω Cen.fit"));
    for (char c : std::string("<>|\"\\/:*?"))
        EXPECT_FALSE(IsValidFileName(std::string("a") + c + "b")) << c;
}

TEST(FileNameHelpers, MakeValidFileNameTrimsAndReplaces)
{
    // Outer blanks and control characters are trimmed, not replaced, then one final dot is
    // dropped: "name.." keeps its first dot. Each forbidden character left becomes its own "_".
    // The result can be empty, which IsValidFileName rejects.
    const TextCases cases = {
        {" a:b.", "a_b"},    {"   ", ""}, {"\t<x>?\n", "_x__"},       {"name..", "name."},
        {"a/b\\c", "a_b_c"}, {".", ""},   {"M42 R.fit", "M42 R.fit"}, {"\"q\"|*", "_q___"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(MakeValidFileName(name), expected) << name;
}

} // namespace
} // namespace ov
