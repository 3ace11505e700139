// wcslib as the reference reader of world coordinates: the solutions read from
// published headers (Spitzer, HST, PTF, ImageJ and astropy files) and from the
// headers written here must map pixels to the same sky positions.

#include "base/fits/TFitsStrings.h"
#include "base/wcs/TWcsSolution.h"

#include "core/base/wcs/WcsTestHeaders.h"
#include "core/base/wcs/WcsTestSolutions.h"
#include "core/base/wcs/WcslibSolution.h"

#include <gtest/gtest.h>

#ifdef ORVETICA_TEST_WCSLIB

#include <cmath>
#include <string>
#include <vector>

namespace ov {
namespace {

using test::AddModerateSip;
using test::CardStream;
using test::FixtureCards;
using test::HeaderOfCards;
using test::HeaderWith;
using test::LinearSolution;
using test::NumberCard;
using test::SkyDistanceDeg;
using test::TWcslibSolution;

// Compares the two on a Steps x Steps grid over a Width x Height image: sky
// positions within 1e-8 deg, and our SkyToPixel of wcslib's sky positions
// within 1e-3 pixels.
void ExpectSameSkyAsWcslib(const TWcsSolution& ours, TWcslibSolution& peer, int32_t width, int32_t height,
                           const std::string& name)
{
    // ASSERT leaves only this helper; the calling test goes on with its next case.
    ASSERT_TRUE(peer.Valid()) << name;
    constexpr int32_t kSteps = 20;
    double worstSky = 0.0;
    double worstPixel = 0.0;
    for (int32_t i = 0; i < kSteps; ++i)
        for (int32_t j = 0; j < kSteps; ++j) {
            // Dividing by kSteps - 1 puts the first and last step on the outermost pixel centres,
            // 0 and width - 1, so all four corners are compared.
            const double x = j * (width - 1.0) / (kSteps - 1);
            const double y = i * (height - 1.0) / (kSteps - 1);
            double ra = 0.0, dec = 0.0, peerRa = 0.0, peerDec = 0.0, px = 0.0, py = 0.0;
            ours.PixelToSkyDeg(x, y, ra, dec);
            peer.PixelToSky(x, y, peerRa, peerDec);
            worstSky = std::fmax(worstSky, SkyDistanceDeg(ra, dec, peerRa, peerDec));
            // Our inverse is fed the peer's sky position, not our own: an error shared by our two
            // directions would cancel in a round trip but shows against an independent position.
            EXPECT_TRUE(ours.SkyToPixelDeg(peerRa, peerDec, px, py)) << name << " at " << x << ", " << y;
            worstPixel = std::fmax(worstPixel, std::hypot(px - x, py - y));
        }
    // 1e-8 degrees is 3.6e-5 arcseconds. The pixel limit is looser in comparison.
    EXPECT_LT(worstSky, 1e-8) << name;
    EXPECT_LT(worstPixel, 1e-3) << name;
}

// One published header with its expected outcome: sip and order4 are what our reader has to
// report, not settings for it.
struct TFixture
{
    std::string file;
    int32_t width, height; // the image the solution belongs to
    bool sip;
    bool order4;
};

// Sizes are given here and not read from the cards; they set InitDefault and the extent of the
// comparison grid. The last row has no SIP terms, so the plain linear path is covered as well.
const std::vector<TFixture> kFixtures = {
    {"irac_sip.hdr", 256, 256, true, false},     {"siponly.hdr", 2048, 4096, true, true},
    {"hst_sip.hdr", 4096, 2048, true, true},     {"j94f05bgq_flt_sci1.hdr", 4096, 2048, true, true},
    {"sip.hdr", 256, 256, true, false},          {"sip-wcs.hdr", 100, 50, true, false},
    {"1904-66_TAN.hdr", 192, 192, false, false},
};

TEST(WcsWcslibPeer, PublishedHeadersMapAlike)
{
    for (const TFixture& f : kFixtures) {
        const std::vector<std::string> cards = FixtureCards(f.file);
        TWcsSolution ours;
        ours.InitDefault(f.width, f.height);
        ASSERT_TRUE(ours.ReadFromHeader(HeaderOfCards(cards))) << f.file;
        EXPECT_EQ(ours.HasSip, f.sip) << f.file;
        EXPECT_EQ(ours.HasOrder4(), f.order4) << f.file;
        // The peer gets the same card list written out again as a stream, so a difference comes
        // from interpreting the cards and not from loading the file twice.
        TWcslibSolution peer(CardStream(HeaderOfCards(cards)));
        ExpectSameSkyAsWcslib(ours, peer, f.width, f.height, f.file);
    }
}

// Guards the case where CDELT is read and the PC matrix ignored: the scale would then come out as
// 3600 arcseconds per pixel instead of about one.
TEST(WcsWcslibPeer, PCMatrixHeadersAreNotReadAsOneDegreePerPixel)
{
    // Both keep CDELT1 = CDELT2 = 1 beside a PCi_j matrix of the real scale.
    for (const char* file : {"sip.hdr", "sip-wcs.hdr"}) {
        TWcsSolution w;
        w.InitDefault(10, 10);
        ASSERT_TRUE(w.ReadFromHeader(HeaderOfCards(FixtureCards(file)))) << file;
        // The root of the determinant's magnitude is the mean pixel scale whatever the rotation or
        // parity. The CD terms are in radians, hence the division by kRad before the step to
        // arcseconds.
        const double scale = std::sqrt(std::fabs(w.CD11 * w.CD22 - w.CD12 * w.CD21)) / test::kRad * 3600.0;
        EXPECT_GT(scale, 0.5) << file;
        EXPECT_LT(scale, 2.0) << file << ": arcseconds per pixel";
    }
}

TEST(WcsWcslibPeer, HeadersWeWriteMapAlike)
{
    // Read, changed and written over the original header: wcslib reads the
    // same solution, even where the original held a PC matrix.
    struct Case
    {
        std::string file;
        int32_t width, height;
    };
    for (const Case& c : {Case{"sip.hdr", 256, 256}, Case{"sip-wcs.hdr", 100, 50},
                          Case{"hst_sip.hdr", 4096, 2048}, Case{"irac_sip.hdr", 256, 256}}) {
        TFitsStrings h = HeaderOfCards(FixtureCards(c.file));
        TWcsSolution w;
        w.InitDefault(c.width, c.height);
        ASSERT_TRUE(w.ReadFromHeader(h)) << c.file;
        w.Flip(c.width, c.height, false);
        // Sine 0 and cosine -1 make a half turn. After the horizontal flip the two together amount
        // to a vertical flip, old (x, H - 1 - y), so the parity changes and cards left from the
        // original would give a visibly different sky.
        w.Rotate(c.width, c.height, c.width - 1, c.height - 1, 0.0, -1.0);
        // Writes into the header that still holds the original cards; a PC matrix or CDELT left
        // beside the new CD cards must not change what a reader gets.
        w.WriteToHeader(h);
        TWcsSolution back;
        back.InitDefault(c.width, c.height);
        // The written cards are read back, so that both readers start from the same rounded
        // decimal values.
        ASSERT_TRUE(back.ReadFromHeader(h)) << c.file;
        TWcslibSolution peer(CardStream(h));
        ExpectSameSkyAsWcslib(back, peer, c.width, c.height, c.file + " written");
    }

    // Solutions made here, with and without SIP, both parities, all turns.
    for (bool sip : {false, true})
        for (double parity : {-1.0, 1.0})
            for (double rotation : {-150.0, -20.0, 0.0, 90.0, 135.0}) {
                TWcsSolution w = LinearSolution(2.5, -33.0, 999.5, 749.5, 1.3, rotation);
                // Changing the sign of the first column mirrors the x axis. LinearSolution has
                // already computed the inverse for the old signs, so UpdateDerived has to run
                // again before the solution is used from sky to pixel.
                w.CD11 *= parity;
                w.CD21 *= parity;
                w.UpdateDerived();
                // The turns of 90 and 135 degrees get the fourth-order terms and the others stop
                // at the third, so both orders are written and read.
                if (sip) AddModerateSip(w, rotation > 0.0);
                TFitsStrings h = HeaderWith({});
                w.WriteToHeader(h);
                const std::string name = "sip " + std::to_string(sip) + " parity " + std::to_string(parity) +
                                         " rotation " + std::to_string(rotation);
                TWcslibSolution peer(CardStream(h));
                // Compares the solution in memory, not one read back, so the rounding of the
                // written cards has to stay within the limits as well.
                ExpectSameSkyAsWcslib(w, peer, 2000, 1500, name);
                if (sip) continue;
                // Without the CD cards, wcslib reads CDELT and CROTA2.
                for (const char* key : {"CD1_1", "CD1_2", "CD2_1", "CD2_2"})
                    h.DeleteKey(key);
                // The written CDELT and CROTA2 cards must describe the same matrix as the CD
                // cards. A rotation cannot mirror, so the parity has to be carried by the signs of
                // the two CDELT values.
                TWcslibSolution rotated(CardStream(h));
                ExpectSameSkyAsWcslib(w, rotated, 2000, 1500, name + " from CROTA2");
            }
}

// The FITS defaults differ by kind: with any CD card present the missing ones are 0, while missing
// PC cards come from the unit matrix and a missing CDELT is 1. Reading a missing CD1_1 as 1 would
// give a scale of one degree per pixel.
TEST(WcsWcslibPeer, IncompleteStandardMatricesReadAlike)
{
    const std::vector<std::string> reference = {"CTYPE1  = 'RA---TAN'",       "CTYPE2  = 'DEC--TAN'",
                                                NumberCard("CRPIX1", 60.5),   NumberCard("CRPIX2", 30.0),
                                                NumberCard("CRVAL1", 150.25), NumberCard("CRVAL2", 2.5)};
    // The second row leaves the diagonal at zero, which is a quarter turn. The fourth has PC1_1 =
    // PC2_2 = 1 by default, so CD1_2 becomes -2.8e-4 * 0.1 = -2.8e-5. The fifth keeps the scale in
    // the PC terms with CDELT at 1. The last has CROTA2 beside a PC card, and both readers have to
    // agree on which one counts.
    const std::vector<std::vector<std::string>> matrices = {
        {NumberCard("CD1_1", -2.8e-4), NumberCard("CD2_2", 2.8e-4)},
        {NumberCard("CD1_2", 2.8e-4), NumberCard("CD2_1", 2.8e-4)},
        {NumberCard("CD1_1", -2.8e-4), NumberCard("CD1_2", 3e-5), NumberCard("CD2_2", 2.8e-4)},
        {NumberCard("PC1_2", 0.1), NumberCard("CDELT1", -2.8e-4), NumberCard("CDELT2", 2.8e-4)},
        {NumberCard("PC1_1", -2.8e-4), NumberCard("PC2_2", 2.8e-4), NumberCard("PC2_1", 1e-5)},
        {NumberCard("PC1_1", 0.9), NumberCard("CDELT1", -2.8e-4), NumberCard("CDELT2", 2.8e-4),
         NumberCard("CROTA2", 30.0)},
    };
    for (size_t m = 0; m < matrices.size(); ++m) {
        TFitsStrings h = HeaderWith({});
        for (const std::string& card : reference)
            h.AddCard(card);
        for (const std::string& card : matrices[m])
            h.AddCard(card);
        TWcsSolution w;
        w.InitDefault(100, 80);
        ASSERT_TRUE(w.ReadFromHeader(h)) << m;
        TWcslibSolution peer(CardStream(h));
        ExpectSameSkyAsWcslib(w, peer, 120, 60, "matrix " + std::to_string(m));
    }
}

// A 10 x 10 cut-out near RA 150.25, Dec 2.5: the reference cards in Unit
// (degrees times PerDegree), the axes and further cards given.
TFitsStrings CutOutHeader(const std::string& ctype1, const std::string& ctype2, const std::string& unit,
                          double perDegree, const std::vector<std::string>& more)
{
    // An empty ctype or unit leaves its cards out, which is how the tests reach the defaults.
    // perDegree is how many of the unit make one degree, such as 3600 for arcsec. It scales CRVAL
    // and CD but not CRPIX, which is in pixels, nor the cards in more, which callers give in their
    // final unit.
    TFitsStrings h = HeaderWith({});
    if (!ctype1.empty()) h.SetString("CTYPE1", ctype1, true);
    if (!ctype2.empty()) h.SetString("CTYPE2", ctype2, true);
    if (!unit.empty()) {
        h.SetString("CUNIT1", unit, true);
        h.SetString("CUNIT2", unit, true);
    }
    for (const std::string& card :
         {NumberCard("CRPIX1", 5.5), NumberCard("CRPIX2", 4.5), NumberCard("CRVAL1", 150.25 * perDegree),
          NumberCard("CRVAL2", 2.5 * perDegree), NumberCard("CD1_1", -2.8e-4 * perDegree),
          NumberCard("CD1_2", 3e-5 * perDegree), NumberCard("CD2_1", 2e-5 * perDegree),
          NumberCard("CD2_2", 2.8e-4 * perDegree)})
        h.AddCard(card);
    for (const std::string& card : more)
        h.AddCard(card);
    return h;
}

// The short form for plain TAN axes; the number of arguments, three or five, picks the overload.
TFitsStrings CutOutHeader(const std::string& unit, double perDegree, const std::vector<std::string>& more)
{
    return CutOutHeader("RA---TAN", "DEC--TAN", unit, perDegree, more);
}

// ok is overwritten by each call. The solution is returned even when the read was refused, so
// callers look at ok before using it.
TWcsSolution ReadSolution(const TFitsStrings& h, bool& ok)
{
    TWcsSolution w;
    w.InitDefault(10, 10);
    ok = w.ReadFromHeader(h);
    return w;
}

// The largest distance in degrees between the two solutions' positions of
// the pixels of a 10 x 10 image.
double LargestDistance(const TWcsSolution& a, const TWcsSolution& b)
{
    // Both solutions are asked for the same pixel, so even a turn about the reference point, which
    // leaves the centre in place, shows up towards the corners.
    double worst = 0.0;
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            double ra1 = 0.0, dec1 = 0.0, ra2 = 0.0, dec2 = 0.0;
            a.PixelToSkyDeg(x, y, ra1, dec1);
            b.PixelToSkyDeg(x, y, ra2, dec2);
            worst = std::fmax(worst, SkyDistanceDeg(ra1, dec1, ra2, dec2));
        }
    return worst;
}

TEST(WcsWcslibPeer, UnitsPolesAndAxesOfPublishedKinds)
{
    constexpr double kArcmin = 60.0;
    constexpr double kArcsec = 3600.0;
    // kRad is the number of radians in a degree, so it serves directly as the perDegree factor.
    constexpr double kRadian = test::kRad;
    // The scales become -1.008 and 1.008 arcseconds per pixel; CROTA2 is an angle in degrees
    // whatever CUNIT says and gets no factor.
    const std::string cdelts[] = {NumberCard("CDELT1", -2.8e-4 * kArcsec),
                                  NumberCard("CDELT2", 2.8e-4 * kArcsec), NumberCard("CROTA2", 12.5)};
    struct Case
    {
        std::string name;
        TFitsStrings header;
    };
    // The checks at the end pick cases by position: 1 to 3 are the units, 4 is LONPOLE 180 and 5
    // is LONPOLE 0. New cases belong after these. In TAN the reference point is itself the native
    // pole, so LATPOLE must have no effect.
    std::vector<Case> cases = {
        {"degrees", CutOutHeader("deg", 1.0, {})},
        {"arcminutes", CutOutHeader("arcmin", kArcmin, {})},
        {"arcseconds", CutOutHeader("arcsec", kArcsec, {})},
        {"radians", CutOutHeader("rad", kRadian, {})},
        {"LONPOLE 180", CutOutHeader("", 1.0, {NumberCard("LONPOLE", 180.0)})},
        {"LONPOLE 0", CutOutHeader("", 1.0, {NumberCard("LONPOLE", 0.0)})},
        {"LONPOLE 90", CutOutHeader("", 1.0, {NumberCard("LONPOLE", 90.0)})},
        {"LONPOLE 0 in arcseconds, with LATPOLE",
         CutOutHeader("arcsec", kArcsec, {NumberCard("LONPOLE", 0.0), NumberCard("LATPOLE", -40.0)})},
        {"LONPOLE -33.3", CutOutHeader("", 1.0, {NumberCard("LONPOLE", -33.3)})},
    };
    // CDELTi and CROTA2 in arcseconds (CROTA2 stays in degrees).
    TFitsStrings rotated = CutOutHeader("arcsec", kArcsec, {});
    // The CD cards go first, so that the scale and turn can come only from CDELT and CROTA2.
    for (const char* key : {"CD1_1", "CD1_2", "CD2_1", "CD2_2"})
        rotated.DeleteKey(key);
    for (const std::string& card : cdelts)
        rotated.AddCard(card);
    cases.push_back({"CDELT and CROTA2 in arcseconds", rotated});
    // The reference point on the pole, where the default pole is 0 deg.
    for (const std::string& lonpole : {std::string(), NumberCard("LONPOLE", 180.0)}) {
        TFitsStrings polar = CutOutHeader("", 1.0, {});
        polar.SetFloat("CRVAL2", 90.0, true);
        if (!lonpole.empty()) polar.AddCard(lonpole);
        cases.push_back({"on the pole " + lonpole, polar});
    }
    // A SIP solution turned about its pole.
    TFitsStrings sip = CutOutHeader("RA---TAN-SIP", "DEC--TAN-SIP", "", 1.0,
                                    {NumberCard("LONPOLE", 0.0), "A_ORDER =                    2",
                                     NumberCard("A_2_0", 2e-3), NumberCard("A_1_1", -1e-3),
                                     "B_ORDER =                    2", NumberCard("B_0_2", 1.5e-3)});
    cases.push_back({"SIP with LONPOLE 0", sip});

    bool ok = false;
    // The plain header without CUNIT or LONPOLE, against which the units and the pole cases are
    // measured below.
    const TWcsSolution degrees = ReadSolution(CutOutHeader("", 1.0, {}), ok);
    ASSERT_TRUE(ok);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TWcsSolution ours = ReadSolution(c.header, ok);
        ASSERT_TRUE(ok) << c.name;
        TWcslibSolution peer(CardStream(c.header));
        ExpectSameSkyAsWcslib(ours, peer, 10, 10, c.name);
    }
    // The units only change how the same solution is written, to the 15
    // digits of a card.
    for (size_t i = 1; i < 4; ++i)
        EXPECT_LT(LargestDistance(ReadSolution(cases[i].header, ok), degrees), 1e-9) << cases[i].name;
    // LONPOLE 0 turns the cut-out by half a turn about its reference point:
    // a corner lands some 7 arcseconds away.
    EXPECT_GT(LargestDistance(ReadSolution(cases[5].header, ok), degrees) * 3600.0, 5.0);
    // 180 is the default away from the pole, so the card must change nothing at all. Equal
    // positions give a distance of exactly 0, as both arguments of the hypot in SkyDistanceDeg
    // vanish.
    EXPECT_EQ(LargestDistance(ReadSolution(cases[4].header, ok), degrees), 0.0);
}

TEST(WcsWcslibPeer, OtherAxesProjectionsAndUnitsHoldNoSolution)
{
    struct Case
    {
        std::string name;
        TFitsStrings header;
    };
    // Each header is complete apart from the one property named, so the refusal can be laid to the
    // axes, the projection or the unit. The last leaves CUNIT1 out, which shows that each axis is
    // checked for itself.
    const Case cases[] = {
        {"galactic", CutOutHeader("GLON-TAN", "GLAT-TAN", "", 1.0, {})},
        {"ecliptic", CutOutHeader("ELON-TAN", "ELAT-TAN", "", 1.0, {})},
        {"helioprojective", CutOutHeader("HPLN-TAN", "HPLT-TAN", "arcsec", 3600.0, {})},
        {"orthographic", CutOutHeader("RA---SIN", "DEC--SIN", "", 1.0, {})},
        {"zenithal equal-area", CutOutHeader("RA---ZEA", "DEC--ZEA", "", 1.0, {})},
        {"axes swapped", CutOutHeader("DEC--TAN", "RA---TAN", "", 1.0, {})},
        {"TAN and SIN", CutOutHeader("RA---TAN", "DEC--SIN", "", 1.0, {})},
        {"an unknown unit", CutOutHeader("furlong", 1.0, {})},
        {"a unit for one axis only", CutOutHeader("", 1.0, {"CUNIT2  = 'pixel'"})},
    };
    for (const Case& c : cases) {
        // Starts as true so that the false expected below has to come from the read.
        bool ok = true;
        ReadSolution(c.header, ok);
        EXPECT_FALSE(ok) << c.name;
    }

    // Without CTYPE cards the axes are taken for RA and Dec in TAN, as ever.
    bool ok = false;
    TWcsSolution withAxes = ReadSolution(CutOutHeader("", 1.0, {}), ok);
    ASSERT_TRUE(ok);
    const TWcsSolution without = ReadSolution(CutOutHeader("", "", "", 1.0, {}), ok);
    ASSERT_TRUE(ok);
    // Exactly zero: the missing CTYPE cards must lead to the same solution, not just a close one.
    EXPECT_EQ(LargestDistance(withAxes, without), 0.0);
}

// The turn asked for by LONPOLE has to end up in the CD matrix, because the written header has
// either no LONPOLE or the default of 180 and must still give the same sky.
TEST(WcsWcslibPeer, WrittenAfterReadTheSolutionIsInDegreesWithTheDefaultPole)
{
    struct Case
    {
        std::string name;
        TFitsStrings header;
    };
    TFitsStrings polar = CutOutHeader("arcmin", 60.0, {NumberCard("LONPOLE", 90.0)});
    // CRVAL2 is in the header's own unit, so the pole is 90 * 60 = 5400 arcminutes.
    polar.SetFloat("CRVAL2", 90.0 * 60.0, true);
    const Case cases[] = {
        {"arcseconds with LONPOLE 0 and LATPOLE",
         CutOutHeader("arcsec", 3600.0, {NumberCard("LONPOLE", 0.0), NumberCard("LATPOLE", 2.5)})},
        {"radians with LONPOLE 90", CutOutHeader("rad", test::kRad, {NumberCard("LONPOLE", 90.0)})},
        {"on the pole, in arcminutes with LONPOLE 90", polar},
    };
    for (const Case& c : cases) {
        // A copy that still holds the old unit and pole cards when the solution is written over
        // it. A CUNIT of arcsec left behind would turn 150.25 degrees into 150.25 arcseconds,
        // 0.042 degrees.
        TFitsStrings h = c.header;
        bool ok = false;
        TWcsSolution w = ReadSolution(h, ok);
        ASSERT_TRUE(ok) << c.name;
        // The flip makes the solution differ from the cards in h, so a write that left the old
        // matrix in place would fail the comparison below.
        w.Flip(10, 10, false);
        w.WriteToHeader(h);
        for (const char* key : {"CUNIT1", "CUNIT2", "LATPOLE"})
            EXPECT_FALSE(h.HasKey(key)) << c.name << " " << key;
        bool found = false;
        const double lonpole = h.GetFloat("LONPOLE", found);
        // Only on the pole, where other readers would take 0 deg, is the
        // default written out.
        EXPECT_EQ(found, c.name.starts_with("on the pole")) << c.name;
        if (found) {
            EXPECT_EQ(lonpole, 180.0);
        }
        const TWcsSolution back = ReadSolution(h, ok);
        ASSERT_TRUE(ok) << c.name;
        // The solution read back may differ from the one in memory only by the rounding of the
        // cards.
        EXPECT_LT(LargestDistance(back, w), 1e-9) << c.name;
        TWcslibSolution peer(CardStream(h));
        ExpectSameSkyAsWcslib(back, peer, 10, 10, c.name + " written");
    }
}

} // namespace
} // namespace ov

#else

// Without wcslib one skipped test stands in for the suite, so a run shows that the comparison did
// not take place instead of passing silently.
TEST(WcsWcslibPeer, NeedsWcslib)
{
    GTEST_SKIP() << "wcslib is not installed";
}

#endif
