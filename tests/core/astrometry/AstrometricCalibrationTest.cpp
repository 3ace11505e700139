/*
 * Checks the astrometric calibration of an image from its reference stars. The fixture places
 * stars by a known solution, the truth, shifts some centroids, and hands the document to the
 * calibration; SetDocument solves at once and Solve repeats it with changed settings. The tests
 * then compare the fitted solution with the truth over a grid, and the reference marks with the
 * list of stars that should have been rejected. Close ends the session, with true to keep the
 * result and false to put the former state back. Further tests cover the coordinate converter, the
 * coefficient files and the message boxes of failures.
 */
#include "astrometry/AstrometryFile.h"
#include "astrometry/TAstrometricCalibration.h"
#include "base/fits/TFitsStrings.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "vcl/Rounding.h"

#include "core/base/wcs/WcsTestHeaders.h"
#include "core/base/wcs/WcsTestSolutions.h"
#include "core/documents/DocumentTestSupport.h"
#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace ov::test {

namespace astrometric_calibration_test {

// The default image size. Camera puts its reference pixel at the middle of it, so a test with
// another size brings its own solution.
constexpr int32_t kWidth = 2000;
constexpr int32_t kHeight = 1500;

// A uniform number in -A..A from the generator (the same on every machine).
double Jitter(std::mt19937& random, double a)
{
    // A draw of 0 gives -A and the largest, 4294967295, gives A. The standard fixes the output of
    // std::mt19937 but not that of its distributions, so a library distribution here could move
    // the stars from one platform to another.
    return (random() / 4294967295.0 * 2.0 - 1.0) * a;
}

class AstrometricCalibration : public DocumentTest
{
protected:
    // The document of a W x H image; its reference stars lie on a jittered
    // grid of about N points, their catalogue positions from Truth, their
    // centroids off by up to NoisePx.
    void Load(const TWcsSolution& truth, int32_t n, double noisePx, int32_t w = kWidth, int32_t h = kHeight)
    {
        doc = MakeDocument(w, h);
        std::mt19937 random(1234);
        // The smallest square grid that holds N points, filled row by row. 30 points give a side
        // of 6 and leave the last row empty.
        const int32_t side = static_cast<int32_t>(std::ceil(std::sqrt(n)));
        for (int32_t k = 0; k < n; ++k) {
            // 0.5 plus or minus 0.3 keeps a star between 0.2 and 0.8 of its cell, so two stars of
            // the grid cannot fall together.
            const double x = ((k % side) + 0.5 + Jitter(random, 0.3)) * (w - 1.0) / side;
            const double y = ((k / side) + 0.5 + Jitter(random, 0.3)) * (h - 1.0) / side;
            AddReference(truth, x, y, Jitter(random, noisePx), Jitter(random, noisePx));
        }
    }
    // A reference whose catalogue position is Truth's at (X, Y) and whose
    // centroid lies (DX, DY) off it.
    TStarItem& AddReference(const TWcsSolution& truth, double x, double y, double dx = 0.0, double dy = 0.0)
    {
        TStarItem star;
        star.Xc = static_cast<float>(x + dx);
        star.Yc = static_cast<float>(y + dy);
        star.X = static_cast<int32_t>(x);
        star.Y = static_cast<int32_t>(y);
        // The catalogue position comes from the exact X and Y and not from the shifted centroid,
        // so DX and DY act as an error of measurement.
        truth.PixelToSkyDeg(x, y, star.RA, star.Dec);
        star.HasRADec = true;
        star.AstroRef = true;
        return *doc->Stars.GetItem(doc->Stars.Add(star));
    }
    // The marks in list order. Compared with the marks before a solve they show which stars were
    // rejected.
    std::vector<bool> RefFlags() const
    {
        std::vector<bool> flags;
        for (const TStarItem& s : doc->Stars.Items())
            flags.push_back(s.AstroRef);
        return flags;
    }
    // The RMS sky distance in arcseconds between the image's solution and
    // Truth over a 21 x 21 grid.
    double RmsFromTruth(const TWcsSolution& truth) const
    {
        const int32_t w = doc->Width(), h = doc->Height();
        double sum = 0.0;
        for (int32_t i = 0; i <= 20; ++i)
            for (int32_t j = 0; j <= 20; ++j) {
                // Steps 0 and 20 fall on the first and last pixel, so the corners of the image
                // count as well.
                const double x = j * (w - 1.0) / 20, y = i * (h - 1.0) / 20;
                double ra = 0.0, dec = 0.0, tra = 0.0, tdec = 0.0;
                doc->Image->Wcs.PixelToSkyDeg(x, y, ra, dec);
                truth.PixelToSkyDeg(x, y, tra, tdec);
                sum += std::pow(SkyDistanceDeg(ra, dec, tra, tdec) * 3600.0, 2);
            }
        return std::sqrt(sum / (21.0 * 21.0));
    }
    float LargestResidual() const
    {
        // Stars no longer marked as references are passed over; with no reference left the result
        // is 0.
        float largest = 0.0f;
        for (const TStarItem& s : doc->Stars.Items())
            if (s.AstroRef) largest = std::fmax(largest, s.EPos);
        return largest;
    }

    // Declared before the calibration, which is given the raw pointer, so that the document is
    // destroyed after it.
    std::unique_ptr<TAstroDocument> doc;
    TAstrometricCalibration astrometry;
};

// The scale is 1.3 arcseconds a pixel, which turns the pixel shifts of the tests into residuals: 4
// pixels are 5.2 arcseconds.
TWcsSolution Camera(double ra = 83.5, double dec = -5.25)
{
    return LinearSolution(ra, dec, (kWidth - 1) / 2.0, (kHeight - 1) / 2.0, 1.3, 27.0);
}

} // namespace astrometric_calibration_test

using namespace astrometric_calibration_test;

TEST(AstrometricResidual, FoldsTheDifferenceInRightAscension)
{
    EXPECT_NEAR(AstrometricResidual(10.0, 0.0, 10.0 + 1.0 / 3600.0, 0.0), 1.0, 1e-9);
    EXPECT_NEAR(AstrometricResidual(10.0, 60.0, 10.0, 60.0 - 2.0 / 3600.0), 2.0, 1e-9);
    // RA is scaled by cos Dec, and a pair either side of RA 0 is close.
    EXPECT_NEAR(AstrometricResidual(359.9999, 60.0, 0.0001, 60.0), 0.36, 1e-6);
    // The two differ by 0.0002 degree across RA 0, which is 0.72 arcseconds before the scaling.
    // The check after this one takes values outside 0 to 360, whose plain difference is 360.0002,
    // and expects the same folding.
    EXPECT_NEAR(AstrometricResidual(0.0001, -30.0, 359.9999, -30.0), 0.72 * std::cos(30.0 * kRad), 1e-6);
    EXPECT_NEAR(AstrometricResidual(-0.0001, 0.0, 360.0001, 0.0), 0.72, 1e-6);
}

TEST_F(AstrometricCalibration, TwoReferencesAreNotSolved)
{
    // A star gives two equations and a linear solution has six unknowns, so two stars are too few
    // and three fit exactly.
    Load(Camera(), 2, 0.0);
    doc->Image->HasWcs = false;
    astrometry.SetDocument(doc.get());
    EXPECT_FALSE(doc->Image->HasWcs);
    EXPECT_FALSE(astrometry.OkEnabled);
    EXPECT_EQ(astrometry.Solve(), TAstrometryFit::NotRun);
    // PrepareShow returns true here, where there is no solution, and false after the solve in the
    // next test.
    EXPECT_TRUE(astrometry.PrepareShow());
    EXPECT_TRUE(Ui.Boxes.empty());
}

TEST_F(AstrometricCalibration, ThreeReferencesSolveWithoutRejectionOrDistortions)
{
    const TWcsSolution truth = Camera();
    doc = MakeDocument(kWidth, kHeight);
    AddReference(truth, 200, 300, 4.0, 0.0); // about 5" off, but three fit exactly
    AddReference(truth, 1800, 250);
    AddReference(truth, 900, 1300);
    TStarItem other;
    other.Xc = 1000.0f;
    other.Yc = 700.0f;
    doc->Stars.Add(other);
    // Distortions are asked for, but three stars are only enough for the linear part, so the
    // result must have no SIP terms.
    astrometry.Distortions = true;
    astrometry.SetDocument(doc.get());

    EXPECT_TRUE(doc->Image->HasWcs);
    EXPECT_FALSE(doc->Image->Wcs.HasSip);
    EXPECT_EQ(RefFlags(), (std::vector<bool>{true, true, true, false}));
    EXPECT_TRUE(astrometry.OkEnabled);
    EXPECT_TRUE(astrometry.OCEnabled);
    EXPECT_FALSE(astrometry.AutoEnabled);
    EXPECT_FALSE(astrometry.SipEnabled);
    EXPECT_EQ(astrometry.ReferenceLabel, "Reference stars :   3");
    EXPECT_EQ(astrometry.TotalLabel, "Total stars :   4");
    EXPECT_EQ(astrometry.ResidualLines.size(), 1u);
    EXPECT_FALSE(astrometry.PrepareShow());

    // The other star gets computed coordinates to 0.000001 degree.
    const TStarItem& s = *doc->Stars.GetItem(3);
    double ra = 0.0, dec = 0.0;
    truth.PixelToSkyDeg(1000.0, 700.0, ra, dec);
    EXPECT_TRUE(s.HasRADec);
    EXPECT_EQ(s.EPos, -1.0f);
    // The fit passes through the centroid that is 5.2 arcseconds off. At this star that point
    // weighs about 0.27, which moves the result by about 1.4 arcseconds or 3.9e-4 degree, so the
    // tolerance cannot be much tighter.
    EXPECT_NEAR(s.RA, ra, 5e-4);
    EXPECT_NEAR(s.Dec, dec, 5e-4);
    EXPECT_DOUBLE_EQ(s.RA * 1e6, std::nearbyint(s.RA * 1e6));

    // A fourth reference far off is still kept: rejection needs five.
    AddReference(truth, 1500, 1000, 0.0, 20.0);
    astrometry.SetDocument(doc.get());
    // Three stars hide an error because they fit exactly; with a fourth, the shift of 20 pixels or
    // 26 arcseconds has to show in the residuals.
    EXPECT_GT(LargestResidual(), 10.0f);
    EXPECT_EQ(doc->Stars.CountAstrometricRefs(), 4);
    EXPECT_TRUE(astrometry.AutoEnabled);
}

TEST_F(AstrometricCalibration, InjectedOutliersAreRejectedAndTheRestKept)
{
    const TWcsSolution truth = Camera();
    Load(truth, 36, 0.1);
    const int32_t outliers[] = {3, 14, 22, 30};
    // Even the smallest shift, 4 pixels or 5.2 arcseconds, stands far above the centroid noise of
    // 0.1 pixel.
    const double shifts[] = {12.0, -6.0, 9.0, 4.0};
    for (int32_t k = 0; k < 4; ++k)
        doc->Stars.GetItem(outliers[k])->Xc += static_cast<float>(shifts[k]);
    astrometry.SetDocument(doc.get());

    std::vector<bool> expected(36, true);
    for (int32_t i : outliers)
        expected[i] = false;
    EXPECT_EQ(RefFlags(), expected);
    EXPECT_LE(LargestResidual(), 1.25f);
    EXPECT_EQ(astrometry.ReferenceLabel, "Reference stars :   32 / 36");
    // 32 residuals, largest first, three to a line.
    ASSERT_EQ(astrometry.ResidualLines.size(), 11u);
    // A value takes four characters with one blank between: three values make 14, and the two left
    // on the last line make 9.
    EXPECT_EQ(astrometry.ResidualLines[0].size(), 14u);
    EXPECT_EQ(astrometry.ResidualLines.back().size(), 9u);
    // Position 5 of the last line is where its second value starts, the smallest of all, so this
    // compares the two ends of the order.
    EXPECT_GE(std::stod(astrometry.ResidualLines[0]), std::stod(astrometry.ResidualLines.back().substr(5)));
    // The rejected stars now carry computed positions near the truth.
    const TStarItem& rejected = *doc->Stars.GetItem(3);
    EXPECT_EQ(rejected.EPos, -1.0f);
    EXPECT_LT(RmsFromTruth(truth), 0.2);

    // A second solve starts again from the list as loaded.
    astrometry.OCLimit = 1000.0;
    // The limit of 1000 arcseconds is beyond every shift here, so all 36 marks must be back,
    // including those the first solve took away.
    astrometry.Solve();
    EXPECT_EQ(RefFlags(), std::vector<bool>(36, true));
}

TEST_F(AstrometricCalibration, AutomaticLimitIsRecomputedInTheFirstTwoRoundsOnly)
{
    const TWcsSolution truth = Camera();
    Load(truth, 25, 0.3);
    // Three outliers, rejected one a round, the largest first.
    doc->Stars.GetItem(6)->Xc += 60.0f;
    doc->Stars.GetItem(12)->Yc += 40.0f;
    doc->Stars.GetItem(18)->Xc -= 25.0f;

    // The median residual of the second round's fit, where the first
    // outlier is gone and the two others still pull: one fit, no rejection.
    std::unique_ptr<TAstroDocument> second = MakeDocument(kWidth, kHeight);
    doc->Stars.CopyTo(second->Stars);
    // Takes out by hand the star that the first round rejects, the one shifted by 60 pixels. The
    // huge limit below then keeps the other two outliers in the fit.
    second->Stars.GetItem(6)->AstroRef = false;
    TAstrometricCalibration single;
    single.OCLimit = 1e6;
    single.SetDocument(second.get());
    // The rule expected of the automatic limit: twice the median residual of the references plus
    // 0.05, rounded.
    const double secondRoundLimit = RoundToDecade(2.0 * second->Stars.MedianRefValue() + 0.05, -1);

    astrometry.AutoLimit = true;
    astrometry.SetDocument(doc.get());
    std::vector<bool> expected(25, true);
    expected[6] = expected[12] = expected[18] = false;
    EXPECT_EQ(RefFlags(), expected);
    // The limit must still be that of the second round, although later rounds went on to reject
    // the other outliers with it.
    EXPECT_DOUBLE_EQ(astrometry.OCLimit, secondRoundLimit);
    // A limit recomputed from the clean fit would be far smaller.
    EXPECT_GT(astrometry.OCLimit, RoundToDecade(2.0 * doc->Stars.MedianRefValue() + 0.05, -1) + 0.5);
    EXPECT_FALSE(astrometry.OCEnabled);
    EXPECT_TRUE(astrometry.AutoEnabled);
}

TEST_F(AstrometricCalibration, DistortionsRecoverTheTruth)
{
    TWcsSolution truth = Camera();
    AddModerateSip(truth, false);
    Load(truth, 100, 0.0);
    // A linear fit leaves large residuals on a distorted field. The wide limit keeps them from
    // costing references, so both solves work on the same 100 stars.
    astrometry.OCLimit = 1000.0;
    astrometry.SetDocument(doc.get());
    const double linearRms = RmsFromTruth(truth);
    EXPECT_FALSE(doc->Image->Wcs.HasSip);

    astrometry.Distortions = true;
    astrometry.Solve();
    EXPECT_TRUE(doc->Image->Wcs.HasSip);
    EXPECT_FALSE(doc->Image->Wcs.HasOrder4());
    EXPECT_LT(RmsFromTruth(truth), 0.05);
    EXPECT_GT(linearRms, 1.0);
    // The sum of 30 lines is also what the window shows after loading a distorted solution from a
    // file.
    EXPECT_EQ(astrometry.CoefficientLines.size(), 2u + 8u + 20u);
    EXPECT_EQ(astrometry.CoefficientLines[0], "WCS+SIP");
}

TEST_F(AstrometricCalibration, DistortionsOfAPublishedSolutionAreRecovered)
{
    TWcsSolution truth;
    truth.InitDefault(256, 256);
    ASSERT_TRUE(truth.ReadFromHeader(HeaderOfCards(FixtureCards("irac_sip.hdr"))));
    ASSERT_TRUE(truth.HasSip);
    // 64 stars without noise on an 8 x 8 grid. The limit is left at its default, and all of them
    // must still be references after the solve.
    Load(truth, 64, 0.0, 256, 256);
    astrometry.Distortions = true;
    astrometry.SetDocument(doc.get());
    EXPECT_TRUE(doc->Image->Wcs.HasSip);
    EXPECT_EQ(doc->Stars.CountAstrometricRefs(), 64);
    EXPECT_LT(RmsFromTruth(truth), 0.05);
}

TEST_F(AstrometricCalibration, AFieldAcrossRightAscensionZeroKeepsItsReferences)
{
    const TWcsSolution truth = Camera(0.0, 20.0);
    Load(truth, 30, 0.1);
    // A star just west of RA 0 whose centroid lies a little east of it.
    double px = 0.0, py = 0.0;
    truth.SkyToPixelDeg(0.00005, 20.0, px, py);
    TStarItem& edge = AddReference(truth, px, py);
    // The centroid belongs to RA 0.00005, so the star is 0.00006 degree off, about 0.2 arcseconds
    // at Dec 20. Without folding the difference would be nearly 360 degrees and the star would be
    // rejected.
    edge.RA = 359.99999;
    bool bothSides[2] = {false, false};
    // The comparison serves as the index: 0 for stars east of RA 0, 1 for those west of it.
    // Without stars on both sides the test would prove nothing.
    for (const TStarItem& s : doc->Stars.Items())
        bothSides[s.RA > 180.0] = true;
    ASSERT_TRUE(bothSides[0] && bothSides[1]);

    astrometry.SetDocument(doc.get());
    EXPECT_EQ(doc->Stars.CountAstrometricRefs(), 31);
    EXPECT_LT(LargestResidual(), 1.0f);
    // The edge star was added last. Its residual of about 0.2 arcseconds must show, which tells a
    // folded difference from one that was dropped.
    EXPECT_GT(doc->Stars.Items().back().EPos, 0.1f);
}

TEST_F(AstrometricCalibration, AFailedFitLeavesTheImageUncalibrated)
{
    const TWcsSolution truth = Camera();
    doc = MakeDocument(kWidth, kHeight);
    // The four stars lie on one straight line, which leaves the linear fit without a unique answer
    // although there are enough of them.
    for (int32_t i = 0; i < 4; ++i)
        AddReference(truth, 100.0 + 300.0 * i, 100.0 + 300.0 * i);
    // Set beforehand, so that the check below shows the failed fit clearing it.
    doc->Image->HasWcs = true;
    astrometry.SetDocument(doc.get());
    EXPECT_FALSE(doc->Image->HasWcs);
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Error");
    EXPECT_EQ(Ui.Boxes[0].Text, "Error: no solutions");
    EXPECT_TRUE(astrometry.CoefficientLines.empty());
    EXPECT_FALSE(astrometry.CanSave());
}

TEST_F(AstrometricCalibration, CancelRestoresTheSolutionAndTheReferenceMarks)
{
    const TWcsSolution truth = Camera();
    Load(truth, 20, 0.1);
    doc->Stars.GetItem(5)->Yc += 10.0f;
    TWcsSolution former = Camera(83.0, -5.0);
    // Gives the former solution fourth-order terms, which the new fit does not produce, so the two
    // cannot be mistaken for each other.
    AddModerateSip(former, true);
    doc->Image->Wcs = former;
    doc->Image->HasWcs = true;
    const std::vector<bool> flags = RefFlags();
    // The shifted star is rejected and gets a computed position, so cancelling has to bring back
    // its coordinates as well as its mark.
    const double formerRA = doc->Stars.GetItem(5)->RA;

    astrometry.Distortions = true;
    astrometry.SetDocument(doc.get());
    EXPECT_TRUE(doc->AstrometryBound);
    EXPECT_FALSE(doc->Stars.GetItem(5)->AstroRef);
    EXPECT_FALSE(doc->Image->Wcs.HasOrder4());
    astrometry.Close(false);

    EXPECT_FALSE(doc->AstrometryBound);
    EXPECT_FALSE(astrometry.Active);
    EXPECT_EQ(RefFlags(), flags);
    EXPECT_EQ(doc->Stars.GetItem(5)->RA, formerRA);
    const TWcsSolution& now = doc->Image->Wcs;
    EXPECT_TRUE(doc->Image->HasWcs);
    EXPECT_TRUE(now.HasSip);
    EXPECT_TRUE(now.A.Order4 && now.B.Order4);
    // Compared exactly: the former solution must come back as it was and not as the result of
    // another fit.
    EXPECT_EQ(now.A.Coef, former.A.Coef);
    EXPECT_EQ(now.B.Coef, former.B.Coef);
    EXPECT_EQ(now.CRPIX1, former.CRPIX1);
    EXPECT_EQ(now.CD12, former.CD12);
    EXPECT_FALSE(doc->IsModified());

    // OK keeps the new solution and the limit.
    doc->Image->HasWcs = false;
    astrometry.SetDocument(doc.get());
    // Changed after the solve, so it has no part in the fit; closing with true must still store it
    // in the options.
    astrometry.OCLimit = 2.5;
    astrometry.Close(true);
    EXPECT_TRUE(doc->Image->HasWcs);
    EXPECT_FALSE(doc->Stars.GetItem(5)->AstroRef);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(GlobalOptions.PlateSolve.OCAstro, 2.5);
}

TEST_F(AstrometricCalibration, TheConverterFollowsTheSolution)
{
    const TWcsSolution truth = Camera();
    Load(truth, 16, 0.0);
    astrometry.SetDocument(doc.get());
    // The converter starts at the middle of the image, pixel 1000, 750, with the sky position
    // already worked out.
    EXPECT_EQ(astrometry.ConvX, kWidth / 2);
    EXPECT_EQ(astrometry.ConvY, kHeight / 2);
    double ra = 0.0, dec = 0.0;
    truth.PixelToSkyDeg(kWidth / 2, kHeight / 2, ra, dec);
    EXPECT_NEAR(astrometry.ConvRA, ra, 2e-6);
    EXPECT_NEAR(astrometry.ConvDec, dec, 2e-6);

    truth.PixelToSkyDeg(100.0, 1200.0, astrometry.ConvRA, astrometry.ConvDec);
    astrometry.ConvertSkyToPixel();
    // The pixel is rounded to 0.01, an error of up to 0.005, and the rest of the tolerance is left
    // for the fit.
    EXPECT_NEAR(astrometry.ConvX, 100.0, 0.011);
    EXPECT_NEAR(astrometry.ConvY, 1200.0, 0.011);
    EXPECT_DOUBLE_EQ(astrometry.ConvX * 100.0, std::nearbyint(astrometry.ConvX * 100.0));

    // Not after closing.
    astrometry.Close(true);
    // Once closed the calibration has no document to convert with, and both calls must leave the
    // field alone.
    astrometry.ConvX = 5.0;
    astrometry.ConvertPixelToSky();
    astrometry.ConvertSkyToPixel();
    EXPECT_EQ(astrometry.ConvX, 5.0);
}

TEST_F(AstrometricCalibration, CoefficientFilesThroughTheWindow)
{
    platform::test::TTempFolder folder;
    const TWcsSolution truth = Camera();
    Load(truth, 2, 0.0);
    doc->Image->HasWcs = false;
    astrometry.SetDocument(doc.get());
    // Two references give no solution, so there is nothing to save. The refusal shows no message,
    // as the count of one box below belongs to the bad file.
    EXPECT_FALSE(astrometry.CanSave());
    EXPECT_FALSE(astrometry.SaveCoefficients(folder / "none.apo"));

    // The word among the numbers makes the file unreadable; loading must report it and leave the
    // image without a solution.
    const std::string bad = folder.Write("bad.apo", "WCS\n \n1\n2\n3\nfour\n5\n6\n7\n8\n");
    EXPECT_FALSE(astrometry.LoadCoefficients(bad));
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Text, "Incompatible file format\r" + bad);
    EXPECT_FALSE(doc->Image->HasWcs);

    TWcsSolution sip = truth;
    AddModerateSip(sip, false);
    const std::string good = folder / "good.apo";
    ASSERT_TRUE(SaveAstrometryFile(good, AstrometryFileLines(sip)));
    // Switched off first, so that the check of UseAstrometry below shows the loading turn it on
    // again.
    doc->SetAstrometryAllowed(false);
    EXPECT_TRUE(astrometry.LoadCoefficients(good));
    EXPECT_TRUE(doc->Image->HasWcs);
    EXPECT_TRUE(doc->Image->Wcs.HasSip);
    EXPECT_TRUE(doc->UseAstrometry());
    EXPECT_TRUE(astrometry.OkEnabled);
    EXPECT_EQ(astrometry.CoefficientLines.size(), 30u);

    EXPECT_TRUE(astrometry.SaveCoefficients(folder / "again.apo"));
    // Loading and saving must give the same bytes, so the text form loses nothing on the way
    // through the solution.
    EXPECT_EQ(platform::test::ReadBytes(folder / "again.apo"), platform::test::ReadBytes(good));
    EXPECT_FALSE(astrometry.SaveCoefficients(folder / "no/such/folder/x.apo"));
    // The save into a folder that does not exist adds the second message, after that of the bad
    // file.
    EXPECT_EQ(Ui.Boxes.size(), 2u);
}

} // namespace ov::test
