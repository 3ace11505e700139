/*
 * Checks the reading of APASS star files, from single numbers and lines up to box queries on the
 * sky. The row writers below produce lines in the two column layouts, which go with a header into
 * a temporary folder. A provider is then opened, configured with that folder and a band, and
 * queried, in this order. The file list is examined at query time, so files written or removed
 * between two queries can change the answer. Problems show in StatusText, and bad rows are simply
 * left out.
 */
#include "CatalogFixtures.h"

#include "atlas/TApassProvider.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ov {
namespace apass_provider_test {

using namespace test::catalogs;

// Headers of the two layouts, as the survey's files have them.
const char* const kShortHeader =
    "radeg, raerr(\\\"), decdeg, decerr(\\\"), number_of_Obs, Johnson_V, Verr, Johnson_B, B_err, Sloan_g, "
    "g_err, Sloan_r, r_err, Sloan_i, i_err";
// Has no "number_of_Obs" column, and that absence is what selects the long layout of 25 columns.
const char* const kLongHeader =
    "RA,RA_err,DEC,DEC_err,V,V_err,B_V,B,B_err,g_r,u,u_err,r_i,g,g_err,i_z,r,r_err,"
    "u_g,i,i_err,nobs,z,z_err,field";

// 15 columns, counted from 0: V at 5, B at 7, g' at 9, r' at 11, i' at 13, each followed by its
// error. Every band has a different error, so a test can tell which column was read. Magnitudes
// keep three decimals and positions six.
std::string ShortRow(double ra, double dec, double v, double b, double g, double r, double i)
{
    char line[256];
    std::snprintf(line, sizeof line,
                  "%.6f,0.120,%.6f,0.160,4,%.3f,0.031,%.3f,0.032,%.3f,0.033,%.3f,0.034,%.3f,0.035", ra, dec,
                  v, b, g, r, i);
    return line;
}

// Long layout: V at 4, B at 7, u' at 10, g' at 13, r' at 16, i' at 19, z' at
// 22, each followed by its error; the other columns hold other values.
std::string LongRow(double ra, double dec, double v, double b, double u, double g, double r, double i,
                    double z)
{
    char line[400];
    std::snprintf(
        line, sizeof line,
        "%.6f,0.300,%.6f,0.400,%.3f,0.041,0.5,%.3f,0.042,0.6,%.3f,0.046,0.7,%.3f,0.043,0.8,%.3f,0.044,"
        "0.9,%.3f,0.045,7,%.3f,0.047,1234",
        ra, dec, v, b, u, g, r, i, z);
    return line;
}

void WriteCsv(const std::string& path, const std::string& header, const std::vector<std::string>& rows)
{
    // Lines end in CR LF, so the last field of a row is followed by a carriage return that the
    // reader has to cope with.
    std::string text = header + "\r\n";
    for (const std::string& row : rows)
        text += row + "\r\n";
    WriteBytes(path, text);
}

TEST(ApassCsv, ParseCsvNumberTable)
{
    // The second argument, 30, is returned when more than 17 digits follow the point; digits
    // before it are not limited. A minus may be followed by a plus but not the reverse, a second
    // point is skipped so that "1.2.3" reads 1.23, and a letter ends the number, keeping what came
    // before.
    const struct
    {
        const char* Text;
        double Value;
    } cases[] = {{"12.345", 12.345},
                 {"-0.5", -0.5},
                 {"+7", 7.0},
                 {"-+3.25", -3.25},
                 {"+-3", 0.0},
                 {"1.2.3", 1.23},
                 {"17.1x9", 17.1},
                 {"abc", 0.0},
                 {"", 0.0},
                 {".5", 0.5},
                 {"0.000", 0.0},
                 {"1.12345678901234567", 1.12345678901234567},
                 {"1.123456789012345678", 30.0},
                 {"123456789012345678901234567890", 1.2345678901234568e29}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ParseCsvNumber(c.Text, 30.0), c.Value) << c.Text;
}

TEST(ApassCsv, SplitCsvNumbersTable)
{
    // A space separates numbers just as a comma does, so "1 2,3" begins with 1 and 2. A tab ends
    // the reading: the 6 behind it is not returned. Letters give a 0 that still counts as a
    // number, unlike an empty field.
    const struct
    {
        const char* Line;
        int32_t Count;
        std::vector<double> Values;
    } cases[] = {
        {"1,2,3", 3, {1, 2, 3, 0}},
        // Empty fields give no number: the later columns move forward.
        {"1,,3", 2, {1, 3, 0, 0}},
        {" 4 , 5\t,6", 2, {4, 5, 0, 0}},
        {"1 2,3,4,5,6", 4, {1, 2, 3, 4}},
        {"x,2", 2, {0, 2, 0, 0}},
        // 30 characters of a token are kept.
        {"000000000000000000000000000001234,2", 2, {1, 2, 0, 0}},
        {"", 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Filled with -1 so that the zeros expected in unused places prove that the function
        // clears them. The size of 4 also limits the count: a line of six numbers returns 4.
        std::vector<double> values(4, -1.0);
        EXPECT_EQ(SplitCsvNumbers(c.Line, values), c.Count) << c.Line;
        EXPECT_EQ(values, c.Values) << c.Line;
    }
}

TEST(ApassProvider, BandsOfBothLayouts)
{
    TTempFolder folder;
    WriteCsv(folder / "short.csv", kShortHeader, {ShortRow(100.0, 20.0, 11.1, 11.2, 11.3, 11.4, 11.5)});
    WriteCsv(folder / "long.csv", kLongHeader,
             {LongRow(100.1, 20.1, 12.1, 12.2, 12.3, 12.4, 12.5, 12.6, 12.7)});
    // Short-layout magnitudes begin with 11 and long ones with 12, so each value tells its file.
    // Bands 5 and 6, u' and z', exist only in the long layout, band 7 finds nothing, and -1 is
    // treated as V.
    const struct
    {
        int32_t Band;
        std::vector<float> Mags;
    } cases[] = {{0, {11.1f, 12.1f}}, {1, {11.2f, 12.2f}}, {2, {11.3f, 12.4f}}, {3, {11.4f, 12.5f}},
                 {4, {11.5f, 12.6f}}, {5, {12.3f}},        {6, {12.7f}},        {7, {}},
                 {-1, {11.1f, 12.1f}}};
    for (const auto& c : cases) {
        TApassProvider provider;
        provider.Open();
        provider.Configure(CatalogOptionsFor(folder.Path(), 2000.0, c.Band));
        std::vector<TSkyItem> items = QueryItems(provider, 100.0, 20.0, 0.5);
        // Sorted by magnitude because the order in which the files are read is not part of what is
        // tested.
        std::sort(items.begin(), items.end(),
                  [](const TSkyItem& a, const TSkyItem& b) { return a.Mag < b.Mag; });
        std::vector<float> mags;
        for (const TSkyItem& item : items)
            mags.push_back(item.Mag);
        EXPECT_EQ(mags, c.Mags) << c.Band;
        EXPECT_EQ(provider.StatusText, "");
    }
    TApassProvider provider;
    provider.Open();
    provider.Configure(CatalogOptionsFor(folder.Path(), 2000.0, 2));
    std::vector<TSkyItem> items = QueryItems(provider, 100.0, 20.0, 0.5, -99, 99, false);
    ASSERT_EQ(items.size(), 2u);
    std::sort(items.begin(), items.end(), [](const TSkyItem& a, const TSkyItem& b) { return a.Mag < b.Mag; });
    EXPECT_EQ(items[0].Name, "APASS*");
    EXPECT_EQ(items[1].Name, "APASS");
    EXPECT_DOUBLE_EQ(items[0].RA, 100.0);
    EXPECT_DOUBLE_EQ(items[1].Dec, 20.1);
    EXPECT_FLOAT_EQ(items[0].AuxA, 0.2f);
    EXPECT_FLOAT_EQ(items[1].AuxA, 0.5f);
    // The errors of g' in the two layouts, 0.033 and 0.043, which shows that the error follows the
    // chosen band and not V.
    EXPECT_FLOAT_EQ(items[0].AuxB, 0.033f);
    EXPECT_FLOAT_EQ(items[1].AuxB, 0.043f);
    EXPECT_EQ(items[0].Catalog, kSkySourceApass);
    EXPECT_EQ(items[0].Info1, 2);
    EXPECT_EQ(items[0].BV, 99.0f);
    TSkyItem item;
    // Two items give the indices 0 and 1; an index on either side of that range is refused by the
    // return value.
    EXPECT_FALSE(provider.GetItem(2, item, true));
    EXPECT_FALSE(provider.GetItem(-1, item, true));
}

// The header decides the layout: "number_of_Obs," from its 11th character.
// A long row read in the short layout keeps its first 15 numbers; a short
// row has too few for the long layout.
TEST(ApassProvider, HeaderPositionChoosesTheLayout)
{
    // Nine characters before the name are one too few for the short layout and ten are enough;
    // without the comma the name does not count at all. In the short layout V is column 5, so the
    // long row gives its V error, 0.041, as magnitude: wrong in meaning but not 0, so the row
    // stays.
    const struct
    {
        const char* Header;
        size_t Count;
        const char* Name;
    } cases[] = {{"123456789number_of_Obs,", 1, "APASS"},
                 {"1234567890number_of_Obs,", 2, "APASS*"},
                 {"number_of_Obs", 1, "APASS"}};
    for (const auto& c : cases) {
        TTempFolder folder;
        WriteCsv(folder / "a.csv", c.Header,
                 {ShortRow(10.0, 5.0, 11.0, 12.0, 13.0, 14.0, 15.0),
                  LongRow(10.1, 5.0, 12.1, 12.2, 12.3, 12.4, 12.5, 12.6, 12.7)});
        TApassProvider provider;
        provider.Open();
        provider.Configure(CatalogOptionsFor(folder.Path()));
        const std::vector<TSkyItem> items = QueryItems(provider, 10.0, 5.0, 0.5);
        ASSERT_EQ(items.size(), c.Count) << c.Header;
        for (const TSkyItem& item : items)
            EXPECT_EQ(item.Name, c.Name) << c.Header;
    }
}

// Rows that drop: an empty field, a magnitude of 0 in any spelling or of
// letters; 18 fraction digits read as 30 (a faint star, not a dropped row).
TEST(ApassProvider, MalformedRowsAreSkipped)
{
    TTempFolder folder;
    std::string emptyField = ShortRow(50.0, 0.0, 11.0, 12.0, 13.0, 14.0, 15.0);
    // Empties the observation count. As empty fields are passed over, 14 numbers remain where the
    // layout needs 15.
    emptyField.replace(emptyField.find(",4,"), 3, ",,");
    WriteCsv(folder / "a.csv", kShortHeader,
             {ShortRow(50.0, 0.0, 11.0, 12.0, 13.0, 14.0, 15.0), emptyField,
              "50.1,0.1,0.0,0.1,4,0.000,0.03,12,0.03,13,0.03,14,0.03,15,0.03",
              "50.1,0.1,0.0,0.1,4,0,0.03,12,0.03,13,0.03,14,0.03,15,0.03",
              "50.1,0.1,0.0,0.1,4,abc,0.03,12,0.03,13,0.03,14,0.03,15,0.03",
              "50.2,0.1,0.0,0.1,4,11.123456789012345678,0.03,12,0.03,13,0.03,14,0.03,15,0.03", "garbage",
              ""});
    TApassProvider provider;
    provider.Open();
    provider.Configure(CatalogOptionsFor(folder.Path()));
    // Just below 30 only the intact first row answers. Raising the limit to 30 adds the star with
    // too many digits, so the upper limit is inclusive.
    EXPECT_EQ(QueryItems(provider, 50.0, 0.0, 0.5, -99.0, 29.99).size(), 1u);
    const std::vector<TSkyItem> faint = QueryItems(provider, 50.0, 0.0, 0.5, -99.0, 30.0);
    ASSERT_EQ(faint.size(), 2u);
    EXPECT_FLOAT_EQ(std::max(faint[0].Mag, faint[1].Mag), 30.0f);
}

// The list is read again when the number of ".csv" files changes, not when a
// file is replaced; an empty folder says so.
TEST(ApassProvider, ReloadsOnlyWhenTheFileCountChanges)
{
    TTempFolder folder;
    TApassProvider provider;
    provider.Open();
    provider.Configure(CatalogOptionsFor(folder.Path()));
    EXPECT_TRUE(QueryItems(provider, 200.0, -30.0, 1.0).empty());
    EXPECT_EQ(provider.StatusText, "csv not found in:  " + folder.Path() + "/");
    WriteCsv(folder / "one.csv", kShortHeader, {ShortRow(200.0, -30.0, 11.0, 12.0, 13.0, 14.0, 15.0)});
    EXPECT_EQ(QueryItems(provider, 200.0, -30.0, 1.0).size(), 1u);
    EXPECT_EQ(provider.StatusText, "");
    WriteCsv(
        folder / "one.csv", kShortHeader,
        {ShortRow(200.0, -30.0, 11.0, 12.0, 13.0, 14.0, 15.0), ShortRow(200.1, -30.0, 11, 12, 13, 14, 15)});
    // The new file holds two stars, but the number of files is still one, so the list from the
    // first reading answers.
    EXPECT_EQ(QueryItems(provider, 200.0, -30.0, 1.0).size(), 1u);
    WriteCsv(folder / "TWO.CSV", kShortHeader, {ShortRow(200.2, -30.0, 11.0, 12.0, 13.0, 14.0, 15.0)});
    WriteBytes(folder / "notes.txt", "200.3,-30,0,0,4,11,0,12,0,13,0,14,0,15,0");
    // The second file forces a new reading, which now also picks up the replaced one: 2 + 1 = 3.
    // The upper-case extension counts, while notes.txt does not, although its line is a valid row
    // inside the box.
    EXPECT_EQ(QueryItems(provider, 200.0, -30.0, 1.0).size(), 3u);
    EXPECT_EQ(provider.Catalog.FileCount, 2);
    std::filesystem::remove(folder / "one.csv");
    std::filesystem::remove(folder / "TWO.CSV");
    // Going back to no files is a change of count as well, so the old stars must not linger.
    EXPECT_TRUE(QueryItems(provider, 200.0, -30.0, 1.0).empty());
    EXPECT_EQ(provider.StatusText, "csv not found in:  " + folder.Path() + "/");
}

// The real stars in an APASS file: each query answers the stars of its box
// (no small term in the RA factor here).
TEST(ApassProvider, QueriesAnswerTheStarsOfTheBox)
{
    TTempFolder folder;
    const std::vector<TRealStar> stars = RealStars();
    std::vector<std::string> rows;
    for (const TRealStar& s : stars)
        rows.push_back(LongRow(s.RA, s.Dec, s.Mag, 1, 1, 1, 1, 1, 1));
    // V carries the real magnitude and the other bands hold 1, so reading a wrong column would
    // show at once.
    WriteCsv(folder / "stars.csv", kLongHeader, rows);
    TApassProvider provider;
    provider.Open();
    provider.Configure(CatalogOptionsFor(folder.Path()));
    // The expected magnitudes are rounded like the rows, which keep three decimals: 8.1237 becomes
    // 8124 thousandths and so 8.124.
    std::vector<TFixtureEntry> entries;
    for (size_t i = 0; i < stars.size(); ++i)
        entries.push_back({i, "APASS", std::llround(stars[i].Mag * 1000.0) / 1000.0});
    // The boxes cover the difficult places: one across RA 0, one close below 360, one whose edge
    // reaches the south pole 0.4 degrees away, and an ordinary one. Positions are written with six
    // decimals, so up to 0.0000005 degrees is lost, which the tolerance of 1.5e-6 allows for.
    for (const auto& [ra, dec, field] : {std::tuple{0.0, 20.0, 1.0}, std::tuple{359.5, 20.5, 0.7},
                                         std::tuple{123.0, -89.6, 1.2}, std::tuple{305.0, 40.0, 1.5}})
        ExpectBoxMatches(QueryItems(provider, ra, dec, field), stars, entries, ra, dec, field, 1.5e-6, 1e-5,
                         "apass at " + std::to_string(ra));
}

} // namespace apass_provider_test
} // namespace ov
