// The planetary series file: written scrambled, read back once per run, and
// walked by planet, coordinate and power; its errors and its damaged forms.

#include "EphemerisFixtures.h"

#include "atlas/PlanetSeries.h"
#include "atlas/PlanetaryTheory.h"
#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace ov {
namespace planet_series_test {

using platform::test::ReadBytes;
using platform::test::TTempFolder;
using namespace test::ephemerides;

// Two terms per planet: one in X at power 0, one in Z at power 2, each
// planet with its own amplitudes.
std::vector<double> TwoTermsPerPlanet()
{
    std::vector<double> v;
    for (int p = 1; p <= 8; ++p) {
        v.insert(v.end(), {1.0, 98.0, 0.0, 0.1 * p, 0.25 * p, 100.0 + p});
        v.insert(v.end(), {3.0, 98.0, 2.0, 0.01 * p, 1.5, 7.0 * p});
        v.insert(v.end(), {0.0, 99.0, 0.0});
    }
    return v;
}

TD3Vector TwoTermsDirect(int p, double jd)
{
    const double t = (jd - 2451545.0) / 365250.0;
    return {0.1 * p * std::cos(0.25 * p + (100.0 + p) * t), 0.0,
            0.01 * p * std::cos(1.5 + 7.0 * p * t) * t * t};
}

class PlanetSeriesFile : public ::testing::Test
{
protected:
    void TearDown() override { ResetPlanetSeries(SeriesFolder()); }

    TTempFolder folder_;
};

TEST_F(PlanetSeriesFile, AWrittenTableReadsBackAsTheDirectSums)
{
    const std::vector<double> values = TwoTermsPerPlanet();
    ASSERT_TRUE(WritePlanetSeriesFile(values, folder_ / kPlanetSeriesFileName));
    // The file holds the values scrambled, never as plain doubles.
    const std::string bytes = ReadBytes(folder_ / kPlanetSeriesFileName);
    ASSERT_EQ(bytes.size(), values.size() * 8);
    EXPECT_NE(std::memcmp(bytes.data(), values.data(), 8), 0);

    ResetPlanetSeries(folder_.Path());
    EXPECT_TRUE(LoadPlanetSeries());
    EXPECT_EQ(PlanetSeriesTable().Values, values);
    for (int p = 1; p <= 8; ++p)
        for (const double jd : {2451545.0, 2415020.5, 2488069.5}) {
            const TD3Vector got = PlanetPosition(p, jd), want = TwoTermsDirect(p, jd);
            EXPECT_DOUBLE_EQ(got.X, want.X) << p << " " << jd;
            EXPECT_EQ(got.Y, 0.0);
            EXPECT_NEAR(got.Z, want.Z, 1e-18) << p << " " << jd;
        }
}

TEST_F(PlanetSeriesFile, ScramblingIsUndoneBitForBit)
{
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  98.0,
                                  99.0,
                                  -1e-300,
                                  std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  6283.0758499914};
    values.resize(200, 0.5);
    std::vector<double> copy = values;
    ScramblePlanetValues(copy);
    size_t changed = 0;
    for (size_t i = 0; i < values.size(); ++i)
        changed += std::bit_cast<uint64_t>(copy[i]) != std::bit_cast<uint64_t>(values[i]);
    EXPECT_EQ(changed, values.size());
    UnscramblePlanetValues(copy);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(std::bit_cast<uint64_t>(copy[i]), std::bit_cast<uint64_t>(values[i])) << i;
}

TEST_F(PlanetSeriesFile, TheFourErrors)
{
    ResetPlanetSeries(folder_.Path());
    EXPECT_FALSE(LoadPlanetSeries());
    ExpectRaises([] { PlanetPosition(1, 2451545.0); }, "Data file not initialized");
    ExpectRaises([] { PlanetPosition(0, 2451545.0); }, "Wrong planet index");
    ExpectRaises([] { PlanetPosition(9, 2451545.0); }, "Wrong planet index");
    ExpectRaises([] { PlanetRaDec(0, 2451545.0, {}, {}); }, "PlanetRADEC index");
    ExpectRaises([] { PlanetRaDec(10, 2451545.0, {}, {}); }, "PlanetRADEC index");

    // The third planet's first triple is a term, not a header.
    std::vector<double> values = TwoTermsPerPlanet();
    values[2 * 15 + 1] = 3.0;
    ASSERT_TRUE(WritePlanetSeriesFile(values, folder_ / kPlanetSeriesFileName));
    ResetPlanetSeries(folder_.Path());
    EXPECT_NO_THROW(PlanetPosition(2, 2451545.0));
    ExpectRaises([] { PlanetPosition(3, 2451545.0); }, "Wrong planets format");
}

TEST_F(PlanetSeriesFile, AFailedLoadIsNotTriedAgain)
{
    ResetPlanetSeries(folder_.Path());
    EXPECT_FALSE(LoadPlanetSeries());
    ASSERT_TRUE(WritePlanetSeriesFile(TwoTermsPerPlanet(), folder_ / kPlanetSeriesFileName));
    // The attempt was made: the call says so and the table stays empty.
    EXPECT_TRUE(LoadPlanetSeries());
    EXPECT_TRUE(PlanetSeriesTable().Values.empty());
    ExpectRaises([] { PlanetPosition(4, 2451545.0); }, "Data file not initialized");
    // Pluto needs no table.
    const TD3Vector pluto = PlutoPosition(2451545.0);
    EXPECT_NEAR(std::hypot(pluto.X, pluto.Y, pluto.Z), 30.15, 0.1);
}

TEST_F(PlanetSeriesFile, ValuesBeyondTheLimitAndAMissingEndTriple)
{
    // Planets 1 to 7 of one term each, then Neptune with terms running past
    // the 100,000 values read and no end triple: the walk stops at the end
    // of the array, with the last whole triple.
    std::vector<double> values = TwoTermsPerPlanet();
    values.resize(7 * 15);
    values.insert(values.end(), {2.0, 98.0, 0.0});
    double sum = 0.0;
    for (int k = 0; values.size() < 100001; ++k) {
        const double a = 1e-6 * (k % 97), b = 0.001 * (k % 1000), c = 0.5 * (k % 13);
        values.insert(values.end(), {a, b, c});
        if (values.size() <= 99999) sum += a * std::cos(b + c * 0.1);
    }
    values.resize(100001);
    ASSERT_TRUE(WritePlanetSeriesFile(values, folder_ / kPlanetSeriesFileName));
    ResetPlanetSeries(folder_.Path());
    ASSERT_TRUE(LoadPlanetSeries());
    EXPECT_EQ(PlanetSeriesTable().Values.size(), 100000u);
    const TD3Vector neptune = PlanetPosition(8, 2451545.0 + 36525.0);
    EXPECT_NEAR(neptune.Y, sum, 1e-12);
    EXPECT_EQ(neptune.X, 0.0);
    EXPECT_DOUBLE_EQ(PlanetPosition(7, 2451545.0).X, TwoTermsDirect(7, 2451545.0).X);
}

TEST_F(PlanetSeriesFile, ATruncatedLastValueIsLeftOut)
{
    // 8 bytes short of a whole value at the end: the partial value is not read.
    std::vector<double> values = TwoTermsPerPlanet();
    ASSERT_TRUE(WritePlanetSeriesFile(values, folder_ / kPlanetSeriesFileName));
    std::string bytes = ReadBytes(folder_ / kPlanetSeriesFileName);
    folder_.Write(kPlanetSeriesFileName, bytes + "abc");
    ResetPlanetSeries(folder_.Path());
    ASSERT_TRUE(LoadPlanetSeries());
    EXPECT_EQ(PlanetSeriesTable().Values, values);
}

TEST(PlanetSeriesCommitted, TheProgramsFileHoldsEightPlanets)
{
    ResetPlanetSeries(SeriesFolder());
    ASSERT_TRUE(LoadPlanetSeries());
    const TPlanetSeriesTable& table = PlanetSeriesTable();
    EXPECT_GT(table.Values.size(), 99000u);
    EXPECT_LE(table.Values.size(), static_cast<size_t>(kPlanetSeriesMaxValues));
    for (const int32_t start : table.PlanetStarts) {
        ASSERT_LT(static_cast<size_t>(start) + 1, table.Values.size());
        EXPECT_EQ(std::nearbyint(table.Values[static_cast<size_t>(start) + 1]), kPlanetSeriesHeaderMark);
    }
    // The Earth a year from J2000 lies where it began, about 1 AU out.
    const TD3Vector e0 = PlanetPosition(3, 2451545.0), e1 = PlanetPosition(3, 2451545.0 + 365.25636);
    EXPECT_NEAR(std::hypot(e0.X, e0.Y, e0.Z), 0.9833, 0.0002);
    EXPECT_NEAR(std::hypot(e1.X - e0.X, e1.Y - e0.Y, e1.Z - e0.Z), 0.0, 3e-4);
    ResetPlanetSeries(SeriesFolder());
}

} // namespace planet_series_test
} // namespace ov
