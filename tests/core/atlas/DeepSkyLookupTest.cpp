/*
 * Checks how a typed designation is turned into a position, magnitude, item number and kind. The
 * leading letters choose the catalogue, and the number or code after them chooses the entry. Item
 * numbers are a base for each list plus the entry's index, for instance 20000 for Sharpless, 50000
 * for OpenNGC and 1000000 for PGC, so one integer tells both list and row. Messier numbers mostly
 * go through NGC or IC numbers, which come from OpenNGC or, by option or when that file is absent,
 * from the program's own table. The fixture writes small versions of these sources, and tests that
 * take a source away must also reset what was already loaded.
 */
#include "atlas/DeepSkyLookup.h"

#include "SkyTablesFixture.h"

#include <gtest/gtest.h>

namespace ov::test::deep_sky_lookup {

using namespace sky_tables;

// The position of the NGC0224 row below in degrees: 00:42:44.35 is 0.712319 h, times 15 gives
// 10.684792.
constexpr double kM31RA = 10.684791666666664, kM31Dec = 41.26905555555555;

// Every list with a few objects: the OpenNGC file, the program's NGC/IC
// table, the data blocks and the PGC file.
class TDeepSkyLookupTest : public sky_tables::TSkyTablesTest
{
protected:
    void SetUp() override
    {
        TSkyTablesTest::SetUp();
        // The order of the rows fixes the expected item numbers. The 1001 generated rows take
        // indexes 0 to 1000, so IC4725 is 1001, NGC0224 is 1002, NGC0224A is 1003, the NED01 row
        // is 1004 and NGC7840 is 1005. A row inserted before these would shift them.
        WriteProgramFile(
            "Catalog/OpenNGC/NGC.csv",
            sky_tables::kOpenNGCHeader + OpenNGCICRows(1001) +
                OpenNGCLine("IC4725", "OCl", "18:31:46.77", "-19:06:53.8", "", "", "", "", "4.60") +
                OpenNGCLine("NGC0224", "G", "00:42:44.35", "+41:16:08.6", "177.83", "69.66", "35", "4.36",
                            "3.44") +
                OpenNGCLine("NGC0224A", "G", "00:43:00.00", "+41:00:00.0") +
                OpenNGCLine("NGC0224 NED01", "G", "00:44:00.00", "+41:20:00.0") +
                OpenNGCLine("NGC7840", "G", "23:59:01.70", "+08:46:44.9"));

        // The table is indexed by number, NGC first and IC after it: NGC n is at n - 1 and IC n at
        // kNGCMaxNumber + n - 1. Records left zeroed count as unused numbers.
        std::vector<TDeepSkyRecord> table(kDeepSkyRecordCount, TDeepSkyRecord{});
        // NGC 224, with coordinates in millionths of a degree: 10684792 is 10.684792.
        table[223] = {10684792, 41269056, 11855, 4644, 0, 18, 0x04};
        table[kNGCMaxNumber + 4724] = {277944875, -19114944, 940, 940, 0, 45, 0x35};
        // The last IC number fills the last slot, to test the upper end of the table.
        table[kNGCMaxNumber + kICMaxNumber - 1] = {1000000, 1000000, 0, 0, 0, 0, 0x0A};
        WriteProgramFile("orvetic6.dat", table);

        // The block must have its full record count or the list stays empty, so the vector is
        // sized first and only the first and last entries are filled.
        std::vector<TUgcRecord> ugc(kUgcCount, TUgcRecord{});
        ugc[0] = UgcRecord(0.1, 20.0, 150, 20, 5, 90);
        ugc[kUgcCount - 1] = UgcRecord(359.9, -2.0, 140, 10, 15, 0);
        CatalogBitmaps().BMPCatU2 = PayloadBitmap(ugc);

        std::vector<TAcoRecord> aco(kAcoCount, TAcoRecord{});
        // BlockLists reads this pair back as RA 2.5 and declination 0, so a stored 5400 is the
        // equator, not a large angle.
        aco[0] = {100, 5400};
        CatalogBitmaps().BMPCatACO = PayloadBitmap(aco);

        std::vector<TNebulaRecord> pk(kPKCount, TNebulaRecord{});
        // The first argument is the packed designation that a search compares; its layout is
        // traced in the PKDesignations test.
        pk[0] = NebulaRecord(3599012, 266.0, -30.0);
        pk[1] = NebulaRecord(8010021, 263.0, -27.0);
        pk[2] = NebulaRecord(80100212, 264.0, -26.0);
        CatalogBitmaps().BMPCatP1 = PayloadBitmap(pk);

        std::vector<TNebulaRecord> png(kPNGCount, TNebulaRecord{});
        png[7] = NebulaRecord(801020023, 263.5, -27.5);
        CatalogBitmaps().BMPCatP2 = PayloadBitmap(png);

        WriteProgramFile("Catalog/pgc-leda-comp.dat",
                         std::vector<TPackedLeda>{LedaRecord(2557, kM31RA, kM31Dec, 0),
                                                  LedaRecord(3589, 15.0, -35.0, 20)});
    }

    // Gathers the output arguments of one lookup. The defaults for Mag, Item and Kind differ from
    // what a failed lookup reports (99, -1, -1), so a test can tell that the function wrote them.
    struct TFound
    {
        bool Found = false;
        double RA = 0, Dec = 0, Mag = 0;
        int32_t Item = 0, Kind = 0;
    };
    static TFound Find(const char* text)
    {
        TFound f;
        f.Found = FindDeepSkyObject(text, f.RA, f.Dec, f.Mag, f.Item, f.Kind);
        return f;
    }
};

TEST(IsDeepSkyDesignation, LeadingLetters)
{
    for (const char* text :
         {"M31", "m 31", "NGC 224", "N224", " ic 434", "I 434", "MESS 31", "UGC 1", "U 1", "PGC 2557",
          "LEDA 2557", "SH2-155", "Sh 2-155", "ABE 21", "ACO 1", "PK 001+02.1", "PN 001.2+02.3"})
        EXPECT_TRUE(IsDeepSkyDesignation(text)) << text;
    // The run of letters has to match as a whole: "ABE" is known, but "ABELL" is not accepted for
    // beginning with it, nor "NG" for being part of "NGC".
    for (const char* text : {"ABELL 21", "HD 1", "HIP 1", "Vega", "NG 224", "", "   ", "12 34"})
        EXPECT_FALSE(IsDeepSkyDesignation(text)) << text;
}

TEST_F(TDeepSkyLookupTest, MessierFromOpenNGC)
{
    const TFound m31 = Find("M31");
    ASSERT_TRUE(m31.Found);
    EXPECT_NEAR(m31.RA, kM31RA, 1e-4);
    EXPECT_NEAR(m31.Dec, kM31Dec, 1e-4);
    // The magnitude is a whole number here although the row holds fractions.
    EXPECT_EQ(m31.Mag, 4);
    EXPECT_EQ(m31.Kind, 0);
    EXPECT_EQ(m31.Item, 50000 + 1002);
    EXPECT_EQ(Find("mess 31").Item, m31.Item);

    const TFound m25 = Find("M 25");
    ASSERT_TRUE(m25.Found);
    EXPECT_NEAR(m25.RA, 277.9449, 1e-3);
    EXPECT_EQ(m25.Kind, 3);
    EXPECT_EQ(m25.Item, 50000 + 1001);

    // M40 and M45 have no NGC or IC number, so their positions are fixed values. M40 has no row to
    // point to either, hence item -1 and magnitude 99.
    const TFound m40 = Find("M40");
    ASSERT_TRUE(m40.Found);
    EXPECT_DOUBLE_EQ(m40.RA, 185.6);
    EXPECT_DOUBLE_EQ(m40.Dec, 58.083333);
    EXPECT_EQ(m40.Kind, 5);
    EXPECT_EQ(m40.Item, -1);
    EXPECT_EQ(m40.Mag, 99);
    const TFound m45 = Find("M45");
    ASSERT_TRUE(m45.Found);
    EXPECT_DOUBLE_EQ(m45.RA, 56.75);
    EXPECT_DOUBLE_EQ(m45.Dec, 24.116667);
    EXPECT_EQ(m45.Kind, 3);

    EXPECT_FALSE(Find("M110").Found) << "NGC 205 is not in this file";
    // Messier numbers run from 1 to 110; a number outside that range, or none at all, finds
    // nothing.
    EXPECT_FALSE(Find("M111").Found);
    EXPECT_FALSE(Find("M0").Found);
    EXPECT_FALSE(Find("M").Found);
}

TEST_F(TDeepSkyLookupTest, NGCSuffixesFromOpenNGC)
{
    // The plain number must pick the row without a suffix, although NGC0224A and NGC0224 NED01
    // share its digits.
    EXPECT_EQ(Find("NGC 224").Item, 50000 + 1002);
    EXPECT_EQ(Find("NGC 224A").Item, 50000 + 1003);
    EXPECT_EQ(Find("ngc 224a").Item, 50000 + 1003) << "upper-cased first";
    EXPECT_EQ(Find("NGC 224 NED").Item, 50000 + 1002) << "a suffix starting with a blank is dropped";
    EXPECT_EQ(Find("NGC 224 NED01").Item, 50000 + 1002) << "the text ends with a digit: no suffix";
    EXPECT_EQ(Find("N7840").Item, 50000 + 1005);
    EXPECT_EQ(Find("IC 1").Item, 50000);
    // One past the highest number of each catalogue: NGC ends at 7840 and IC at 5386.
    EXPECT_FALSE(Find("NGC 7841").Found);
    EXPECT_FALSE(Find("IC 5387").Found);
    EXPECT_FALSE(Find("NGC 0").Found);
    EXPECT_FALSE(Find("NGC").Found);
    const TFound none = Find("NGC 225");
    EXPECT_FALSE(none.Found);
    // A failed lookup still writes its outputs, so a caller must not expect earlier values to
    // survive.
    EXPECT_EQ(none.RA, 0);
    EXPECT_EQ(none.Mag, 99);
    EXPECT_EQ(none.Item, -1);
    EXPECT_EQ(none.Kind, -1);
}

TEST_F(TDeepSkyLookupTest, NGCFromTheProgramsTable)
{
    GlobalOptions.Atlas.OrveticaNGC = true;
    const TFound m31 = Find("M 31");
    ASSERT_TRUE(m31.Found);
    // Items from the program's table are the bare index, without the 50000 of OpenNGC rows: NGC
    // 224 is 223.
    EXPECT_EQ(m31.Item, 223);
    EXPECT_NEAR(m31.RA, kM31RA, 1e-6);
    EXPECT_EQ(m31.Mag, 4);
    EXPECT_EQ(Find("NGC 224A").Item, 223) << "the table has no suffixes";
    const TFound m25 = Find("M25");
    ASSERT_TRUE(m25.Found);
    EXPECT_EQ(m25.Item, kNGCMaxNumber + 4724);
    EXPECT_EQ(m25.Kind, 3);
    EXPECT_EQ(Find("IC 5386").Item, kDeepSkyRecordCount - 1);
    EXPECT_FALSE(Find("NGC 225").Found) << "an unused number";
    EXPECT_FALSE(Find("IC 5387").Found);
}

// The OpenNGC file is the user's own download: without it the program's
// table answers, with its item numbers; without either nothing is found.
TEST_F(TDeepSkyLookupTest, OpenNGCMissing)
{
    ResetNGCInstance();
    std::filesystem::remove_all(folder_.Path() + "/Catalog/OpenNGC");
    for (const char* text : {"M31", "M 31", "NGC224", "NGC 224"}) {
        const TFound m31 = Find(text);
        ASSERT_TRUE(m31.Found) << text;
        EXPECT_EQ(m31.Item, 223) << text;
        EXPECT_NEAR(m31.RA, kM31RA, 1e-6) << text;
        EXPECT_NEAR(m31.Dec, kM31Dec, 1e-6) << text;
    }
    EXPECT_EQ(Find("M25").Item, kNGCMaxNumber + 4724);
    EXPECT_TRUE(Find("M40").Found);
    EXPECT_TRUE(UseProgramNGCTable());

    ResetNGCInstance();
    // The lookups above have already used the program's table, so the loaded copy has to go as
    // well as the file, or it would keep answering.
    ResetDeepSkyTable();
    std::filesystem::remove(folder_.Path() + "/orvetic6.dat");
    EXPECT_FALSE(UseProgramNGCTable());
    // With neither table present there is no replacement to report, so the note stays empty.
    EXPECT_EQ(NGCTableInUseNote(false), "");
    EXPECT_FALSE(Find("M31").Found);
    EXPECT_FALSE(Find("NGC 224").Found);
    // M40 needs no table and is still found.
    EXPECT_TRUE(Find("M40").Found);
}

// The user is told when the choice "OpenNGC" stands but the program's table
// answers; not when the chosen source is the one in use.
TEST_F(TDeepSkyLookupTest, TheNoteSaysWhichNGCTableIsInUse)
{
    ResetNGCInstance();
    for (const bool chosen : {false, true})
        EXPECT_EQ(NGCTableInUseNote(chosen), "");
    std::filesystem::remove_all(folder_.Path() + "/Catalog/OpenNGC");
    // The calls above ran while OpenNGC was present; the reset makes the next call look for the
    // folder again.
    ResetNGCInstance();
    EXPECT_EQ(NGCTableInUseNote(true), "");
    EXPECT_EQ(NGCTableInUseNote(false), "OpenNGC not installed: Orvetica 7/8 in use");
}

TEST_F(TDeepSkyLookupTest, Sharpless)
{
    const TFound sh = Find("SH2-155");
    ASSERT_TRUE(sh.Found);
    // Sharpless 155, the Cave Nebula: 22h 56.8m, +62 37'.
    EXPECT_NEAR(sh.RA, 344.2, 0.3);
    EXPECT_NEAR(sh.Dec, 62.6, 0.3);
    // Base 20000 plus the index: number 155 is at 154.
    EXPECT_EQ(sh.Item, 20154);
    EXPECT_EQ(sh.Kind, 4);
    EXPECT_EQ(sh.Mag, 0);
    for (const char* text : {"SH 2-155", "SH2 155", "sh2-155"}) {
        const TFound same = Find(text);
        EXPECT_TRUE(same.Found) << text;
        EXPECT_EQ(same.Item, sh.Item) << text;
    }
    // The 2 belongs to the catalogue's name, so a separator must stand between it and the number.
    // "SH2155" could not be split reliably.
    EXPECT_FALSE(Find("SH2155").Found);
    EXPECT_TRUE(Find("SH2-313").Found);
    EXPECT_FALSE(Find("SH2-314").Found);
}

TEST_F(TDeepSkyLookupTest, BlockLists)
{
    const TFound ugc1 = Find("UGC 1");
    ASSERT_TRUE(ugc1.Found);
    EXPECT_NEAR(ugc1.RA, 0.1, 1e-3);
    EXPECT_NEAR(ugc1.Dec, 20.0, 1e-3);
    EXPECT_EQ(ugc1.Item, 100000);
    EXPECT_EQ(ugc1.Kind, 0);
    // The highest UGC number maps to the last record, 12920; the next number and 0 are refused.
    EXPECT_EQ(Find("U 12921").Item, 100000 + 12920);
    EXPECT_FALSE(Find("UGC 12922").Found);
    EXPECT_FALSE(Find("UGC 0").Found);

    const TFound aco = Find("ACO 1");
    ASSERT_TRUE(aco.Found);
    EXPECT_DOUBLE_EQ(aco.RA, 2.5);
    EXPECT_DOUBLE_EQ(aco.Dec, 0.0);
    // An entry can be found and still have kind -1, so only the return value tells success from
    // failure.
    EXPECT_EQ(aco.Kind, -1);
    EXPECT_EQ(aco.Item, 22000);

    const TFound pk = Find("PK 001+02.1");
    ASSERT_TRUE(pk.Found);
    EXPECT_DOUBLE_EQ(pk.RA, 263.0);
    EXPECT_DOUBLE_EQ(pk.Dec, -27.0);
    // Base 30000 plus the index of the record whose code matches; the PN list below uses 40000 in
    // the same way.
    EXPECT_EQ(pk.Item, 30001);
    EXPECT_EQ(pk.Kind, 2);
    EXPECT_EQ(Find("PK 359-01.2").Item, 30000);
    // The second decimal is part of the code, so this is a different entry from 001+02.1.
    EXPECT_EQ(Find("PK 001+02.12").Item, 30002);
    EXPECT_FALSE(Find("PK 001+021").Found) << "7 characters";
    EXPECT_FALSE(Find("PK 001-02.1").Found);

    const TFound png = Find("PN 001.2+02.3");
    ASSERT_TRUE(png.Found);
    EXPECT_EQ(png.Item, 40007);
    EXPECT_DOUBLE_EQ(png.RA, 263.5);

    const TFound pgc = Find("PGC 2557");
    ASSERT_TRUE(pgc.Found);
    EXPECT_NEAR(pgc.RA, kM31RA, 1e-3);
    // The item follows the row's place in the file, not its PGC number: 2557 is row 0 and 3589 is
    // row 1.
    EXPECT_EQ(pgc.Item, 1000000);
    EXPECT_EQ(pgc.Kind, 0);
    EXPECT_EQ(Find("LEDA 3589").Item, 1000001);
    EXPECT_FALSE(Find("PGC 1").Found);

    EXPECT_FALSE(Find("ABE 21").Found) << "no Abell planetary nebulae ship";
    EXPECT_FALSE(Find("ABELL 21").Found);
}

TEST_F(TDeepSkyLookupTest, BlocksOfTheWrongSizeLeaveTheirListEmpty)
{
    ResetDeepSkyLists();
    // One record too few, though each is valid in itself, so only the size can be the reason for
    // the empty list.
    std::vector<TUgcRecord> ugc(kUgcCount - 1, UgcRecord(0.1, 20.0, 150, 20, 5, 90));
    CatalogBitmaps().BMPCatU2 = PayloadBitmap(ugc);
    CatalogBitmaps().BMPCatP1 = vcl::TBitmap();
    EXPECT_FALSE(Find("UGC 1").Found);
    EXPECT_FALSE(Find("PK 001+02.1").Found);
    EXPECT_TRUE(UgcRecords().empty());
}

TEST(PKDesignations, CodesAndTexts)
{
    struct TCase
    {
        const char* Text;
        int32_t Code;
    };
    // The code is the longitude, a sign digit (0 for plus, 9 for minus) and the latitude without
    // its point. A leading 0 of the longitude becomes 8, so that the integer keeps its length:
    // 001+02.1 gives 801, 0, 021, that is 8010021. Longitudes stay below 360, so the 8 can be
    // turned back without doubt.
    for (const TCase& c : {TCase{"001+02.1", 8010021}, TCase{"359-01.2", 3599012},
                           TCase{"012+05.34", 81200534}, TCase{"100-10.1", 1009101}}) {
        int32_t code = 0;
        ASSERT_TRUE(ParsePKDesignation(c.Text, code)) << c.Text;
        EXPECT_EQ(code, c.Code) << c.Text;
        EXPECT_EQ(PKDesignationText(code), c.Text);
    }
    int32_t code = 0;
    // Refused in turn: too short, too long, a wrong sign, no decimal point, a letter among the
    // digits and an empty text.
    for (const char* bad : {"001+021", "001+02.123", "001*02.1", "001+0201", "0a1+02.1", ""})
        EXPECT_FALSE(ParsePKDesignation(bad, code)) << bad;
    // A number that does not have the layout of a code is shown as plain digits.
    EXPECT_EQ(PKDesignationText(123456), "123456");

    ASSERT_TRUE(ParsePNGDesignation("001.2+02.3", code));
    // As for PK, but the longitude has a decimal and its point is written as 0: 001.2+02.3 gives
    // 801, 0, 2, 0, 023.
    EXPECT_EQ(code, 801020023);
    ASSERT_TRUE(ParsePNGDesignation("359.9-05.1", code));
    EXPECT_EQ(code, 359099051);
    // Here the latitude has exactly one decimal, so the second one that PK allows is refused; both
    // points and the sign must be in place.
    for (const char* bad : {"001.2+02.34", "001.2+0203", "00102+02.3", "001.2*02.3"})
        EXPECT_FALSE(ParsePNGDesignation(bad, code)) << bad;
}

} // namespace ov::test::deep_sky_lookup
