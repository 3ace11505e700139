// Stars moved to another epoch by the zone-file providers, against ERFA's
// rigorous space motion and against the catalogue's own rules at the edges
// of the sphere.

#include "CatalogFixtures.h"

#include "atlas/TUcac23Provider.h"
#include "atlas/TUcac4Provider.h"
#include "atlas/TUcac5Provider.h"
#include "atlas/UcacZones.h"

#include <gtest/gtest.h>

#if defined(ORVETICA_TEST_ERFA)
#include <erfa.h>
#endif

#include <memory>

namespace ov {
namespace proper_motion_test {

using namespace test::catalogs;

constexpr double kMasToRad = kDegToRad / 3600000.0;

std::unique_ptr<TSkyProvider> OpenAtEpoch(TUcacFormat format, const std::string& folder, double epoch)
{
    std::unique_ptr<TSkyProvider> provider;
    if (format == TUcacFormat::Ucac2 || format == TUcacFormat::Ucac3)
        provider = std::make_unique<TUcac23Provider>();
    else if (format == TUcacFormat::Ucac4)
        provider = std::make_unique<TUcac4Provider>();
    else
        provider = std::make_unique<TUcac5Provider>();
    provider->Open();
    provider->Configure(CatalogOptionsFor(folder, epoch));
    return provider;
}

// The one item of a small field around (RA, Dec); fails when there is none.
TSkyItem ItemNear(TSkyProvider& provider, double ra, double dec)
{
    const std::vector<TSkyItem> items = QueryItems(provider, ra, dec, 0.03);
    EXPECT_EQ(items.size(), 1u) << ra << " " << dec;
    return items.empty() ? TSkyItem() : items[0];
}

// Mean epochs of UCAC5 records: each star its own, as the catalogue has them.
double Ucac5MeanEpoch(size_t star)
{
    return 1998.0 + static_cast<double>(star % 17) * 0.9;
}

// The stars with their proper motions: the bright stars, a star at +60
// degrees moving 500 mas/yr in RA and a fast one near the south pole.
std::vector<TRealStar> MovingStars()
{
    std::vector<TRealStar> stars;
    for (const TRealStar& s : LoadEphemStars())
        if (s.Mag >= 0.0 && std::none_of(stars.begin(), stars.end(), [&](const TRealStar& k) {
                return std::fabs(k.RA - s.RA) < 1e-7 && std::fabs(k.Dec - s.Dec) < 1e-7;
            }))
            stars.push_back(s);
    stars.push_back({100.0, 60.0, 9.0, 500.0, 0.0});
    stars.push_back({200.0, -80.0, 9.0, 3000.0, -2500.0});
    return stars;
}

void WriteMovingCatalog(const std::string& folder, TUcacFormat format, const std::vector<TRealStar>& stars)
{
    if (format != TUcacFormat::Ucac5) {
        WriteUcacCatalog(folder, format, stars);
        return;
    }
    std::map<int32_t, std::string> zones;
    for (size_t i = 0; i < stars.size(); ++i)
        zones[FixtureZone(stars[i].Dec, 5, 900)] +=
            Ucac5Record(stars[i], {static_cast<int64_t>(i) + 1, Ucac5MeanEpoch(i), {-1, -1, 0, 0, 0, 0}});
    for (const auto& [zone, bytes] : zones)
        WriteBytes(folder + "/" + ZoneName(zone), bytes);
}

class ProperMotion : public ::testing::TestWithParam<TUcacFormat>
{
protected:
    void SetUp() override { ResetUcac23IndexState(); }
    void TearDown() override { ResetUcac23IndexState(); }
};

#if defined(ORVETICA_TEST_ERFA)
// ERFA moves each star from its catalogue epoch to 2025.0 along a straight
// line in space; the catalogue's linear rule may differ by its second-order
// term only. ERFA takes the rate of the RA coordinate: UCAC2 stores that,
// the later catalogues the rate on the sky, which enters divided by cos Dec.
TEST_P(ProperMotion, StarsMoveAsErfaMovesThem)
{
    const TUcacFormat format = GetParam();
    TTempFolder folder;
    const std::vector<TRealStar> stars = MovingStars();
    WriteMovingCatalog(folder.Path(), format, stars);
    const auto provider = OpenAtEpoch(format, folder.Path(), 2025.0);
    double to1 = 0.0, to2 = 0.0;
    eraEpj2jd(2025.0, &to1, &to2);
    for (size_t i = 0; i < stars.size(); ++i) {
        const TRealStar& s = stars[i];
        // The catalogue's own values, as stored.
        const double ra = RAToMas(s.RA) * kMasToRad, dec = ToMas(s.Dec) * kMasToRad;
        const double cosDec = std::cos(s.Dec * kDegToRad);
        const double pmCoordinate = format == TUcacFormat::Ucac2
                                        ? PmUnits(s.PmRA / cosDec) / 10.0 * kMasToRad
                                        : PmUnits(s.PmRA) / 10.0 * kMasToRad / std::cos(dec);
        const double pmDec = PmUnits(s.PmDec) / 10.0 * kMasToRad;
        const double from = format == TUcacFormat::Ucac5 ? Ucac5MeanEpoch(i) : 2000.0;
        double from1 = 0.0, from2 = 0.0;
        eraEpj2jd(from, &from1, &from2);
        double ra2 = 0, dec2 = 0, pmr2 = 0, pmd2 = 0, px2 = 0, rv2 = 0;
        // A star at 1 kpc: no motion here comes near the speed limit ERFA keeps.
        ASSERT_EQ(eraStarpm(ra, dec, pmCoordinate, pmDec, 0.001, 0.0, from1, from2, to1, to2, &ra2, &dec2,
                            &pmr2, &pmd2, &px2, &rv2),
                  0);
        const double expectRA = ra2 / kDegToRad, expectDec = dec2 / kDegToRad;
        const TSkyItem item = ItemNear(*provider, expectRA, expectDec);
        double dRA = std::fabs(item.RA - expectRA);
        if (dRA > 180.0) dRA = 360.0 - dRA;
        const double offSky = std::hypot(dRA * std::cos(dec2), item.Dec - expectDec) * 3600000.0;
        // The shift on the sky in arcseconds, and the second-order term the
        // linear rule leaves out.
        const double years = 2025.0 - from;
        const double shift = std::hypot(s.PmRA, s.PmDec) * years / 1000.0;
        const double secondOrder = 2.0 * shift * shift / 206265.0 * (1.0 + std::fabs(std::tan(dec))) * 1000.0;
        EXPECT_LE(offSky, 2.0 + secondOrder) << "star " << i << " at " << s.RA << " " << s.Dec;
    }
}
#endif

// At 2000.0 nothing moves (UCAC5 stays at each mean epoch); a star pushed
// past RA 0 wraps to just under 360; past a pole it stops at the pole; a
// fast star a hair from the pole stays a finite position within the turn.
TEST_P(ProperMotion, EdgesOfTheSphere)
{
    const TUcacFormat format = GetParam();
    TTempFolder folder;
    const std::vector<TRealStar> stars = {{0.00001, 10.0, 9.0, -2000.0, 0.0},
                                          {50.0, 89.9999, 9.0, 0.0, 2000.0},
                                          {250.0, -89.9999, 9.0, 100.0, -2000.0},
                                          {120.0, 89.99999, 9.0, 3000.0, 0.0}};
    WriteMovingCatalog(folder.Path(), format, stars);
    auto provider = OpenAtEpoch(format, folder.Path(), 2000.0);
    std::vector<std::pair<double, double>> found, stored;
    for (const auto& [ra, dec] : {std::pair{0.0, 10.0}, std::pair{0.0, 89.9}, std::pair{0.0, -89.9}})
        for (const TSkyItem& item : QueryItems(*provider, ra, dec, 0.2))
            found.emplace_back(item.RA, item.Dec);
    for (const TRealStar& s : stars)
        stored.emplace_back(RAToMas(s.RA) / 3600000.0, ToMas(s.Dec) / 3600000.0);
    std::sort(found.begin(), found.end());
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(found, stored);
    ResetUcac23IndexState();
    provider = OpenAtEpoch(format, folder.Path(), 2025.0);
    std::vector<TSkyItem> items = QueryItems(*provider, 0.0, 10.0, 0.1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_GT(items[0].RA, 359.98);
    EXPECT_LT(items[0].RA, 360.0);
    items = QueryItems(*provider, 0.0, 89.9, 0.2);
    ASSERT_EQ(items.size(), 2u);
    for (const TSkyItem& item : items) {
        EXPECT_TRUE(std::isfinite(item.RA));
        EXPECT_GE(item.RA, 0.0);
        EXPECT_LT(item.RA, 360.0);
        EXPECT_LE(item.Dec, 90.0);
    }
    EXPECT_TRUE(items[0].Dec == 90.0 || items[1].Dec == 90.0);
    items = QueryItems(*provider, 0.0, -89.9, 0.2);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Dec, -90.0);
    EXPECT_TRUE(std::isfinite(items[0].RA));
}

INSTANTIATE_TEST_SUITE_P(Formats, ProperMotion,
                         ::testing::Values(TUcacFormat::Ucac2, TUcacFormat::Ucac3, TUcacFormat::Ucac4,
                                           TUcacFormat::Ucac5),
                         UcacFormatName);

// The rule itself: the RA coordinate rate moves RA as it is; a rate on the
// sky is divided by the cosine of the new Dec; no RA motion at the pole.
TEST(ProperMotionRule, RatesOnTheSkyAndOfTheCoordinate)
{
    const TUcacProperMotion coordinate(false, 60.0), onSky(true, 60.0), nearPole(true, 89.9);
    int32_t ra = 100 * 3600000, dec = 60 * 3600000;
    coordinate.Apply(ra, dec, 5000.0, 0.0, 2.5);
    EXPECT_EQ(ra, 100 * 3600000 + 12500);
    ra = 100 * 3600000;
    onSky.Apply(ra, dec, 5000.0, 0.0, 2.5);
    EXPECT_EQ(ra, 100 * 3600000 + 25000);
    ra = 5;
    dec = 324000000 - 10;
    nearPole.Apply(ra, dec, 30000.0, 1000.0, 2.5);
    EXPECT_EQ(dec, 324000000);
    EXPECT_EQ(ra, 5);
    ra = 10;
    dec = 0;
    coordinate.Apply(ra, dec, -100.0, 0.0, 1.0);
    EXPECT_EQ(ra, 1296000000 - 90);
    // A shift of many turns folds into one.
    ra = 0;
    dec = 0;
    coordinate.Apply(ra, dec, 1296000000.0 * 7 + 40.0, 0.0, 1.0);
    EXPECT_EQ(ra, 40);
}

// The zone's series for the cosine agrees with the library's within a
// degree of the zone, up to the poles.
TEST(ProperMotionRule, ZoneCosineSeries)
{
    for (const double zoneDec : {-89.9, -45.3, 0.1, 30.7, 60.1, 89.7, 89.9}) {
        const TUcacProperMotion motion(true, zoneDec);
        for (double d = -1.0; d <= 1.0; d += 0.01) {
            const double dec = std::clamp(zoneDec + d, -90.0, 90.0);
            const double exact = std::cos(dec * kDegToRad);
            EXPECT_NEAR(motion.Cosine(dec), exact, 1e-15 + 1e-12 * std::fabs(exact)) << zoneDec << " " << dec;
        }
        EXPECT_NEAR(motion.Cosine(zoneDec + 20.0), std::cos((zoneDec + 20.0) * kDegToRad), 1e-15);
    }
}

} // namespace proper_motion_test
} // namespace ov
