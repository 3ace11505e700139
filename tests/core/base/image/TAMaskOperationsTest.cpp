/*
 * Checks the operations that change a TAMask in place: filling, inverting, replacing a value,
 * combining with a second mask, flipping and shifting. Results are compared with constants worked
 * out by hand or with a copy of the values taken beforehand and indexed by the definition of the
 * operation. The tests also follow the selection rectangle: changes to the values clear
 * BoundsValid, whereas Shift moves a valid rectangle along, and calls that are refused leave it
 * untouched.
 */
#include "base/image/TAMask.h"
#include "core/base/image/MaskTestSupport.h"
#include "core/support/PlaneTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace ov {
namespace {

using test::MakeMask;
using test::Values;

// Needs a mask that is already allocated, since it writes through Data(). Values past Count() are
// not touched.
void FillMaskRandom(TAMask& m, uint32_t seed)
{
    std::mt19937 rng(seed);
    for (int32_t i = 0; i < m.Count(); ++i)
        m.Data()[i] = static_cast<uint16_t>(rng() % 65536);
}

TEST(TAMaskWholeMask, FillSetsEveryValueAndTheSparePairs)
{
    // The counts are 12 and 15, one even and one odd, because Fill works in pairs.
    for (int32_t w : {4, 5}) {
        TAMask m;
        MakeMask(m, w, 3, 0);
        m.BoundsValid = true;
        m.Fill(1234);
        EXPECT_FALSE(m.BoundsValid);
        // (Count div 2) + 1 pairs: two values past an even count, one past an odd one.
        const int32_t written = 2 * (m.Count() / 2 + 1);
        for (int32_t i = 0; i < written; ++i)
            EXPECT_EQ(m.Data()[i], 1234) << "w " << w << " i " << i;
    }
}

TEST(TAMaskWholeMask, InvertAndReplace)
{
    TAMask m;
    MakeMask(m, 3, 1, 0);
    m.SetValue(1, 0, 1000);
    m.SetValue(2, 0, 65535);
    m.BoundsValid = true;
    // Each value v becomes 65535 - v, so 1000 turns into 64535.
    m.Invert();
    EXPECT_EQ(Values(m), (std::vector<uint16_t>{65535, 64535, 0}));
    EXPECT_FALSE(m.BoundsValid);

    m.BoundsValid = true;
    // Only exact matches change: 64535 is close to 65535 but stays.
    m.ReplaceValue(65535, 32768);
    EXPECT_EQ(Values(m), (std::vector<uint16_t>{32768, 64535, 0}));
    EXPECT_FALSE(m.BoundsValid);
}

// One pair of inputs with the expected result of each operation; value is in the mask being
// changed, other in the mask passed in.
struct CombineCase
{
    uint16_t value;
    uint16_t other;
    // The sum stops at 65535 instead of wrapping: 40000 + 40000 gives 65535.
    uint16_t add;
    uint16_t subtract; // other - value, floored at 0
    // value * other / 65535, rounded to the nearest whole number: 3000 * 1000 / 65535 is 45.8 and
    // gives 46. 65535 acts as one, so multiplying by it changes nothing.
    uint16_t multiply;
};

TEST(TAMaskWholeMask, AddSubtractMultiplyPerValue)
{
    const CombineCase cases[] = {
        {40000, 40000, 65535, 0, 24414},
        {3000, 1000, 4000, 0, 46},
        {1000, 3000, 4000, 2000, 46},
        {65535, 32768, 65535, 0, 32768},
        {65535, 65535, 65535, 0, 65535},
        {0, 65535, 65535, 65535, 0},
        // In 32-bit floats 292 * 62954 / 65535 comes out as exactly 280.5,
        // which rounds to the even 280 (the exact quotient is 280.500008).
        {292, 62954, 63246, 62662, 280},
        // Exactly 423.5 in floats, rounded up to the even 424 (exact: 423.499992).
        {508, 54634, 55142, 54126, 424},
    };
    for (const CombineCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " and " << c.other);
        TAMask other;
        MakeMask(other, 2, 2, c.other);
        TAMask m;
        MakeMask(m, 2, 2, c.value);
        m.AddMask(other);
        EXPECT_EQ(m.GetValue(1, 1), c.add);
        // The operations work in place, so the starting value has to be restored before the next
        // one.
        m.Fill(c.value);
        m.SubtractMask(other);
        EXPECT_EQ(m.GetValue(1, 1), c.subtract);
        m.Fill(c.value);
        m.BoundsValid = true;
        m.MultiplyMask(other);
        EXPECT_EQ(m.GetValue(1, 1), c.multiply);
        EXPECT_FALSE(m.BoundsValid);
    }
}

TEST(TAMaskWholeMask, CombiningNeedsTheSameSize)
{
    TAMask other;
    // 3 x 2 and 2 x 3 both hold six values, so equal counts must not be enough to combine them.
    MakeMask(other, 3, 2, 500);
    TAMask m;
    MakeMask(m, 2, 3, 700);
    m.BoundsValid = true;
    m.AddMask(other);
    m.SubtractMask(other);
    m.MultiplyMask(other);
    EXPECT_EQ(Values(m), std::vector<uint16_t>(6, 700));
    // A refused call changes no values, so the rectangle stays valid.
    EXPECT_TRUE(m.BoundsValid);
}

TEST(TAMaskWholeMask, SourceWithoutValuesCombinesAsAllZero)
{
    TAMask empty;
    empty.SetSize(2, 2);
    TAMask m;
    MakeMask(m, 2, 2, 700);
    m.AddMask(empty);
    EXPECT_EQ(Values(m), std::vector<uint16_t>(4, 700));
    // The subtraction is other - value, here 0 - 700, floored at 0. An empty operand therefore
    // clears the mask instead of leaving it alone.
    m.SubtractMask(empty);
    EXPECT_EQ(Values(m), std::vector<uint16_t>(4, 0));
    // The subtraction left zeros behind; without refilling, the multiplication would yield 0
    // whatever it did.
    m.Fill(700);
    m.MultiplyMask(empty);
    EXPECT_EQ(Values(m), std::vector<uint16_t>(4, 0));
}

TEST(TAMaskWholeMask, CombiningWithItself)
{
    TAMask m;
    MakeMask(m, 2, 1, 40000);
    // The mask is both operand and result. 80000 is cut to 65535, and taking that from itself then
    // leaves 0.
    m.AddMask(m);
    EXPECT_EQ(m.GetValue(0, 0), 65535);
    m.SubtractMask(m);
    EXPECT_EQ(m.GetValue(0, 0), 0);
}

TEST(TAMaskWholeMask, OperationsWithoutValuesDoNothing)
{
    TAMask m;
    m.SetSize(4, 4);
    TAMask other;
    MakeMask(other, 4, 4, 100);
    // A recognisable rectangle marked valid. If Shift(1, 1) moved it although there are no values,
    // Left and Top would become 2.
    m.Bounds = TMaskRect{1, 1, 2, 2};
    m.BoundsValid = true;
    m.Fill(5);
    m.Invert();
    m.ReplaceValue(0, 1);
    m.AddMask(other);
    m.SubtractMask(other);
    m.MultiplyMask(other);
    m.FlipHorizontal();
    m.FlipVertical();
    m.Shift(1, 1);
    EXPECT_FALSE(m.IsAllocated());
    EXPECT_TRUE(m.BoundsValid);
    EXPECT_EQ(m.Bounds.Left, 1);
    EXPECT_EQ(m.Bounds.Top, 1);
}

TEST(TAMaskWholeMask, FlipsReverseRowsAndColumns)
{
    // With an odd width or height the middle column or row has no partner and must stay in place;
    // with an even one each has a partner.
    for (int32_t w : {4, 5}) {
        for (int32_t h : {2, 3}) {
            TAMask m;
            MakeMask(m, w, h, 0);
            FillMaskRandom(m, static_cast<uint32_t>(w * 10 + h));
            const std::vector<uint16_t> before = Values(m);
            m.BoundsValid = true;
            m.FlipHorizontal();
            EXPECT_FALSE(m.BoundsValid);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    ASSERT_EQ(m.GetValue(x, y), before[(w - 1 - x) + y * w]) << w << "x" << h;
            // A second flip restores the original, which also makes the saved values the right
            // reference for the vertical flip.
            m.FlipHorizontal();
            EXPECT_EQ(Values(m), before);

            m.BoundsValid = true;
            m.FlipVertical();
            EXPECT_FALSE(m.BoundsValid);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    ASSERT_EQ(m.GetValue(x, y), before[x + (h - 1 - y) * w]) << w << "x" << h;
        }
    }
}

TEST(TAMaskShift, MovesRightAndClearsTheUncoveredColumns)
{
    TAMask m;
    MakeMask(m, 10, 4, 0);
    m.SetValue(0, 0, 111);
    m.SetValue(9, 3, 222);
    m.SetValue(3, 2, 333);
    // The rectangle has to be up to date before the shift, which moves it and does not search for
    // it again. Here it covers columns 0 to 9 and rows 0 to 3.
    m.UpdateBounds();
    m.Shift(5, 0);
    EXPECT_EQ(m.GetValue(5, 0), 111);
    EXPECT_EQ(m.GetValue(8, 2), 333);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(m.GetValue(x, y), 0);
    EXPECT_EQ(m.GetValue(9, 3), 0); // moved out
    // The rectangle moves along, but never past the last column.
    EXPECT_TRUE(m.BoundsValid);
    // Right would be 9 + 5 = 14 and stops at 9. The remaining values lie at (5, 0) and (8, 2), so
    // after a shift the rectangle may be larger than the selection.
    EXPECT_EQ(m.Bounds.Left, 5);
    EXPECT_EQ(m.Bounds.Right, 9);
    EXPECT_EQ(m.Bounds.Top, 0);
    EXPECT_EQ(m.Bounds.Bottom, 3);
}

TEST(TAMaskShift, EveryDirectionMatchesTheDefinition)
{
    const int32_t w = 13, h = 9;
    // Covers no shift, the four diagonals and single axes. (12, 8) leaves one pixel of the 13 x 9
    // mask, (13, 0) and (0, -9) push everything out, and the last ones reach the limits of 32
    // bits.
    const int32_t shifts[][2] = {
        {0, 0},  {3, 2},  {-3, 2},   {3, -2}, {-3, -2}, {0, 5},     {0, -5},        {7, 0},
        {-7, 0}, {12, 8}, {-12, -8}, {13, 0}, {0, -9},  {-100, 40}, {INT32_MAX, 0}, {INT32_MIN, INT32_MIN}};
    for (const auto& s : shifts) {
        const int32_t dx = s[0], dy = s[1];
        SCOPED_TRACE(testing::Message() << "shift " << dx << "," << dy);
        TAMask m;
        MakeMask(m, w, h, 0);
        FillMaskRandom(m, 99);
        const std::vector<uint16_t> before = Values(m);
        m.Shift(dx, dy);
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                // The value at x comes from x - dx. This needs 64 bits, because 0 - INT32_MIN is
                // 2147483648, one more than int32_t holds.
                const int64_t sx = static_cast<int64_t>(x) - dx;
                const int64_t sy = static_cast<int64_t>(y) - dy;
                const uint16_t want = (sx >= 0 && sx < w && sy >= 0 && sy < h) ? before[sx + sy * w] : 0;
                ASSERT_EQ(m.GetValue(x, y), want) << x << "," << y;
            }
        }
    }
}

TEST(TAMaskShift, RectangleIsClampedAndAnEmptyOneStaysEmpty)
{
    TAMask m;
    MakeMask(m, 10, 10, 0);
    m.SetValue(2, 2, 1);
    m.SetValue(4, 5, 1);
    m.UpdateBounds();
    m.Shift(-3, 7);
    // The rectangle was 2 to 4 by 2 to 5. Left becomes -1 and is raised to 0, Right becomes 1, Top
    // 9, and Bottom 12 is lowered to 9.
    EXPECT_EQ(m.Bounds.Left, 0);
    EXPECT_EQ(m.Bounds.Right, 1);
    EXPECT_EQ(m.Bounds.Top, 9);
    EXPECT_EQ(m.Bounds.Bottom, 9);
    // 9 + INT32_MAX exceeds 32 bits; the sides must still stop at the border and not wrap round to
    // the opposite one.
    m.Shift(INT32_MIN, INT32_MAX);
    EXPECT_EQ(m.Bounds.Left, 0);
    EXPECT_EQ(m.Bounds.Top, 9);

    TAMask empty;
    MakeMask(empty, 10, 10, 0);
    empty.UpdateBounds();
    // An empty selection is marked by Top being greater than Bottom. Clamping Top to the last row
    // could make the two equal and turn it into a selection, so the shift leaves Top as it is.
    const TMaskRect r = empty.Bounds;
    empty.Shift(3, -4);
    EXPECT_EQ(empty.Bounds.Top, r.Top);
    EXPECT_GT(empty.Bounds.Top, empty.Bounds.Bottom);
}

} // namespace
} // namespace ov
