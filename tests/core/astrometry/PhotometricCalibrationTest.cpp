/*
 * Checks the fit that turns star fluxes into magnitudes, from choosing references to storing the
 * result. Load builds a document whose stars lie a known offset from an ideal line, and
 * SetDocument binds a calibration to it and fits at once. Solve repeats the fit after a setting
 * changes, clearing PhotoRef on rejected stars and writing PPoly0 and PPoly1 to the image. Cancel
 * puts the earlier state back and Ok keeps the new one; both end the binding. The last tests cover
 * the script entry point and the coefficient file.
 */
#include "astrometry/IFormPhotom.h"
#include "astrometry/PhotometryFile.h"
#include "astrometry/TPhotometricCalibration.h"
#include "base/image/TAImage.h"
#include "core/documents/DocumentTestSupport.h"
#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace ov::test {

namespace photometric_calibration_test {

// A reference (or, with Reference false, a star to be given a magnitude)
// of flux F whose catalogue magnitude lies Offset off 20 - 2.5 log10(F).
struct TRef
{
    double Flux;
    double Offset = 0.0;
    bool Reference = true;
    // 99 stands for a star without a colour index, which puts it outside a colour range.
    float BV = 99.0f;
};

constexpr double kZero = 20.0;

class PhotometricCalibration : public DocumentTest
{
protected:
    // Replaces the document and so destroys the previous one. A calibration still bound to that
    // one must be closed with Cancel or Ok first. A flux of 1000 with offset 0 gets magnitude 20 -
    // 7.5 = 12.5, and a positive offset makes the star fainter than the line.
    void Load(const std::vector<TRef>& refs)
    {
        doc = MakeDocument(8, 8);
        for (const TRef& r : refs) {
            TStarItem star;
            star.Flux = r.Flux;
            star.Mag = kZero - 2.5 * std::log10(r.Flux) + r.Offset;
            star.HasMag = r.Reference;
            star.PhotoRef = r.Reference;
            star.BV = r.BV;
            doc->Stars.Add(star);
        }
    }
    std::vector<bool> Flags() const
    {
        std::vector<bool> flags;
        for (const TStarItem& s : doc->Stars.Items())
            flags.push_back(s.PhotoRef);
        return flags;
    }

    std::unique_ptr<TAstroDocument> doc;
};

struct TFitCase
{
    const char* Name;
    bool Linear;
    std::vector<TRef> Refs;
    double MaxResidual;
    TPhotometryFit Result;
    std::vector<bool> FlagsAfter;
    const char* Label;
};

TEST_F(PhotometricCalibration, FitsAndRejectsAsTabled)
{
    // In "scale stops at three" the first least-squares line misses the four stars by about 1.18,
    // 2.09, 0.64 and 0.27, so the second star goes. The next line misses the remaining three by
    // less than 0.05, within the 0.1 limit, and they stay. The label shows references kept over
    // references at the start. Two stars of equal flux leave the slope undetermined, which gives
    // NoSolution with the flags untouched.
    const std::vector<TFitCase> cases = {
        {"one reference, linear",
         true,
         {{1000}},
         0.8,
         TPhotometryFit::Solved,
         {true},
         "Reference stars :   1"},
        {"one reference, scale",
         false,
         {{1000}},
         0.8,
         TPhotometryFit::Solved,
         {true},
         "Reference stars :   1"},
        {"three linear, one outlier",
         true,
         {{1000}, {2000, 1.5}, {4000}},
         0.8,
         TPhotometryFit::Solved,
         {true, false, true},
         "Reference stars :   2 / 3"},
        {"linear stops at two",
         true,
         {{1000, 2.0}, {2000, 0.0}, {4000, 0.2}},
         0.1,
         TPhotometryFit::Solved,
         {false, true, true},
         "Reference stars :   2 / 3"},
        {"scale stops at three",
         false,
         {{1000}, {2000, 3.0}, {4000}, {8000, 0.1}},
         0.1,
         TPhotometryFit::Solved,
         {true, false, true, true},
         "Reference stars :   3 / 4"},
        {"ties reject the first",
         true,
         {{1000}, {1000}, {1000, 1.0}, {1000, 1.0}, {1000}},
         0.5,
         TPhotometryFit::Solved,
         {true, true, false, false, true},
         "Reference stars :   3 / 5"},
        {"same flux, scale", false, {{500}, {500, 0.3}}, 0.8, TPhotometryFit::NoSolution, {true, true}, ""},
        {"no reference", false, {{500, 0.0, false}}, 0.8, TPhotometryFit::NotRun, {false}, ""},
    };
    for (const TFitCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Load(c.Refs);
        // The mode and the limit are set before SetDocument because that call already fits with
        // them. The Solve below must then reach the same result from a list that may have lost
        // references.
        GlobalOptions.Misc.LinearPhotometry = c.Linear;
        TPhotometricCalibration calibration;
        calibration.MaxResidual = c.MaxResidual;
        calibration.SetDocument(doc.get());
        EXPECT_EQ(calibration.Solve(), c.Result);
        EXPECT_EQ(Flags(), c.FlagsAfter);
        if (*c.Label) {
            EXPECT_EQ(calibration.ReferenceLabel, c.Label);
        }
        EXPECT_EQ(doc->Image->HasPhotometry, c.Result == TPhotometryFit::Solved);
        // A failed fit still leaves OK enabled; it is off just when there was no reference to fit.
        EXPECT_EQ(calibration.OkEnabled, c.Result != TPhotometryFit::NotRun);
        calibration.Cancel();
    }
}

TEST_F(PhotometricCalibration, SingleReferenceFixesTheStandardSlopeInBothModes)
{
    // One point cannot fix a slope, so both modes fall back to -2.5 per decade. The image stores
    // it per unit of ln flux, -2.5 / ln 10 = -1.0857. The reference has magnitude 12.5 + 0.37 =
    // 12.87, which puts the zero point at 12.87 + 7.5 = 20.37.
    for (const bool linear : {true, false}) {
        Load({{1000, 0.37}, {250, 0.0, false}});
        GlobalOptions.Misc.LinearPhotometry = linear;
        TPhotometricCalibration calibration;
        calibration.SetDocument(doc.get());
        const TAImage& image = *doc->Image;
        EXPECT_NEAR(image.PPoly1, -2.5 / std::numbers::ln10, 1e-9);
        EXPECT_NEAR(image.PPoly0, doc->Stars.GetItem(0)->Mag + 2.5 * std::log10(1000.0), 1e-9);
        EXPECT_NEAR(calibration.ShownScale, -2.5, 1e-9);
        // The other star takes its magnitude from the fit, rounded to 0.001.
        const TStarItem& other = *doc->Stars.GetItem(1);
        EXPECT_TRUE(other.HasMag);
        EXPECT_EQ(other.EMag, -1.0f);
        EXPECT_DOUBLE_EQ(other.Mag, image.FluxToMagnitude(250.0));
        calibration.Cancel();
    }
}

TEST_F(PhotometricCalibration, ScaleFitIsTheLeastSquaresLineOfMagnitudeOnLnFlux)
{
    const std::vector<TRef> refs = {{300, 0.05}, {900, -0.04}, {2500, 0.02}, {7000, -0.03}, {20000, 0.01}};
    Load(refs);
    TPhotometricCalibration calibration;
    // A limit this wide rejects no star, so the line worked out below from all five is the one to
    // expect. It also needs LinearPhotometry off, which this test does not set itself.
    calibration.MaxResidual = 5.0;
    calibration.SetDocument(doc.get());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double n = static_cast<double>(refs.size());
    for (const TStarItem& s : doc->Stars.Items()) {
        const double x = std::log(s.Flux);
        sx += x;
        sy += s.Mag;
        sxx += x * x;
        sxy += x * s.Mag;
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    EXPECT_NEAR(doc->Image->PPoly1, slope, 1e-9);
    EXPECT_NEAR(doc->Image->PPoly0, (sy - slope * sx) / n, 1e-9);
    // Residuals are |Mag - c| to 0.01, shown largest first, three a line.
    ASSERT_EQ(calibration.ResidualLines.size(), 2u);
    EXPECT_EQ(calibration.ResidualLines[0].size(), std::string("0.00 0.00 0.00").size());
    for (const TStarItem& s : doc->Stars.Items())
        EXPECT_NEAR(s.EMag,
                    std::nearbyint(std::fabs(s.Mag - doc->Image->FluxToMagnitude(s.Flux)) * 100) / 100, 1e-6);
    calibration.Cancel();
}

TEST_F(PhotometricCalibration, ColourRangeLeavingOneReferenceRestoresTheList)
{
    Load({{1000, 0.0, true, 0.2f}, {2000, 0.0, true, 1.4f}, {4000, 0.0, true, 99.0f}});
    TPhotometricCalibration calibration;
    calibration.SetDocument(doc.get());
    // SetDocument has already fitted without the colour range; the range takes effect at the next
    // Solve.
    calibration.ColorRangeShown = true;
    calibration.BVMin = 0.0;
    calibration.BVMax = 1.0;
    // Only the star of index 0.2 lies within 0 to 1. A single survivor of the colour filter is not
    // fitted, unlike a list that had one reference from the start, and the flags come back.
    EXPECT_EQ(calibration.Solve(), TPhotometryFit::Restored);
    EXPECT_EQ(Flags(), (std::vector<bool>{true, true, true}));
    // A range holding two fits on those two: the one without index is out.
    calibration.BVMax = 1.4;
    EXPECT_EQ(calibration.Solve(), TPhotometryFit::Solved);
    EXPECT_EQ(Flags(), (std::vector<bool>{true, true, false}));
    calibration.Cancel();
}

TEST_F(PhotometricCalibration, NoSolutionIsReportedAndLeavesTheImageUncalibrated)
{
    Load({{500}, {500, 0.3}});
    // Set beforehand so that two things show: the failed fit clears the flag, and Cancel brings
    // back the earlier value instead of just false.
    doc->Image->HasPhotometry = true;
    TPhotometricCalibration calibration;
    calibration.SetDocument(doc.get());
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Text, "Error: no solutions");
    EXPECT_FALSE(doc->Image->HasPhotometry);
    calibration.Cancel();
    EXPECT_TRUE(doc->Image->HasPhotometry);
}

TEST_F(PhotometricCalibration, CancelRestoresListFlagAndCoefficientsOkKeepsThem)
{
    Load({{1000}, {2000, 1.5}, {4000}, {3000, 0.0, false}});
    doc->Image->PPoly0 = 1.0;
    doc->Image->PPoly1 = 2.0;
    // The copy must be taken before SetDocument, which changes flags and magnitudes in the
    // document's own list.
    const TStarList before = [&] {
        TStarList copy;
        doc->Stars.CopyTo(copy);
        return copy;
    }();
    GlobalOptions.Misc.LinearPhotometry = true;
    TPhotometricCalibration calibration;
    calibration.SetDocument(doc.get());
    EXPECT_TRUE(doc->PhotometryBound);
    EXPECT_FALSE(doc->Stars.GetItem(1)->PhotoRef);
    calibration.Cancel();
    EXPECT_FALSE(doc->PhotometryBound);
    EXPECT_FALSE(doc->Image->HasPhotometry);
    EXPECT_EQ(doc->Image->PPoly0, 1.0);
    EXPECT_EQ(doc->Image->PPoly1, 2.0);
    for (int32_t i = 0; i < before.Count(); ++i) {
        EXPECT_EQ(doc->Stars.GetItem(i)->PhotoRef, before.GetItem(i)->PhotoRef);
        EXPECT_EQ(doc->Stars.GetItem(i)->Mag, before.GetItem(i)->Mag);
        EXPECT_EQ(doc->Stars.GetItem(i)->EMag, before.GetItem(i)->EMag);
        EXPECT_EQ(doc->Stars.GetItem(i)->HasMag, before.GetItem(i)->HasMag);
    }

    // The same calibration object can be bound again after Cancel. The limit is changed after this
    // fit, and Ok stores it in the options without another Solve being called here.
    calibration.SetDocument(doc.get());
    calibration.MaxResidual = 0.65;
    calibration.Ok();
    EXPECT_TRUE(doc->Image->HasPhotometry);
    EXPECT_TRUE(doc->Image->Modified);
    EXPECT_FALSE(doc->Stars.GetItem(1)->PhotoRef);
    EXPECT_EQ(GlobalOptions.PlateSolve.OCPhoto, 0.65);
    EXPECT_TRUE(GlobalOptions.Misc.LinearPhotometry);
}

TEST_F(PhotometricCalibration, InstrumentalZeroPointFollowsTheEditAtClose)
{
    Load({{1000, 0.0, false}});
    TPhotometricCalibration calibration;
    calibration.SetDocument(doc.get());
    EXPECT_FALSE(calibration.OkEnabled);
    // With no reference star the zero point is simply assumed: 24.0 gives the star 24 - 7.5 =
    // 16.5, and moving it to 22.5 must recompute the stored magnitude to 15.0. Ok then keeps the
    // edited zero point and the converter's flux for later use.
    calibration.ApplyInstrumental();
    EXPECT_EQ(doc->Image->PPoly0, 24.0);
    EXPECT_DOUBLE_EQ(doc->Stars.GetItem(0)->Mag, 24.0 - 2.5 * std::log10(1000.0));
    EXPECT_EQ(calibration.ConverterFlux, GlobalOptions.Misc.ADUTestPhotometry);
    EXPECT_DOUBLE_EQ(calibration.ConverterMag, doc->Image->FluxToMagnitude(calibration.ConverterFlux));
    calibration.SetZeroPoint(22.5);
    EXPECT_DOUBLE_EQ(doc->Stars.GetItem(0)->Mag, doc->Image->FluxToMagnitude(1000.0));
    calibration.ConverterFlux = 123456.0;
    calibration.Ok();
    EXPECT_EQ(calibration.InstrumentalZeroPoint, 22.5);
    EXPECT_EQ(GlobalOptions.Misc.ADUTestPhotometry, 123456.0);
}

TEST_F(PhotometricCalibration, ScriptPathAnswersWhetherOkWasEnabled)
{
    Load({{1000, 0.0, false}});
    // Without a reference the call answers false and still releases the document, which is what
    // lets Load replace it next. With two references it accepts the fit, and the image is marked
    // as modified.
    EXPECT_FALSE(ShowPhotometryDialog(doc.get(), true));
    EXPECT_FALSE(doc->Image->HasPhotometry);
    EXPECT_FALSE(doc->PhotometryBound);
    Load({{1000}, {4000, 0.1}});
    EXPECT_TRUE(ShowPhotometryDialog(doc.get(), true));
    EXPECT_TRUE(doc->Image->HasPhotometry);
    EXPECT_TRUE(doc->Image->Modified);
    EXPECT_FALSE(doc->PhotometryBound);
}

TEST_F(PhotometricCalibration, FileLinesAreByteExactAndRoundTrip)
{
    // The text has a sign column, blank for positive values, then 14 decimals and a signed
    // exponent of four digits, so the width is the same for 24 and for 1.25e-300.
    const std::vector<std::pair<double, const char*>> texts = {
        {24.0, " 2.40000000000000E+0001"},
        {-2.5 / std::numbers::ln10, "-1.08573620475813E+0000"},
        {0.0, " 0.00000000000000E+0000"},
        {1.25e-300, " 1.25000000000000E-0300"},
    };
    for (const auto& [x, text] : texts)
        EXPECT_EQ(PhotometryCoefficientText(x), text);

    platform::test::TTempFolder folder;
    const std::string path = folder / "cal.ppo";
    const double p0 = 23.456789012345678;
    const double p1 = -1.0857362047581294;
    ASSERT_TRUE(SavePhotometryFile(path, p0, p1));
    // Binary mode keeps the carriage returns, which a text-mode stream may drop on Windows.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), "Orvetica photometric file\r\n" + PhotometryCoefficientText(p0) + "\r\n" +
                               PhotometryCoefficientText(p1) + "\r\n");
    double a = 0, b = 0;
    ASSERT_TRUE(LoadPhotometryFile(path, a, b));
    // Fifteen significant digits are written, so the last digit is worth 1e-13 for a value near 23
    // and 1e-14 for one near 1. The tolerances follow from that.
    EXPECT_NEAR(a, p0, 1e-13);
    EXPECT_NEAR(b, p1, 1e-14);
    EXPECT_FALSE(SavePhotometryFile(folder / "missing/cal.ppo", p0, p1));
}

TEST_F(PhotometricCalibration, UnreadableFilesApplyNothing)
{
    platform::test::TTempFolder folder;
    const std::vector<std::string> bad = {"title\r\n 1.0\r\n",
                                          "title\r\n1.0\r\nabc\r\n",
                                          "title\r\nnan\r\n2\r\n",
                                          "title\r\n1\r\ninf\r\n",
                                          "",
                                          "title\r\n+-1\r\n2\r\n"};
    for (const std::string& content : bad) {
        SCOPED_TRACE(content);
        // 7 and 8 are sentinels: the outputs must stay untouched even when the first number parses
        // and the second does not.
        double a = 7, b = 8;
        EXPECT_FALSE(LoadPhotometryFile(folder.Write("bad.ppo", content), a, b));
        EXPECT_EQ(a, 7);
        EXPECT_EQ(b, 8);
    }
    double a = 0, b = 0;
    // The title may be any text, bare line feeds will do, and blanks or a plus sign before a
    // number and words after it are accepted.
    EXPECT_TRUE(LoadPhotometryFile(folder.Write("ok.ppo", "anything\n  +21.5 trailing\n-1.2e0\n"), a, b));
    EXPECT_EQ(a, 21.5);
    EXPECT_EQ(b, -1.2);

    Load({{1000, 0.0, false}});
    TPhotometricCalibration calibration;
    calibration.SetDocument(doc.get());
    const std::string path = folder.Write("bad.ppo", "title\r\n1.0\r\n");
    EXPECT_FALSE(calibration.LoadCoefficients(path));
    // Exactly one box also shows that binding a document without references raised no message of
    // its own.
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Error");
    EXPECT_EQ(Ui.Boxes[0].Text, "Incompatible file format\r" + path);
    EXPECT_FALSE(doc->Image->HasPhotometry);
    EXPECT_TRUE(calibration.CoefficientsEditable);
    // Here the slope is -1 per unit of ln flux, so a flux of 1000 comes to about 20 - 6.908 =
    // 13.092. Loading must refresh the star's magnitude as well as the coefficients.
    EXPECT_TRUE(calibration.LoadCoefficients(folder.Write("ok.ppo", "t\r\n 2.0E+0001\r\n-1.0E+0000\r\n")));
    EXPECT_TRUE(doc->Image->HasPhotometry);
    EXPECT_EQ(doc->Image->PPoly0, 20.0);
    EXPECT_DOUBLE_EQ(doc->Stars.GetItem(0)->Mag, doc->Image->FluxToMagnitude(1000.0));
    calibration.Cancel();
}

} // namespace photometric_calibration_test

} // namespace ov::test
