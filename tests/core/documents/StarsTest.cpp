#include "core/astrometry/SyntheticStars.h"
#include "core/documents/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace ov::test {
namespace {

using TLog = std::vector<std::string>;

constexpr int32_t kCols = 10;
constexpr int32_t kRows = 8;
// Not a divisor of the finder's 60-pixel windows: a star whose peak fell on a
// window's first pixel would end that window's search.
constexpr int32_t kStep = 37;
constexpr int32_t kWidth = (kCols + 1) * kStep;
constexpr int32_t kHeight = (kRows + 1) * kStep;

// 80 Gaussian stars on a grid, so that none blends with another, with fluxes
// in steps of 8 % handed out in a shuffled order: every star has its own
// rank, whatever its place.
std::vector<TTrueStar> FieldStars()
{
    std::vector<double> fluxes(kCols * kRows);
    for (size_t i = 0; i < fluxes.size(); ++i)
        fluxes[i] = 4000.0 * std::pow(1.08, static_cast<double>(i));
    std::shuffle(fluxes.begin(), fluxes.end(), std::mt19937(7));
    std::vector<TTrueStar> stars = GridStars(kWidth, kHeight, kStep, 1.0, 1.4, 11);
    for (size_t i = 0; i < stars.size(); ++i)
        stars[i].Flux = fluxes[i];
    return stars;
}

class StarsTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        truth = FieldStars();
        doc = MakeDocument(4, 4);
        MakeField(*doc->Image, kWidth, kHeight, truth, NoisySky(200.0, 5.0, 3));
        doc->ComputeImageRange();
    }

    // The true stars from the brightest, the first N.
    std::vector<TTrueStar> Brightest(size_t skip, size_t n) const
    {
        std::vector<TTrueStar> sorted = truth;
        std::sort(sorted.begin(), sorted.end(),
                  [](const TTrueStar& a, const TTrueStar& b) { return a.Flux > b.Flux; });
        return {sorted.begin() + static_cast<std::ptrdiff_t>(skip),
                sorted.begin() + static_cast<std::ptrdiff_t>(skip + n)};
    }

    // Every found star lies within 1 pixel of one of Expected, each matched once.
    void ExpectSameStars(const std::vector<TTrueStar>& expected) const
    {
        ASSERT_EQ(doc->Stars.Count(), static_cast<int32_t>(expected.size()));
        for (const TTrueStar& s : expected)
            EXPECT_GE(doc->Stars.FindNear(s.X, s.Y, 1.0), 0) << s.X << "," << s.Y << " flux " << s.Flux;
    }

    // The Find stars dialog with settings that every real star passes.
    TFakeFindStars& InstallDialog()
    {
        SetFormFindStarsFactory([this] {
            auto dialog = std::make_unique<TFakeFindStars>();
            dialogAddress = dialog.get();
            return dialog;
        });
        EnsureFormFindStars();
        TFindStarsSettings& v = dialogAddress->Values;
        v.Count = 50;
        v.FwhmMin = 1.0;
        v.FwhmMax = 10.0;
        v.SnMin = 5.0;
        v.SnMax = 1e9;
        v.FluxMin = 0.0;
        v.FluxMax = 0.0;
        v.PsnrMin = 0.0;
        v.PsnrMax = 1e9;
        v.Aperture = 8;
        v.Gap = 2;
        v.Ring = 8;
        return *dialogAddress;
    }

    std::vector<TTrueStar> truth;
    std::unique_ptr<TAstroDocument> doc;
    TFakeFindStars* dialogAddress = nullptr;
};

TEST_F(StarsTest, ClickOnAStarAddsItMeasured)
{
    const TTrueStar s = Brightest(0, 1)[0];
    doc->ClickAt(static_cast<int32_t>(std::lround(s.X)) + 1, static_cast<int32_t>(std::lround(s.Y)));
    ASSERT_EQ(doc->Stars.Count(), 1);
    const TStarItem& star = doc->Stars.Items()[0];
    EXPECT_NEAR(star.Xc, s.X, 0.2);
    EXPECT_NEAR(star.Yc, s.Y, 0.2);
    EXPECT_GT(star.SN, 100.0f);
    EXPECT_EQ(star.Aperture, GlobalOptions.Stars.D_APE);
    EXPECT_EQ(doc->PointCount(), 1);
    EXPECT_FALSE(doc->HasSelectedPoints());
    // The first star found is remembered as the first point of the pair.
    EXPECT_EQ(GlobalOptions.PickedPoints[0], star.X);
}

TEST_F(StarsTest, ClickOnTheSkySelectsAPoint)
{
    doc->ClickAt(kStep / 2, kStep / 2);
    EXPECT_EQ(doc->Stars.Count(), 0);
    ASSERT_EQ(doc->Points.Count(), 1);
    EXPECT_EQ(doc->Points.Items()[0].X, kStep / 2);
}

TEST_F(StarsTest, ClickingAStarAgainWithAperturesRemovesIt)
{
    const TTrueStar s = Brightest(1, 1)[0];
    TPoint peak;
    ASSERT_TRUE(doc->DetectStarAt(static_cast<int32_t>(s.X), static_cast<int32_t>(s.Y), 2, peak));
    doc->AddStarWithApertures(peak.x, peak.y, true, 10);
    ASSERT_EQ(doc->Stars.Count(), 1);
    EXPECT_EQ(doc->Stars.Items()[0].Aperture, 10);
    EXPECT_EQ(doc->Stars.Items()[0].Gap, GlobalOptions.Stars.R_GAP);
    doc->AddStarWithApertures(peak.x + 1, peak.y, true, 10);
    EXPECT_EQ(doc->Stars.Count(), 0);
}

TEST_F(StarsTest, StarWithAGivenBackground)
{
    const TTrueStar& s = truth[3];
    const int32_t x = static_cast<int32_t>(std::lround(s.X));
    const int32_t y = static_cast<int32_t>(std::lround(s.Y));
    doc->AddStarWithValue(x, y, 8, 200.0, true);
    doc->AddStarWithValue(x, y, 0, kStarNotGiven, true);
    ASSERT_EQ(doc->Stars.Count(), 2);
    const TStarItem& given = doc->Stars.Items()[0];
    EXPECT_EQ(given.Background, 200.0f);
    EXPECT_EQ(given.Gap, 0);
    EXPECT_EQ(given.Ring, 0);
    EXPECT_EQ(doc->Stars.Items()[1].Aperture, GlobalOptions.Stars.D_APE);
    EXPECT_NEAR(doc->Stars.Items()[1].Background, 200.0, 3.0);
    EXPECT_EQ(GlobalOptions.PickedPoints[2], x);
}

TEST_F(StarsTest, DetectionSearchesAtMostFifteenPixels)
{
    auto single = MakeDocument(4, 4);
    MakeField(*single->Image, 100, 100, {{50.3, 50.6, 50000.0, 1.4}}, NoisySky(200.0, 3.0, 5));
    TPoint peak;
    EXPECT_TRUE(single->DetectStarAt(38, 50, 40, peak));
    EXPECT_EQ(peak.x, 50);
    EXPECT_EQ(peak.y, 51);
    EXPECT_FALSE(single->DetectStarAt(30, 50, 40, peak));
    EXPECT_FALSE(single->DetectStarAt(47, 50, 1, peak));
    // A radius below 1 searches the neighbours all the same.
    EXPECT_TRUE(single->DetectStarAt(49, 50, 0, peak));
}

TEST_F(StarsTest, FindStarsKeepsTheBrightestThatPassTheLimits)
{
    TFakeFindStars& dialog = InstallDialog();
    GlobalOptions.Stars.FindDistributed = false;
    ASSERT_TRUE(doc->FindStars(false, false));
    ExpectSameStars(Brightest(0, 50));
    for (int32_t i = 1; i < doc->Stars.Count(); ++i)
        EXPECT_GE(doc->Stars.Items()[i - 1].Flux, doc->Stars.Items()[i].Flux);

    // An upper flux limit leaves the brightest out before the count is cut:
    // here the limit lies between the measured 10th and 11th stars.
    dialog.Values.FluxMax = (doc->Stars.Items()[9].Flux + doc->Stars.Items()[10].Flux) / 2.0;
    ASSERT_TRUE(doc->FindStars(false, false));
    ExpectSameStars(Brightest(10, 50));
}

TEST_F(StarsTest, UpperFluxLimitOfZeroIsNone)
{
    TFakeFindStars& dialog = InstallDialog();
    GlobalOptions.Stars.FindDistributed = false;
    dialog.Values.Count = 5;
    dialog.Values.FluxMax = -1.0;
    ASSERT_TRUE(doc->FindStars(false, false));
    ExpectSameStars(Brightest(0, 5));
}

TEST_F(StarsTest, DistributedFindingThinsTheCrowdedQuadrant)
{
    TFakeFindStars& dialog = InstallDialog();
    dialog.Values.Count = 8;
    ASSERT_TRUE(doc->FindStars(false, false));
    ASSERT_EQ(doc->Stars.Count(), 8);
    int32_t quadrants[4] = {};
    for (const TStarItem& star : doc->Stars.Items())
        ++quadrants[TStarList::ImageQuadrant(star.Xc, star.Yc, kWidth, kHeight)];
    for (int32_t q : quadrants)
        EXPECT_EQ(q, 2);
}

TEST_F(StarsTest, FindStarsAsksTheDialog)
{
    TFakeStars window("Stars");
    EXPECT_FALSE(doc->FindStars(false, false));
    EXPECT_FALSE(doc->FindStars(true, false));

    TFakeFindStars& dialog = InstallDialog();
    doc->Stars.AddPixelStar(1, 1, 6, 2, 8, 0.0);
    dialog.Answer = vcl::mrCancel;
    EXPECT_FALSE(doc->FindStars(true, true));
    EXPECT_EQ(dialog.ShownCount, 1);
    EXPECT_EQ(doc->Stars.Count(), 1);

    dialog.Answer = vcl::mrOk;
    dialog.Keep = true;
    CallLog().clear();
    EXPECT_TRUE(doc->FindStars(true, false));
    EXPECT_EQ(dialog.ShownCount, -1);
    EXPECT_EQ(doc->Stars.Count(), 1);
    EXPECT_EQ(CallLog(), TLog{"Stars.SetDocument(1)"});

    dialog.Keep = false;
    EXPECT_TRUE(doc->FindStars(true, false));
    EXPECT_EQ(doc->Stars.Count(), 50);
}

TEST_F(StarsTest, CalibrationsMayBeSwitchedOff)
{
    doc->Image->HasWcs = true;
    doc->Image->Wcs.InitDefault(kWidth, kHeight);
    doc->Image->HasPhotometry = true;
    doc->Image->PPoly0 = 25.0;
    doc->Image->PPoly1 = -1.0857;
    const TTrueStar& s = truth[30];
    const int32_t x = static_cast<int32_t>(std::lround(s.X));
    const int32_t y = static_cast<int32_t>(std::lround(s.Y));
    doc->AddStarAt(x, y);
    doc->SetAstrometryAllowed(false);
    doc->SetPhotometryAllowed(false);
    EXPECT_FALSE(doc->UseAstrometry());
    EXPECT_FALSE(doc->UsePhotometry());
    doc->AddStarAt(x, y);
    ASSERT_EQ(doc->Stars.Count(), 2);
    EXPECT_TRUE(doc->Stars.Items()[0].HasRADec);
    EXPECT_TRUE(doc->Stars.Items()[0].HasMag);
    EXPECT_FALSE(doc->Stars.Items()[1].HasRADec);
    EXPECT_FALSE(doc->Stars.Items()[1].HasMag);
}

TEST_F(StarsTest, StarAtASkyPositionIsIdentified)
{
    const TTrueStar& s = truth[42];
    EXPECT_FALSE(doc->AddStarAtSky(10.0, 20.0, 9.0, 0.5, "none"));
    EXPECT_EQ(doc->Stars.Count(), 0);

    doc->Image->HasWcs = true;
    doc->Image->Wcs.InitDefault(kWidth, kHeight);
    double ra, dec;
    doc->Image->PixelToSkyDeg(s.X, s.Y, ra, dec);
    ASSERT_TRUE(doc->AddStarAtSky(ra, dec, 12.345678, 0.654321, "HD 1234"));
    ASSERT_EQ(doc->Stars.Count(), 1);
    const TStarItem& star = doc->Stars.Items()[0];
    EXPECT_EQ(star.RA, ra);
    EXPECT_EQ(star.Dec, dec);
    EXPECT_DOUBLE_EQ(star.Mag, 12.3457);
    EXPECT_FLOAT_EQ(star.BV, 0.6543f);
    EXPECT_EQ(star.GetName(), "HD 1234");
    EXPECT_TRUE(star.HasRADec);
    EXPECT_TRUE(star.AstroRef);
    EXPECT_TRUE(star.PhotoRef);
    EXPECT_NEAR(star.Xc, s.X, 0.2);
    // The same star again is toggled off: nothing is added.
    EXPECT_FALSE(doc->AddStarAtSky(ra, dec, 12.0, 0.5, ""));
    EXPECT_EQ(doc->Stars.Count(), 0);
}

TEST_F(StarsTest, CatalogueDataForThePendingStar)
{
    doc->Stars.AddPixelStar(10, 10, 6, 2, 8, 0.0);
    EXPECT_FALSE(doc->SetStarCatalogData(1.0, 2.0, 3.0, "x"));
    doc->Stars.PendingIndex = 0;
    EXPECT_TRUE(doc->SetStarCatalogData(1.0, 2.0, 3.0, "Vega"));
    const TStarItem& star = doc->Stars.Items()[0];
    EXPECT_EQ(star.RA, 1.0);
    EXPECT_EQ(star.Mag, 3.0);
    EXPECT_TRUE(star.HasRADec);
    EXPECT_TRUE(star.HasMag);
    EXPECT_EQ(star.GetName(), "Vega");
    EXPECT_EQ(doc->Stars.PendingIndex, -1);
}

TEST_F(StarsTest, HighlightingMarksAndClearsTheStar)
{
    TFakeWindowFactory windows;
    TFakeMainForm mainForm;
    ASSERT_TRUE(doc->CreateView(0, false));
    TAstroDocument* shown = doc.release();
    shown->Stars.AddPixelStar(10, 12, 6, 2, 8, 0.0);
    shown->Stars.AddPixelStar(30, 32, 6, 2, 8, 0.0);
    shown->Stars.Items()[1].Xc = 30.4f;
    shown->Stars.Items()[1].Yc = 32.6f;
    CallLog().clear();

    shown->HighlightStar(-2, 1, false, false);
    EXPECT_TRUE(CallLog().empty());

    shown->HighlightStar(1, 1, true, true);
    EXPECT_EQ(CallLog(),
              (TLog{"Child1.RedrawPanel", "Child1.DrawMark(30,33,1,0)", "Child1.ShowCursorInfo(30,33,1,3)"}));
    EXPECT_TRUE(shown->IsStarHighlighted());
    EXPECT_TRUE(shown->Stars.Items()[1].Highlighted);
    EXPECT_EQ(shown->Stars.PendingIndex, 1);

    CallLog().clear();
    shown->HighlightStar(-2, 1, false, false);
    EXPECT_EQ(CallLog(), TLog{"Child1.RedrawPanel"});
    EXPECT_FALSE(shown->IsStarHighlighted());
    EXPECT_EQ(shown->Stars.PendingIndex, -1);

    // -10 is the row selected in the document's Stars window.
    TFakeStars window("Stars", shown);
    window.Selected = 1;
    CallLog().clear();
    shown->HighlightStar(-10, 0, false, false);
    EXPECT_EQ(CallLog(), (TLog{"Child1.DrawMark(30,33,0,0)", "Child1.ShowCursorInfo(30,33,1,3)"}));
    CallLog().clear();
    shown->DrawMarkAt(5, 6, 2);
    shown->ShowStarInfo(7);
    EXPECT_EQ(CallLog(), (TLog{"Child1.RedrawPanel", "Child1.DrawMark(5,6,1,1)", "Child1.UpdateStatusLine"}));
}

TEST_F(StarsTest, ClearingStarsTellsTheWindowsAndTheAtlas)
{
    TFakeChart chart;
    TFakeStars window("Stars");
    doc->ClearFoundStars();
    EXPECT_TRUE(CallLog().empty());
    doc->Stars.AddPixelStar(1, 1, 6, 2, 8, 0.0);
    doc->ClearFoundStars();
    EXPECT_EQ(doc->Stars.Count(), 0);
    EXPECT_EQ(CallLog(), (TLog{"Stars.SetDocument(1)", "Chart.DocumentClosing"}));
}

} // namespace
} // namespace ov::test
