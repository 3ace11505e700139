// Plate solving of frames rendered from a synthetic catalogue with a known
// solution: the solved world coordinates must put every part of the frame
// within a pixel of the truth.

#include "astrometry/StarFieldSearch.h"
#include "SyntheticSky.h"
#include "app/ImageProgressHook.h"
#include "astrometry/PlateSolveFile.h"
#include "astrometry/TStarList.h"
#include "base/EOrvetica.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "core/documents/FakeWindows.h"
#include "core/platform/TempFolder.h"
#include "documents/uAstroDoc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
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
