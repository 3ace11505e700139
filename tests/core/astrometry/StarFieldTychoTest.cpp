// Plate solving of frames rendered from the stars of the plate-solving file
// the build makes from Tycho-2, against that same file.

#include "SyntheticSky.h"
#include "astrometry/PlateSolveFile.h"
#include "astrometry/StarFieldSearch.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace ov {
namespace {

#if defined(ORVETICA_TEST_TYCHO_FOLDER)

using test::TFrameTruth;

struct TTychoCase
{
    const char* Name;
    double RA, Dec, FieldX, Rotation;
    bool Flipped;
};

class StarFieldTycho : public ::testing::TestWithParam<TTychoCase>
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        GlobalOptions.PlateSolve.CPUCores = 4;
        ResetSharedPlateSolveFile(ORVETICA_TEST_TYCHO_FOLDER);
    }
    void TearDown() override
    {
        ResetSharedPlateSolveFile("");
        ResetGlobalOptions();
    }
};

TEST(StarFileTycho, HoldsEveryStarOfTheIndex)
{
    TPlateSolveFile file;
    file.Load(ORVETICA_TEST_TYCHO_FOLDER);
    ASSERT_TRUE(file.IsLoaded());
    int64_t stars = 0;
    for (const uint32_t w : file.Words)
        stars += (w >> 25) < kPlateSolveEndCode;
    EXPECT_EQ(stars, 362950);
}

TEST_P(StarFieldTycho, FramesSolveWithinOnePixel)
{
    const TTychoCase& c = GetParam();
    const TPlateSolveFile& file = SharedPlateSolveFile();
    ASSERT_TRUE(file.IsLoaded());
    TFrameTruth truth;
    truth.RA = c.RA;
    truth.Dec = c.Dec;
    truth.FieldX = c.FieldX;
    truth.Rotation = c.Rotation;
    truth.Flipped = c.Flipped;

    // The frame shows the file's stars around the truth.
    auto query = std::make_unique<TPlateSolveQueryNew>(file);
    query->Query(kPlateSolveMaxStars, c.RA, c.Dec, 1.6 * c.FieldX, 1.6 * c.FieldX);
    std::vector<TCatalogStar> stars;
    for (int32_t i = 0; i < query->Len; ++i) {
        TCatalogStar s;
        query->GetStar(i, s.RA, s.Dec, s.Mag);
        stars.push_back(s);
    }
    TAImage image;
    test::RenderFrame(image, truth, stars, 20.0, 7);

    TStarFieldSettings s;
    s.FieldX = static_cast<float>(c.FieldX);
    s.SizeErrorRel = 0.05f;
    s.FlippedMode = c.Flipped ? 1 : 0;
    const double cosD = std::cos(c.Dec * test::kSkyRad);
    s.RA = static_cast<float>(c.RA - 0.7 / cosD);
    s.Dec = static_cast<float>(c.Dec + 0.5);
    s.SizeRA = static_cast<float>(2.0 / cosD + c.FieldX);
    s.SizeDec = static_cast<float>(2.0 + c.FieldX);
    s.MinStars = 6.0f;
    float score = 0.0f;
    ASSERT_TRUE(FindStarField(image, nullptr, s, score));
    EXPECT_LT(test::WorstPixelError(image, truth), 1.0);
}

const TTychoCase kTychoCases[] = {
    {"Orion", 83.82, -5.39, 1.0, 0.0, false},        {"Pleiades", 56.75, 24.12, 2.0, 70.0, true},
    {"NearThePole", 15.0, 85.0, 1.5, 200.0, false},  {"Sagittarius", 270.5, -30.0, 1.0, 313.0, false},
    {"AcrossRAZero", 359.8, 10.0, 3.0, 45.0, false},
};

INSTANTIATE_TEST_SUITE_P(Fields, StarFieldTycho, ::testing::ValuesIn(kTychoCases),
                         [](const ::testing::TestParamInfo<TTychoCase>& info) { return info.param.Name; });

#endif

} // namespace
} // namespace ov
