/*
 * Checks the small curve of up to four points that can be written as 24 digits, read back and
 * edited. Coordinates are kept as multiples of 1/999, so a three-digit text holds them without
 * loss and the tests can compare floats exactly. Count says how many points are in use, and an X
 * of -1 marks an unused slot. Most cases run a text through CurveFromText, perhaps an edit, and
 * then CurveToText, so both directions are exercised together.
 */
#include "base/display/TCurvePoints.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace ov {
namespace {

TEST(TCurvePoints, ResetGivesOnePointRoundedToThousandths)
{
    // The curve is dirtied first, so the checks show that ResetCurve clears the old slots as well
    // as setting the first point.
    TCurvePoints curve;
    curve.Count = 3;
    curve.X[2] = 0.7f;
    ResetCurve(curve);
    EXPECT_EQ(curve.Count, 1);
    // 0.3 * 999 = 299.7 rounds to 300 and 0.65 * 999 = 649.35 rounds to 649.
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
    // -1 is itself a multiple of 1/999, so rounding leaves the mark of an unused point intact.
    EXPECT_EQ(curve.Y[1], -1.0f);
}

TEST(TCurvePoints, CurveToText)
{
    TCurvePoints curve;
    ResetCurve(curve);
    EXPECT_EQ(CurveToText(curve), "300649000000000000000000");

    // The last point is within Count, yet its negative X makes the whole pair 000000 and its Y of
    // 0.5 is dropped. X of 0.5 is 499.5 and is written as 500.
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
    // The slots behind the first still hold their values; Count alone keeps them out of the text.
    EXPECT_EQ(CurveToText(curve), "300649000000000000000000");
}

TEST(TCurvePoints, CurveFromText)
{
    struct Case
    {
        std::string text;
        // At least 1 in each row: a text without a usable first point yields the default curve and
        // not an empty one.
        int32_t count;
        std::string back; // CurveToText of the result
    };
    // Reading stops at the first pair that cannot be a point, and the points before it stay. The
    // triples " 12" and "-12" count as malformed, although common number parsers accept a leading
    // blank or sign, so each character has to be a digit. A bad output is milder than a bad input:
    // the point stays and its Y becomes 0.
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
        // Fills the four slots first, so that points left over from an earlier text would show up
        // in the count or the text of the next one.
        CurveFromText(curve, "999999999999999999999999");
        CurveFromText(curve, c.text);
        EXPECT_EQ(curve.Count, c.count) << c.text;
        EXPECT_EQ(CurveToText(curve), c.back) << c.text;
    }

    TCurvePoints curve;
    CurveFromText(curve, "100200500600000000000000");
    EXPECT_EQ(curve.X[1], 500.0f / 999.0f);
    EXPECT_EQ(curve.Y[1], 600.0f / 999.0f);
    // A slot behind the last point read gets -1 and not the 0 that its digits 000 would give.
    EXPECT_EQ(curve.X[2], -1.0f);
}

TEST(TCurvePoints, EditingTheCurve)
{
    struct Case
    {
        const char* what;
        std::string start; // CurveFromText, then Count as given
        // Set after the text is read, because a count of 0, needed by the case that adds to an
        // empty curve, is not something the texts here produce.
        int32_t count;
        std::function<void(TCurvePoints&)> edit;
        int32_t countAfter;
        std::string after; // CurveToText of the result
    };
    // Returns an edit with the kind captured by value, since the function runs later, in the loop,
    // when k itself is gone.
    const auto gamma = [](int32_t k) { return [k](TCurvePoints& c) { CurveFromGammaKind(c, k); }; };
    // Setting a point keeps the X values in order by pushing neighbours along: moving point 1 to
    // 0.2 also pulls point 0 from 300 to 200, while its Y stays 600. The gamma cases replace the
    // curve by a single point, below the diagonal for positive kinds and above it for negative
    // ones. The two traced positions fit t = 4 - kind / 5, so 3 gives 3.4, -18 gives 7.6, and the
    // limits 20 and -20 give 0 and 8.
    const Case cases[] = {
        {"set moves an earlier point to the new X", "300600500700000000000000", 2,
         [](TCurvePoints& c) { CurveSetPoint(c, 1, 0.2f, 0.5f); }, 2, "200600200500000000000000"},
        {"set moves a later point to the new X", "100200300400500600000000", 3,
         [](TCurvePoints& c) { CurveSetPoint(c, 0, 0.45f, 0.3f); }, 3, "450300450400500600000000"},
        {"set clamps into 0.001..0.999", "300649000000000000000000", 1,
         [](TCurvePoints& c) { CurveSetPoint(c, 0, -1.0f, 2.0f); }, 1, "001998000000000000000000"},
        {"set ignores points outside 0..3", "300649000000000000000000", 1,
         [](TCurvePoints& c) { CurveSetPoint(c, 4, 0.5f, 0.5f); }, 1, "300649000000000000000000"},
        // Halfway between (300, 649) and (999, 999): 649.5, rounded half to even.
        {"add to the default curve", "300649000000000000000000", 1, CurveAddPoint, 2,
         "300649650824000000000000"},
        {"add at four points", "100200300400500600700800", 4, CurveAddPoint, 4, "100200300400500600700800"},
        {"add with no point resets", "100200300400000000000000", 0, CurveAddPoint, 1,
         "300649000000000000000000"},
        {"remove", "100200500600900950000000", 3, CurveRemovePoint, 2, "100200500600000000000000"},
        {"remove keeps the last point", "100200000000000000000000", 1, CurveRemovePoint, 1,
         "100200000000000000000000"},
        {"a removed point comes back", "100200500600900950000000", 3,
         [](TCurvePoints& c) {
             // The third point's values survive the removal. A newly computed point would lie
             // halfway from (500, 600) to (999, 999), at 750 and 800, and not at 900 and 950.
             CurveRemovePoint(c);
             CurveAddPoint(c);
         },
         3, "100200500600900950000000"},
        {"gamma 0 is the straight line", "100200300400000000000000", 2, gamma(0), 1,
         "500500000000000000000000"},
        {"gamma 20", "300649000000000000000000", 1, gamma(20), 1, "681033000000000000000000"},
        {"gamma 25 acts as 20", "300649000000000000000000", 1, gamma(25), 1, "681033000000000000000000"},
        {"gamma -25 acts as -20", "300649000000000000000000", 1, gamma(-25), 1, "111707000000000000000000"},
        // t = 3.4: entries 3 and 4 blended by 0.4.
        {"gamma 3", "300649000000000000000000", 1, gamma(3), 1, "499392000000000000000000"},
        // t = 7.6: entries 7 and 8.
        {"gamma -18", "300649000000000000000000", 1, gamma(-18), 1, "160707000000000000000000"},
    };
    for (const Case& c : cases) {
        TCurvePoints curve;
        CurveFromText(curve, c.start);
        curve.Count = c.count;
        c.edit(curve);
        // The count is compared as well as the text, because a point at 000000 and an unused slot
        // look the same in the text.
        EXPECT_EQ(curve.Count, c.countAfter) << c.what;
        EXPECT_EQ(CurveToText(curve), c.after) << c.what;
    }
}

TEST(TCurvePoints, PointCoordinates)
{
    TCurvePoints curve;
    CurveFromText(curve, "100200500600000000000000");
    EXPECT_EQ(CurvePointX(curve, 1), 500.0f / 999.0f);
    EXPECT_EQ(CurvePointY(curve, 1), 600.0f / 999.0f);
    // Index 3 is a valid slot without a point, while -1 and 4 lie outside the arrays. A caller
    // gets the same answer for both, X of -1 or Y of 0, and needs no range check of its own.
    EXPECT_EQ(CurvePointX(curve, 3), -1.0f);
    EXPECT_EQ(CurvePointX(curve, -1), -1.0f);
    EXPECT_EQ(CurvePointY(curve, 4), 0.0f);
}

} // namespace
} // namespace ov
