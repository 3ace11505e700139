#include "documents/TCurvePoints.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace ov {
namespace {

TEST(TCurvePoints, ResetGivesOnePointRoundedToThousandths)
{
    TCurvePoints curve;
    curve.Count = 3;
    curve.X[2] = 0.7f;
    ResetCurve(curve);
    EXPECT_EQ(curve.Count, 1);
    EXPECT_EQ(curve.X[0], 300.0f / 999.0f);
    EXPECT_EQ(curve.Y[0], 649.0f / 999.0f);
    for (int32_t i = 1; i < 4; ++i) {
        EXPECT_EQ(curve.X[i], -1.0f);
        EXPECT_EQ(curve.Y[i], 0.0f);
    }
}

TEST(TCurvePoints, RoundCurveKeepsMultiplesOf999ths)
{
    TCurvePoints curve;
    curve.X[0] = 0.1234f; // 123.28 -> 123
    curve.Y[0] = 0.5f;    // 499.5 -> 500 (half to even)
    curve.X[1] = 0.0015f; // 1.4985 -> 1
    curve.Y[1] = -1.0f;
    RoundCurve(curve);
    EXPECT_EQ(curve.X[0], 123.0f / 999.0f);
    EXPECT_EQ(curve.Y[0], 500.0f / 999.0f);
    EXPECT_EQ(curve.X[1], 1.0f / 999.0f);
    EXPECT_EQ(curve.Y[1], -1.0f);
}

TEST(TCurvePoints, CurveToText)
{
    TCurvePoints curve;
    ResetCurve(curve);
    EXPECT_EQ(CurveToText(curve), "300649000000000000000000");

    curve.Count = 4;
    curve.X[1] = 0.5f;
    curve.Y[1] = 1.5f;  // output clamped to 1
    curve.X[2] = 1.2f;  // input cut to 1
    curve.Y[2] = -0.2f; // output clamped to 0
    curve.X[3] = -1.0f; // not in use
    curve.Y[3] = 0.5f;
    EXPECT_EQ(CurveToText(curve), "300649500999999000000000");

    // Points beyond Count are not written.
    curve.Count = 1;
    EXPECT_EQ(CurveToText(curve), "300649000000000000000000");
}

TEST(TCurvePoints, CurveFromText)
{
    struct Case
    {
        std::string text;
        int32_t count;
        std::string back; // CurveToText of the result
    };
    const Case cases[] = {
        {"300649000000000000000000", 1, "300649000000000000000000"},
        {"000000000000000000000000", 1, "300649000000000000000000"},
        {"100200500600900950000000", 3, "100200500600900950000000"},
        {"100200500600900950999999", 4, "100200500600900950999999"},
        // "000000" ends the list even with points after it.
        {"100200000000500600700800", 1, "100200000000000000000000"},
        {"000000100200000000000000", 1, "300649000000000000000000"},
        // An input that is not three digits ends the list.
        {"100200ab1300500600000000", 1, "100200000000000000000000"},
        {"100200 12300500600000000", 1, "100200000000000000000000"},
        {"100200-12300500600000000", 1, "100200000000000000000000"},
        // An output that is not three digits reads as 0.
        {"100200300x1y500600000000", 3, "100200300000500600000000"},
        // "000" input with an output is a point at 0.
        {"000500000000000000000000", 1, "000500000000000000000000"},
        // Any other length leaves the default curve.
        {"30064900000000000000000", 1, "300649000000000000000000"},
        {"1002005006009009500000000", 1, "300649000000000000000000"},
        {"", 1, "300649000000000000000000"},
        // Characters count, not bytes: the last output has a two-byte letter.
        {"10020030040050060070080\xC3\xA9", 4, "100200300400500600700000"},
    };
    for (const Case& c : cases) {
        TCurvePoints curve;
        CurveFromText(curve, "999999999999999999999999");
        CurveFromText(curve, c.text);
        EXPECT_EQ(curve.Count, c.count) << c.text;
        EXPECT_EQ(CurveToText(curve), c.back) << c.text;
    }

    TCurvePoints curve;
    CurveFromText(curve, "100200500600000000000000");
    EXPECT_EQ(curve.X[1], 500.0f / 999.0f);
    EXPECT_EQ(curve.Y[1], 600.0f / 999.0f);
    EXPECT_EQ(curve.X[2], -1.0f);
}

} // namespace
} // namespace ov
