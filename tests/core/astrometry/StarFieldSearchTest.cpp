// Plate solving of frames rendered from a synthetic catalogue with a known
// solution: the solved world coordinates must put every part of the frame
// within a pixel of the truth.

#include "astrometry/StarFieldSearch.h"
#include "SyntheticSky.h"
#include "astrometry/PlateSolveFile.h"
#include "base/ImageProgressHook.h"
#include "base/geometry/PlateFits.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "base/stars/TStarList.h"
#include "core/documents/FakeWindows.h"
#include "core/platform/TempFolder.h"
#include "documents/uAstroDoc.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace ov {
namespace {

using platform::test::TTempFolder;
using test::TFrameTruth;
using test::WorstPixelError;

// The centres of the catalogue's caps: on the celestial equator's side of
// Orion, at 45 degrees north, and at the north pole.
constexpr double kEquatorRA = 84.0, kEquatorDec = -5.0;
constexpr double kNorthRA = 200.0, kNorthDec = 45.0;
constexpr double kCapRadius = 8.0;
constexpr double kCatalogMaxMag = 14.5;

// The synthetic catalogue as a plate-solving file in a folder of its own,
// made once per test program and made the shared file of every test.
class StarFieldSearch : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder_ = new TTempFolder();
        catalogue_ = new std::vector<TCatalogStar>();
        test::AddCatalogCap(*catalogue_, kEquatorRA, kEquatorDec, kCapRadius, kCatalogMaxMag, 11);
        test::AddCatalogCap(*catalogue_, kNorthRA, kNorthDec, kCapRadius, kCatalogMaxMag, 12);
        test::AddCatalogCap(*catalogue_, 0.0, 90.0, 3.0, kCatalogMaxMag, 13);
        ASSERT_TRUE(WritePlateSolveFile(*catalogue_, *folder_ / kPlateSolveFileName));
    }
    static void TearDownTestSuite()
    {
        ResetSharedPlateSolveFile("");
        delete catalogue_;
        delete folder_;
    }
    void SetUp() override
    {
        ResetGlobalOptions();
        GlobalOptions.PlateSolve.CPUCores = 4;
        ResetSharedPlateSolveFile(folder_->Path());
        ClearImageProgressHook();
    }
    void TearDown() override
    {
        ClearImageProgressHook();
        ResetGlobalOptions();
    }

    static void Render(TAImage& image, const TFrameTruth& truth, uint32_t seed = 5)
    {
        test::RenderFrame(image, truth, *catalogue_, kCatalogMaxMag, seed);
    }

    // Settings for a search of the frame from a hint Error degrees off
    // (0.6 of it in RA, 0.8 in Dec), with a region that holds the truth.
    static TStarFieldSettings SearchFrom(const TFrameTruth& truth, double error, int32_t flippedMode)
    {
        TStarFieldSettings s;
        s.FieldX = static_cast<float>(truth.FieldX);
        s.SizeErrorRel = 0.02f;
        s.MaxRotation = 180.0f;
        s.FlippedMode = flippedMode;
        const double cosD = std::cos(truth.Dec * test::kSkyRad);
        s.RA = static_cast<float>(truth.RA + 0.6 * error / cosD);
        s.Dec = static_cast<float>(truth.Dec + 0.8 * error);
        s.SizeRA = static_cast<float>(2.0 * error / cosD + truth.FieldX);
        s.SizeDec = static_cast<float>(2.0 * error + truth.FieldX);
        s.MinStars = 6.0f;
        return s;
    }

    // A frame of a degree at the northern cap's centre.
    static TFrameTruth NorthFrame()
    {
        TFrameTruth truth;
        truth.RA = kNorthRA;
        truth.Dec = kNorthDec;
        return truth;
    }

    // Installs a progress hook that counts the trials the calling thread
    // reports (sub count 1) and the end of the search (sub count 0), and
    // answers Answer.
    void CountProgress()
    {
        SetImageProgressHook([this](int32_t, int32_t, int32_t, int32_t subCount) {
            trials_ += subCount == 1;
            ends_ += subCount == 0;
            return answer_.load();
        });
    }

    std::atomic<int32_t> trials_{0};
    std::atomic<int32_t> ends_{0};
    std::atomic<bool> answer_{true};
    static TTempFolder* folder_;
    static std::vector<TCatalogStar>* catalogue_;
};

TTempFolder* StarFieldSearch::folder_ = nullptr;
std::vector<TCatalogStar>* StarFieldSearch::catalogue_ = nullptr;

struct TSolveCase
{
    double FieldX;
    double Rotation;
    bool Flipped;
    double Error;
};

class StarFieldSolves : public StarFieldSearch, public ::testing::WithParamInterface<TSolveCase>
{
};

TEST_P(StarFieldSolves, FindTheFieldWithinOnePixel)
{
    const TSolveCase& c = GetParam();
    TFrameTruth truth;
    // Half the cases near the equator, half at 45 degrees north.
    const bool north = static_cast<int32_t>(c.Rotation + c.Error) % 2 == 1;
    truth.RA = north ? kNorthRA + 0.7 : kEquatorRA - 0.4;
    truth.Dec = north ? kNorthDec - 0.3 : kEquatorDec + 0.6;
    truth.FieldX = c.FieldX;
    truth.Rotation = c.Rotation;
    truth.Flipped = c.Flipped;
    TAImage image;
    Render(image, truth);
    float score = 0.0f;
    // A mirrored frame is searched with the flip unknown, which also tries
    // the triangle finder's mirror mode.
    ASSERT_TRUE(FindStarField(image, nullptr, SearchFrom(truth, c.Error, c.Flipped ? 2 : 0), score));
    EXPECT_GT(score, 5.5f);
    EXPECT_TRUE(image.HasWcs);
    EXPECT_LT(WorstPixelError(image, truth), 1.0);
}

std::vector<TSolveCase> SolveCases()
{
    std::vector<TSolveCase> cases;
    for (const double field : {0.5, 1.0, 3.0})
        for (const double rotation : {0.0, 90.0, 213.0})
            for (const bool flipped : {false, true})
                for (const double error : {0.0, 1.0, 3.0})
                    cases.push_back({field, rotation, flipped, error});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Frames, StarFieldSolves, ::testing::ValuesIn(SolveCases()),
                         [](const ::testing::TestParamInfo<TSolveCase>& info) {
                             const TSolveCase& c = info.param;
                             return "Field" + std::to_string(static_cast<int>(c.FieldX * 10)) + "Rot" +
                                    std::to_string(static_cast<int>(c.Rotation)) +
                                    (c.Flipped ? "Flipped" : "") + "Error" +
                                    std::to_string(static_cast<int>(c.Error));
                         });

TEST_F(StarFieldSearch, AMirroredFrameNeedsTheFlip)
{
    TFrameTruth truth;
    truth.RA = kEquatorRA + 0.3;
    truth.Dec = kEquatorDec - 0.2;
    truth.Rotation = 30.0;
    truth.Flipped = true;
    TAImage image;
    Render(image, truth);
    float score = 1.0f;
    EXPECT_FALSE(FindStarField(image, nullptr, SearchFrom(truth, 0.5, 0), score));
    EXPECT_EQ(score, 0.0f);
    EXPECT_FALSE(image.HasWcs);
    for (const int32_t mode : {1, 2}) {
        TAImage solved;
        Render(solved, truth);
        EXPECT_TRUE(FindStarField(solved, nullptr, SearchFrom(truth, 0.5, mode), score)) << mode;
        EXPECT_LT(WorstPixelError(solved, truth), 1.0) << mode;
    }
}

TEST_F(StarFieldSearch, TooFewStarsAreRefusedBeforeAnyField)
{
    TAImage image;
    test::MakeField(
        image, 400, 300,
        {{50, 50, 50000, 1.4}, {300, 80, 40000, 1.4}, {120, 220, 30000, 1.4}, {330, 250, 20000, 1.4}},
        test::NoisySky(1000.0, 5.0, 3));
    CountProgress();
    TStarFieldSettings s;
    s.FieldX = 1.0f;
    s.RA = static_cast<float>(kEquatorRA);
    s.Dec = static_cast<float>(kEquatorDec);
    s.MinStars = 5.0f;
    s.ShowProgress = true;
    float score = 0.0f;
    EXPECT_FALSE(FindStarField(image, nullptr, s, score));
    EXPECT_EQ(score, 4.5f);
    EXPECT_EQ(GlobalOptions.Debug.LastStarsPlateSolve, 4);
    EXPECT_EQ(trials_, 0);
}

TEST_F(StarFieldSearch, AZeroRegionTriesOneFieldAndTheHookCanStop)
{
    const TFrameTruth truth = NorthFrame();
    TAImage image;
    Render(image, truth);
    GlobalOptions.PlateSolve.CPUCores = 1;
    CountProgress();
    TStarFieldSettings s = SearchFrom(truth, 0.0, 0);
    s.SizeRA = s.SizeDec = 0.0f;
    s.ShowProgress = true;
    float score = 0.0f;
    EXPECT_TRUE(FindStarField(image, nullptr, s, score));
    EXPECT_EQ(trials_, 1);
    EXPECT_EQ(ends_, 1);
    EXPECT_EQ(GlobalOptions.Debug.LastStarsPlateSolve, 11);

    // A stop through the hook ends the search without a field.
    answer_ = false;
    TAImage again;
    Render(again, truth);
    s = SearchFrom(truth, 1.0, 0);
    s.ShowProgress = true;
    EXPECT_FALSE(FindStarField(again, nullptr, s, score));
    EXPECT_EQ(score, 0.0f);
    EXPECT_FALSE(again.HasWcs);
}

TEST_F(StarFieldSearch, AWholeCircleRowNextToThePoleEnds)
{
    TFrameTruth truth;
    truth.RA = 30.0;
    truth.Dec = 89.98;
    // One trial steps 716 degrees of RA here: the trials never meet on the
    // far side.
    truth.FieldX = 0.5;
    TAImage image;
    Render(image, truth);
    GlobalOptions.PlateSolve.CPUCores = 1;
    CountProgress();
    TStarFieldSettings s = SearchFrom(truth, 0.0, 0);
    s.RA = 150.0f;
    s.SizeRA = 360.0f;
    s.SizeDec = 0.0f;
    s.ShowProgress = true;
    auto search = std::async(std::launch::async, [&] {
        float score = 0.0f;
        return FindStarField(image, nullptr, s, score);
    });
    if (search.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
        // A search that never ends would hold the test program forever.
        std::fprintf(stderr, "The search of a row next to the pole did not end\n");
        std::_Exit(1);
    }
    EXPECT_TRUE(search.get()) << GlobalOptions.Debug.LastStarsPlateSolve;
    EXPECT_LT(WorstPixelError(image, truth), 1.0);
    EXPECT_EQ(trials_, 3);
}

TEST_F(StarFieldSearch, AWorkersExceptionArrivesOnceAllHaveEnded)
{
    const TFrameTruth truth = NorthFrame();
    TAImage image;
    Render(image, truth);
    TStarFieldSettings s = SearchFrom(truth, 1.0, 0);
    s.SizeErrorRel = 0.0005f;
    float score = 0.0f;
    for (const int32_t mode : {0, 2}) {
        s.FlippedMode = mode;
        try {
            FindStarField(image, nullptr, s, score);
            ADD_FAILURE() << "no exception";
        } catch (const EOrvetica& e) {
            EXPECT_STREQ(e.what(), "Find scale min");
        }
    }
    s.SizeErrorRel = 1.5f;
    try {
        FindStarField(image, nullptr, s, score);
        ADD_FAILURE() << "no exception";
    } catch (const EOrvetica& e) {
        EXPECT_STREQ(e.what(), "sizeErrorRel");
    }
    EXPECT_FALSE(image.HasWcs);
}

// The settings a search of a found-star list is run with: the field of
// Truth, the flip as stated, or unknown with a tolerance of 10 percent.
struct TListVariant
{
    const char* Name;
    float MinStars;
    bool FlipUnknown;
};

constexpr uint32_t kFaultyFields = 12;

const TListVariant kListVariants[] = {
    {"default", 5.0f, false}, {"four stars", 4.0f, false}, {"flip unknown", 5.0f, true}};

TStarFieldSettings ListSearch(const TFrameTruth& truth, const TListVariant& variant, double ra, double dec)
{
    TStarFieldSettings s;
    s.FieldX = static_cast<float>(truth.FieldX);
    s.SizeErrorRel = variant.FlipUnknown ? 0.1f : 0.02f;
    s.MaxRotation = 180.0f;
    s.FlippedMode = variant.FlipUnknown ? 2 : truth.Flipped ? 1 : 0;
    s.RA = static_cast<float>(ra);
    s.Dec = static_cast<float>(dec);
    s.SizeRA = static_cast<float>(2.0 / std::cos(dec * test::kSkyRad));
    s.SizeDec = 2.0f;
    s.MinStars = variant.MinStars;
    s.UseDocumentStars = true;
    return s;
}

// Searches List as the found stars of a blank frame of Truth's size.
bool SolveList(const TFrameTruth& truth, const TStarList& list, const TStarFieldSettings& settings,
               double& worstPixels)
{
    auto image = std::make_unique<TAImage>();
    image->Resize(truth.Width, truth.Height, false);
    auto document = TAstroDocument::CreateFromImage(std::move(image));
    list.CopyTo(document->Stars);
    float score = 0.0f;
    const bool found = FindStarField(*document->Image, document.get(), settings, score);
    EXPECT_EQ(found, document->Image->HasWcs);
    worstPixels = found ? WorstPixelError(*document->Image, truth) : 0.0;
    return found;
}

// Star lists that do not belong to the searched area: those of a field in
// the northern cap and random ones, 50 stars each, searched in the
// equatorial cap. Four to six of fifty stars line up with catalogue stars
// within the finders' tolerance somewhere among the trial fields; none of
// those alignments may become a solution.
TEST_F(StarFieldSearch, ChanceAlignmentsAreNoSolution)
{
    for (const TListVariant& variant : kListVariants) {
        for (uint32_t k = 0; k < 4; ++k) {
            TFrameTruth truth;
            truth.RA = kEquatorRA + 0.3 * k;
            truth.Dec = kEquatorDec - 0.2 * k;
            truth.FieldX = k % 2 == 0 ? 1.0 : 0.5;
            if (k == 3) {
                truth.Width = 3000;
                truth.Height = 2000;
            }
            TStarList list;
            if (k % 2 == 0) {
                TFrameTruth elsewhere = truth;
                elsewhere.RA = kNorthRA + k;
                elsewhere.Dec = kNorthDec;
                test::FrameStarList(elsewhere, *catalogue_, kCatalogMaxMag, 60, {0.3, 0.2, 0.2, 0.0}, 40 + k,
                                    list);
            } else {
                std::mt19937_64 rng(50 + k);
                std::uniform_real_distribution<double> unit(0.0, 1.0);
                for (int32_t i = 0; i < 50; ++i)
                    list.GetItem(
                            list.AddStarRaDec(unit(rng) * truth.Width, unit(rng) * truth.Height, 0.0, 0.0))
                        ->Flux = 1000.0 - i;
            }
            double worst = 0.0;
            EXPECT_FALSE(SolveList(truth, list, ListSearch(truth, variant, truth.RA, truth.Dec), worst))
                << variant.Name << " list " << k;
        }
    }
}

// Lists of the searched field with noise of 0.3 pixels, a fifth of the stars
// lost, a fifth more false ones and every tenth star replaced by a faint
// neighbour 8 arcseconds off: solved under every setting, the neighbours'
// pairs left out of the fit.
TEST_F(StarFieldSearch, FaultyListsOfTheFieldSolve)
{
    for (const TListVariant& variant : kListVariants) {
        for (uint32_t k = 0; k < 2; ++k) {
            TFrameTruth truth;
            truth.RA = k == 0 ? kEquatorRA + 0.8 : kNorthRA - 1.2;
            truth.Dec = k == 0 ? kEquatorDec - 0.5 : kNorthDec + 0.7;
            truth.FieldX = k == 0 ? 1.0 : 2.0;
            truth.Rotation = 70.0 + 100.0 * k;
            truth.Flipped = k == 1;
            TStarList list;
            test::FrameStarList(truth, *catalogue_, kCatalogMaxMag, 60, {0.3, 0.2, 0.2, 0.1}, 60 + k, list);
            double worst = 0.0;
            EXPECT_TRUE(
                SolveList(truth, list, ListSearch(truth, variant, truth.RA + 0.4, truth.Dec - 0.3), worst))
                << variant.Name << " field " << k;
            EXPECT_LT(worst, 1.0) << variant.Name << " field " << k;
        }
    }
}

// The worst error over the frame of a least-squares fit of the list's stars
// paired with their own catalogue stars: what a solution of the list can
// reach. A star pairs with the catalogue star Truth puts nearest, well
// within the 8 arcseconds of a faint neighbour.
double RightPairsWorst(const TFrameTruth& truth, const std::vector<TCatalogStar>& catalogue,
                       const TStarList& list)
{
    const double radius = std::min(1.2, 0.45 * 8.0 / 3600.0 / truth.Scale());
    TStarList pairs;
    for (const TStarItem& s : list.Items()) {
        const TCatalogStar* nearest = nullptr;
        double best = radius;
        for (const TCatalogStar& c : catalogue) {
            if (std::fabs(c.Dec - truth.Dec) > truth.FieldX) continue;
            double x, y;
            if (!truth.SkyToPixel(c.RA, c.Dec, x, y)) continue;
            const double d = std::hypot(x - s.Xc, y - s.Yc);
            if (d < best) {
                best = d;
                nearest = &c;
            }
        }
        if (nearest != nullptr) pairs.AddStarRaDec(s.Xc, s.Yc, nearest->RA, nearest->Dec);
    }
    TPlateConstants plate;
    TAImage image;
    if (!FitPlateConstants(truth.Width / 2.0, truth.Height / 2.0, pairs, plate) ||
        !image.Wcs.SetFromAffine(plate))
        return 1e9;
    image.HasWcs = true;
    return WorstPixelError(image, truth);
}

// Faulty lists of fields all over the catalogue's two caps, of half a
// degree to two degrees: every solution lies about as close to the truth as
// a fit of all the list's right pairs does (the solution pairs only the
// stars of the catalogue's depth about the field). A faint neighbour paired
// with a bright star's position, kept among the finder's few pairs, would
// bend it by a pixel and more.
TEST_F(StarFieldSearch, SolutionsOfFaultyListsAreAsGoodAsTheirRightPairs)
{
    std::mt19937_64 rng(17);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double fields[] = {0.5, 1.0, 2.0};
    int32_t solved = 0;
    for (uint32_t k = 0; k < kFaultyFields; ++k) {
        TFrameTruth truth;
        const bool north = k % 2 == 1;
        const double angle = 2.0 * std::numbers::pi * unit(rng), reach = 5.0 * std::sqrt(unit(rng));
        truth.Dec = (north ? kNorthDec : kEquatorDec) + reach * std::sin(angle);
        truth.RA =
            (north ? kNorthRA : kEquatorRA) + reach * std::cos(angle) / std::cos(truth.Dec * test::kSkyRad);
        truth.FieldX = fields[k % 3];
        truth.Rotation = 360.0 * unit(rng);
        truth.Flipped = unit(rng) < 0.3;
        TStarList list;
        test::FrameStarList(truth, *catalogue_, kCatalogMaxMag, 60, {0.3, 0.2, 0.2, 0.1}, 200 + k, list);
        const double reachable = RightPairsWorst(truth, *catalogue_, list);
        double worst = 0.0;
        const TListVariant& variant = kListVariants[k % 3];
        if (!SolveList(truth, list, ListSearch(truth, variant, truth.RA + 0.3, truth.Dec - 0.2), worst))
            continue;
        ++solved;
        EXPECT_LT(worst, 2.5 * reachable + 0.25)
            << "field " << k << " (" << variant.Name << "): right pairs reach " << reachable;
    }
    EXPECT_GE(solved, static_cast<int32_t>(kFaultyFields) - 1);
}

// FindStarField on a thread of its own. A search still running after a
// minute would hold the test program for ever: the program ends there.
bool SearchEnding(const char* what, TAImage& image, const TStarFieldSettings& settings, float& score)
{
    auto search =
        std::async(std::launch::async, [&] { return FindStarField(image, nullptr, settings, score); });
    if (search.wait_for(std::chrono::seconds(60)) == std::future_status::timeout) {
        std::fprintf(stderr, "The search with %s did not end\n", what);
        std::_Exit(1);
    }
    return search.get();
}

// Settings whose trial fields would never end: no field, no position, no
// bounds. Each is refused at once, as a search that found nothing.
TEST_F(StarFieldSearch, ImpossibleSettingsAreRefusedAtOnce)
{
    const TFrameTruth truth = NorthFrame();
    TAImage image;
    Render(image, truth);
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct TImpossible
    {
        const char* Name;
        float TStarFieldSettings::*Field;
        float Value;
    };
    const TImpossible cases[] = {
        {"FieldX 0", &TStarFieldSettings::FieldX, 0.0f},
        {"FieldX NaN", &TStarFieldSettings::FieldX, kNaN},
        {"FieldX 1e-7", &TStarFieldSettings::FieldX, 1e-7f},
        {"FieldX inf", &TStarFieldSettings::FieldX, kInf},
        {"SizeRA NaN", &TStarFieldSettings::SizeRA, kNaN},
        {"SizeRA inf", &TStarFieldSettings::SizeRA, kInf},
        {"SizeRA -inf", &TStarFieldSettings::SizeRA, -kInf},
        {"SizeDec NaN", &TStarFieldSettings::SizeDec, kNaN},
        {"SizeDec inf", &TStarFieldSettings::SizeDec, kInf},
        {"SizeDec -inf", &TStarFieldSettings::SizeDec, -kInf},
        {"RA NaN", &TStarFieldSettings::RA, kNaN},
        {"RA inf", &TStarFieldSettings::RA, kInf},
        {"RA -inf", &TStarFieldSettings::RA, -kInf},
        {"Dec NaN", &TStarFieldSettings::Dec, kNaN},
        {"Dec inf", &TStarFieldSettings::Dec, kInf},
        {"Dec -inf", &TStarFieldSettings::Dec, -kInf},
        {"Dec 1e20", &TStarFieldSettings::Dec, 1e20f},
    };
    CountProgress();
    for (const TImpossible& c : cases) {
        TStarFieldSettings s = SearchFrom(truth, 1.0, 0);
        s.ShowProgress = true;
        s.*c.Field = c.Value;
        float score = 1.0f;
        EXPECT_FALSE(SearchEnding(c.Name, image, s, score)) << c.Name;
        EXPECT_EQ(score, 0.0f) << c.Name;
    }
    EXPECT_EQ(trials_, 0);
    EXPECT_FALSE(image.HasWcs);

    // A column reaching past both poles many times over is only searched
    // from pole to pole.
    TStarFieldSettings column = SearchFrom(truth, 0.0, 0);
    column.SizeRA = 0.0f;
    column.SizeDec = 1e30f;
    column.RA = static_cast<float>(truth.RA);
    column.Dec = static_cast<float>(truth.Dec);
    float score = 0.0f;
    EXPECT_TRUE(SearchEnding("an unbounded column", image, column, score));
}

TEST_F(StarFieldSearch, AMissingStarFileFindsNothing)
{
    TTempFolder empty;
    ResetSharedPlateSolveFile(empty.Path());
    const TFrameTruth truth = NorthFrame();
    TAImage image;
    Render(image, truth);
    float score = 1.0f;
    EXPECT_FALSE(FindStarField(image, nullptr, SearchFrom(truth, 0.5, 0), score));
    EXPECT_EQ(score, 0.0f);
    EXPECT_TRUE(SharedPlateSolveFile().Unavailable);
}

// A Stars window that notes how many found stars its document had at most.
class TCountingStarsWindow : public test::TFakeStars
{
public:
    using TFakeStars::TFakeStars;
    void SetDocument(TAstroDocument* document, bool force) override
    {
        TFakeStars::SetDocument(document, force);
        if (document != nullptr) MostStars = std::max(MostStars, document->Stars.Count());
    }
    int32_t MostStars = 0;
};

TEST_F(StarFieldSearch, DocumentsAndImagesSolveWithTheOptions)
{
    TFrameTruth truth;
    truth.RA = kEquatorRA - 1.1;
    truth.Dec = kEquatorDec + 1.3;
    truth.FieldX = 0.5;
    truth.Rotation = 120.0;
    auto image = std::make_unique<TAImage>();
    Render(*image, truth);
    auto document = TAstroDocument::CreateFromImage(std::move(image));
    ASSERT_TRUE(document);
    document->SetAstrometryAllowed(false);
    TCountingStarsWindow window("Stars", document.get());
    GlobalOptions.PlateSolve.FieldX = 99.0;
    // Only the calling thread draws the interim result; with other workers
    // one of them may take the best field after the caller has finished.
    GlobalOptions.PlateSolve.CPUCores = 1;
    EXPECT_TRUE(document->PlateSolve(truth.RA + 0.5, truth.Dec - 0.5, 2.0, 2.0, 6.0, truth.FieldX * 60.0));
    EXPECT_TRUE(document->HasAstrometry());
    EXPECT_TRUE(document->AstrometryAllowed);
    EXPECT_LT(WorstPixelError(*document->Image, truth), 1.0);
    // The catalogue stars of the best field were shown while the search
    // ran; the found stars are cleared at the end.
    EXPECT_GT(window.MostStars, 5);
    EXPECT_LE(window.MostStars, 15);
    EXPECT_EQ(document->Stars.Count(), 0);

    // The image alone with the options' field; the wrong field finds nothing.
    TAImage alone;
    Render(alone, truth);
    EXPECT_FALSE(alone.PlateSolve(truth.RA, truth.Dec, 1.0, 1.0, 6.0));
    GlobalOptions.PlateSolve.FieldX = truth.FieldX * 60.0;
    EXPECT_TRUE(alone.PlateSolve(truth.RA, truth.Dec, 1.0, 1.0, 6.0));
    EXPECT_LT(WorstPixelError(alone, truth), 1.0);
}

TEST_F(StarFieldSearch, TheDocumentsFoundStarsCanServe)
{
    TFrameTruth truth;
    truth.RA = kNorthRA - 2.0;
    truth.Dec = kNorthDec + 1.0;
    truth.FieldX = 1.0;
    auto image = std::make_unique<TAImage>();
    Render(*image, truth);
    auto document = TAstroDocument::CreateFromImage(std::move(image));
    ASSERT_TRUE(document);
    document->Image->FindMeasuredStars(60, false)->CopyTo(document->Stars);
    TStarFieldSettings s = SearchFrom(truth, 1.0, 0);
    s.UseDocumentStars = true;
    float score = 0.0f;
    EXPECT_TRUE(FindStarField(*document->Image, document.get(), s, score));
    EXPECT_EQ(GlobalOptions.Debug.LastStarsPlateSolve, 50);
    EXPECT_LT(WorstPixelError(*document->Image, truth), 1.0);
}

} // namespace
} // namespace ov
