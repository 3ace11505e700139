/*
 * Checks the in-place arithmetic of a float plane: operations with constants, operations with a
 * second plane, and their behaviour on special values, other sizes, large planes and planes
 * without storage. Most tests load a few pixels with SetPixels, apply one operation and compare
 * the whole plane with ExpectBitsEqual, which also notices a changed sign of zero. Tables pair a
 * callable with its expected pixels, and each case starts from a freshly loaded plane, so no
 * result depends on an earlier case. The large-plane test computes its expected values from a
 * second formula instead.
 */
#include "base/image/TBWImage.h"
#include "core/support/PlaneTestSupport.h"
#include "core/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace ov {
namespace {

using test::kInf;
using test::kNaN;
using test::Pixels;

// A plane of W x H holding Values row after row.
void SetPixels(TBWImage& p, int32_t w, int32_t h, const std::vector<float>& values)
{
    p.SetSize(w, h);
    // The count is checked before the copy, because a longer list would be written past the
    // plane's pixels. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(static_cast<size_t>(p.Count), values.size());
    std::copy(values.begin(), values.end(), p.Data);
}

// Bit-exact comparison: tells -0.0 from 0.0 and matches NaN with NaN.
void ExpectBitsEqual(const std::vector<float>& actual, const std::vector<float>& expected,
                     const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i) {
        // A NaN is unequal even to itself, so it needs its own test; any NaN is accepted for any
        // other.
        if (std::isnan(expected[i])) {
            EXPECT_TRUE(std::isnan(actual[i])) << what << " element " << i;
            continue;
        }
        EXPECT_EQ(actual[i], expected[i]) << what << " element " << i;
        // -0.0 == 0.0 is true, so the comparison above cannot see a lost sign and the sign bit is
        // compared separately.
        EXPECT_EQ(std::signbit(actual[i]), std::signbit(expected[i])) << what << " element " << i;
    }
}

// The samples lie below, at and above 0 and 1, so the thresholds used in the table are met exactly
// as well as crossed.
const std::vector<float> kSample = {-3.0f, 0.0f, 0.5f, 1.0f, 2.0f, 100.0f};

struct TConstantCase
{
    const char* Name;
    // Changes the plane in place; it is called once on a plane that holds kSample.
    std::function<void(TBWImage&)> Apply;
    std::vector<float> Expected;
};

TEST(PlaneArithmetic, ConstantOperationsGiveTheirValuePerPixel)
{
    // LogScale(2) gives 2 * ln v for the samples 2 and 100. The samples up to 1, whose logarithm
    // is undefined, infinite, negative or zero, must give 0.
    const float ln2 = static_cast<float>(2.0 * std::log(2.0));
    const float ln100 = static_cast<float>(2.0 * std::log(100.0));
    // ScaleOffset(1, 2, 3) is (v - 1) * 2 + 3 = 2 * v + 1, which is why its row equals that of
    // MultiplyAdd(2, 1). Multiplying 0 by -2 must give -0.0. ReplaceBelow and ReplaceAbove compare
    // strictly, so the sample 1 survives a limit of 1. InvertFromMax subtracts from the largest
    // pixel: 100 - (-3) = 103, and the maximum itself becomes 0.
    const std::vector<TConstantCase> cases = {
        {"Fill", [](TBWImage& p) { p.Fill(7.0f); }, {7, 7, 7, 7, 7, 7}},
        {"AddConstant", [](TBWImage& p) { p.AddConstant(2.5); }, {-0.5f, 2.5f, 3, 3.5f, 4.5f, 102.5f}},
        {"MultiplyConstant", [](TBWImage& p) { p.MultiplyConstant(-2); }, {6, -0.0f, -1, -2, -4, -200}},
        {"MultiplyAdd", [](TBWImage& p) { p.MultiplyAdd(2, 1); }, {-5, 1, 2, 3, 5, 201}},
        {"ScaleOffset", [](TBWImage& p) { p.ScaleOffset(1, 2, 3); }, {-5, 1, 2, 3, 5, 201}},
        {"LogScale", [](TBWImage& p) { p.LogScale(2); }, {0, 0, 0, 0, ln2, ln100}},
        {"ClampValues", [](TBWImage& p) { p.ClampValues(0, 2); }, {0, 0, 0.5f, 1, 2, 2}},
        // Crossed bounds: the upper bound wins for values above it.
        {"ClampValuesCrossed", [](TBWImage& p) { p.ClampValues(5, 1); }, {5, 5, 5, 5, 1, 1}},
        {"ReplaceBelow", [](TBWImage& p) { p.ReplaceBelow(1, -1); }, {-1, -1, -1, 1, 2, 100}},
        {"ReplaceAbove", [](TBWImage& p) { p.ReplaceAbove(1, 9); }, {-3, 0, 0.5f, 1, 9, 9}},
        {"InvertFromMax", [](TBWImage& p) { p.InvertFromMax(); }, {103, 100, 99.5f, 99, 98, 0}},
        {"ClearSignBits", [](TBWImage& p) { p.ClearSignBits(); }, {3, 0, 0.5f, 1, 2, 100}},
    };
    for (const TConstantCase& c : cases) {
        TBWImage p;
        SetPixels(p, 3, 2, kSample);
        c.Apply(p);
        ExpectBitsEqual(Pixels(p), c.Expected, c.Name);
    }
}

TEST(PlaneArithmetic, ShortcutsLeaveWhatTheFullFormulaWouldChange)
{
    // -0.0 + 0 is +0.0 and (-0.0 - 0) * 2 + 0 is +0.0: only the shortcuts keep the sign.
    TBWImage p;
    // The second pixel is doubled to 140000, beyond the 16-bit range. If adding 0 still wrapped,
    // 140000 - 2 * 65536 = 8928 would appear.
    SetPixels(p, 2, 1, {-0.0f, 70000.0f});
    p.AddConstant(0);
    p.MultiplyAdd(1, 0);
    p.ScaleOffset(0, 2, 0); // MultiplyConstant(2)
    p.AddConstantWrap16(0); // no wrap at all
    ExpectBitsEqual(Pixels(p), {-0.0f, 140000.0f}, "shortcuts");

    // ScaleOffset with B = 1 adds C - A = 0: the large terms never meet the pixel.
    SetPixels(p, 1, 1, {1.0f});
    // Near 1e20 neighbouring doubles are thousands apart, so subtracting 1e20 from the pixel and
    // adding it back would give 0, not 1.
    p.ScaleOffset(1e20, 1, 1e20);
    EXPECT_EQ(p.Data[0], 1.0f);
    // The full formula loses the pixel in the large terms.
    p.ScaleOffset(1e20, 1.5, 1e20);
    // 1 - 1e20 rounds to -1e20, so the result is about -5e19 and no longer depends on the pixel.
    EXPECT_EQ(p.Data[0], static_cast<float>((1.0 - 1e20) * 1.5 + 1e20));
}

TEST(PlaneArithmetic, AddConstantWrap16WrapsIntoTheSixteenBitRange)
{
    struct TCase
    {
        float Pixel;
        double V;
        float Expected;
    };
    // Results are reduced modulo 65536 into 0 to 65535, also over several turns: 0 - 131073 + 3 *
    // 65536 = 65535. In the last case the remainder 65536 - 1e-9 would round to 65536 as a float,
    // which is outside the range, so 0 is expected.
    const std::vector<TCase> cases = {
        {65530, 10, 4}, {5, -10, 65531}, {0, 65536, 0},       {100, -65536, 100},
        {1, -1, 0},     {3, 131072, 3},  {0, -131073, 65535}, {0, -1e-9, 0}, // a remainder just below 65536
    };
    for (const TCase& c : cases) {
        TBWImage p;
        SetPixels(p, 1, 1, {c.Pixel});
        p.AddConstantWrap16(c.V);
        ExpectBitsEqual(Pixels(p), {c.Expected}, std::to_string(c.Pixel) + " + " + std::to_string(c.V));
    }
}

TEST(PlaneArithmetic, InvertFromMaxNeedsAPositiveMaximum)
{
    // The maxima of the first two lists are -0.5 and 0, so neither is positive. The third holds a
    // 2 next to a NaN and must stay unchanged as well.
    for (const std::vector<float>& values :
         {std::vector<float>{-5, -1, -0.5f}, std::vector<float>{0, 0, 0}, std::vector<float>{-1, kNaN, 2}}) {
        TBWImage p;
        SetPixels(p, 3, 1, values);
        p.InvertFromMax();
        ExpectBitsEqual(Pixels(p), values, "InvertFromMax");
    }
}

struct TPairCase
{
    const char* Name;
    // Receives P, which it changes, and Q, the second operand.
    std::function<void(TBWImage&, TBWImage&)> Apply;
    // The pixels of P afterwards; left empty in the size test, which expects P unchanged.
    std::vector<float> Expected;
};

// Element by element, P is larger than Q, smaller, equal and larger again, and both planes contain
// a negative value, so clipping, minimum and maximum each have something to decide.
const std::vector<float> kP = {4, -2, 0.5f, 10};
const std::vector<float> kQ = {1, 3, 0.5f, -6};

TEST(PlaneArithmetic, OperationsWithASecondPlaneWorkElementByElement)
{
    // MixImage(q, 2, 3) is 2 * P + 3 * Q, for the first pixel 8 + 3 = 11. ScaleOffsetFrom ignores
    // the old P: (3 - 1) * 2 + 3 = 7 for the second. MultiplyImage divides the product by its
    // Norm, 4 * 1 / 2 = 2, and a negative mean is used as it is. SubtractClipZero turns -2 - 3 =
    // -5 into 0.
    const std::vector<TPairCase> cases = {
        {"AddImage", [](TBWImage& p, TBWImage& q) { p.AddImage(q); }, {5, 1, 1, 4}},
        {"SubtractImage", [](TBWImage& p, TBWImage& q) { p.SubtractImage(q); }, {3, -5, 0, 16}},
        {"SubtractClipZero", [](TBWImage& p, TBWImage& q) { p.SubtractClipZero(q); }, {3, 0, 0, 16}},
        {"MinImage", [](TBWImage& p, TBWImage& q) { p.MinImage(q); }, {1, -2, 0.5f, -6}},
        {"MaxImage", [](TBWImage& p, TBWImage& q) { p.MaxImage(q); }, {4, 3, 0.5f, 10}},
        {"AbsDifference", [](TBWImage& p, TBWImage& q) { p.AbsDifference(q); }, {3, 5, 0, 16}},
        {"MixImage", [](TBWImage& p, TBWImage& q) { p.MixImage(q, 2, 3); }, {11, 5, 2.5f, 2}},
        {"MixImageAdds", [](TBWImage& p, TBWImage& q) { p.MixImage(q, 1, 1); }, {5, 1, 1, 4}},
        // (q - B) * A + C: the second argument scales, the third is taken off first.
        {"ScaleOffsetFrom", [](TBWImage& p, TBWImage& q) { p.ScaleOffsetFrom(q, 2, 1, 3); }, {3, 7, 2, -11}},
        {"MultiplyImage", [](TBWImage& p, TBWImage& q) { p.MultiplyImage(q, 2); }, {2, -3, 0.125f, -30}},
        // Norm 0: the mean of Q, (1 + 3 + 0.5 - 6) / 4 = -0.375.
        {"MultiplyImageByMean",
         [](TBWImage& p, TBWImage& q) { p.MultiplyImage(q, 0); },
         {static_cast<float>(4 * 1 / -0.375), static_cast<float>(-2 * 3 / -0.375),
          static_cast<float>(0.25 / -0.375), static_cast<float>(-60 / -0.375)}},
    };
    for (const TPairCase& c : cases) {
        TBWImage p, q;
        SetPixels(p, 2, 2, kP);
        SetPixels(q, 2, 2, kQ);
        c.Apply(p, q);
        ExpectBitsEqual(Pixels(p), c.Expected, c.Name);
        // The second operand must come through unchanged, since it is handed over as a modifiable
        // plane.
        ExpectBitsEqual(Pixels(q), kQ, std::string(c.Name) + " leaves Q");
    }
}

TEST(PlaneArithmetic, OperationsWithAPlaneOfAnotherSizeDoNothing)
{
    // AddImage is absent because it accepts another size and adds the common area. MixImage is
    // called with weights other than 1 and 1, which would turn it into that addition.
    const std::vector<TPairCase> cases = {
        {"SubtractImage", [](TBWImage& p, TBWImage& q) { p.SubtractImage(q); }, {}},
        {"SubtractClipZero", [](TBWImage& p, TBWImage& q) { p.SubtractClipZero(q); }, {}},
        {"MinImage", [](TBWImage& p, TBWImage& q) { p.MinImage(q); }, {}},
        {"MaxImage", [](TBWImage& p, TBWImage& q) { p.MaxImage(q); }, {}},
        {"AbsDifference", [](TBWImage& p, TBWImage& q) { p.AbsDifference(q); }, {}},
        {"MixImage", [](TBWImage& p, TBWImage& q) { p.MixImage(q, 2, 3); }, {}},
        {"ScaleOffsetFrom", [](TBWImage& p, TBWImage& q) { p.ScaleOffsetFrom(q, 2, 1, 3); }, {}},
        {"MultiplyImage", [](TBWImage& p, TBWImage& q) { p.MultiplyImage(q, 2); }, {}},
        {"DivideImage", [](TBWImage& p, TBWImage& q) { p.DivideImage(q, 2); }, {}},
        {"AddTwoImages", [](TBWImage& p, TBWImage& q) { p.AddTwoImages(q, q); }, {}},
        {"StretchRangeFrom", [](TBWImage& p, TBWImage& q) { p.StretchRangeFrom(q, 0, 10); }, {}},
        {"UnstretchRangeFrom", [](TBWImage& p, TBWImage& q) { p.UnstretchRangeFrom(q, 0, 10); }, {}},
    };
    for (const TPairCase& c : cases) {
        TBWImage p, q;
        SetPixels(p, 2, 2, kP);
        // 4 x 1 has the same four pixels as 2 x 2, so comparing Count alone would not notice the
        // difference; width and height must both match.
        SetPixels(q, 4, 1, kQ);
        c.Apply(p, q);
        ExpectBitsEqual(Pixels(p), kP, c.Name);
    }
}

TEST(PlaneArithmetic, AddTwoImagesNeedsBothOfThisSize)
{
    TBWImage p, q, r, other;
    SetPixels(p, 2, 1, {1, 2});
    SetPixels(q, 2, 1, {10, 20});
    SetPixels(r, 2, 1, {100, 200});
    // One column of two pixels against one row of two: equal count, different shape.
    SetPixels(other, 1, 2, {100, 200});
    // Q fits, but the unfit second plane must stop the whole call, so Q is not added on its own
    // either.
    p.AddTwoImages(q, other);
    ExpectBitsEqual(Pixels(p), {1, 2}, "R of another size");
    p.AddTwoImages(q, r);
    ExpectBitsEqual(Pixels(p), {111, 222}, "both of this size");
}

TEST(PlaneArithmetic, AddImageOfAnotherSizeAddsTheCommonArea)
{
    // 3 x 2 plus 2 x 3: rows 0 and 1, columns 0 and 1, each plane read with its own row length.
    TBWImage p, q;
    SetPixels(p, 3, 2, {1, 2, 3, 4, 5, 6});
    SetPixels(q, 2, 3, {10, 20, 30, 40, 50, 60});
    // Pixel (0, 1) is 4 + 30 = 34. Column 2 of P has no partner and keeps 3 and 6, and row 2 of Q,
    // 50 and 60, is not used.
    p.AddImage(q);
    ExpectBitsEqual(Pixels(p), {11, 22, 3, 34, 45, 6}, "AddImage");
    // Mixing 1 : 1 is an addition, so it too takes the common area.
    p.MixImage(q, 1, 1);
    // The common area receives Q a second time: 11 + 10 = 21 and 45 + 40 = 85.
    ExpectBitsEqual(Pixels(p), {21, 42, 3, 64, 85, 6}, "MixImage 1 1");
}

TEST(PlaneArithmetic, MixImageOneZeroIgnoresEvenUnusableValues)
{
    TBWImage p, q;
    SetPixels(p, 2, 1, {-0.0f, 5});
    // NaN * 0 and infinity * 0 are both NaN, so even a zero weight would spoil P if Q were read
    // into the formula.
    SetPixels(q, 2, 1, {kNaN, kInf});
    p.MixImage(q, 1, 0);
    ExpectBitsEqual(Pixels(p), {-0.0f, 5}, "MixImage 1 0");
}

TEST(PlaneArithmetic, MultiplyImageLimitsItsProducts)
{
    TBWImage p, q;
    // 1e20 * 1e20 = 1e40 does not fit a float, whose largest value is about 3.4e38; the result
    // must be the limit 1e25 with the product's sign, not infinity.
    SetPixels(p, 3, 1, {1e20f, -1e20f, 0x1p40f});
    SetPixels(q, 3, 1, {1e20f, 1e20f, 0x1p41f});
    p.MultiplyImage(q, 1);
    // 2^81 (about 2.4e24) lies inside the limits.
    ExpectBitsEqual(Pixels(p), {1e25f, -1e25f, 0x1p81f}, "limits");
}

TEST(PlaneArithmetic, MultiplyImageByAPlaneWithoutMeanChangesNothing)
{
    TBWImage p, q;
    SetPixels(p, 2, 2, kP);
    SetPixels(q, 2, 2, {0, 0, 0, 0});
    // Norm 0 asks for the mean of Q, which is 0 here and cannot be a divisor, so P is kept instead
    // of being multiplied.
    p.MultiplyImage(q, 0);
    ExpectBitsEqual(Pixels(p), kP, "all-zero Q");
    // A mean of 0 from values that cancel is no mean either.
    SetPixels(q, 2, 2, {-1, 1, -2, 2});
    p.MultiplyImage(q, 0);
    ExpectBitsEqual(Pixels(p), kP, "cancelling Q");
}

TEST(PlaneArithmetic, DivideImageDividesOnlyWhereTheFlatExceedsOneMillionth)
{
    TBWImage p, flat;
    SetPixels(p, 3, 2, {10, 10, 10, 10, 10, 10});
    // Only 4 and 2e-6 exceed the limit. Zero, 1e-6 and -1 do not, and a comparison with NaN is
    // false, so those four pixels keep their 10.
    SetPixels(flat, 3, 2, {4, 0, 1e-6f, 2e-6f, -1, kNaN});
    p.DivideImage(flat, 2);
    ExpectBitsEqual(Pixels(p), {5, 10, 10, static_cast<float>(10 * 2 / static_cast<double>(2e-6f)), 10, 10},
                    "norm 2");

    // Norm 0: the flat's mean, (1 + 2 + 3 + 2) / 4 = 2.
    SetPixels(p, 2, 2, {10, 10, 10, 10});
    SetPixels(flat, 2, 2, {1, 2, 3, 2});
    p.DivideImage(flat, 0);
    // The pixels are 10 * 2 / flat: 20, 10, 6.67 and 10. A flat value equal to the mean leaves its
    // pixel unchanged.
    ExpectBitsEqual(Pixels(p), {20, 10, static_cast<float>(20.0 / 3.0), 10}, "norm from the mean");
}

TEST(PlaneArithmetic, StretchAndUnstretchMapThroughTheTransferCurve)
{
    TBWImage q, stretched, back;
    SetPixels(q, 2, 2, {0, 5, 10, 20});
    stretched.SetSize(2, 2);
    // Q is mapped from the range 0 to 10 onto 0 to 1; the pixel 20 lies beyond it and becomes 20 /
    // 10 = 2.
    stretched.StretchRangeFrom(q, 0, 10);
    // 5 is halfway: 0.5 squared; the range ends and beyond stay linear.
    ExpectBitsEqual(Pixels(stretched), {0, 0.25f, 1, 2}, "stretch");
    ExpectBitsEqual(Pixels(q), {0, 5, 10, 20}, "source kept");
    EXPECT_EQ(q.Data[q.Count], 20.0f) << "the source's guard holds its last pixel";

    back.SetSize(2, 2);
    // The inverse takes the root inside the range, sqrt(0.25) * 10 = 5, and scales the rest
    // linearly, 2 * 10 = 20, so the original pixels return.
    back.UnstretchRangeFrom(stretched, 0, 10);
    ExpectBitsEqual(Pixels(back), {0, 5, 10, 20}, "unstretch");
}

TEST(PlaneArithmetic, LargePlanesSplitOverThreadsGiveEveryElementItsValue)
{
    // Odd sides: the runs and blocks end inside rows and leave single values over.
    constexpr int32_t w = 401, h = 301;
    TBWImage p0, q;
    p0.SetSize(w, h);
    q.SetSize(w, h);
    // Without this the plane might be handled by one thread, and the test would pass without
    // trying the split.
    ASSERT_TRUE(p0.IsLargeForThreads());
    // The 64-bit index is needed: 120700 * 104729 is about 1.26e10, too much for 32 bits. P runs
    // from -1000 to 1000 and Q from -2 to 8 in quarters, so clamping, clipping and skipped
    // divisions all occur.
    for (int64_t i = 0; i < p0.Count; ++i) {
        p0.Data[i] = static_cast<float>((i * 7919) % 2001) - 1000.0f;
        q.Data[i] = static_cast<float>((i * 104729) % 41) * 0.25f - 2.0f;
    }
    struct TLargeCase
    {
        const char* Name;
        std::function<void(TBWImage&)> Apply;
        // Gets the original pixel of P and the pixel of Q at the same index.
        std::function<float(float, float)> Expected;
    };
    // The AddTwoImages case passes P as its own second operand, so each pixel must be read before
    // it is overwritten: v + f + v.
    const std::vector<TLargeCase> cases = {
        {"AddConstant", [](TBWImage& p) { p.AddConstant(0.5); },
         [](float v, float) { return static_cast<float>(v + 0.5); }},
        {"MultiplyAdd", [](TBWImage& p) { p.MultiplyAdd(0.1, 3); },
         [](float v, float) { return static_cast<float>(v * 0.1 + 3); }},
        {"ClampValues", [](TBWImage& p) { p.ClampValues(-10, 20); },
         [](float v, float) { return v < -10  ? -10.0f
                                     : v > 20 ? 20.0f
                                              : v; }},
        {"AddImage", [&q](TBWImage& p) { p.AddImage(q); }, [](float v, float f) { return v + f; }},
        {"AddTwoImages", [&q](TBWImage& p) { p.AddTwoImages(q, p); },
         [](float v, float f) { return v + f + v; }},
        {"DivideImage", [&q](TBWImage& p) { p.DivideImage(q, 3); },
         [](float v, float f) { return f > 1e-6f ? static_cast<float>(v * 3.0 / f) : v; }},
        {"SubtractClipZero", [&q](TBWImage& p) { p.SubtractClipZero(q); },
         [](float v, float f) { return v - f < 0 ? 0.0f : v - f; }},
    };
    for (const TLargeCase& c : cases) {
        TBWImage p;
        // The operation works on a copy, because the untouched p0 is still needed to compute the
        // expected values.
        p0.AssignTo(p);
        c.Apply(p);
        // ASSERT stops at the first wrong element; otherwise one broken operation could report
        // over a hundred thousand failures.
        for (int64_t i = 0; i < p.Count; ++i)
            ASSERT_EQ(p.Data[i], c.Expected(p0.Data[i], q.Data[i])) << c.Name << " element " << i;
    }
}

TEST(PlaneArithmetic, OperationsOnAPlaneWithoutStorageDoNothing)
{
    TBWImage p, q;
    // Both planes are empty and so of equal size; a size check alone would not stop these calls
    // from reaching the missing data.
    p.FreeData();
    q.FreeData();
    p.Fill(1);
    p.AddConstant(1);
    p.InvertFromMax();
    p.AddImage(q);
    p.MultiplyImage(q, 0);
    p.DivideImage(q, 0);
    p.StretchRangeFrom(q, 0, 1);
    p.UnstretchRangeFrom(q, 0, 1);
    EXPECT_FALSE(p.IsAllocated());
    EXPECT_EQ(p.Count, 0);
}

} // namespace
} // namespace ov
