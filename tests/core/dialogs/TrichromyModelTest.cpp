// The trichromy dialog's model: channels found by name, the composition with
// its matrix, CMY, white balance and levels, the automatic and manual
// alignment, the settings text and channels that close.

#include "dialogs/TrichromyModel.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/options/TOVOptions.h"
#include "core/app/CommandTestSupport.h"
#include "core/astrometry/SyntheticStars.h"
#include "imagefiles/OpenImageFile.h"
#include "vcl/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace ov::test {
namespace trichromy_model_test {

// Tests the single trichromy model that TrichromyModel returns, without a window. Channels are
// grey documents, found by file name or set by number, and ComposeInto turns them into a colour
// picture that is compared with the source planes. The model and the global options are shared by
// the whole process, so the fixture resets both before and after a test. Alignment lives in a
// matrix each for red and blue, which carry those channels onto the green one; the last tests
// check these against a known turn and against single button steps.
class TrichromyModelTest : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        ResetGlobalOptions();
        ResetTrichromyModel();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the model lets go of its channels before the base class takes down
        // what the documents live in.
        ResetTrichromyModel();
        ResetGlobalOptions();
        CommandTest::TearDown();
    }

    // A grey document named Name holding Plane.
    TAstroDocument* OpenPlane(const TBWImage& plane, const std::string& name)
    {
        // The new document has the plane's own size, so its main plane has room for exactly the
        // pixels copied next.
        TAstroDocument* document = Open(plane.Width, plane.Height);
        std::copy(plane.Data, plane.Data + plane.Count, document->Image->Main->Data);
        // Only the name matters, since channels are matched by it; the picture comes from memory
        // and no such file is read.
        document->FilePath = "/data/" + name;
        return document;
    }

    // The astronaut picture's planes as M42_R.fit, M42_G.fit, M42_B.fit; the
    // green one is active.
    void OpenAstronaut()
    {
        // A failed assertion leaves this helper only, and the calling test would go on with the
        // channel pointers still null.
        ASSERT_EQ(OpenImageInto(std::string(ORVETICA_TEST_DATA) + "/png/astronaut.png", colour), "");
        ASSERT_TRUE(colour.IsColor());
        red = OpenPlane(*colour.Red, "M42_R.fit");
        blue = OpenPlane(*colour.Blue, "M42_B.fit");
        // The main plane of a colour image serves as its green one. It is opened last, which makes
        // it the active document.
        green = OpenPlane(*colour.Main, "M42_G.fit");
    }

    // Compares with a relative tolerance of one thousandth that never falls below 0.001: at 200 a
    // difference of 0.2 passes, at 0 only 0.001. The scale multiplies the second plane, for
    // results that a matrix has stretched.
    static bool SamePlane(const TBWImage& a, const TBWImage& b, float scale = 1.0f)
    {
        if (a.Count != b.Count) return false;
        for (int32_t i = 0; i < a.Count; ++i)
            if (std::abs(a.Data[i] - scale * b.Data[i]) > 1e-3f * std::max(1.0f, std::abs(a.Data[i])))
                return false;
        return true;
    }

    TTrichromyModel& Model() { return TrichromyModel(); }

    TAImage colour;
    TAstroDocument* red = nullptr;
    TAstroDocument* green = nullptr;
    TAstroDocument* blue = nullptr;
};

TEST_F(TrichromyModelTest, ChannelsNamedAlikeAreAssignedAndComposeToThePlanes)
{
    OpenAstronaut();
    // Only the green document is passed; red and blue have to be found among the open ones, whose
    // names differ in the channel letter alone.
    Model().AssignChannels(green);
    EXPECT_EQ(Model().Red.Get(), red);
    EXPECT_EQ(Model().Green.Get(), green);
    EXPECT_EQ(Model().Blue.Get(), blue);
    EXPECT_EQ(Model().ReferenceDocument(), green);
    TAImage dest;
    Model().ComposeInto(dest);
    ASSERT_TRUE(dest.IsColor());
    EXPECT_TRUE(SamePlane(*dest.Red, *colour.Red));
    EXPECT_TRUE(SamePlane(*dest.Main, *colour.Main));
    EXPECT_TRUE(SamePlane(*dest.Blue, *colour.Blue));
    // Nine matrix entries come first, then two groups of a number and three values. The groups
    // read 5 and three times -1 as long as nothing has been set.
    EXPECT_EQ(Model().GetSettingsText(), "1 0 0  0 1 0  0 0 1  5 -1 -1 -1  5 -1 -1 -1");
}

TEST_F(TrichromyModelTest, MatrixAndCmyModes)
{
    OpenAstronaut();
    Model().AssignChannels(green);
    TAImage dest;
    // The rows are the red, green and blue outputs, so a diagonal matrix only scales the planes,
    // here red by 1.2 and blue by 0.8.
    Model().Matrix = {{1.2f, 0, 0, 0, 1, 0, 0, 0, 0.8f}};
    Model().ComposeInto(dest);
    EXPECT_TRUE(SamePlane(*dest.Red, *colour.Red, 1.2f));
    EXPECT_TRUE(SamePlane(*dest.Main, *colour.Main));
    EXPECT_TRUE(SamePlane(*dest.Blue, *colour.Blue, 0.8f));
    // The first 28 characters end at the minus sign of the first group, so this looks at the
    // matrix and where it stops, not at the values after it.
    EXPECT_EQ(Model().GetSettingsText().substr(0, 28), "1.2 0 0  0 1 0  0 0 0.8  5 -");

    // CMY ignores the matrix: red = max(0, M + Y - C).
    Model().Matrix = {{0, 1, 0, 1, 0, 0, 0, 0, 1}};
    Model().CMYMode = true;
    Model().ComposeInto(dest);
    for (int32_t i : {0, 1000, 70000}) {
        const float c = colour.Red->Data[i], m = colour.Main->Data[i], y = colour.Blue->Data[i];
        EXPECT_EQ(dest.Red->Data[i], std::max(0.0f, m + y - c));
        EXPECT_EQ(dest.Main->Data[i], std::max(0.0f, y + c - m));
        EXPECT_EQ(dest.Blue->Data[i], std::max(0.0f, c + m - y));
    }
}

TEST_F(TrichromyModelTest, TwoChannelsComposeWithoutBlueOrBalance)
{
    OpenAstronaut();
    // Channel numbers are 1 for red, 2 for green and 3 for blue.
    Model().SetChannel(1, red);
    Model().SetChannel(2, green);
    Model().WBAlgorithm = 0;
    // Multipliers of 3 would triple the red plane, so finding it unchanged proves that no balance
    // is applied while a channel is absent.
    Model().Multipliers = {3.0f, 3.0f, 3.0f};
    EXPECT_FALSE(Model().HasAllChannels());
    TAImage dest;
    Model().ComposeInto(dest, true);
    EXPECT_TRUE(SamePlane(*dest.Red, *colour.Red));
    EXPECT_EQ(dest.Blue->Data[1234], 0.0f);
    EXPECT_EQ(Model().Multipliers[0], 3.0f);
    // The levels come from the green channel.
    float black = 0, white = 0;
    ChannelDisplayLevels(*green->Image, black, white);
    EXPECT_EQ(dest.BlackLevel(), black);
    EXPECT_EQ(dest.WhiteLevel(), white);
    EXPECT_LT(black, white);
    // Manual steps wait for all three channels.
    Model().ManualStep(TAlignStep::Shift, 1, 1.0);
    EXPECT_TRUE(Model().RedMatrix.IsIdentity());
}

TEST_F(TrichromyModelTest, AClosingChannelIsForgottenAndAlignmentResets)
{
    OpenAstronaut();
    Model().AssignChannels(green);
    Model().SetAlign(TChannelAlign::Manual);
    Model().ManualStep(TAlignStep::Shift, 1, 1.0);
    // Makes sure there is an alignment to lose before the reference is closed.
    EXPECT_FALSE(Model().RedMatrix.IsIdentity());
    Model().DocumentClosed(green);
    EXPECT_EQ(Model().Align, TChannelAlign::None);
    EXPECT_TRUE(Model().RedMatrix.IsIdentity());
    EXPECT_EQ(Model().Green.Get(), nullptr);
    // With green gone the reference falls to red. The matrices were made for the green geometry,
    // which is why they are dropped with it.
    EXPECT_EQ(Model().ReferenceDocument(), red);
    // A document that closed without telling counts as not set either.
    blue->Close();
    EXPECT_EQ(Model().Blue.Get(), nullptr);
}

TEST_F(TrichromyModelTest, ATypedMultiplierIsTheUsersAndOkStoresIt)
{
    OpenAstronaut();
    Model().AssignChannels(green);
    Model().Multipliers = {1.5f, 1.0f, 0.5f};
    // Switches the balance to the user's algorithm, so that composing keeps the typed multipliers
    // instead of computing its own. The stored option stays at 1.0 until StoreUserValues, so
    // leaving the dialog without OK changes nothing.
    Model().UserMultipliersTyped();
    EXPECT_EQ(Model().WBAlgorithm, TTrichromyModel::kAlgorithmUser);
    EXPECT_EQ(GlobalOptions.Trichromy.UserMulR, 1.0);
    TAImage dest;
    Model().ComposeInto(dest);
    EXPECT_EQ(Model().Multipliers[0], 1.5f);
    EXPECT_NEAR(dest.Red->Data[100], 1.5f * colour.Red->Data[100], 1e-3f);
    Model().StoreUserValues();
    // 1.5 and 0.5 are exact in float and double alike, so they can be compared without a
    // tolerance.
    EXPECT_EQ(GlobalOptions.Trichromy.UserMulR, 1.5);
    EXPECT_EQ(GlobalOptions.Trichromy.UserMulB, 0.5);
    EXPECT_EQ(GlobalOptions.Trichromy.UserBiasR, 0.0);
    EXPECT_EQ(Model().GetSettingsText(), "1 0 0  0 1 0  0 0 1  6 1.5 1 0.5  5 -1 -1 -1");
}

TEST_F(TrichromyModelTest, AutomaticAlignmentFindsTheTurnedRedChannel)
{
    constexpr int32_t w = 300, h = 240;
    const auto stars = RandomStars(30, w, h, 12.0, 4000.0, 40000.0, 1.2, 1.6, 7);
    // Red: the field turned by 0.5 degrees about the centre and moved (3, -2).
    const auto turn = [](double& x, double& y) {
        // The turn is about the pixel centre (149.5, 119.5). At a corner, some 191 pixels away,
        // half a degree alone moves a star by about 1.7 pixels, so a matrix with only the shift
        // would miss the 0.1 pixel limit below.
        const double a = 0.5 * M_PI / 180.0, cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
        const double u = x - cx, v = y - cy;
        x = std::cos(a) * u - std::sin(a) * v + cx + 3.0;
        y = std::sin(a) * u + std::cos(a) * v + cy - 2.0;
    };
    std::vector<TTrueStar> turned = stars;
    for (TTrueStar& s : turned)
        turn(s.X, s.Y);
    TAImage g, r;
    // The two fields get different noise seeds, so only the stars agree between them and the noise
    // cannot help the match.
    MakeField(g, w, h, stars, NoisySky(200.0, 4.0, 1));
    MakeField(r, w, h, turned, NoisySky(200.0, 4.0, 2));
    Model().SetChannel(1, OpenPlane(*r.Main, "fieldR.fit"));
    Model().SetChannel(2, OpenPlane(*g.Main, "fieldG.fit"));
    // Blue is a second copy of the green field, so its matrix has to come out as practically no
    // movement.
    Model().SetChannel(3, OpenPlane(*g.Main, "fieldB.fit"));
    ASSERT_TRUE(Model().AutoAlign());
    // The red matrix carries red pixels onto the green geometry, so the
    // composite's red stars sit on the green ones (bilinear sampling lowers
    // the peaks a little; unaligned they would be sky).
    TAImage dest;
    Model().ComposeInto(dest);
    for (size_t i = 0; i < stars.size(); i += 7) {
        double x = 0, y = 0;
        Model().RedMatrix.Apply(turned[i].X, turned[i].Y, x, y);
        EXPECT_NEAR(x, stars[i].X, 0.1) << i;
        EXPECT_NEAR(y, stars[i].Y, 0.1) << i;
        const int32_t px = RoundClamped(stars[i].X), py = RoundClamped(stars[i].Y);
        // The tolerance is a quarter of the green star's height above the sky of 200: a pixel of
        // 4200 allows a difference of 1000, while plain sky would be off by 4000.
        EXPECT_NEAR(*dest.Red->PixelPtr(px, py), *dest.Main->PixelPtr(px, py),
                    0.25 * (*dest.Main->PixelPtr(px, py) - 200.0))
            << i;
    }
    EXPECT_TRUE(Model().BlueMatrix.IsIdentity() || Model().BlueMatrix.MaxEdgeShift(w, h) < 0.1);
}

TEST_F(TrichromyModelTest, ManualStepsFollowTheirButtons)
{
    TBWImage plane;
    plane.SetSize(1, 1);
    plane.Data[0] = 5.0f;
    Model().SetChannel(1, OpenPlane(plane, "oneR.fit"));
    Model().SetChannel(2, OpenPlane(plane, "oneG.fit"));
    Model().SetChannel(3, OpenPlane(plane, "oneB.fit"));
    // A one-pixel reference: steps of one radian and zoom 2.1, never NaN.
    Model().ManualStep(TAlignStep::Rotate, 1, 1.0);
    EXPECT_NEAR(Model().RedMatrix.Angle(), 1.0, 1e-9);
    // For zoom, tag 2 already means the blue channel, whereas for a shift it is still a red one.
    Model().ManualStep(TAlignStep::Zoom, 2, 1.0);
    EXPECT_NEAR(Model().BlueMatrix.Scale(), 2.1, 1e-9);
    TAImage dest;
    Model().Align = TChannelAlign::Manual;
    Model().ComposeInto(dest);
    EXPECT_FALSE(std::isnan(dest.Red->Data[0]));
    EXPECT_FALSE(std::isnan(dest.Blue->Data[0]));

    // Steps depend on the size of the reference, so the one-pixel channels and their matrices have
    // to go before the larger ones are set.
    ResetTrichromyModel();
    TBWImage big;
    big.SetSize(20, 10);
    std::fill(big.Data, big.Data + big.Count, 3.0f);
    Model().SetChannel(1, OpenPlane(big, "bigR.fit"));
    Model().SetChannel(2, OpenPlane(big, "bigG.fit"));
    Model().SetChannel(3, OpenPlane(big, "bigB.fit"));
    struct TCase
    {
        int32_t Tag;
        double Factor;
        double Tx, Ty;
        bool Blue;
    };
    // Tag mod 4: left, right, up, down; above 3 the blue channel; Shift 2.
    for (const TCase c : {TCase{0, 1, -1, 0, false}, TCase{1, 2, 2, 0, false}, TCase{2, 0.5, 0, 0.5, false},
                          TCase{3, 1, 0, -1, false}, TCase{6, 0.25, 0, 0.25, true}}) {
        // Steps add to what a matrix already holds, so each row starts from the identity again.
        Model().RedMatrix.SetIdentity();
        Model().BlueMatrix.SetIdentity();
        Model().ManualStep(TAlignStep::Shift, c.Tag, c.Factor);
        const TAlignMatrix& m = c.Blue ? Model().BlueMatrix : Model().RedMatrix;
        EXPECT_DOUBLE_EQ(m.TX, c.Tx) << c.Tag;
        EXPECT_DOUBLE_EQ(m.TY, c.Ty) << c.Tag;
    }
    // Turns step by 1 / (20 div 2) radians.
    Model().RedMatrix.SetIdentity();
    // The width of 20 gives 1 / 10 = 0.1 radians. Tag 0 turns the negative way, where tag 1 on the
    // one-pixel channel turned the positive way.
    Model().ManualStep(TAlignStep::Rotate, 0, 1.0);
    EXPECT_NEAR(Model().RedMatrix.Angle(), -0.1, 1e-9);
}

} // namespace trichromy_model_test
} // namespace ov::test
