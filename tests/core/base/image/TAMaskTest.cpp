/*
 * Checks the foundations of TAMask: storage and serial numbers, flags, reading and writing single
 * pixels, bilinear sampling, the selection rectangle and the search for edge pixels. A mask goes
 * through SetSize, then Allocate, then writes; UpdateBounds then derives the rectangle from the
 * values, and CollectEdgePixels is called after that. Two different thresholds matter: any value
 * above 0 counts for the rectangle and the border flags, while IsSelected and the edge search need
 * at least 32768. Many cases sit on borders, on one-pixel masks or at the limits of 32-bit
 * coordinates.
 */
#include "base/image/TAMask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace ov {
namespace {

// Right and Bottom are inclusive. EXPECT is used so that one call reports all the sides that
// differ. The argument order differs from that of GetBounds, which puts right before top.
void ExpectRect(const TMaskRect& r, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    EXPECT_EQ(r.Left, left);
    EXPECT_EQ(r.Top, top);
    EXPECT_EQ(r.Right, right);
    EXPECT_EQ(r.Bottom, bottom);
}

TEST(TAMaskStorage, NewMaskHasNoValuesAndTheNextSerial)
{
    TAMask a;
    TAMask b;
    EXPECT_FALSE(a.IsAllocated());
    EXPECT_EQ(a.Data(), nullptr);
    EXPECT_EQ(a.Width(), 0);
    EXPECT_EQ(a.Height(), 0);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_FALSE(a.BoundsValid);
    EXPECT_FALSE(a.Modified);
    EXPECT_FALSE(a.Redraw);
    EXPECT_GE(a.Serial(), 1);
    // Construction draws from a shared counter, so this holds only because no other mask is
    // created between a and b.
    EXPECT_EQ(b.Serial(), a.Serial() + 1);

    a.SetSerial(101);
    EXPECT_EQ(a.Serial(), 101);
}

TEST(TAMaskStorage, SerialsStayDistinctWhenMasksAreCreatedOnSeveralThreads)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    // Sized before the threads start, so that each one appends to its own inner vector and needs
    // no lock. The vectors are read only after the joins.
    std::vector<std::vector<int32_t>> serials(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&serials, t] {
            for (int i = 0; i < kPerThread; ++i) {
                TAMask m;
                serials[t].push_back(m.Serial());
            }
        });
    }
    for (auto& th : threads)
        th.join();
    std::set<int32_t> all;
    for (const auto& s : serials)
        all.insert(s.begin(), s.end());
    // The set merges duplicates, so a serial handed out twice would leave fewer than 8000 entries.
    // The assertion also guarantees that the set is not empty when its ends are read below.
    ASSERT_EQ(all.size(), static_cast<size_t>(kThreads * kPerThread));
    // One counter, no gaps: the serials form one run.
    EXPECT_EQ(*all.rbegin() - *all.begin() + 1, kThreads * kPerThread);
}

TEST(TAMaskStorage, SetSizeDropsValuesOnlyWhenTheSizeChanges)
{
    TAMask m;
    m.SetSize(100, 50);
    EXPECT_EQ(m.Count(), 5000);
    m.Allocate();
    m.SetValue(3, 4, 777);
    m.SetSize(100, 50);
    ASSERT_TRUE(m.IsAllocated());
    EXPECT_EQ(m.GetValue(3, 4), 777);

    m.BoundsValid = true;
    // 50 x 100 has the same count of 5000, yet the rows would no longer line up, so the values are
    // dropped and the rectangle becomes invalid.
    m.SetSize(50, 100);
    EXPECT_FALSE(m.IsAllocated());
    EXPECT_FALSE(m.BoundsValid);
    EXPECT_EQ(m.Count(), 5000);
}

TEST(TAMaskStorage, SizesThatCannotBeHeldGiveAnEmptyMask)
{
    struct Case
    {
        int32_t w, h, wantW, wantH;
    };
    // A negative side becomes 0 by itself, but a count beyond 32 bits clears both. 65536 * 65536
    // would wrap to 0 and look harmless in 32 bits. 46340 squared is 2147395600 and still fits,
    // whereas 46341 squared does not.
    const Case cases[] = {
        {-5, 10, 0, 10},
        {10, -1, 10, 0},
        {INT32_MAX, 2, 0, 0},
        {65536, 65536, 0, 0},
        {46340, 46340, 46340, 46340}, // largest square whose count fits 32 bits
    };
    for (const Case& c : cases) {
        TAMask m;
        m.SetSize(c.w, c.h);
        EXPECT_EQ(m.Width(), c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(m.Height(), c.wantH) << c.w << "x" << c.h;
        EXPECT_EQ(m.Count(), c.wantW * c.wantH) << c.w << "x" << c.h;
        // Only sizes are tested here; SetSize reserves no memory, so the huge case costs nothing.
        EXPECT_FALSE(m.IsAllocated());
    }
}

TEST(TAMaskStorage, AllocateGivesAlignedZeroValuesOnce)
{
    for (int32_t w : {1, 3, 7, 100}) {
        TAMask m;
        m.SetSize(w, 5);
        m.BoundsValid = true;
        m.Allocate();
        ASSERT_TRUE(m.IsAllocated());
        // The start of the buffer is aligned to 16 bytes, whatever the width.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(m.Data()) % 16, 0u);
        EXPECT_FALSE(m.BoundsValid);
        EXPECT_TRUE(std::all_of(m.Data(), m.Data() + m.Count(), [](uint16_t v) { return v == 0; }));

        m.SetValue(0, 0, 5);
        const uint16_t* data = m.Data();
        // A second Allocate is a no-op: same buffer, same values. Callers may therefore call it
        // without checking first.
        m.Allocate();
        EXPECT_EQ(m.Data(), data);
        EXPECT_EQ(m.GetValue(0, 0), 5);

        m.FreeData();
        EXPECT_FALSE(m.IsAllocated());
        EXPECT_EQ(m.Data(), nullptr);
        // FreeData drops the values but keeps the size, so Allocate can follow directly.
        EXPECT_EQ(m.Width(), w);
    }
}

TEST(TAMaskStorage, EmptySizeCanStillBeAllocated)
{
    TAMask m;
    m.SetSize(0, 5);
    m.Allocate();
    EXPECT_TRUE(m.IsAllocated());
    // Fill writes (Count div 2) + 1 pairs, which is one pair even for a count of 0. An empty mask
    // therefore needs a real buffer too.
    m.Fill(9);
    m.UpdateBounds();
    EXPECT_GT(m.Bounds.Top, m.Bounds.Bottom);
}

TEST(TAMaskStorage, FlagsAreSetAndTakenApart)
{
    TAMask m;
    m.MarkRedraw();
    EXPECT_FALSE(m.Modified);
    // TakeRedraw returns the flag and clears it, so the second call finds false.
    EXPECT_TRUE(m.TakeRedraw());
    EXPECT_FALSE(m.TakeRedraw());
    // MarkChanged sets Modified and Redraw together. Taking the redraw leaves Modified set.
    m.MarkChanged();
    EXPECT_TRUE(m.Modified);
    EXPECT_TRUE(m.TakeRedraw());
    EXPECT_TRUE(m.Modified);

    // SameSize compares the sides and needs no values; 3 x 4 and 4 x 3 differ despite equal
    // counts.
    TAMask other;
    other.SetSize(3, 4);
    m.SetSize(3, 4);
    EXPECT_TRUE(m.SameSize(other));
    other.SetSize(4, 3);
    EXPECT_FALSE(m.SameSize(other));
}

// A 5 x 4 mask on which each pixel has its own value; (2, 1), for example, holds 103. No pixel
// holds 0, so a read of 0 can only mean that there was nothing to read.
class TAMaskAccess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mask.SetSize(5, 4);
        mask.Allocate();
        // Value 100 * y + x + 1, so every pixel is told apart.
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 5; ++x)
                mask.SetValue(x, y, static_cast<uint16_t>(100 * y + x + 1));
    }
    TAMask mask;
};

TEST_F(TAMaskAccess, ValuesLieRowAfterRow)
{
    EXPECT_EQ(mask.Data()[0], 1);
    EXPECT_EQ(mask.Data()[4], 5);
    EXPECT_EQ(mask.Data()[5], 101);
    // The index is y * 5 + x, so 19 is row 3, column 4: 300 + 4 + 1 = 305.
    EXPECT_EQ(mask.Data()[19], 305);
    EXPECT_EQ(mask.PixelPtr(2, 3), mask.Data() + 17);
}

TEST_F(TAMaskAccess, ReadsAndWritesOutsideTheMaskAreIgnored)
{
    // (5, 0) shows why each coordinate is checked by itself: its index 5 lies within the buffer
    // and would give 101, the first value of the next row.
    const int32_t outside[][2] = {{-1, 0}, {5, 0}, {0, -1}, {0, 4}, {INT32_MIN, INT32_MIN}, {INT32_MAX, 0}};
    for (const auto& p : outside) {
        EXPECT_EQ(mask.GetValue(p[0], p[1]), 0);
        EXPECT_EQ(mask.GetValueSafe(p[0], p[1]), 0);
        EXPECT_EQ(mask.PixelPtr(p[0], p[1]), nullptr);
        EXPECT_FALSE(mask.IsSelected(p[0], p[1]));
        mask.SetValue(p[0], p[1], 9);
    }
    // 9 is not among the values set up, so finding it anywhere would betray a stray write.
    for (int32_t i = 0; i < mask.Count(); ++i)
        EXPECT_NE(mask.Data()[i], 9);
}

TEST_F(TAMaskAccess, MaskWithoutValuesReadsZeroAndIgnoresWrites)
{
    // The size remains 5 x 4, so (1, 1) is still inside the mask and the zeros below come from the
    // absence of values.
    mask.FreeData();
    EXPECT_EQ(mask.GetValue(1, 1), 0);
    EXPECT_EQ(mask.GetValueSafe(1, 1), 0);
    EXPECT_EQ(mask.GetClamped(9, 9), 0);
    EXPECT_EQ(mask.GetMirrored(-1, 0), 0);
    EXPECT_EQ(mask.GetBilinear(1.5f, 1.5f), 0);
    EXPECT_EQ(mask.PixelPtr(1, 1), nullptr);
    mask.SetValue(1, 1, 5);
    EXPECT_FALSE(mask.IsAllocated());
}

TEST_F(TAMaskAccess, ClampedAndMirroredReads)
{
    EXPECT_EQ(mask.GetClamped(-7, 2), 201);
    EXPECT_EQ(mask.GetClamped(99, 99), 305);
    EXPECT_EQ(mask.GetClamped(INT32_MIN, INT32_MAX), 301);

    // The border pixel is not repeated: -1 reflects to 1, and 5 reflects to 2 * 4 - 5 = 3.
    EXPECT_EQ(mask.GetMirrored(-1, 0), 2); // reads (1, 0)
    EXPECT_EQ(mask.GetMirrored(5, 0), 4);  // reads (3, 0)
    EXPECT_EQ(mask.GetMirrored(2, -2), 203);
    EXPECT_EQ(mask.GetMirrored(0, 4), 201);
    // 2 * 4 - 15 = -7 is still outside and is clamped to 0. A reflection that kept bouncing would
    // reach index 1 and read 2.
    EXPECT_EQ(mask.GetMirrored(15, 0), 1); // reflected past the far side: index 0
    // Negating INT32_MIN does not fit in 32 bits, so the reflection must not simply flip the sign
    // in int32_t.
    EXPECT_EQ(mask.GetMirrored(INT32_MIN, 0), 1);

    int32_t x = -3, y = 10;
    mask.ClampPoint(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 3);

    // With one column, reflecting 1 gives 2 * 0 - 1 = -1, again outside. The read must still end
    // on the only pixel.
    TAMask narrow;
    narrow.SetSize(1, 1);
    narrow.Allocate();
    narrow.SetValue(0, 0, 42);
    EXPECT_EQ(narrow.GetMirrored(-1, 0), 42);
    EXPECT_EQ(narrow.GetMirrored(1, 0), 42);
}

TEST_F(TAMaskAccess, SelectedFromTheTopBitOn)
{
    mask.SetValue(0, 0, 32767);
    mask.SetValue(1, 0, 32768);
    mask.SetValue(2, 0, 65535);
    EXPECT_FALSE(mask.IsSelected(0, 0));
    EXPECT_TRUE(mask.IsSelected(1, 0));
    EXPECT_TRUE(mask.IsSelected(2, 0));
}

// Positions are scaled by 128, lowered by 0.5 and rounded to even, then split into a pixel and a
// fraction of 0 to 127. The two weights of an axis add up to 128, so both axes together give
// 16384, which the final shift by 14 removes.
TEST(TAMaskBilinear, FixedPointValues)
{
    TAMask m;
    m.SetSize(4, 3);
    m.Allocate();
    m.SetValue(0, 0, 100);
    m.SetValue(1, 0, 201);
    EXPECT_EQ(m.GetBilinear(0.0f, 0.0f), 100);
    // Half way: (64 * 100 + 64 * 201) * 128 >> 14 = 150.5, truncated.
    EXPECT_EQ(m.GetBilinear(0.5f, 0.0f), 150);

    // 3/128 * 128 - 0.5 = 2.5 rounds to 2 (halves to even), so fx = 2, not 3.
    m.SetValue(0, 0, 0);
    // With fx = 2 the result is 2 * 64000 / 128 = 1000; a fraction of 3 would give 1500.
    m.SetValue(1, 0, 64000);
    EXPECT_EQ(m.GetBilinear(3.0f / 128.0f, 0.0f), 1000);
    // 1/128: 0.5 rounds to 0, the left value alone.
    EXPECT_EQ(m.GetBilinear(1.0f / 128.0f, 0.0f), 0);

    // Both axes: the mean of four values, and truncation of the fixed point.
    m.SetValue(0, 0, 0);
    m.SetValue(1, 0, 128);
    m.SetValue(0, 1, 256);
    m.SetValue(1, 1, 1024);
    // (0 + 128 + 256 + 1024) / 4 = 352, each neighbour having the weight 64 * 64.
    EXPECT_EQ(m.GetBilinear(0.5f, 0.5f), 352);
    // A single 1 among four equal weights gives 4096 >> 14 = 0, because the fraction is cut off.
    m.SetValue(1, 0, 1);
    m.SetValue(0, 1, 0);
    m.SetValue(1, 1, 0);
    EXPECT_EQ(m.GetBilinear(0.5f, 0.5f), 0);
    EXPECT_EQ(m.GetBilinear(1.0f, 0.0f), 1);
}

TEST(TAMaskBilinear, BorderReadsAreClamped)
{
    TAMask m;
    m.SetSize(4, 3);
    m.Allocate();
    // This value directly follows pixel (3, 0) in memory. If the last column took it as its right
    // neighbour, the read at 3.25 would give (96 * 500 + 32 * 1000) / 128 = 625 instead of 500.
    m.SetValue(0, 1, 1000);
    m.SetValue(0, 2, 3000);
    m.SetValue(3, 0, 500);
    m.SetValue(2, 0, 100);
    // (-3.2, 1.5): X = round(-410.1) = -410, ix = -4, fx = 102; Y = round(191.5) = 192,
    // iy = 1, fy = 64. All four reads clamp to column 0: the mean of rows 1 and 2.
    EXPECT_EQ(m.GetBilinear(-3.2f, 1.5f), 2000);
    // In the last column the right neighbour clamps onto the pixel itself
    // (X = round(415.5) = 416: ix = 3, fx = 32); it is not the next row's first.
    EXPECT_EQ(m.GetBilinear(3.25f, 0.0f), 500);
    // Between columns 2 and 3 of row 0 the direct path still applies.
    EXPECT_EQ(m.GetBilinear(2.5f, 0.0f), 300);

    // Far outside, infinite or NaN positions land on a corner without failing.
    m.SetValue(0, 0, 11);
    // Opposite corners get distinct values, so the result shows where a read ended up. Converting
    // a float outside the integer range is undefined in C++, so such positions have to be limited
    // before the conversion.
    m.SetValue(3, 2, 777);
    EXPECT_EQ(m.GetBilinear(-1e30f, -1e30f), 11);
    EXPECT_EQ(m.GetBilinear(1e30f, 1e30f), 777);
    EXPECT_EQ(m.GetBilinear(std::numeric_limits<float>::infinity(), 1e30f), 777);
    EXPECT_EQ(m.GetBilinear(std::numeric_limits<float>::quiet_NaN(), 0.0f), 11);
}

TEST(TAMaskBounds, MaskWithoutValuesCoversTheWholeMask)
{
    TAMask m;
    m.SetSize(100, 50);
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 100; ++x)
            ASSERT_EQ(m.GetValueSafe(x, y), 0);
    // Without values the rectangle is set to the full size but not marked valid, so EnsureBounds
    // would compute it again.
    m.UpdateBounds();
    ExpectRect(m.Bounds, 0, 0, 99, 49);
    EXPECT_FALSE(m.BoundsValid);
    EXPECT_EQ(m.FirstSetIndex(), 0);
    EXPECT_EQ(m.LastSetIndex(), 4999);

    TAMask none;
    // A count of 0 yields index 0 and not -1.
    EXPECT_EQ(none.LastSetIndex(), 0);
}

TEST(TAMaskBounds, EmptySelectionHasTopBeyondBottom)
{
    TAMask m;
    m.SetSize(100, 50);
    m.Allocate();
    m.UpdateBounds();
    EXPECT_TRUE(m.BoundsValid);
    ExpectRect(m.Bounds, 50, 4999, 99, 49);
    // With nothing set, the first index is the last pixel and the last index is 0. Top takes the
    // value 4999, far beyond row 49, and this order marks the selection as empty.
    EXPECT_EQ(m.FirstSetIndex(), 4999);
    EXPECT_EQ(m.LastSetIndex(), 0);

    // One pixel wide: Count - 1 would be the last row itself.
    for (int32_t h : {1, 2, 7}) {
        TAMask column;
        column.SetSize(1, h);
        column.Allocate();
        column.UpdateBounds();
        // For a height of 7, Count - 1 is 6 and equals Bottom, so it could not mark an empty
        // selection. Top has to lie beyond it.
        EXPECT_GT(column.Bounds.Top, column.Bounds.Bottom) << h;
    }
}

TEST(TAMaskBounds, OnlyTheLastPixelSetIsASelection)
{
    TAMask m;
    m.SetSize(100, 50);
    m.Allocate();
    m.SetValue(99, 49, 65535);
    // 4999 is also the answer for an empty mask, so the first index alone cannot tell the two
    // apart.
    EXPECT_EQ(m.FirstSetIndex(), 4999);
    EXPECT_EQ(m.LastSetIndex(), 4999);
    m.UpdateBounds();
    EXPECT_TRUE(m.BoundsValid);
    ExpectRect(m.Bounds, 99, 49, 99, 49);

    TAMask single;
    // In a 1 x 1 mask the indices are 0 whether the pixel is set or not; only its value decides.
    // The value 1 is enough.
    single.SetSize(1, 1);
    single.Allocate();
    single.SetValue(0, 0, 1);
    single.UpdateBounds();
    ExpectRect(single.Bounds, 0, 0, 0, 0);
}

TEST(TAMaskBounds, RectangleOfTheSetValues)
{
    TAMask m;
    m.SetSize(100, 50);
    m.Allocate();
    // Far below the 32768 that IsSelected asks for, yet it counts: the rectangle covers every
    // value above 0.
    m.SetValue(10, 3, 1);
    m.SetValue(20, 7, 65535);
    m.UpdateBounds();
    ExpectRect(m.Bounds, 10, 3, 20, 7);

    int32_t left = 0, right = 0, top = 0, bottom = 0;
    m.Bounds.GetBounds(left, right, top, bottom);
    EXPECT_EQ(left, 10);
    EXPECT_EQ(right, 20);
    EXPECT_EQ(top, 3);
    EXPECT_EQ(bottom, 7);

    // Extremes from a middle row count as well.
    m.SetValue(2, 5, 9);
    m.SetValue(97, 4, 9);
    m.UpdateBounds();
    ExpectRect(m.Bounds, 2, 3, 97, 7);

    m.SetValue(0, 0, 1);
    EXPECT_EQ(m.FirstSetIndex(), 0);
    m.UpdateBounds();
    ExpectRect(m.Bounds, 0, 0, 97, 7);
}

TEST(TAMaskBounds, MatchesABruteForceScan)
{
    std::mt19937 rng(7);
    // 7, 8 and 9 lie on both sides of 8, and the odd widths leave a remainder for a scan that
    // takes several values at a time.
    for (int32_t w : {1, 2, 7, 8, 9, 17, 64}) {
        for (int32_t h : {1, 3, 11}) {
            for (int trial = 0; trial < 20; ++trial) {
                TAMask m;
                m.SetSize(w, h);
                m.Allocate();
                const int setCount = static_cast<int>(rng() % 4) + 1;
                // Inverted start values, which the first set pixel replaces. At least one is set
                // per trial, so they never reach the comparison.
                int32_t l = w, t = h, r = -1, b = -1;
                for (int i = 0; i < setCount; ++i) {
                    const int32_t x = static_cast<int32_t>(rng() % w);
                    const int32_t y = static_cast<int32_t>(rng() % h);
                    // The range is 1 to 65535. A 0 could erase an earlier hit on the same pixel,
                    // and the expected rectangle would be too large.
                    m.SetValue(x, y, static_cast<uint16_t>(rng() % 65535 + 1));
                    l = std::min(l, x);
                    r = std::max(r, x);
                    t = std::min(t, y);
                    b = std::max(b, y);
                }
                m.UpdateBounds();
                SCOPED_TRACE(testing::Message() << w << "x" << h << " trial " << trial);
                ExpectRect(m.Bounds, l, t, r, b);
            }
        }
    }
}

TEST(TAMaskBounds, EnsureBoundsRecomputesOnlyInvalidBounds)
{
    TAMask m;
    m.SetSize(10, 10);
    m.Allocate();
    m.SetValue(4, 4, 100);
    // Not the true rectangle of the pixel at (4, 4). EnsureBounds goes by the flag alone and
    // leaves it until the flag is cleared.
    m.Bounds = TMaskRect{1, 2, 3, 4};
    m.BoundsValid = true;
    m.EnsureBounds();
    ExpectRect(m.Bounds, 1, 2, 3, 4);
    m.BoundsValid = false;
    m.EnsureBounds();
    ExpectRect(m.Bounds, 4, 4, 4, 4);
    EXPECT_TRUE(m.BoundsValid);
}

class TAMaskEdges : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mask.SetSize(20, 20);
        mask.Allocate();
    }
    // Both corners are inclusive. The rectangle is not refreshed here, so tests that collect edge
    // pixels call UpdateBounds afterwards.
    void SelectBlock(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t v = 65535)
    {
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                mask.SetValue(x, y, v);
    }
    TAMask mask;
};

// An edge pixel lies just outside the selection: its own value is below 32768 and at least three
// of its neighbours reach 32768.
TEST_F(TAMaskEdges, EdgePixelNeedsThreeSelectedNeighbours)
{
    mask.SetValue(4, 5, 65535);
    mask.SetValue(4, 6, 32768);
    EXPECT_FALSE(mask.IsEdgePixel(5, 5)); // two selected neighbours
    mask.SetValue(4, 4, 40000);
    EXPECT_TRUE(mask.IsEdgePixel(5, 5));
    mask.SetValue(5, 5, 32767);
    EXPECT_TRUE(mask.IsEdgePixel(5, 5)); // partly but not selected itself
    mask.SetValue(5, 5, 32768);
    EXPECT_FALSE(mask.IsEdgePixel(5, 5));
    mask.SetValue(4, 4, 32767);
    // Its own value goes back to 0, so only the neighbour lowered to 32767 can be the reason for
    // the refusal.
    mask.SetValue(5, 5, 0);
    EXPECT_FALSE(mask.IsEdgePixel(5, 5)); // 32767 is not selected
}

TEST_F(TAMaskEdges, OuterFrameIsNeverAnEdge)
{
    mask.Fill(65535);
    // (0, 10) has five selected neighbours and would pass the count, but pixels on the first or
    // last row or column are excluded in any case.
    const int32_t frame[][2] = {{0, 0}, {0, 10}, {19, 10}, {10, 0}, {10, 19}, {19, 19}};
    for (const auto& p : frame) {
        mask.SetValue(p[0], p[1], 0);
        EXPECT_FALSE(mask.IsEdgePixel(p[0], p[1])) << p[0] << "," << p[1];
    }
    mask.SetValue(10, 10, 0);
    EXPECT_TRUE(mask.IsEdgePixel(10, 10));
    EXPECT_FALSE(mask.IsEdgePixel(-1, 5));
    EXPECT_FALSE(mask.IsEdgePixel(5, 20));
    mask.FreeData();
    EXPECT_FALSE(mask.IsEdgePixel(10, 10));
}

TEST_F(TAMaskEdges, CollectEdgePixelsInRowOrderUpToNMinusOne)
{
    // A 3x3 block: the pixels just outside the middle of each side touch
    // three selected pixels; the diagonal ones touch fewer.
    SelectBlock(5, 5, 7, 7);
    // The pixels found lie one step outside the block, so the search covers the rectangle grown by
    // one on each side. It must be current by then.
    mask.UpdateBounds();
    std::vector<int32_t> xs(10, -1), ys(10, -1);
    ASSERT_EQ(mask.CollectEdgePixels(xs.data(), ys.data(), 10), 4);
    EXPECT_EQ(std::vector<int32_t>(xs.begin(), xs.begin() + 4), (std::vector<int32_t>{6, 4, 8, 6}));
    EXPECT_EQ(std::vector<int32_t>(ys.begin(), ys.begin() + 4), (std::vector<int32_t>{4, 6, 6, 8}));

    // N = 3: two are counted, the later finds overwrite slot 2.
    std::fill(xs.begin(), xs.end(), -1);
    std::fill(ys.begin(), ys.end(), -1);
    // (6, 4) and (4, 6) take slots 0 and 1. (8, 6) goes to slot 2 and is then replaced by (6, 8).
    // The arrays need N entries although at most N - 1 are reported.
    EXPECT_EQ(mask.CollectEdgePixels(xs.data(), ys.data(), 3), 2);
    EXPECT_EQ(xs[2], 6);
    EXPECT_EQ(ys[2], 8);
    EXPECT_EQ(xs[3], -1);

    // N = 1: nothing counted, the one slot is still used.
    EXPECT_EQ(mask.CollectEdgePixels(xs.data(), ys.data(), 1), 0);

    // N below 1: nothing stored at all.
    int32_t x = -1, y = -1;
    // The pointers lead to single integers, so a store at any other index would run past them.
    EXPECT_EQ(mask.CollectEdgePixels(&x, &y, 0), 0);
    EXPECT_EQ(mask.CollectEdgePixels(&x, &y, -5), 0);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
}

TEST_F(TAMaskEdges, CollectEdgePixelsOfEmptyOrFullSelections)
{
    int32_t xs[4] = {}, ys[4] = {};
    // The empty selection has Top beyond Bottom, which leaves no rows to search.
    mask.UpdateBounds();
    EXPECT_EQ(mask.CollectEdgePixels(xs, ys, 4), 0);

    // Bounds grown past the mask stay inside the frame.
    SelectBlock(0, 0, 19, 19);
    // (1, 1) is the first pixel inside the frame, and all eight of its neighbours are selected.
    // The rectangle spans the whole mask, so growing it would reach -1 and 20.
    mask.SetValue(1, 1, 0);
    mask.UpdateBounds();
    ASSERT_EQ(mask.CollectEdgePixels(xs, ys, 4), 1);
    EXPECT_EQ(xs[0], 1);
    EXPECT_EQ(ys[0], 1);
}

TEST_F(TAMaskEdges, BorderFlagsNameTheUnselectedSides)
{
    // A pixel that is 0 itself has no border and gives 0, whatever surrounds it.
    EXPECT_EQ(mask.BorderFlags(5, 5), 0);
    mask.SetValue(5, 5, 1);
    // A value of 1 is enough here. Four neighbours of 0 set the four bits: 1 + 2 + 4 + 8 = 15.
    EXPECT_EQ(mask.BorderFlags(5, 5), 15);

    // Horizontal pair: left 1, right 2, row below (y - 1) 8, row above (y + 1) 4.
    mask.SetValue(6, 5, 1);
    // The right neighbour is set, so bit 2 is absent. For the partner at (6, 5) it is bit 1.
    EXPECT_EQ(mask.BorderFlags(5, 5), 1 + 8 + 4);
    EXPECT_EQ(mask.BorderFlags(6, 5), 2 + 8 + 4);
    mask.SetValue(6, 5, 0);
    mask.SetValue(5, 6, 1);
    EXPECT_EQ(mask.BorderFlags(5, 5), 1 + 2 + 8);
    EXPECT_EQ(mask.BorderFlags(5, 6), 1 + 2 + 4);

    // Neighbours outside the mask count as 0.
    SelectBlock(0, 0, 19, 19);
    // In this corner, left and y - 1 fall outside the mask, which gives 1 + 8; the opposite corner
    // gives 2 + 4.
    EXPECT_EQ(mask.BorderFlags(0, 0), 1 + 8);
    EXPECT_EQ(mask.BorderFlags(19, 19), 2 + 4);
    EXPECT_EQ(mask.BorderFlags(10, 10), 0);
    EXPECT_EQ(mask.BorderFlags(20, 10), 0);
}

} // namespace
} // namespace ov
