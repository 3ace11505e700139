// The automatic identification of an image's stars with the chart's
// catalogue stars: real Tycho-2 stars around (0, +20) drawn into a synthetic
// image through a known gnomonic solution, turned and mirrored, found by the
// star search and matched by their pattern, or by their positions on a
// calibrated image.

#include "core/astrometry/SyntheticStars.h"
#include "core/atlas/AtlasPassSupport.h"
#include "core/atlas/CatalogFixtures.h"
#include "core/documents/FakeWindows.h"

#include "base/geometry/PositionalAstronomy.h"
#include "base/image/TAImage.h"
#include "base/stars/TStarList.h"
#include "base/wcs/TWcsSolution.h"
#include "documents/forms/IFormFindStars.h"
#include "documents/uAstroDoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace ov::test::atlas_identify {

constexpr double kDegRad = std::numbers::pi / 180.0;
constexpr int32_t kImageWidth = 640;
constexpr int32_t kImageHeight = 480;
constexpr double kArcsecPerPixel = 15.0;
constexpr double kFieldRA = 0.0;
constexpr double kFieldDec = 20.0;
// One arcsecond in degrees, since the sky positions here are in degrees; kDegRad then takes them
// to the radians of a solution.
constexpr double kArcsec = 1.0 / 3600.0;

// The Tycho-2 stars of the field around (0, +20).
std::vector<catalogs::TRealStar> FieldStars()
{
    std::vector<catalogs::TRealStar> field;
    // The circle has to reach past the image's corners at any turn: a corner lies 400 pixels of
    // 15" from the centre, about 1.67 degrees, so 2.5 leaves room to spare.
    for (const catalogs::TRealStar& s : catalogs::LoadTychoStars())
        if (AngularDistanceDeg(s.RA, kFieldRA, s.Dec, kFieldDec) < 2.5) field.push_back(s);
    return field;
}

// The gnomonic solution of the image: 15" a pixel about its centre, turned
// by Turn degrees, mirrored (east to the right) when asked.
void SetSolution(TAImage& image, double turn, bool mirror, double raOffset = 0.0)
{
    // Radians a pixel, because the matrix and CRVAL are kept in radians while the helpers around
    // them take degrees.
    const double s = kArcsecPerPixel * kArcsec * kDegRad;
    const double c = std::cos(turn * kDegRad);
    const double n = std::sin(turn * kDegRad);
    const double flip = mirror ? -1.0 : 1.0;
    TWcsSolution& wcs = image.Wcs;
    wcs.CRVAL1 = (kFieldRA + raOffset) * kDegRad;
    wcs.CRVAL2 = kFieldDec * kDegRad;
    // Pixels count from 0, so the middle of 640 columns is 319.5 and not 320.
    wcs.CRPIX1 = (kImageWidth - 1) / 2.0;
    wcs.CRPIX2 = (kImageHeight - 1) / 2.0;
    // The flip multiplies the column of the matrix that belongs to x, CD11 and CD21, and so
    // reverses the x axis alone. Unturned and unmirrored, CD11 is -s and RA grows to the left;
    // mirrored it is +s and RA grows to the right.
    wcs.CD11 = -s * c * flip;
    wcs.CD12 = s * n;
    wcs.CD21 = s * n * flip;
    wcs.CD22 = s * c;
    // Called after the last field is set, so that what it derives belongs to this solution and not
    // to a half-filled one.
    wcs.UpdateDerived();
    image.HasWcs = true;
}

class TAtlasIdentifyTest : public atlas_pass::TAtlasPassTest
{
protected:
    TAtlasIdentifyTest()
    {
        // The engine's form owns the dialog and dialog_ only watches it. Each run of the factory
        // renews dialog_, which is valid until the form is released.
        SetFormFindStarsFactory([this] {
            auto dialog = std::make_unique<TFakeFindStars>();
            TFindStarsSettings& v = dialog->Values;
            v.Count = 30;
            v.FwhmMin = 1.0;
            v.FwhmMax = 10.0;
            v.SnMin = 10.0;
            v.SnMax = 1e9;
            v.PsnrMax = 1e9;
            v.Aperture = 8;
            v.Gap = 2;
            v.Ring = 8;
            dialog_ = dialog.get();
            return dialog;
        });
        // Runs the factory now, so that dialog_ is set before a test body writes an answer into
        // it.
        EnsureFormFindStars();

        // The chart covers the image whatever its turn.
        SetChart(800, 800, 4.2);
        Engine.Chart->SetCentre(kFieldRA, kFieldDec);
        Stars = FieldStars();
        for (const catalogs::TRealStar& s : Stars) {
            TSkyItem item = Star(s.RA, s.Dec, s.Mag);
            item.Catalog = kSkySourceHipparcos;
            Provider.Add(item);
        }
        // Drawn last, once the centre is set and the provider holds all the stars.
        DrawAll();
    }
    ~TAtlasIdentifyTest() override
    {
        // The form goes before its factory, and the factory must not outlive the fixture because
        // its lambda holds this.
        ReleaseFormFindStars();
        SetFormFindStarsFactory(nullptr);
    }

    // The image of the brightest Count stars of the field (all for 0) drawn
    // through its solution; the solution stays only when Calibrated.
    std::unique_ptr<TAstroDocument> Image(double turn, bool mirror, size_t count, bool calibrated)
    {
        std::unique_ptr<TAstroDocument> document =
            TAstroDocument::CreateBlank(kImageWidth, kImageHeight, false, true);
        TAImage& image = *document->Image;
        // This also raises HasWcs, which holds while the stars are projected; the flag gets its
        // final value only at the end.
        SetSolution(image, turn, mirror);
        std::vector<TTrueStar> inside;
        for (const catalogs::TRealStar& s : Stars) {
            double x = 0.0, y = 0.0;
            if (!image.SkyToPixelDeg(s.RA, s.Dec, x, y)) continue;
            // A margin of 10 pixels, x from 10 to 629 and y from 10 to 469, keeps a star's light
            // from being cut by the border, which would shift its centroid.
            if (x < 10 || y < 10 || x > kImageWidth - 11 || y > kImageHeight - 11) continue;
            // Magnitude 8 gives 60000, and 2.5 magnitudes fainter is a tenth of it: magnitude 10.5
            // gives 6000.
            inside.push_back({x, y, 60000.0 * std::pow(10.0, -0.4 * (s.Mag - 8.0)), 1.3});
        }
        // Brightest first, so that the resize below drops the faint end. A count of 0, or one
        // beyond the stars inside, keeps them all.
        std::sort(inside.begin(), inside.end(), [](const auto& a, const auto& b) { return a.Flux > b.Flux; });
        if (count > 0 && count < inside.size()) inside.resize(count);
        image.Main->Fill(0.0f);
        for (const TTrueStar& s : inside)
            AddStar(*image.Main, s);
        AddSkyAndNoise(*image.Main, NoisySky(100.0, 4.0, 11));
        // The range is taken after the last change to the pixels; done earlier it would describe
        // the empty frame.
        image.UpdateMinMax();
        document->ComputeImageRange();
        // Only the flag is dropped: the numbers of the true solution remain in Wcs, so an
        // uncalibrated case relies on the flag being respected.
        image.HasWcs = calibrated;
        return document;
    }

    // The identified stars hold the position of the catalogue star their
    // light came from: the solution at their centroids.
    int32_t ExpectTruePositions(TAstroDocument& document, double turn, bool mirror)
    {
        TAImage& image = *document.Image;
        const bool calibrated = image.HasWcs;
        // Puts the true solution in place of whatever the identification left in Wcs. At the end
        // the flag alone is restored, so a caller must check the image's own solution before
        // calling this.
        SetSolution(image, turn, mirror);
        int32_t identified = 0;
        for (const TStarItem& star : document.Stars.Items()) {
            // Unidentified stars are passed over, so a list without references would raise no
            // failure here. The returned count lets the caller demand a minimum.
            if (!star.AstroRef) continue;
            ++identified;
            double ra = 0.0, dec = 0.0;
            image.PixelToSkyDeg(star.Xc, star.Yc, ra, dec);
            // 4" is about a quarter of a 15" pixel, which leaves room for the noise in a centroid.
            EXPECT_LT(AngularDistanceDeg(ra, star.RA, dec, star.Dec), 4.0 * kArcsec)
                << "star at " << star.Xc << ", " << star.Yc;
            const bool catalogued =
                std::any_of(Stars.begin(), Stars.end(), [&](const catalogs::TRealStar& s) {
                    // Tight enough to demand the catalogue's own position and not a measured one.
                    // The difference in RA is not wrapped, so in this field on RA 0 the star must
                    // also keep the catalogue's form of the angle.
                    return std::fabs(s.RA - star.RA) < 1e-9 && std::fabs(s.Dec - star.Dec) < 1e-9;
                });
            EXPECT_TRUE(catalogued);
            EXPECT_TRUE(star.HasRADec);
            EXPECT_TRUE(star.HasMag);
        }
        image.HasWcs = calibrated;
        return identified;
    }

    std::vector<catalogs::TRealStar> Stars;
    TFakeFindStars* dialog_ = nullptr;
};

TEST_F(TAtlasIdentifyTest, TheChartHoldsTheField)
{
    TStarList catalogue;
    // The size passed is the image's diagonal, 800 pixels for 640 x 480.
    Engine.CatalogStarsForImage(catalogue, std::hypot(kImageWidth, kImageHeight));
    EXPECT_GT(catalogue.Count(), 60);
}

TEST_F(TAtlasIdentifyTest, ATurnedAndMirroredImageIsIdentifiedByItsPattern)
{
    struct TCase
    {
        double Turn;
        bool Mirror;
    };
    for (const TCase c : {TCase{37.0, true}, TCase{0.0, false}, TCase{-110.0, false}}) {
        SCOPED_TRACE(testing::Message() << c.Turn << (c.Mirror ? " mirrored" : ""));
        std::unique_ptr<TAstroDocument> document = Image(c.Turn, c.Mirror, 0, false);
        // The search without its dialog makes the dialog first.
        ReleaseFormFindStars();
        // The message and the manual reference are set beforehand, so that finding them cleared
        // below proves the call did it.
        Engine.MessageVisible = true;
        Engine.ManualRefDocument = document.get();
        EXPECT_EQ(Engine.AutoIdentify(document.get(), false, false), TIdentifyResult::Matched);
        EXPECT_EQ(Engine.ManualRefDocument, nullptr);
        EXPECT_GE(document->Stars.Count(), 20);
        EXPECT_GE(document->Stars.MatchQuality, 0.99);
        EXPECT_EQ(Engine.RefStarsDocument, document.get());
        EXPECT_FALSE(Engine.MessageVisible);
        EXPECT_GE(ExpectTruePositions(*document, c.Turn, c.Mirror), 15);
        // The document dies at the end of this round, so the engine must not keep its pointer into
        // the next.
        Engine.RefStarsDocument = nullptr;
    }
}

TEST_F(TAtlasIdentifyTest, ThreeStarsWithoutACalibrationAreNotEnough)
{
    std::unique_ptr<TAstroDocument> document = Image(37.0, true, 3, false);
    EXPECT_EQ(Engine.AutoIdentify(document.get(), false, false), TIdentifyResult::TooFewStars);
    EXPECT_EQ(document->Stars.Count(), 0) << "the found stars are cleared";
    EXPECT_EQ(Engine.RefStarsDocument, nullptr);
}

TEST_F(TAtlasIdentifyTest, ACalibratedImageFallsBackOnPositionsWithinTwoArcseconds)
{
    // Four stars are too few for a pattern; with a calibration their
    // positions are compared, within 2" of a catalogue star.
    struct TCase
    {
        // Measured on the sky. RA circles shrink by cos 20, about 0.94, so 1.2" is applied as
        // about 1.28" of RA and 3.0" as about 3.19".
        double OffsetArcsec;
        TIdentifyResult Expected;
    };
    for (const TCase c : {TCase{0.0, TIdentifyResult::Matched}, TCase{1.2, TIdentifyResult::Matched},
                          TCase{3.0, TIdentifyResult::NoMatch}}) {
        SCOPED_TRACE(c.OffsetArcsec);
        std::unique_ptr<TAstroDocument> document = Image(37.0, true, 4, true);
        // The calibration is off by the offset along RA.
        SetSolution(*document->Image, 37.0, true, c.OffsetArcsec * kArcsec / std::cos(kFieldDec * kDegRad));
        EXPECT_EQ(Engine.AutoIdentify(document.get(), false, false), c.Expected);
        // The found stars stay in the list even without a match, unlike the refusal for too few
        // stars, which clears them.
        EXPECT_EQ(document->Stars.Count(), 4);
        if (c.Expected == TIdentifyResult::Matched) {
            EXPECT_DOUBLE_EQ(document->Stars.MatchQuality, 1.0);
            EXPECT_EQ(Engine.RefStarsDocument, document.get());
            for (const TStarItem& star : document->Stars.Items()) {
                EXPECT_TRUE(star.AstroRef);
                const bool catalogued =
                    std::any_of(Stars.begin(), Stars.end(), [&](const catalogs::TRealStar& s) {
                        return std::fabs(s.RA - star.RA) < 1e-9 && std::fabs(s.Dec - star.Dec) < 1e-9;
                    });
                EXPECT_TRUE(catalogued);
            }
        } else {
            // The rounds before this one matched and this loop does not reset the pointer, so a
            // null here shows that no former document lingers.
            EXPECT_EQ(Engine.RefStarsDocument, nullptr);
            EXPECT_TRUE(Engine.MessageVisible);
            EXPECT_EQ(Engine.MessageText, " No match ");
        }
    }
}

TEST_F(TAtlasIdentifyTest, NothingStartsWithoutAnImageOrAfterACancelledSearch)
{
    EXPECT_EQ(Engine.AutoIdentify(nullptr, false, false), TIdentifyResult::NotStarted);
    // An assertion, because the next lines index the first box.
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Warning");
    EXPECT_EQ(Ui.Boxes[0].Text, "One image is required for this operation");

    std::unique_ptr<TAstroDocument> document = Image(0.0, false, 0, false);
    // A star set by hand, which a search that had gone ahead would have replaced.
    document->Stars.AddPixelStar(5, 5, 6, 1, 6, 0.0);
    dialog_->Answer = vcl::mrCancel;
    // The second argument asks for the dialog, whose answer is now a cancel.
    EXPECT_EQ(Engine.AutoIdentify(document.get(), true, false), TIdentifyResult::NotStarted);
    EXPECT_EQ(document->Stars.Count(), 1) << "the stars stay as they were";
}

} // namespace ov::test::atlas_identify
