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
#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <string>
#include <vector>

namespace ov {
namespace {

using platform::testing::TTempFolder;
using test::TFrameTruth;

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

    // The largest distance, in pixels, between where the solution and the
    // truth put the sky at a 5 x 5 grid over the frame.
    static double WorstPixelError(const TAImage& image, const TFrameTruth& truth)
    {
        double worst = 0.0;
        for (int32_t i = 0; i <= 4; ++i)
            for (int32_t j = 0; j <= 4; ++j) {
                const double x = (truth.Width - 1) * i / 4.0, y = (truth.Height - 1) * j / 4.0;
                double ra, dec, tx, ty;
                image.PixelToSkyDeg(x, y, ra, dec);
                if (!truth.SkyToPixel(ra, dec, tx, ty)) return 1e9;
                worst = std::max(worst, std::hypot(tx - x, ty - y));
            }
        return worst;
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

} // namespace
} // namespace ov
