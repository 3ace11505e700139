// The sky questions a document answers for the charts, the telescope window
// and the Goto dialog, and the plug-in history step.

#include "core/base/fits/FitsCardsTestSupport.h"
#include "core/base/wcs/WcsTestHeaders.h"
#include "core/documents/DocumentTestSupport.h"

#include "base/history/THistoryList.h"

#include <numbers>

namespace ov {
namespace document_sky_test {

using test::DocumentTest;

// Gives each test a new square document without a sky solution. Tests that need one call Solve
// first; ExpectSkyOf then compares a result with the image's own PixelToSky, so what is tested is
// the choice of pixel positions, not the projection.
class DocumentSky : public DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        doc = MakeDocument(kSide, kSide);
    }
    void Solve()
    {
        // A failed ASSERT_TRUE leaves only this helper: HasWcs is then not set and the calling
        // test carries on.
        ASSERT_TRUE(
            doc->Image->Wcs.ReadFromHeader(test::HeaderOfCards(test::FixtureCards("1904-66_TAN.hdr"))));
        doc->Image->HasWcs = true;
    }
    // Checks that (RA, Dec) in radians is the sky position of pixel (X, Y).
    void ExpectSkyOf(double x, double y, double ra, double dec) const
    {
        double ra0 = 0.0;
        double dec0 = 0.0;
        doc->Image->PixelToSky(x, y, ra0, dec0);
        EXPECT_NEAR(ra, ra0, 1e-12) << x << ", " << y;
        EXPECT_NEAR(dec, dec0, 1e-12) << x << ", " << y;
    }
    static constexpr int32_t kSide = 192;
    std::unique_ptr<TAstroDocument> doc;
};

TEST_F(DocumentSky, NothingWithoutASolution)
{
    std::array<double, 8> corners{};
    std::array<double, 6> marker{};
    std::array<double, kFieldOutlinePoints> ra{};
    std::array<double, kFieldOutlinePoints> dec{};
    EXPECT_FALSE(doc->GetCornerSkyCoords(corners, 0.0));
    EXPECT_FALSE(doc->GetTopMarkerSkyCoords(marker));
    EXPECT_FALSE(doc->GetFieldOutline(ra, dec, 0.0));
}

TEST_F(DocumentSky, TheOutlineFollowsThePixelBorder)
{
    Solve();
    std::array<double, kFieldOutlinePoints> ra{};
    std::array<double, kFieldOutlinePoints> dec{};
    ASSERT_TRUE(doc->GetFieldOutline(ra, dec, 0.0));
    // Pixel centres lie on whole numbers, so the border runs from -0.5 to 191.5. Each side has 16
    // steps of 192 / 16 = 12 pixels: point 8 is at -0.5 + 96 = 95.5. Point 64 repeats point 0 and
    // closes the outline.
    const double e = kSide - 0.5;
    ExpectSkyOf(-0.5, -0.5, ra[0], dec[0]);
    ExpectSkyOf(95.5, -0.5, ra[8], dec[8]);
    ExpectSkyOf(e, -0.5, ra[16], dec[16]);
    ExpectSkyOf(e, 95.5, ra[24], dec[24]);
    ExpectSkyOf(e, e, ra[32], dec[32]);
    ExpectSkyOf(-0.5, e, ra[48], dec[48]);
    ExpectSkyOf(-0.5, 11.5, ra[63], dec[63]);
    EXPECT_EQ(ra[64], ra[0]);
    EXPECT_EQ(dec[64], dec[0]);

    // Half a turn about the centre takes the start to the opposite corner.
    ASSERT_TRUE(doc->GetFieldOutline(ra, dec, std::numbers::pi));
    // The turn is about (96, 96), half the side, so -0.5 goes to 192 + 0.5.
    ExpectSkyOf(kSide + 0.5, kSide + 0.5, ra[0], dec[0]);
}

TEST_F(DocumentSky, CornersAndTheTopMarker)
{
    Solve();
    std::array<double, 8> c{};
    ASSERT_TRUE(doc->GetCornerSkyCoords(c, 0.0));
    // Unlike the outline, the corners are the centres of the corner pixels, 0 and 191. Half a turn
    // about 96 takes them to 192 and 1.
    const double last = kSide - 1.0;
    ExpectSkyOf(0.0, 0.0, c[0], c[1]);
    ExpectSkyOf(last, 0.0, c[2], c[3]);
    ExpectSkyOf(last, last, c[4], c[5]);
    ExpectSkyOf(0.0, last, c[6], c[7]);
    ASSERT_TRUE(doc->GetCornerSkyCoords(c, std::numbers::pi));
    ExpectSkyOf(kSide, kSide, c[0], c[1]);
    ExpectSkyOf(1.0, kSide, c[2], c[3]);

    std::array<double, 6> m{};
    ASSERT_TRUE(doc->GetTopMarkerSkyCoords(m));
    // The marker is a triangle on the edge y = 192, with its base from 71.04 to 120.96 and its tip
    // at 216.96, outside the image.
    ExpectSkyOf(0.37 * kSide, kSide, m[0], m[1]);
    ExpectSkyOf(0.5 * kSide, kSide + 0.13 * kSide, m[2], m[3]);
    ExpectSkyOf(0.63 * kSide, kSide, m[4], m[5]);
}

TEST_F(DocumentSky, TargetFromTheSolutionOrTheFileName)
{
    double ra = 0.0;
    double dec = 0.0;
    doc->SetFileName("/data/night/M45.fit");
    ASSERT_TRUE(doc->GetTargetCoordinates(ra, dec));
    // The name M45 is looked up as an object, and its position is given in degrees.
    EXPECT_NEAR(ra, 56.75, 1e-6);
    EXPECT_NEAR(dec, 24.116667, 1e-6);

    doc->SetFileName("/data/night/abc.fit");
    EXPECT_FALSE(doc->GetTargetCoordinates(ra, dec));
    // On failure the M45 values from the call before must be overwritten with -1.
    EXPECT_EQ(ra, -1.0);
    EXPECT_EQ(dec, -1.0);

    // The file name is still abc.fit, so the position can now come only from the solution.
    Solve();
    double cra = 0.0;
    double cdec = 0.0;
    ASSERT_TRUE(doc->Image->CenterCoordinates(false, cra, cdec));
    ASSERT_TRUE(doc->GetTargetCoordinates(ra, dec));
    EXPECT_EQ(ra, cra);
    EXPECT_EQ(dec, cdec);
}

TEST_F(DocumentSky, PluginStepsFollowingEachOtherMakeOneEntry)
{
    doc->AddPluginHistoryStep();
    doc->AddPluginHistoryStep();
    EXPECT_EQ(doc->History().Count(), 1);
    doc->History().AddEvent(kHistoryKindFilter, false, "other");
    doc->AddPluginHistoryStep();
    // The filter event separates the plug-in steps: one merged entry, the filter and a new plug-in
    // entry make 3.
    EXPECT_EQ(doc->History().Count(), 3);
}

} // namespace document_sky_test
} // namespace ov
