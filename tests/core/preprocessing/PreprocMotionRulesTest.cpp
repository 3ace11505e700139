// Following a moving object: which panels show, the motion of a frame from
// the observatory's scale or the image's own solution (against wcslib),
// the span of the orbit find from the frames' dates, and the rate measured
// on two open images whose stars the test shifts.

#include "preprocessing/PreprocMotionRules.h"
#include "app/commands/TOVMasterImages.h"
#include "atlas/TMinorPlanets.h"
#include "base/image/TAImage.h"
#include "core/app/CommandTestSupport.h"
#include "core/astrometry/SyntheticStars.h"
#include "core/base/wcs/WcsTestHeaders.h"
#include "core/base/wcs/WcslibSolution.h"
#include "core/imagefiles/FitsTestSupport.h"
#include "documents/uAstroDoc.h"
#include "imagefiles/FitsFiles.h"
#include "preprocessing/TPreprocSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ov {
namespace preproc_motion_rules_test {

TEST(PreprocMotionRules, PanelsFollowTheSwitchAndTheMode)
{
    struct TCase
    {
        bool Following;
        int32_t Mode;
        bool Images, Rate, Scales, Flipped;
    };
    const TCase cases[] = {
        {false, 0, false, false, true, false}, {true, 0, false, true, true, false},
        {true, 1, false, true, false, true},   {true, 2, true, false, true, false},
        {false, 2, false, false, true, false}, {false, 1, false, false, false, true},
    };
    for (const TCase& c : cases) {
        const TMotionPanels p = MotionPanels(c.Following, c.Mode);
        EXPECT_EQ(p.Images, c.Images) << c.Following << c.Mode;
        EXPECT_EQ(p.Rate, c.Rate) << c.Following << c.Mode;
        EXPECT_EQ(p.Scales, c.Scales) << c.Mode;
        EXPECT_EQ(p.Flipped, c.Flipped) << c.Mode;
    }
    const std::array<std::string, 3> names = FollowModeNames();
    EXPECT_EQ(names[0], "Motion, observatory data");
    EXPECT_EQ(names[1], "Motion, WCS");
    EXPECT_EQ(names[2], "X Y Motion, two images");
}

// The observatory's scales: a = 450 - (position angle + field angle).
TEST(PreprocMotionRules, MotionFromTheObservatoryScales)
{
    struct TCase
    {
        double Mm, Ma, Angle, Sx, Sy;
        double X, Y;
    };
    const TCase cases[] = {
        {10, 90, 0, 2, 2, -5, 0},  // east: to the left
        {10, 0, 0, 2, 2, 0, 5},    // north: up
        {10, 0, 90, 2, 4, -5, 0},  // the field turned by 90 degrees
        {12, 180, 0, 3, 2, 0, -6}, // south, other scale along Y
        {-8, 270, 0, 1, 1, -8, 0}, // a negative rate runs the other way
    };
    for (const TCase& c : cases) {
        TPreprocSession s;
        s.CBFollowMode = 0;
        s.EdMm = c.Mm;
        s.EdMa = c.Ma;
        s.EdSA = c.Angle;
        s.EdSX = c.Sx;
        s.EdSY = c.Sy;
        double x = 1, y = 1;
        s.MotionForImage(nullptr, x, y);
        EXPECT_NEAR(x, c.X, 1e-9) << c.Ma << " " << c.Angle;
        EXPECT_NEAR(y, c.Y, 1e-9) << c.Ma << " " << c.Angle;
    }
}

#ifdef ORVETICA_TEST_WCSLIB

// wcslib's answer: the sky point of the centre moved by Length arcseconds
// along position angle Angle (east of north), back to pixels.
void WcslibDirection(test::TWcslibSolution& peer, double x, double y, double angle, double length, double& dx,
                     double& dy)
{
    constexpr double kRad = M_PI / 180.0;
    double ra = 0, dec = 0;
    peer.PixelToSky(x, y, ra, dec);
    const double d = length / 3600.0 * kRad, pa = angle * kRad;
    const double d0 = dec * kRad;
    const double d1 = std::asin(std::sin(d0) * std::cos(d) + std::cos(d0) * std::sin(d) * std::cos(pa));
    const double r1 = ra * kRad + std::atan2(std::sin(pa) * std::sin(d) * std::cos(d0),
                                             std::cos(d) - std::sin(d0) * std::sin(d1));
    double x1 = 0, y1 = 0;
    peer.SkyToPixel(r1 / kRad, d1 / kRad, x1, y1);
    dx = x1 - x;
    dy = y1 - y;
}

// Mode 1 takes the image's solution: north angle and scale from its field,
// or the sky direction itself for flipped images; both agree with wcslib on
// a published gnomonic header.
TEST(PreprocMotionRules, MotionFromTheImageSolutionAgreesWithWcslib)
{
    const std::vector<std::string> cards = test::FixtureCards("1904-66_TAN.hdr");
    TAImage image;
    image.Resize(192, 192, false);
    image.Header = test::HeaderOfCards(cards);
    image.ReadAstrometry();
    ASSERT_TRUE(image.HasWcs);
    std::string text;
    for (const std::string& card : cards)
        text += card + std::string(80 - card.size(), ' ');
    test::TWcslibSolution peer(text);
    ASSERT_TRUE(peer.Valid());

    TPreprocSession s;
    s.CBFollowMode = 1;
    // Observatory values that the image's own must replace.
    s.EdSX = s.EdSY = 99;
    s.EdSA = 45;
    for (const double angle : {0.0, 30.0, 90.0, 200.0}) {
        s.EdMa = angle;
        s.EdMm = 2000.0;
        double wx = 0, wy = 0;
        WcslibDirection(peer, 95.5, 95.5, angle, s.EdMm, wx, wy);
        const double length = std::hypot(wx, wy);
        ASSERT_GT(length, 5.0);
        // The north angle at the centre and the mean scale across the
        // field stand for the centre's own; this wide field, 24 degrees off
        // its tangent point, has its scale change by a tenth over it, so
        // they agree within 8 % of the move. A wrong sign, axis or angle
        // would be off by the whole move.
        s.CBMotFlipped = false;
        double x = 0, y = 0;
        s.MotionForImage(&image, x, y);
        EXPECT_NEAR(x, wx, 0.08 * length) << angle;
        EXPECT_NEAR(y, wy, 0.08 * length) << angle;
        // Flipped: the sky direction probed through the solution itself.
        s.CBMotFlipped = true;
        s.MotionForImage(&image, x, y);
        EXPECT_NEAR(x, wx, 0.08 * length) << angle;
        EXPECT_NEAR(y, wy, 0.08 * length) << angle;
    }
    TAImage noSolution;
    noSolution.Resize(192, 192, false);
    double x = 1, y = 1;
    s.MotionForImage(&noSolution, x, y);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
}

#endif

class MotionFindSpan : public ::testing::Test
{
protected:
    // A FITS file whose DATE-OBS is Minutes after 2024-01-05 18:00.
    std::string Frame(const std::string& name, int32_t minutes)
    {
        std::vector<std::string> cards = fitstest::ImageCards(16, {2, 2});
        char date[40];
        std::snprintf(date, sizeof date, "DATE-OBS= '2024-01-05T%02d:%02d:00'", 18 + minutes / 60,
                      minutes % 60);
        cards.emplace_back(date);
        return folder.Write(name, fitstest::FitsBytes(cards, std::string(8, '\0')));
    }
    static double Span(const std::vector<std::string>& entries)
    {
        return MotionFindSpanMinutes(entries, [](const std::string& entry) { return FitsFileJD(entry); });
    }

    platform::test::TTempFolder folder;
};

TEST_F(MotionFindSpan, FromTheDatesOfTheFrames)
{
    std::vector<std::string> frames;
    for (int32_t i = 0; i < 10; ++i)
        frames.push_back(Frame("m31_" + std::to_string(i) + ".fit", 3 * i));
    // trunc(0.85 x 10) = 8: the ninth frame, 24 minutes after the first.
    EXPECT_NEAR(Span(frames), 24.0, 1e-6);
    // A separator there gives the frame before it.
    std::vector<std::string> sessions = frames;
    sessions[8] = "_._o_._2";
    EXPECT_NEAR(Span(sessions), 21.0, 1e-6);
    // Two entries, dates unknown or not later: 15 minutes.
    EXPECT_EQ(Span({frames[0], frames[5]}), 15.0);
    EXPECT_EQ(Span({folder / "none1.fit", frames[1], folder / "none2.fit"}), 15.0);
    EXPECT_EQ(Span({frames[9], frames[1], frames[0]}), 15.0);
    EXPECT_EQ(Span({frames[4], frames[4], frames[4]}), 15.0);
    EXPECT_EQ(Span({}), 15.0);
}

// An entry the orbit table does not hold gives no motion, and the edits keep
// theirs.
TEST(PreprocMotionRules, OrbitFindWithoutTheEntry)
{
    TMinorPlanets planets;
    double rate = 7, angle = 8;
    EXPECT_FALSE(OrbitMotion(planets, 0, 2460700.75, 15.0, rate, angle));
    EXPECT_FALSE(OrbitMotion(planets, -1, 2460700.75, 15.0, rate, angle));
}

class TwoImageMotionTest : public test::CommandTest
{
protected:
    static constexpr int32_t kW = 300;
    static constexpr int32_t kH = 240;

    // A frame of the field's stars shifted by (Dx, Dy), taken Minutes after
    // 18:00, with one point marked at (X, Y).
    TAstroDocument* Frame(double dx, double dy, int32_t minutes, int32_t x, int32_t y)
    {
        std::vector<test::TTrueStar> stars =
            test::RandomStars(30, kW, kH, 12.0, 5000.0, 40000.0, 1.3, 1.6, 11);
        for (test::TTrueStar& star : stars) {
            star.X += dx;
            star.Y += dy;
        }
        TAstroDocument* document = Open(kW, kH);
        test::MakeField(*document->Image, kW, kH, stars, test::QuietSky(200.0));
        document->Image->SetHeaderFormat32();
        char date[32];
        std::snprintf(date, sizeof date, "2024-01-05T%02d:%02d:00", 18 + minutes / 60, minutes % 60);
        document->Image->Header.SetString("DATE-OBS", date, true);
        document->SelectPoint(x, y);
        return document;
    }
};

// The object moved 10 pixels right and 5 up in 30 minutes while the field
// moved by (7, -4): the stars take the field's move out. The later image
// is the active one, so the pair is put in time order first.
TEST_F(TwoImageMotionTest, RateOfTheObjectNotOfTheField)
{
    Frame(0, 0, 0, 100, 80);
    Frame(7, -4, 30, 117, 81);
    const TTwoImageMotion motion = MeasureTwoImageMotion(*OVMasterImages);
    ASSERT_TRUE(motion.Found);
    EXPECT_NEAR(motion.RateX, 10.0 / 30.0, 0.002);
    EXPECT_NEAR(motion.RateY, 5.0 / 30.0, 0.002);
    // Three decimals.
    EXPECT_EQ(motion.RateX, std::nearbyint(motion.RateX * 1000.0) / 1000.0);
}

TEST_F(TwoImageMotionTest, EqualTimesGiveNoMotion)
{
    Frame(0, 0, 10, 100, 80);
    Frame(7, -4, 10, 117, 81);
    const TTwoImageMotion motion = MeasureTwoImageMotion(*OVMasterImages);
    ASSERT_TRUE(motion.Found);
    EXPECT_EQ(motion.RateX, 0.0);
    EXPECT_EQ(motion.RateY, 0.0);
}

TEST_F(TwoImageMotionTest, ImagesWithoutPointsOrStars)
{
    Frame(0, 0, 0, 100, 80);
    TAstroDocument* unmarked = Open(kW, kH);
    const TTwoImageMotion none = MeasureTwoImageMotion(*OVMasterImages);
    EXPECT_FALSE(none.Found);
    EXPECT_EQ(none.Label1, "Please select one or more stars");

    // Two timed frames with a point but no stars to align: both rates 0.
    unmarked->Close();
    TAstroDocument* blank = Open(kW, kH, 100.0f);
    blank->Image->SetHeaderFormat32();
    blank->Image->Header.SetString("DATE-OBS", "2024-01-05T19:00:00", true);
    blank->SelectPoint(50, 50);
    const TTwoImageMotion unaligned = MeasureTwoImageMotion(*OVMasterImages);
    EXPECT_TRUE(unaligned.Found);
    EXPECT_EQ(unaligned.Label2, "Cannot align images with this reference");
    EXPECT_EQ(unaligned.RateX, 0.0);
    EXPECT_EQ(unaligned.RateY, 0.0);
}

} // namespace preproc_motion_rules_test
} // namespace ov
