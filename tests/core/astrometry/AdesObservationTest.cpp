/*
 * Checks the text lines of an ADES observation and the numbers that go into them. AllOn gives a
 * record with its optional columns switched on; the tests change single fields and compare the
 * data line with the header line, which must show the same columns. Other tests cover the limits
 * of the uncertainties, the rounding of times to milliseconds and the two kinds of designation.
 * The last one splits both lines at the bars and checks the fields by column name over all 32 flag
 * values.
 */
#include "astrometry/AdesObservation.h"
#include "vcl/JulianDates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace ov::test {

namespace ades_observation_test {

TAdesValues AllOn()
{
    TAdesValues v;
    v.ProvID = "2024 AB123";
    v.ObsTime = JulianDate(2024, 3, 5.0) + (1 * 3600 + 2 * 60 + 3.456) / 86400.0;
    v.Ra = 123.4567891;
    v.Dec = 12.3456789;
    SetAdesFlags(v, 31);
    v.AstRms = 0.25;
    v.Mag = 18.44;
    v.PhotRms = 0.07;
    v.CatPhot = "UCAC4";
    v.Radius = 4.25;
    v.LogSN = 1.234;
    return v;
}

TEST(AdesObservation, LineAndHeaderPairs)
{
    TAdesValues v = AllOn();
    // Values are rounded to the digits of their column: 18.44 becomes 18.4, 4.25 becomes 4.3 and
    // 1.234 becomes 1.23. AstRms fills both rmsRA and rmsDec.
    EXPECT_EQ(AdesObservationLine(v, "J95"),
              "   2024 AB123| CCD|J95 |2024-03-05T01:02:03.456Z|123.456789 |+12.345679 |0.25 |0.25  |  Gaia2"
              "|18.4 |0.07  |   V|  UCAC4| 4.3  |1.23  ");
    EXPECT_EQ(AdesHeaderLine(v), "provID       |mode|stn |obsTime                 |ra         |dec        "
                                 "|rmsRA|rmsDec|astCat |mag  |rmsMag|band|photCat|photAp|logSNR");
    EXPECT_EQ(AdesFlags(v), 31);

    // Without photometry the columns from mag on go, without HasAstRms the two rms columns; header
    // and data must drop them together.
    v.Photometry = false;
    v.HasAstRms = false;
    v.Provisional = false;
    v.Dec = -1.5;
    EXPECT_EQ(AdesObservationLine(v, "J95"),
              "       123456| CCD|J95 |2024-03-05T01:02:03.456Z|123.456789 |-1.500000 |  Gaia2");
    EXPECT_EQ(AdesHeaderLine(v),
              "permID       |mode|stn |obsTime                 |ra         |dec        |astCat ");

    TAdesValues none = AllOn();
    none.Ra = 0;
    none.Dec = 0;
    none.ObsTime = 0;
    const std::string line = AdesObservationLine(none, "J95");
    // A time of 0 prints as a question mark, and a declination of 0 has a blank in place of the
    // sign.
    EXPECT_NE(line.find("|?|  0.000000 | 0.000000 |"), std::string::npos) << line;
}

TEST(AdesObservation, UncertaintiesAndTimes)
{
    // The results agree with 1 divided by the first argument, held between 0.01 and 0.99: 20 gives
    // 0.05, while 1 and 1e12 meet the limits. AdesLogSN is held between 0 and 10.
    EXPECT_DOUBLE_EQ(AdesPhotometricRms(1, 20), 0.99);
    EXPECT_DOUBLE_EQ(AdesPhotometricRms(1e12, 200), 0.01);
    EXPECT_DOUBLE_EQ(AdesPhotometricRms(20, 100), 0.05);
    EXPECT_DOUBLE_EQ(AdesLogSN(0.5), 0.0);
    EXPECT_DOUBLE_EQ(AdesLogSN(1e12), 10.0);

    const double second = JulianDate(2024, 3, 5.0) + 7.0 / 86400.0;
    // 0.4 ms short of the second rounds up to 7.000, and 0.6 ms past it rounds to 7.001.
    const TAdesTimeFields before = SplitAdesTime(second - 0.0004 / 86400.0);
    EXPECT_EQ(before.Second, 7.0);
    const TAdesTimeFields after = SplitAdesTime(second + 0.0006 / 86400.0);
    EXPECT_DOUBLE_EQ(after.Second, 7.001);
    // 0.2 ms before midnight rounds up too, and the carry must run through to the next day.
    const TAdesTimeFields midnight = SplitAdesTime(JulianDate(2024, 3, 6.0) - 0.0002 / 86400.0);
    EXPECT_EQ(midnight.Day, 6);
    EXPECT_EQ(midnight.Hour, 0);
    // A double near 2.46 million moves in steps of about 4.7e-10 day, some 40 microseconds, so the
    // tolerance is about two steps.
    EXPECT_NEAR(AdesTimeToJulian(after), second + 0.001 / 86400.0, 1e-9);
}

TEST(AdesObservation, DesignationLooksLikeItsKind)
{
    // An empty text fits either kind, and a year with a single letter passes as not provisional.
    const struct
    {
        const char* Text;
        bool Provisional;
        bool Matches;
    } cases[] = {
        {"2024 AB123", true, true}, {"2024 AB123", false, false},
        {"C/2020 F3", true, true},  {"C/2020 F3", false, false},
        {"123456", false, true},    {"123456", true, false},
        {"", true, true},           {"", false, true},
        {"1999 X", false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdesDesignationMatches(c.Text, c.Provisional), c.Matches) << c.Text;
}

// A reader of pipe-separated ADES blocks: a header and its data lines.
std::vector<std::string> SplitTrimmed(const std::string& line)
{
    std::vector<std::string> fields;
    size_t from = 0;
    for (;;) {
        const size_t bar = line.find('|', from);
        std::string f = line.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        // In a field of blanks the search gives npos and the whole text goes; the next line then
        // erases from npos + 1, which is 0.
        f.erase(0, f.find_first_not_of(' '));
        f.erase(f.find_last_not_of(' ') + 1);
        fields.push_back(f);
        if (bar == std::string::npos) return fields;
        from = bar + 1;
    }
}

TEST(AdesObservation, EveryBlockReadsAsPsv)
{
    const std::vector<std::string> adesNames = {"provID", "permID",  "mode",   "stn",    "obsTime", "ra",
                                                "dec",    "rmsRA",   "rmsDec", "astCat", "mag",     "rmsMag",
                                                "band",   "photCat", "photAp", "logSNR"};
    const std::regex isoTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    for (int32_t flags = 0; flags < 32; ++flags) {
        for (const bool photometry : {false, true}) {
            TAdesValues v = AllOn();
            SetAdesFlags(v, flags);
            v.Photometry = photometry;
            // Bit 0 also chooses between provID and permID, so both leading columns occur in the
            // loop.
            v.Provisional = (flags & 1) != 0;
            v.CatAst = kAdesCatalogCodes[flags % 8];
            v.CatPhot = kAdesCatalogCodes[(flags + 3) % 8];
            // At six decimals this would round to 360.000000, which the range check below does not
            // accept.
            v.Ra = 359.9999999;
            v.Dec = -89.5;
            const std::vector<std::string> header = SplitTrimmed(AdesHeaderLine(v));
            const std::vector<std::string> data = SplitTrimmed(AdesObservationLine(v, "J95"));
            ASSERT_EQ(header.size(), data.size()) << flags;
            size_t last = 0;
            for (size_t i = 0; i < header.size(); ++i) {
                const auto at = std::find(adesNames.begin(), adesNames.end(), header[i]);
                ASSERT_NE(at, adesNames.end()) << header[i];
                const size_t index = static_cast<size_t>(at - adesNames.begin());
                if (i > 0) {
                    EXPECT_GT(index, last);
                }
                // provID and permID have the indices 0 and 1. Raising last to 1 means that permID
                // cannot follow provID, as only one of them may lead the line.
                last = std::max<size_t>(index, 1);
                const std::string& value = data[i];
                if (header[i] == "obsTime") {
                    EXPECT_TRUE(std::regex_match(value, isoTime)) << value;
                } else if (header[i] == "ra") {
                    EXPECT_TRUE(std::stod(value) >= 0 && std::stod(value) < 360) << value;
                } else if (header[i] == "dec") {
                    EXPECT_TRUE(std::stod(value) >= -90 && std::stod(value) <= 90);
                } else if (header[i] == "astCat" || header[i] == "photCat") {
                    EXPECT_NE(std::find_if(std::begin(kAdesCatalogCodes), std::end(kAdesCatalogCodes),
                                           [&](const char* code) { return value == code; }),
                              std::end(kAdesCatalogCodes));
                } else if (header[i] == "mag" || header[i].starts_with("rms") || header[i] == "photAp" ||
                           header[i] == "logSNR") {
                    // std::stod stops at the first character that is no part of a number, so a
                    // full count means that the field holds nothing else.
                    size_t used = 0;
                    std::stod(value, &used);
                    EXPECT_EQ(used, value.size()) << value;
                }
            }
        }
    }
}

} // namespace ades_observation_test

} // namespace ov::test
