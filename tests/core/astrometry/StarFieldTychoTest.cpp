// Plate solving of frames rendered from the stars of the plate-solving file
// the build makes from Tycho-2, and of found-star lists of such frames,
// against that same file.

#include "SyntheticSky.h"
#include "astrometry/PlateSolveFile.h"
#include "astrometry/StarFieldSearch.h"
#include "base/geometry/PlateFits.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "base/stars/TStarList.h"
#include "documents/uAstroDoc.h"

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

// The file the build makes is the shared file of every search.
class TychoFile : public ::testing::Test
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

class StarFieldTycho : public TychoFile, public ::testing::WithParamInterface<TTychoCase>
{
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

// A found-star list of a frame of the file's stars and how it is searched.
struct TTychoListCase
{
    const char* Name;
    double RA, Dec, FieldX, Rotation;
    bool Flipped;
    // The search: centre, extent in RA (2 degrees in Dec), flip mode and
    // size tolerance.
    double SearchRA, SearchDec, SizeRA;
    int32_t FlippedMode;
    float SizeErrorRel;
    uint32_t Seed;
};

class StarFieldTychoLists : public TychoFile, public ::testing::WithParamInterface<TTychoListCase>
{
};

// The 60 brightest of the file's stars on the frame, down to the faintest,
// 0.3 pixel off, a fifth of them lost and a fifth more false stars: the
// solution puts every catalogue star of the list within 1.5 arcseconds of
// how far a least-squares fit of the list's right pairs puts it. The stars
// of a wide frame reach deeper than those of its trial fields, and a fit of
// the trial field's pairs alone, or of pairs thinned by an outlier test that
// drops true pairs, leaves its corners seconds of arc off.
TEST_P(StarFieldTychoLists, SolutionsAreAsGoodAsTheRightPairs)
{
    const TTychoListCase& c = GetParam();
    const TPlateSolveFile& file = SharedPlateSolveFile();
    ASSERT_TRUE(file.IsLoaded());
    TFrameTruth truth;
    truth.RA = c.RA;
    truth.Dec = c.Dec;
    truth.FieldX = c.FieldX;
    truth.Rotation = c.Rotation;
    truth.Flipped = c.Flipped;
    const std::vector<TCatalogStar> stars = test::StarFileStars(file, c.RA, c.Dec, 0.75 * c.FieldX);
    TStarList list;
    test::FrameStarList(truth, stars, 99.0, 60, {0.3, 0.2, 0.2, 0.0}, c.Seed, list);
    const TStarList pairs = test::RightPairs(truth, stars, list);
    ASSERT_GE(pairs.Count(), 6);
    TAImage ideal;
    TPlateConstants plate;
    ASSERT_TRUE(FitPlateConstants(truth.Width / 2.0, truth.Height / 2.0, pairs, plate) &&
                ideal.Wcs.SetFromAffine(plate));
    ideal.HasWcs = true;

    TStarFieldSettings s;
    s.FieldX = static_cast<float>(c.FieldX);
    s.SizeErrorRel = c.SizeErrorRel;
    s.FlippedMode = c.FlippedMode;
    s.RA = static_cast<float>(c.SearchRA);
    s.Dec = static_cast<float>(c.SearchDec);
    s.SizeRA = static_cast<float>(c.SizeRA);
    s.SizeDec = 2.0f;
    s.MinStars = 5.0f;
    s.UseDocumentStars = true;
    auto image = std::make_unique<TAImage>();
    image->Resize(truth.Width, truth.Height, false);
    auto document = TAstroDocument::CreateFromImage(std::move(image));
    list.CopyTo(document->Stars);
    float score = 0.0f;
    ASSERT_TRUE(FindStarField(*document->Image, document.get(), s, score));
    EXPECT_LT(test::WorstStarArcsec(*document->Image, truth, pairs),
              test::WorstStarArcsec(ideal, truth, pairs) + 1.5);
}

const TTychoListCase kTychoListCases[] = {
    {"UrsaMajor", 148.1763, 52.2743, 2.756, 64.38, false, 148.4484, 52.1967, 3.26, 2, 0.1f, 1007},
    {"Cancer", 138.5844, 11.5873, 2.810, 250.95, false, 138.1027, 11.7014, 2.04, 2, 0.1f, 1029},
    {"ComaBerenices", 185.3633, 28.6515, 2.961, 107.40, true, 185.4064, 28.2609, 2.27, 1, 0.02f, 1040},
    {"Ophiuchus", 249.7712, -6.5955, 2.852, 32.89, false, 249.9869, -6.2221, 2.01, 0, 0.02f, 1174},
    {"TenNorthFlipUnknown", 96.4710, 10.0, 1.4, 54.04, true, 96.6506, 10.4512, 2.03, 2, 0.1f, 1026},
    {"NearTheSouthPoleWholeCircle", 40.0, -85.0, 2.5, 120.0, false, 47.0, -84.6, 360.0, 0, 0.02f, 1300},
    // Seven or eight stars, of which the trial fields that pair five leave
    // some uncovered: only the catalogue of the whole image matches enough.
    {"PegasusFewStars", 332.9443, 31.7813, 1.106, 157.93, false, 332.8510, 32.0569, 2.36, 2, 0.1f, 1001},
    {"CaelumFewStars", 69.5274, -33.5372, 1.052, 232.52, false, 69.3235, -33.0866, 2.39, 0, 0.02f, 1152},
};

INSTANTIATE_TEST_SUITE_P(Fields, StarFieldTychoLists, ::testing::ValuesIn(kTychoListCases),
                         [](const ::testing::TestParamInfo<TTychoListCase>& info) {
                             return info.param.Name;
                         });

#endif

} // namespace
} // namespace ov
