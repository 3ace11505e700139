/*
 * Covers two ways of building a colour image. Trichromy registers separate mono sources onto a
 * destination, optionally converts them from CMY, and applies a colour matrix, with green held in
 * the Main plane as the unshifted reference. LumCombine instead takes brightness from a mono image
 * and colour from a 32-bit picture, using LAB, YUV or RGB arithmetic. Small constant or ramp
 * images make the expected values computable by hand.
 */
#include "imaging/Trichromy.h"

#include "base/geometry/TAlignMatrix.h"
#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"
#include "documents/drawing/TImg32.h"
#include "imaging/LumCombine.h"
#include "vcl/EOrvetica.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace ov {
namespace {

using test::FillPlaneWith;
using test::FillRandom;
using test::PaintPlane;
using test::SamePixels;

void MakeMono(TAImage& image, int32_t w, int32_t h, float v)
{
    image.Resize(w, h, false);
    FillPlaneWith(*image.Main, v);
}

TEST(TrichromyTest, MissingSourcesGiveZero)
{
    TAImage green;
    green.Resize(20, 10, false);
    FillRandom(*green.Main, 1);
    TAImage dest;
    dest.Resize(20, 10, true);
    // The 5 stands for old content: a missing channel has to be written as 0 and not merely
    // skipped.
    dest.Fill(5.0f);
    TAlignMatrix identity;
    dest.Trichromy(nullptr, &green, nullptr, TColorMatrix::Identity(), identity, identity, false);
    EXPECT_TRUE(SamePixels(*dest.Main, *green.Main));
    EXPECT_EQ(dest.Red->GetPixelFast(4, 4), 0.0f);
    EXPECT_EQ(dest.Blue->GetPixelFast(4, 4), 0.0f);
    // The same mono image now sits in the red slot, so Main, which holds green, must be cleared.
    dest.Trichromy(&green, nullptr, nullptr, TColorMatrix::Identity(), identity, identity, false);
    EXPECT_EQ(dest.Main->GetPixelFast(4, 4), 0.0f);
    EXPECT_TRUE(SamePixels(*dest.Red, *green.Main));

    TAImage wrong;
    wrong.Resize(21, 10, false);
    dest.Fill(5.0f);
    try {
        dest.Trichromy(&green, &wrong, &green, TColorMatrix::Identity(), identity, identity, false);
        FAIL() << "no exception";
    } catch (const EOrvetica& e) {
        EXPECT_STREQ(e.what(), "Trichromy green channel wrong size");
    }
    // The size is checked before anything is written, so the destination is still intact after the
    // exception.
    EXPECT_EQ(dest.Red->GetPixelFast(4, 4), 5.0f);
}

TEST(TrichromyTest, RegistrationOfRedAndBlue)
{
    // A larger red source: its region at (0, 0).
    TAImage red;
    red.Resize(30, 20, false);
    PaintPlane(*red.Main, [](int32_t x, int32_t y) { return x + 100 * y; });
    TAImage green;
    MakeMono(green, 20, 10, 1.0f);
    TAImage dest;
    dest.Resize(20, 10, true);
    TAlignMatrix identity, shift;
    shift.SetTranslation(10.0, 0.0);
    dest.Trichromy(&red, &green, &red, TColorMatrix::Identity(), identity, shift, false);
    // Red is 30 x 20 and green 20 x 10: a larger red source is accepted and cropped from its
    // origin, so (19, 9) keeps its value 919.
    EXPECT_EQ(dest.Red->GetPixelFast(19, 9), 19.0f + 900.0f);
    // Shifted by +10: content moves right, the left columns get the sky
    // background of the source, which keeps its own out-of-range value.
    EXPECT_EQ(dest.Blue->GetPixelFast(15, 3), 5.0f + 300.0f);
    const float background = red.Main->EstimateBackground();
    EXPECT_EQ(dest.Blue->GetPixelFast(2, 3), background);
    // The fill value used for the uncovered columns must not stay behind in the source plane.
    EXPECT_EQ(red.Main->OutValue, 0.0f);
}

TEST(TrichromyTest, CmyAndColourMatrices)
{
    TAImage c, m, y;
    MakeMono(c, 8, 6, 3.0f);
    MakeMono(m, 8, 6, 5.0f);
    MakeMono(y, 8, 6, 6.0f);
    TAImage dest;
    dest.Resize(8, 6, true);
    TAlignMatrix identity;
    // Each colour is the sum of the other two inks less its own complement: R = 5 + 6 - 3 = 8, G =
    // 3 + 6 - 5 = 4, B = 3 + 5 - 6 = 2.
    dest.Trichromy(&c, &m, &y, TColorMatrix::Identity(), identity, identity, true);
    EXPECT_EQ(dest.GetRGB(2, 2).R, 8.0f);
    EXPECT_EQ(dest.GetRGB(2, 2).G, 4.0f);
    EXPECT_EQ(dest.GetRGB(2, 2).B, 2.0f);
    MakeMono(c, 8, 6, 6.0f);
    MakeMono(m, 8, 6, 1.0f);
    MakeMono(y, 8, 6, 1.0f);
    // Here R would be 1 + 1 - 6 = -4 and is cut to 0, while G and B both come to 6.
    dest.Trichromy(&c, &m, &y, TColorMatrix::Identity(), identity, identity, true);
    EXPECT_EQ(dest.GetRGB(2, 2).R, 0.0f);
    EXPECT_EQ(dest.GetRGB(2, 2).G, 6.0f);
    EXPECT_EQ(dest.GetRGB(2, 2).B, 6.0f);

    TColorMatrix diagonal{{1.2f, 0, 0, 0, 1.0f, 0, 0, 0, 0.8f}};
    EXPECT_TRUE(diagonal.IsDiagonal());
    EXPECT_FALSE(diagonal.IsIdentity());
    EXPECT_TRUE(TColorMatrix::Identity().IsIdentity());
    MakeMono(c, 8, 6, 10.0f);
    // One image serves as all three sources, so each channel shows just its diagonal factor times
    // 10.
    dest.Trichromy(&c, &c, &c, diagonal, identity, identity, false);
    EXPECT_FLOAT_EQ(dest.GetRGB(1, 1).R, 12.0f);
    EXPECT_EQ(dest.GetRGB(1, 1).G, 10.0f);
    EXPECT_FLOAT_EQ(dest.GetRGB(1, 1).B, 8.0f);

    const TColorMatrix full{{0.5f, 0.5f, 0, 0, 1, 0, 0.25f, 0.25f, 0.5f}};
    EXPECT_FALSE(full.IsDiagonal());
    dest.Resize(1, 1, true);
    test::SetRgb(dest, 0, 0, 2.0f, 4.0f, 8.0f);
    // The matrix is stored by rows: R = 0.5 * 2 + 0.5 * 4 = 3 and B = 0.25 * 2 + 0.25 * 4 + 0.5 *
    // 8 = 5.5. B needs the old R although the image is changed in place; with the new R of 3 it
    // would be 5.75.
    dest.ApplyColorMatrix(full);
    EXPECT_EQ(dest.GetRGB(0, 0).R, 3.0f);
    EXPECT_EQ(dest.GetRGB(0, 0).G, 4.0f);
    EXPECT_EQ(dest.GetRGB(0, 0).B, 5.5f);
}

TEST(TrichromyTest, ClampToChannelRange)
{
    TAImage a, b, dest;
    MakeMono(a, 4, 4, 100.0f);
    *a.Main->PixelPtr(0, 0) = 3000.0f;
    MakeMono(b, 4, 4, 20.0f);
    dest.Resize(4, 4, true);
    dest.Fill(5000.0f);
    *dest.Red->PixelPtr(1, 1) = -7.0f;
    // The range comes from the sources, with the missing one left out, and not from the
    // destination, whose 5000 and -7 are the values to be cut.
    a.ClampToChannelRange(&b, nullptr, dest);
    // Largest maximum 3000: up to 4095; the positive minimum becomes 0.
    EXPECT_EQ(dest.Main->GetPixelFast(2, 2), 4095.0f);
    EXPECT_EQ(dest.Red->GetPixelFast(1, 1), 0.0f);
}

TEST(TrichromyTest, AlignChannels)
{
    TAImage source;
    source.Resize(16, 12, true);
    FillRandom(source, 3);
    TAImage dest;
    dest.Resize(16, 12, true);
    TAlignMatrix identity, shift;
    shift.SetTranslation(0.0, 2.0);
    // Main is the reference and takes no matrix; the first matrix moves red, the second blue. Two
    // rows down means that row 7 shows row 5 of the source.
    dest.AlignChannels(source, identity, shift);
    EXPECT_TRUE(SamePixels(*dest.Main, *source.Main));
    EXPECT_TRUE(SamePixels(*dest.Red, *source.Red));
    EXPECT_EQ(dest.Blue->GetPixelFast(5, 7), source.Blue->GetPixelFast(5, 5));

    TAlignMatrix singular;
    // Zero diagonal terms in an otherwise default matrix leave it without an inverse, which must
    // end in an exception.
    singular.A11 = singular.A22 = 0.0;
    EXPECT_THROW(dest.AlignChannels(source, singular, identity), EOrvetica);
}

// ---- LRGB ----

TEST(LumCombineTest, CubeRootsAndLab)
{
    for (const float t : {0.0f, 0.005f, 0.008857f, 0.01f, 0.2f, 0.5f, 0.999f, 1.0f, 3.0f}) {
        // Above 0.008856 the function is a true cube root, below it a straight line, so 0 gives 16
        // / 116 = 0.138 and not 0. The inputs 0.005 and 0.008857 test both sides of the switch,
        // and 3 goes past the nominal range.
        const double exact = t > 0.008856 ? std::cbrt(static_cast<double>(t)) : 7.787 * t + 16.0 / 116.0;
        EXPECT_NEAR(FastCubeRoot(t), exact, 4e-7 * std::max(1.0, exact)) << t;
    }
    // White and greys have no chroma and come back.
    for (const bool fast : {false, true}) {
        for (const float v : {0.0f, 0.004f, 0.3f, 1.0f}) {
            float a, b, r, g, bl;
            // The a and b of a colour are taken apart from its luminance, which is handed back
            // separately to LabToRgb; for a grey, v is that luminance.
            RgbToLabAB(v, v, v, fast, a, b);
            EXPECT_NEAR(a, 0.0f, 1e-6);
            EXPECT_NEAR(b, 0.0f, 1e-6);
            LabToRgb(v, a, b, fast, r, g, bl);
            EXPECT_NEAR(r, v, 1e-4);
            EXPECT_NEAR(g, v, 1e-4);
            EXPECT_NEAR(bl, v, 1e-4);
        }
    }
}

// A luminance ramp of 100 to 800 by columns, and a picture with a grey row 0 above rows of a
// strong red. The column thus selects the brightness and the row selects grey or colour.
struct TLrgbCase
{
    TAImage Luminance;
    TAImage Dest;
    TImg32 Picture{false};

    TLrgbCase()
    {
        Luminance.Resize(8, 4, false);
        PaintPlane(*Luminance.Main, [](int32_t x, int32_t) { return 100.0f + 100.0f * x; });
        Dest.Resize(8, 4, true);
        Picture.SetSize(8, 4);
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 8; ++x)
                Picture.SetPixel(x, y, y == 0 ? 0x808080u : 0xC04020u);
        }
    }
};

TEST(LumCombineTest, GreyAtTheEndsAndForGreyPictures)
{
    TLrgbCase c;
    TAlignMatrix identity;
    for (const int32_t model : {kLrgbLab, kLrgbYuv, kLrgbRgb}) {
        LumCombine(c.Dest, c.Luminance, c.Picture, identity, 200.0f, 700.0f, model, 0.0f);
        // With limits 200 and 700 these columns hold 100, 200, 700 and 800: at or beyond a limit
        // the result is exactly the grey luminance. Columns 2 to 5, at 300 to 600, take colour.
        for (const int32_t x : {0, 1, 6, 7}) {
            const TAImage::TRgb v = c.Dest.GetRGB(x, 2);
            const float w = c.Luminance.Main->GetPixelFast(x, 2);
            EXPECT_EQ(v.R, w) << model;
            EXPECT_EQ(v.G, w) << model;
            EXPECT_EQ(v.B, w) << model;
        }
        // Coloured pixels stay within lo .. hi with LAB.
        for (int32_t x = 2; x < 6; ++x) {
            const TAImage::TRgb v = c.Dest.GetRGB(x, 2);
            // Only LAB is held to the limits here; the other models just have to keep red above
            // blue.
            if (model == kLrgbLab) {
                for (const float u : {v.R, v.G, v.B}) {
                    EXPECT_GE(u, 200.0f);
                    EXPECT_LE(u, 700.0f);
                }
            }
            EXPECT_GT(v.R, v.B) << model;
        }
    }
    // RGB with a grey picture pixel: grey of the luminance.
    LumCombine(c.Dest, c.Luminance, c.Picture, identity, 200.0f, 700.0f, kLrgbRgb, 0.0f);
    for (int32_t x = 2; x < 6; ++x) {
        const TAImage::TRgb v = c.Dest.GetRGB(x, 0);
        const float w = c.Luminance.Main->GetPixelFast(x, 0);
        EXPECT_NEAR(v.R, w, 1e-3);
        EXPECT_NEAR(v.G, w, 1e-3);
        EXPECT_NEAR(v.B, w, 1e-3);
    }
}

TEST(LumCombineTest, BlackPicturesAndSizes)
{
    TLrgbCase c;
    // A black pixel gives no colour ratio to work with. Column 3 has luminance 400, well inside
    // the limits, so the colour path is really taken.
    c.Picture.SetPixel(3, 1, 0);
    TAlignMatrix identity;
    // No lift and no colour: the luminance as grey, never NaN.
    LumCombine(c.Dest, c.Luminance, c.Picture, identity, 200.0f, 700.0f, kLrgbRgb, 0.0f);
    EXPECT_NEAR(c.Dest.GetRGB(3, 1).R, 400.0f, 1e-3);
    EXPECT_NEAR(c.Dest.GetRGB(3, 1).B, 400.0f, 1e-3);

    TAImage other;
    other.Resize(7, 4, true);
    other.Fill(1.0f);
    // A destination of another width is left as it was, without an exception.
    LumCombine(other, c.Luminance, c.Picture, identity, 200.0f, 700.0f, kLrgbRgb, 0.0f);
    EXPECT_EQ(other.GetRGB(3, 1).R, 1.0f);
    TAImage mono;
    mono.Resize(8, 4, false);
    // A mono destination has no planes for colour and receives the plain luminance.
    LumCombine(mono, c.Luminance, c.Picture, identity, 200.0f, 700.0f, kLrgbRgb, 0.0f);
    EXPECT_TRUE(SamePixels(*mono.Main, *c.Luminance.Main));
}

TEST(LumCombineTest, ShiftedPictureAndPreview)
{
    TLrgbCase c;
    c.Picture.SetPixel(4, 2, 0x00FF00u);
    TAlignMatrix shift;
    // The transform leads from a luminance position to the picture position to read, so a shift of
    // +1 makes column 3 read column 4.
    shift.SetTranslation(1.0, 0.0);
    LumCombine(c.Dest, c.Luminance, c.Picture, shift, 200.0f, 700.0f, kLrgbRgb, 0.0f);
    // Luminance pixel (3, 2) takes the picture's (4, 2).
    const TAImage::TRgb v = c.Dest.GetRGB(3, 2);
    EXPECT_GT(v.G, v.R);

    vcl::TBitmap bitmap;
    LumCombinePreview(bitmap, c.Picture, TAlignMatrix{}, true);
    ASSERT_EQ(bitmap.Width(), 8);
    ASSERT_EQ(bitmap.Height(), 4);
    // Picture row 0 is the bottom row of the bitmap, so the same row number serves both sides of
    // the comparison.
    EXPECT_EQ(bitmap.Pixels32FromBottom(0)[0], 0x808080u);
    EXPECT_EQ(bitmap.Pixels32FromBottom(2)[4], 0x00FF00u);
    // The preview shows the picture moved back by the transform.
    LumCombinePreview(bitmap, c.Picture, shift, false);
    EXPECT_EQ(bitmap.Pixels32FromBottom(2)[5], 0x00FF00u);
    // The shift leaves column 0 without a picture pixel, and it shows black.
    EXPECT_EQ(bitmap.Pixels32FromBottom(2)[0], 0u);
}

} // namespace
} // namespace ov
