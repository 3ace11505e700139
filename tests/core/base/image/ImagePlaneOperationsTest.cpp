// The document image's operations on all its planes: each is the plane
// operation on Main and, for colour, on Red and Blue, with the right partner
// plane of a second image.

#include "base/image/TAImage.h"

#include "core/base/image/ImageOpsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ov {
namespace {

using test::PaintPlane;

// Runs each image-level operation next to its plane-level counterpart and demands identical plane
// contents. A table pairs the two forms, a painter fills both images with reproducible values, and
// a selector numbers the planes 0 Main, 1 Red, 2 Blue, so one loop covers mono and colour in all
// four pairings. Expected planes are computed before the image operation runs, because that
// operation changes the image in place. The later tests settle with fixed values what such a
// comparison leaves open, such as a size mismatch, cached levels and the signature.
constexpr int32_t kOpsW = 23;
// An odd height leaves the last row without a partner in SwapRowPairs. Both sizes must stay large
// enough for the fixed positions used below, such as row 3 and pixel (4, 4).
constexpr int32_t kOpsH = 17;

// Values that differ per plane and position, with fractions, negatives and
// values beyond 16 bits, so that an operation on the wrong plane shows.
void PaintImage(TAImage& image, bool color, float seed)
{
    image.Resize(kOpsW, kOpsH, color);
    const auto paint = [](TBWImage& p, float s) {
        PaintPlane(p, [s](int32_t x, int32_t y) {
            // V lies within -900..900. With seed 0, pixel (0, 0) gives 0 + 300 and is multiplied
            // to 36000, while (1, 0) gives about 517 and becomes about 767.
            const double v = std::sin(0.37 * x + 0.71 * y + s) * 600.0 + std::cos(0.13 * x * y + s) * 300.0;
            return (x + y) % 7 == 0 ? v * 120.0 : v + 250.0;
        });
    };
    paint(*image.Main, seed);
    if (color) {
        // The seed offsets keep the three planes different; with equal planes, an operation that
        // picked the wrong one would still pass.
        paint(*image.Red, seed + 1.0f);
        paint(*image.Blue, seed + 2.0f);
    }
}

TBWImage& PlaneOfImage(TAImage& image, int32_t k)
{
    // The accessors are used instead of the Red and Blue pointers because a mono partner is also
    // asked for planes 1 and 2. The result refers to the image's own plane, so a caller that needs
    // the old values must clone it.
    return k == 0 ? *image.Main : k == 1 ? image.RedPlane() : image.BluePlane();
}

// Both functions of a case must use the same constants. A case shows that the two forms agree, not
// that the plane operation itself computes the right values.
struct TOpCase
{
    const char* name;
    // The operation on the image, with the second image Q.
    std::function<void(TAImage& image, TAImage& q)> onImage;
    // What it must do to plane K (0 main, 1 red, 2 blue) with its partner Q.
    std::function<void(TBWImage& p, TBWImage& q, int32_t k)> onPlane;
};

// Each operation must visibly change Main for the painted values, since the test also rejects a
// case that leaves Main as it was.
const TOpCase kCases[] = {
    {"AddConstant", [](TAImage& i, TAImage&) { i.AddConstant(12.5); },
     [](TBWImage& p, TBWImage&, int32_t) { p.AddConstant(12.5); }},
    {"AddConstantRGB", [](TAImage& i, TAImage&) { i.AddConstantRGB(3.0, -4.0, 7.0); },
     [](TBWImage& p, TBWImage&, int32_t k) {
         // The image form takes its values in the order Main, Red, Blue, not red first: 3 goes to
         // Main, -4 to Red and 7 to Blue.
         p.AddConstant(k == 0 ? 3.0 : k == 1 ? -4.0 : 7.0);
     }},
    {"AddConstantWrap16", [](TAImage& i, TAImage&) { i.AddConstantWrap16(-70.25); },
     [](TBWImage& p, TBWImage&, int32_t) { p.AddConstantWrap16(-70.25); }},
    {"MultiplyConstant", [](TAImage& i, TAImage&) { i.MultiplyConstant(1.5); },
     [](TBWImage& p, TBWImage&, int32_t) { p.MultiplyConstant(1.5); }},
    {"MultiplyAdd", [](TAImage& i, TAImage&) { i.MultiplyAdd(2.0, 32768.0); },
     [](TBWImage& p, TBWImage&, int32_t) { p.MultiplyAdd(2.0, 32768.0); }},
    {"ScaleOffset", [](TAImage& i, TAImage&) { i.ScaleOffset(10.0, 0.5, 3.0); },
     [](TBWImage& p, TBWImage&, int32_t) { p.ScaleOffset(10.0, 0.5, 3.0); }},
    {"LogScale", [](TAImage& i, TAImage&) { i.LogScale(2.0); },
     [](TBWImage& p, TBWImage&, int32_t) { p.LogScale(2.0); }},
    {"ClampValues", [](TAImage& i, TAImage&) { i.ClampValues(0.0f, 1000.0f); },
     [](TBWImage& p, TBWImage&, int32_t) { p.ClampValues(0.0f, 1000.0f); }},
    {"ReplaceAbove", [](TAImage& i, TAImage&) { i.ReplaceAbove(500.0f, -1.0f); },
     [](TBWImage& p, TBWImage&, int32_t) { p.ReplaceAbove(500.0f, -1.0f); }},
    {"ReplaceBelow", [](TAImage& i, TAImage&) { i.ReplaceBelow(0.0f, 7.0f); },
     [](TBWImage& p, TBWImage&, int32_t) { p.ReplaceBelow(0.0f, 7.0f); }},
    {"InvertFromMax", [](TAImage& i, TAImage&) { i.InvertFromMax(); },
     [](TBWImage& p, TBWImage&, int32_t) { p.InvertFromMax(); }},
    {"InterpolateRow", [](TAImage& i, TAImage&) { i.InterpolateRow(3); },
     [](TBWImage& p, TBWImage&, int32_t) { p.InterpolateRow(3); }},
    {"InterpolateColumn", [](TAImage& i, TAImage&) { i.InterpolateColumn(0); },
     [](TBWImage& p, TBWImage&, int32_t) { p.InterpolateColumn(0); }},
    {"SwapRowPairs", [](TAImage& i, TAImage&) { i.SwapRowPairs(); },
     [](TBWImage& p, TBWImage&, int32_t) { p.SwapRowPairs(); }},
    {"RoundValues", [](TAImage& i, TAImage&) { i.RoundValues(); },
     [](TBWImage& p, TBWImage&, int32_t) { p.RoundValues(); }},
    {"MixImage", [](TAImage& i, TAImage& q) { i.MixImage(q, 0.25, 2.0); },
     [](TBWImage& p, TBWImage& q, int32_t) { p.MixImage(q, 0.25, 2.0); }},
    {"AddImage", [](TAImage& i, TAImage& q) { i.AddImage(q); },
     [](TBWImage& p, TBWImage& q, int32_t) { p.AddImage(q); }},
    {"SubtractImage", [](TAImage& i, TAImage& q) { i.SubtractImage(q); },
     [](TBWImage& p, TBWImage& q, int32_t) { p.SubtractImage(q); }},
    {"SubtractClipZero", [](TAImage& i, TAImage& q) { i.SubtractClipZero(q); },
     [](TBWImage& p, TBWImage& q, int32_t) { p.SubtractClipZero(q); }},
    {"AbsDifference", [](TAImage& i, TAImage& q) { i.AbsDifference(q); },
     [](TBWImage& p, TBWImage& q, int32_t) { p.AbsDifference(q); }},
    {"MaxImage", [](TAImage& i, TAImage& q) { i.MaxImage(q); },
     [](TBWImage& p, TBWImage& q, int32_t) { p.MaxImage(q); }},
    {"MinImage", [](TAImage& i, TAImage& q) { i.MinImage(q); },
     [](TBWImage& p, TBWImage& q, int32_t) { p.MinImage(q); }},
    // Norm 0 on the red plane: the partner plane's own mean.
    {"DivideImage", [](TAImage& i, TAImage& q) { i.DivideImage(q, 100.0, 0.0, 300.0); },
     [](TBWImage& p, TBWImage& q, int32_t k) {
         p.DivideImage(q, k == 0 ? 100.0 : k == 1 ? 0.0 : 300.0);
     }},
    {"MultiplyImage", [](TAImage& i, TAImage& q) { i.MultiplyImage(q, 50.0, 0.0, 2.0); },
     [](TBWImage& p, TBWImage& q, int32_t k) {
         // Red's 0 is handed on unchanged, so an image form that treated it differently from the
         // plane form would fail.
         p.MultiplyImage(q, k == 0 ? 50.0 : k == 1 ? 0.0 : 2.0);
     }},
};

TEST(ImagePlaneOperations, EachPlaneGetsThePlaneOperationWithItsPartner)
{
    struct TColors
    {
        bool image, q;
    };
    for (const TColors c :
         {TColors{true, true}, TColors{true, false}, TColors{false, true}, TColors{false, false}}) {
        for (const TOpCase& op : kCases) {
            const std::string what = std::string(op.name) + (c.image ? " colour" : " mono") +
                                     (c.q ? " with colour" : " with mono");
            TAImage image, q;
            PaintImage(image, c.image, 0.0f);
            // Seeds 5, 6 and 7 share no value with the first image's 0, 1 and 2, so no plane is
            // paired with a copy of itself.
            PaintImage(q, c.q, 5.0f);
            // The first image alone decides the count: a colour partner of a mono image
            // contributes only its Main plane.
            const int32_t planes = c.image ? 3 : 1;
            std::unique_ptr<TBWImage> expected[3];
            for (int32_t k = 0; k < planes; ++k) {
                expected[k] = PlaneOfImage(image, k).Clone();
                // This has to precede onImage, which overwrites the planes cloned here. Q is used
                // again afterwards, so onPlane must leave it unchanged.
                op.onPlane(*expected[k], PlaneOfImage(q, k), k);
            }
            const auto before = image.Main->Clone();
            op.onImage(image, q);
            // A colour partner must not turn a mono image into a colour one, nor a mono partner
            // the reverse.
            EXPECT_EQ(image.IsColor(), c.image) << what;
            for (int32_t k = 0; k < planes; ++k)
                EXPECT_TRUE(PlaneOfImage(image, k).SameContent(*expected[k])) << what << ", plane " << k;
            // The operation left something to see.
            EXPECT_FALSE(image.Main->SameContent(*before)) << what;
        }
    }
}

TEST(ImagePlaneOperations, MonoImageAddsToAllThreeColourPlanes)
{
    TAImage image, mono;
    test::MakeBlank(image, 4, 3, true);
    // Main carries green: after 5 is added, red 10 becomes 15, Main 20 becomes 25 and blue 30
    // becomes 35.
    test::SetRgb(image, 1, 2, 10.0f, 20.0f, 30.0f);
    test::MakeBlank(mono, 4, 3, false);
    *mono.Main->PixelPtr(1, 2) = 5.0f;
    image.AddImage(mono);
    EXPECT_EQ(image.Red->GetPixel(1, 2), 15.0f);
    EXPECT_EQ(image.Main->GetPixel(1, 2), 25.0f);
    EXPECT_EQ(image.Blue->GetPixel(1, 2), 35.0f);
    EXPECT_EQ(image.Main->GetPixel(0, 0), 0.0f);
}

TEST(ImagePlaneOperations, SecondImageOfAnotherSizeChangesNothing)
{
    TAImage image, other;
    PaintImage(image, true, 0.0f);
    const auto before = image.CreateLike(true, true);
    // One extra column is enough to count as another size, even though the heights match.
    other.Resize(kOpsW + 1, kOpsH, true);
    test::FillPlaneWith(*other.Main, 1.0f);
    test::FillPlaneWith(*other.Red, 1.0f);
    test::FillPlaneWith(*other.Blue, 1.0f);
    // The three calls run on the same image with no reset between them, so the single comparison
    // at the end covers them all.
    image.SubtractImage(other);
    image.MaxImage(other);
    image.DivideImage(other, 0.0, 0.0, 0.0);
    EXPECT_TRUE(image.SameContent(*before));
}

TEST(ImagePlaneOperations, FillSetsEveryPlaneAndTheCachedLevels)
{
    for (bool color : {false, true}) {
        TAImage image;
        // Painting first gives the planes varied values, so Fill has something to overwrite.
        PaintImage(image, color, 0.0f);
        image.Fill(7.0f);
        EXPECT_EQ(image.Minimum, 7.0f);
        EXPECT_EQ(image.Maximum, 7.0f);
        EXPECT_EQ(image.Background, 7.0f);
        for (int32_t k = 0; k < (color ? 3 : 1); ++k) {
            const TBWImage& p = PlaneOfImage(image, k);
            EXPECT_TRUE(std::all_of(p.Data, p.Data + p.Count, [](float v) { return v == 7.0f; })) << k;
        }
    }
}

TEST(ImagePlaneOperations, RoundValuesLeavesRealData)
{
    TAImage image;
    PaintImage(image, true, 0.0f);
    const auto before = image.CreateLike(true, true);
    image.FloatData = true;
    image.RoundValues();
    EXPECT_TRUE(image.SameContent(*before));
    // The pixels are still the painted ones here, so the flag is the only difference between the
    // two calls.
    image.FloatData = false;
    image.RoundValues();
    EXPECT_FALSE(image.SameContent(*before));
    // In the default rounding mode nearbyint takes halves to the even neighbour, 2.5 to 2, whereas
    // std::round would give 3.
    EXPECT_EQ(image.Red->GetPixel(4, 4), std::nearbyint(before->Red->GetPixel(4, 4)));
}

TEST(ImagePlaneOperations, ContentSignatureCombinesThePlanesByExclusiveOr)
{
    TAImage image;
    PaintImage(image, true, 0.0f);
    EXPECT_EQ(image.ContentSignature(), image.Main->ContentSignature() ^ image.Red->ContentSignature() ^
                                            image.Blue->ContentSignature());
    // A zero signature would vanish in the exclusive or, and leaving Red out would then go
    // unnoticed.
    EXPECT_NE(image.Red->ContentSignature(), 0u);
    const uint32_t before = image.ContentSignature();
    // A change in a colour plane alone changes the signature.
    *image.Blue->PixelPtr(3, 3) += 100.0f;
    // The pixel was written through a raw pointer without telling the image, so the signature must
    // reflect the current pixels rather than an earlier result.
    EXPECT_NE(image.ContentSignature(), before);

    TAImage mono;
    PaintImage(mono, false, 0.0f);
    EXPECT_EQ(mono.ContentSignature(), mono.Main->ContentSignature());
}

} // namespace
} // namespace ov
