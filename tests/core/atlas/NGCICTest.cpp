/*
 * Checks the reader of the OpenNGC catalogue, from single text fields up to loading the file
 * through the shared instance. The parsing tests build semicolon-separated text in memory, pass it
 * to Parse on a local TNGCIC, and look at Records, the counters and the two lookups. The file
 * tests write such text to disk and call LoadCsv on the object from NGCInstance, which remembers
 * that it has tried, so a fresh load within one test needs ResetNGCInstance first. With 1,001 IC
 * rows the lookups work; with 1,000 they do not.
 */
#include "atlas/TNGCIC.h"

#include "SkyTablesFixture.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace ov::test::ngcic {

using sky_tables::kOpenNGCHeader;
using sky_tables::OpenNGCICRows;
using sky_tables::OpenNGCLine;
using sky_tables::TSkyTablesTest;

// The catalogue the tests read: 1,001 IC rows, then NGC rows that each try
// one rule of the reader, then a short last line.
std::string Catalogue()
{
    return kOpenNGCHeader + OpenNGCICRows(1001) +
           OpenNGCLine("NGC0001", "G", "00:07:15.84", "+27:42:29.1", "1.57", "1.07", "112", "13.69",
                       "12.93") +
           OpenNGCLine("NGC0002", "NonEx", "", "") +
           OpenNGCLine("NGC0003", "*Ass", "00:09:00.0", "+08:00:00", "", "", "", "", "16.50") +
           OpenNGCLine("NGC0004", "Dup", "00:08:00.00", "-08:00:00.0") +
           OpenNGCLine("NGC0005", "XX", "00:08:00.00", "-08:00:00.0") +
           OpenNGCLine("NGC0224", "G", "00:42:44.35", "+41:16:08.6", "177.83", "69.66", "35", "4.36",
                       "3.44") +
           OpenNGCLine("NGC0224 NED01", "G", "00:42:44.35", "+41:16:08.6", "1.00", "", "", "12.99", "") +
           OpenNGCLine("NGC1333", "RfN", "03:28:55.20", "+31:22:12.0", "6.00", "3.00", "", "", "") +
           OpenNGCLine("NGC7000", "HII", "20:59:17.14", "+44:31:43.6", "120.00", "30.00", "", "", "4.00") +
           "NGC7840;G;23:59:01.70;+08:46:44.9;\n";
}

TEST(NGCDisplayName, FromFileNames)
{
    const auto name = [](const char* text) {
        // The name field holds 16 characters padded with zeros. A text of exactly 16, as in the
        // last check, leaves no terminating zero, so the function must stop at the end of the
        // array. A longer text would overrun this copy.
        std::array<char, 16> n{};
        std::copy(text, text + std::strlen(text), n.begin());
        return NGCDisplayName(n);
    };
    EXPECT_EQ(name("NGC0224"), "NGC 224");
    EXPECT_EQ(name("IC0001"), "IC 1");
    EXPECT_EQ(name("NGC1976"), "NGC 1976");
    EXPECT_EQ(name("NGC0020"), "NGC 20");
    EXPECT_EQ(name("NGC0100"), "NGC 100");
    EXPECT_EQ(name("NGC0224 NED01"), "NGC 224 NED01");
    EXPECT_EQ(name("IC4725"), "IC 4725");
    // Without four digits after the prefix the text comes back unchanged.
    EXPECT_EQ(name("NGC1"), "NGC1");
    EXPECT_EQ(name("0123456789ABCDEF"), "0123456789ABCDEF");
}

TEST(NGCObjectKindIndex, TypeTable)
{
    // The arguments are the first two characters of the type field, so a one-letter type brings
    // the separator as its second: "G;" is 0, while "GC" is 1 and "GG" is 14. Letter case counts,
    // and an unknown pair gives -1.
    EXPECT_EQ(NGCObjectKindIndex('G', ';'), 0);
    EXPECT_EQ(NGCObjectKindIndex('*', ';'), 13);
    EXPECT_EQ(NGCObjectKindIndex('O', 'C'), 3);
    EXPECT_EQ(NGCObjectKindIndex('G', 'C'), 1);
    EXPECT_EQ(NGCObjectKindIndex('P', 'N'), 2);
    EXPECT_EQ(NGCObjectKindIndex('G', 'G'), 14);
    EXPECT_EQ(NGCObjectKindIndex('D', 'u'), 12);
    // NonEx opens with the same two letters, so this index alone does not keep such rows out;
    // their empty position does.
    EXPECT_EQ(NGCObjectKindIndex('N', 'o'), 6);
    EXPECT_EQ(NGCObjectKindIndex('G', 'x'), -1);
    EXPECT_EQ(NGCObjectKindIndex('g', ';'), -1);
}

TEST(TNGCIC, ReadsEveryRuleOfTheCatalogue)
{
    TNGCIC ngc;
    ngc.Parse(Catalogue());
    // 1,001 IC rows and 7 NGC rows: NonEx has no position, the unknown type
    // is skipped, the short last line is not read.
    ASSERT_EQ(ngc.Count, 1001 + 7);
    EXPECT_EQ(ngc.FirstNGCIndex, 1001);
    EXPECT_TRUE(ngc.IsLoaded());
    // Only the row of unknown type is counted; NonEx and the short last line are dropped without
    // adding to the number.
    EXPECT_EQ(ngc.SkippedLines, 1);
    EXPECT_EQ(ngc.FirstError, "NGC kind ? XX");

    const auto record = [&](const char* name) -> const TNGCRecord& {
        const int32_t i = ngc.FindByName(name);
        // ASSERT_GE cannot be used in a lambda that returns a value, so a failed lookup is
        // reported here and the index is then raised to 0 to keep the access inside Records.
        EXPECT_GE(i, 0) << name;
        return ngc.Records[static_cast<size_t>(std::max(i, 0))];
    };
    const TNGCRecord& n1 = record("NGC0001");
    EXPECT_EQ(n1.Kind, 0);
    // RA counts hundredths of a second of time, 360000 to the hour, and Dec tenths of an
    // arcsecond, 36000 to the degree. 00:07:15.84 gives 42000 + 1584 = 43584.
    EXPECT_EQ(n1.RA, 0 * 360000 + 7 * 6000 + 1584);
    EXPECT_EQ(n1.Dec, 27 * 36000 + 42 * 600 + 291);
    EXPECT_EQ(n1.Mag, 13);
    EXPECT_EQ(n1.PA, 112);
    EXPECT_EQ(n1.Major, 19); // Round(sqrt(2.4 x 157))
    EXPECT_EQ(n1.Minor, 16); // Round(sqrt(2.4 x 107))

    // "*Ass": a star group; RA and Dec of the shorter forms; V alone, 16.5:
    // magnitude 16 and no size.
    const TNGCRecord& n3 = record("NGC0003");
    EXPECT_EQ(n3.Kind, 13);
    EXPECT_EQ(n3.RA, 9 * 6000);
    EXPECT_EQ(n3.Dec, 8 * 36000);
    EXPECT_EQ(n3.Mag, 16);
    EXPECT_EQ(n3.Major, 0);
    // A blank position angle becomes 90.
    EXPECT_EQ(n3.PA, 90);

    const TNGCRecord& n4 = record("NGC0004");
    EXPECT_EQ(n4.Kind, 12);
    EXPECT_EQ(n4.Dec, -8 * 36000);
    EXPECT_EQ(n4.Mag, 16) << "neither magnitude";

    const TNGCRecord& m31 = record("NGC0224");
    // B is 4.36 and V 3.44; V rounded alone would give 3, so B has to enter the result.
    EXPECT_EQ(m31.Mag, 4);
    EXPECT_EQ(m31.Major, 207); // Round(sqrt(2.4 x 17783))
    EXPECT_EQ(m31.PA, 35);
    EXPECT_NEAR(m31.RADeg(), 10.6848, 1e-4);
    EXPECT_NEAR(m31.DecDeg(), 41.2691, 1e-4);

    // B 12.99 gives 12; 1.00 arcminute gives code 15, the missing minor axis
    // the major's.
    const TNGCRecord& ned = ngc.Records[static_cast<size_t>(ngc.FindByName("NGC0224 NED"))];
    EXPECT_EQ(ned.Mag, 12);
    EXPECT_EQ(ned.Major, 15);
    EXPECT_EQ(ned.Minor, 15);

    // The one misplaced object is moved; without a magnitude it counts as
    // 16 and its size codes are cut to 25. V 4.00 x 0.9999 rounds to 4.
    const TNGCRecord& n1333 = record("NGC1333");
    EXPECT_EQ(n1333.Kind, 4);
    // The row's own 03:28:55.20 and +31:22:12.0 would give 1253520 and 1129320; the expected
    // values stand for 03:29:11.00 and +31:18:36.0.
    EXPECT_EQ(n1333.RA, 1255100);
    EXPECT_EQ(n1333.Dec, 1127160);
    EXPECT_EQ(n1333.Mag, 16);
    // Without the cut, 6.00 arcminutes would give Round(sqrt(2.4 x 600)) = 38.
    EXPECT_EQ(n1333.Major, 25);
    const TNGCRecord& n7000 = record("NGC7000");
    EXPECT_EQ(n7000.Mag, 4);
    EXPECT_EQ(n7000.Major, 170);
    EXPECT_EQ(ngc.FindByName("NGC7840"), -1);
}

TEST(TNGCIC, FindsByNameAndNumber)
{
    TNGCIC ngc;
    ngc.Parse(Catalogue());
    EXPECT_EQ(ngc.FindByName("NGC0224"), ngc.FindByNumber(false, 224, ""));
    EXPECT_EQ(ngc.FindByName("NGC0224"), 1001 + 3) << "the first match, not the NED row after it";
    EXPECT_EQ(ngc.FindByNumber(false, 224, "NED01"), 1001 + 4);
    // Spaces around the suffix are ignored.
    EXPECT_EQ(ngc.FindByNumber(false, 224, " NED01 "), 1001 + 4);
    // The IC rows run from number 1 without gaps, so IC n sits at index n - 1.
    EXPECT_EQ(ngc.FindByNumber(true, 1, ""), 0);
    EXPECT_EQ(ngc.FindByNumber(true, 1000, ""), 999);
    EXPECT_EQ(ngc.FindByName("IC0005"), 4);
    EXPECT_EQ(ngc.FindByName("ngc0224"), -1) << "case-sensitive";
    EXPECT_EQ(ngc.FindByName("NG"), -1);
    EXPECT_EQ(ngc.FindByName("NGC0224 NED01XYZ"), -1) << "16 characters";
    EXPECT_EQ(ngc.FindByNumber(false, 0, ""), -1);
    EXPECT_EQ(ngc.FindByNumber(false, 7841, ""), -1);
    EXPECT_EQ(ngc.FindByNumber(false, 224, "ABCDEFGH"), -1);
    // NGC0005 is in the text, but its unknown type kept it out of the records.
    EXPECT_EQ(ngc.FindByNumber(false, 5, ""), -1);
}

TEST(TNGCIC, ThousandICRowsAreNoCatalogue)
{
    TNGCIC ngc;
    ngc.Parse(kOpenNGCHeader + OpenNGCICRows(1000) +
              OpenNGCLine("NGC0001", "G", "00:07:15.84", "+27:42:29.1"));
    // The rows are parsed and counted as usual, yet the catalogue does not pass as loaded, and the
    // lookup then refuses even IC0001, which is there at index 0.
    EXPECT_EQ(ngc.Count, 1001);
    EXPECT_EQ(ngc.FirstNGCIndex, 1000);
    EXPECT_FALSE(ngc.IsLoaded());
    EXPECT_EQ(ngc.FindByName("IC0001"), -1);
}

TEST(TNGCIC, MalformedLinesAreSkippedWithTheFirstError)
{
    struct TCase
    {
        std::string Line;
        const char* Error;
    };
    // Each line breaks one rule, and the message tells which. A Dec text of the wrong length gives
    // "NGC DE ?", one out of range or without a sign "NGC DE". Sizes and magnitudes need two
    // decimals, so 1.5 and 12.5 fail. The second name has 17 characters, one more than the field
    // holds.
    const TCase cases[] = {
        {OpenNGCLine("", "G", "00:00:00.00", "+00:00:00.0"), "NGC name"},
        {OpenNGCLine("NGC12345678901234", "G", "00:00:00.00", "+00:00:00.0"), "NGC name"},
        {OpenNGCLine("NGC0001", "", "00:00:00.00", "+00:00:00.0"), "NGC kind"},
        {OpenNGCLine("NGC0001", "GalaxyX", "00:00:00.00", "+00:00:00.0"), "NGC kind"},
        {OpenNGCLine("NGC0001", "Q", "00:00:00.00", "+00:00:00.0"), "NGC kind ? Q;"},
        {OpenNGCLine("NGC0001", "G", "24:00:00.00", "+00:00:00.0"), "NGC RA"},
        {OpenNGCLine("NGC0001", "G", "00:60:00.00", "+00:00:00.0"), "NGC RA"},
        {OpenNGCLine("NGC0001", "G", "00:00:60.0", "+00:00:00.0"), "NGC RA"},
        {OpenNGCLine("NGC0001", "G", "0a:00:00.00", "+00:00:00.0"), "NGC NUM"},
        {OpenNGCLine("NGC0001", "G", "00:00:00.00", "+00:00:00.00"), "NGC DE ?"},
        {OpenNGCLine("NGC0001", "G", "00:00:00.00", ""), "NGC DE ?"},
        {OpenNGCLine("NGC0001", "G", "00:00:00.00", "+90:00:00.0"), "NGC DE"},
        {OpenNGCLine("NGC0001", "G", "00:00:00.00", " 10:00:00.0"), "NGC DE"},
        {OpenNGCLine("NGC0001", "G", "00:00:00.00", "+10:00:60"), "NGC DE"},
        {OpenNGCLine("NGC0001", "G", "00:00:00.00", "+10:00:00.0", "1.5"), "NGC Size"},
        {OpenNGCLine("NGC0001", "G", "00:00:00.00", "+10:00:00.0", "1.50", "0.5"), "NGC Size"},
        {OpenNGCLine("NGC0001", "G", "00:00:00.00", "+10:00:00.0", "1.x0"), "NGC NUM"},
        {OpenNGCLine("NGC0001", "G", "00:00:00.00", "+10:00:00.0", "", "", "4x"), "NGC NUM"},
        {OpenNGCLine("NGC0001", "G", "00:00:00.00", "+10:00:00.0", "", "", "", "12.5"), "NGC Mag"},
        {OpenNGCLine("NGC0001", "G", "00:00:00.00", "+10:00:00.0", "", "", "", "", "-1.46"), "NGC NUM"},
    };
    for (const TCase& c : cases) {
        TNGCIC ngc;
        // The good row after the bad one shows that reading goes on with the next line: 1,001 IC
        // rows and NGC0002 make 1,002.
        ngc.Parse(kOpenNGCHeader + OpenNGCICRows(1001) + c.Line +
                  OpenNGCLine("NGC0002", "G", "00:07:15.84", "+27:42:29.1"));
        EXPECT_EQ(ngc.FirstError, c.Error) << c.Line;
        EXPECT_EQ(ngc.SkippedLines, 1) << c.Line;
        EXPECT_EQ(ngc.Count, 1002) << c.Line;
        EXPECT_GE(ngc.FindByName("NGC0002"), 0) << c.Line;
    }
}

// Adds nothing to its base; it gives the tests that go through the disk a suite of their own.
class TNGCICFile : public TSkyTablesTest
{
};

TEST_F(TNGCICFile, LoadsTheCatalogueFolderFileOnce)
{
    WriteProgramFile("Catalog/OpenNGC/NGC.csv", Catalogue());
    TNGCIC& ngc = NGCInstance();
    EXPECT_TRUE(ngc.LoadCsv());
    EXPECT_EQ(ngc.Count, 1008);
    EXPECT_TRUE(ngc.LoadAttempted);
    // The file now holds no objects, so an unchanged 1,008 proves that the records of the first
    // load were kept.
    WriteProgramFile("Catalog/OpenNGC/NGC.csv", std::string(kOpenNGCHeader));
    EXPECT_TRUE(ngc.LoadCsv()) << "not read again";
    EXPECT_EQ(ngc.Count, 1008);
}

TEST_F(TNGCICFile, FindsTheFileInAnyLetterCase)
{
    // On a file system that distinguishes letter case, this path differs from the usual one in all
    // its parts, and the loader still has to find it.
    WriteProgramFile("catalog/openngc/ngc.CSV", Catalogue());
    EXPECT_TRUE(NGCInstance().LoadCsv());
    EXPECT_TRUE(NGCInstance().IsLoaded());
}

TEST_F(TNGCICFile, MissingFileAndUnreadableLines)
{
    EXPECT_FALSE(NGCInstance().LoadCsv());
    EXPECT_FALSE(NGCInstance().IsLoaded());

    // Without the reset the failed attempt above would be remembered and the next file not read.
    ResetNGCInstance();
    std::string bad = kOpenNGCHeader;
    // With hour 25 in all twenty rows nothing can be read. This is reported by an exception that
    // carries the first error, whereas a missing file just returns false.
    for (int32_t i = 0; i < 20; ++i)
        bad += OpenNGCLine("NGC0001", "G", "25:00:00.00", "+00:00:00.0");
    WriteProgramFile("Catalog/OpenNGC/NGC.csv", bad);
    try {
        NGCInstance().LoadCsv();
        ADD_FAILURE() << "no error";
    } catch (const EOrvetica& e) {
        EXPECT_STREQ(e.what(), "NGC RA");
    }
    // The counter and the memory of the attempt outlive the exception, so the next call returns
    // false and does not throw again.
    EXPECT_EQ(NGCInstance().SkippedLines, 20);
    EXPECT_FALSE(NGCInstance().LoadCsv()) << "not tried again";
}

TEST_F(TNGCICFile, TooFewRecordsAreAFailureWithAStatus)
{
    // These texts are expected to return false with a message in Status, not to throw as the
    // twenty unreadable rows do.
    const std::string cases[] = {
        "",
        std::string(4096, '\0'),
        "N",
        std::string(kOpenNGCHeader),
        // A cut download: the IC objects stop before the first NGC one.
        kOpenNGCHeader + OpenNGCICRows(20),
    };
    for (const std::string& text : cases) {
        // Failures are labelled by the size of the text, since the text itself may be empty or all
        // zeros.
        SCOPED_TRACE(text.size());
        ResetNGCInstance();
        WriteProgramFile("Catalog/OpenNGC/NGC.csv", text);
        TNGCIC& ngc = NGCInstance();
        EXPECT_FALSE(ngc.LoadCsv());
        EXPECT_FALSE(ngc.IsLoaded());
        EXPECT_NE(ngc.Status.find("too few"), std::string::npos) << ngc.Status;
        EXPECT_FALSE(ngc.LoadCsv()) << "not tried again";
    }
    // After a failure a reset is enough to load a good file, and Status is empty again.
    ResetNGCInstance();
    WriteProgramFile("Catalog/OpenNGC/NGC.csv", Catalogue());
    EXPECT_TRUE(NGCInstance().LoadCsv());
    EXPECT_EQ(NGCInstance().Status, "");
}

} // namespace ov::test::ngcic
