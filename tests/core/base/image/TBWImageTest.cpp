/*
 * Checks a single-channel float plane: how its block of memory is laid out and reused, how pixels
 * are read and written at and beyond the borders, and how planes are copied, cropped, masked and
 * compared. Most tests size a plane, fill it with a pattern worth x + 100 * y, run one operation
 * and compare pixels with values worked out by hand. Because the pattern encodes the position, a
 * wrong value shows which pixel was really read. ExpectStorageContract is run again after
 * operations that resize or move data, since those must also restore the floats behind the last
 * pixel.
 */
#include "base/image/TBWImage.h"
#include "base/image/TAMask.h"
#include "core/support/PlaneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace ov {
namespace {

using test::FillPattern;
using test::Pixels;

// Floats the block must hold for a plane of W x H.
int64_t RequiredFloats(int64_t w, int64_t h)
{
    // The 64-bit parameters keep the product from overflowing. The sides are added to the pixel
    // count because the tail grows with them, so a long thin plane needs more room than a square
    // one with as many pixels.
    return w * h + w + h + TBWImage::kBlockExtraFloats;
}

// The storage contract: alignment, front guard, the tail inside the block and
// every tail float 1.0.
void ExpectStorageContract(const TBWImage& p)
{
    // A failed ASSERT returns from this helper alone; the calling test carries on, but the null
    // pointers of an empty plane are never read here.
    ASSERT_TRUE(p.IsAllocated());
    const auto block = reinterpret_cast<uintptr_t>(p.Block);
    const auto data = reinterpret_cast<uintptr_t>(p.Data);
    EXPECT_EQ(data % 64, 0u);
    // At least 16 floats (64 bytes) lie between the start of the block and the first pixel.
    // CheckedWritesChangeOnlyTheirPixel writes and reads that stretch, so it depends on this.
    EXPECT_GE(data - block, 16 * sizeof(float));
    const int64_t tail = static_cast<int64_t>(p.Width) + p.Height + TBWImage::kTailFloats;
    // Capacity counts floats from Block, not from Data, so the front guard uses up part of it.
    const float* blockEnd = static_cast<const float*>(p.Block) + p.Capacity();
    EXPECT_LE(p.Data + p.Count + tail, blockEnd) << p.Width << " x " << p.Height;
    EXPECT_EQ(p.Data[p.Count], 1.0f);
    // Mismatches are counted and reported once, because a check for each float could print more
    // than a thousand failures for one broken plane.
    int64_t notOne = 0;
    for (int64_t i = 0; i < tail; ++i)
        notOne += p.Data[p.Count + i] != 1.0f;
    EXPECT_EQ(notOne, 0) << p.Width << " x " << p.Height;
}

// The constructor already allocates, so the storage contract has to hold before SetSize is ever
// called.
TEST(TBWImage, NewPlaneIs16By16WithItsDefaults)
{
    TBWImage p;
    EXPECT_EQ(p.Width, 16);
    EXPECT_EQ(p.Height, 16);
    EXPECT_EQ(p.Count, 256);
    EXPECT_EQ(p.Kind, 0);
    EXPECT_TRUE(p.EdgeExtend);
    EXPECT_FALSE(p.SymmetricNoise);
    EXPECT_EQ(p.OutValue, 0.0f);
    EXPECT_EQ(p.Mask, nullptr);
    EXPECT_EQ(p.BandMargin, 0);
    ExpectStorageContract(p);
}

TEST(TBWImage, SerialsCountUpFromOneAndStayUniqueAcrossThreads)
{
    TBWImage a;
    TBWImage b;
    // The exact number is not checked, because planes built earlier in the same process have
    // already taken serials.
    EXPECT_GE(a.Serial, 1);
    EXPECT_GT(b.Serial, a.Serial);

    constexpr int kThreads = 8;
    constexpr int kPerThread = 2000;
    // The outer vector has its final size before the threads start, and each thread appends to its
    // own inner list. Nothing is shared except the serial counter under test, so no lock is
    // needed.
    std::vector<std::vector<int32_t>> serials(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&serials, t] {
            // Each temporary is destroyed right after its serial is read, so a serial given back
            // for reuse would show up as a duplicate.
            for (int i = 0; i < kPerThread; ++i)
                serials[t].push_back(TBWImage().Serial);
        });
    }
    for (std::thread& t : threads)
        t.join();
    std::set<int32_t> all;
    for (const auto& list : serials) {
        // is_sorted also accepts equal neighbours. Repeats are caught by the size of the set
        // below, which must reach 8 * 2000 = 16,000.
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
        all.insert(list.begin(), list.end());
    }
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kPerThread));
    // Both a and b were built before the threads started, so even the smallest serial from a
    // thread must be above b's.
    EXPECT_GT(*all.begin(), b.Serial);
}

TEST(TBWImage, StorageContractHoldsForEveryShape)
{
    // The one-pixel-wide shapes matter because their side sum exceeds their pixel count: 1000 x 1
    // has 1000 pixels but a side sum of 1001.
    const int32_t sizes[][2] = {{1, 1}, {2, 1}, {1, 2}, {7, 3}, {16, 16}, {1000, 1}, {1, 1000}, {333, 257}};
    for (const auto& size : sizes) {
        TBWImage p;
        p.SetSize(size[0], size[1]);
        EXPECT_EQ(p.Width, size[0]);
        EXPECT_EQ(p.Height, size[1]);
        EXPECT_EQ(p.Count, size[0] * size[1]);
        ExpectStorageContract(p);
    }
}

TEST(TBWImage, SidesBelowOneBecomeOne)
{
    TBWImage p;
    p.SetSize(0, -5);
    EXPECT_EQ(p.Width, 1);
    EXPECT_EQ(p.Height, 1);
    EXPECT_EQ(p.Count, 1);
    ExpectStorageContract(p);
}

TEST(TBWImage, SameSizeKeepsPixelsAndBlock)
{
    TBWImage p;
    p.SetSize(20, 10);
    FillPattern(p);
    const void* block = p.Block;
    p.SetSize(20, 10);
    EXPECT_EQ(p.Block, block);
    // The pattern gives 19 + 100 * 9 = 919 for the last pixel, so the call with an unchanged size
    // neither cleared nor refilled the plane.
    EXPECT_EQ(p.GetPixel(19, 9), 919.0f);
}

// Kept: the same block and capacity, the old values under the new layout.
// Replaced: a block sized for the new plane.
TEST(TBWImage, BlockIsReplacedOnlyOutsideTheShrinkWindowOrWhenTooSmall)
{
    struct Case
    {
        int32_t w0, h0, w1, h1;
        bool kept;
    };
    // A block is kept when the new plane has at most 50,000 fewer pixels, no more pixels than
    // before, and fits with its tail. In the 34 x 29000 case the count drops by only 14,000, but
    // pixels plus sides come to 986,000 + 29,034 = 1,015,034, against 1,002,000 for 1000 x 1000,
    // so the old block is too small.
    const Case cases[] = {
        {100, 100, 100, 101, false},   // more pixels
        {1000, 1000, 1000, 960, true}, // 40,000 fewer
        {1000, 1000, 1000, 950, true}, // exactly 50,000 fewer
        {1000, 1000, 1000, 949, false},
        {1000, 1000, 1000, 940, false}, // 60,000 fewer
        {1000, 1000, 960, 1000, true},
        {1000, 1000, 34, 29000, false}, // 14,000 fewer, but a tail longer than the block has room for
        {1000, 1000, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w0) + " x " + std::to_string(c.h0) + " -> " + std::to_string(c.w1) +
                     " x " + std::to_string(c.h1));
        TBWImage p;
        p.SetSize(c.w0, c.h0);
        // Growing from the default 16 x 16 always replaces the block, so the capacity is exact
        // here and gives a known starting point.
        ASSERT_EQ(p.Capacity(), RequiredFloats(c.w0, c.h0));
        // Values follow the linear index, not x and y, to show that a kept block is not
        // rearranged. After 1000 x 1000 becomes 960 x 1000, pixel (0, 1) holds 960, which used to
        // be the pixel at (960, 0). Floats hold whole numbers of this size exactly.
        for (int32_t i = 0; i < p.Count; ++i)
            p.Data[i] = static_cast<float>(i);
        // Overwrites the start of the tail with a value other than 1.0, so the contract check at
        // the end of the loop proves that SetSize writes the ones again.
        p.FillGuardWithLast();
        const void* block = p.Block;
        p.SetSize(c.w1, c.h1);
        ASSERT_EQ(p.Count, c.w1 * c.h1);
        if (c.kept) {
            EXPECT_EQ(p.Block, block);
            EXPECT_EQ(p.Capacity(), RequiredFloats(c.w0, c.h0));
            EXPECT_EQ(p.Data[p.Count - 1], static_cast<float>(p.Count - 1));
        } else {
            // The block address is not compared here, because an allocator may hand the freed
            // address out again. The capacity tells the two cases apart.
            EXPECT_EQ(p.Capacity(), RequiredFloats(c.w1, c.h1));
        }
        ExpectStorageContract(p);
    }
}

// 1000 x 990 would still fit the block made for 1000 x 1000, but it has more pixels than the
// current 1000 x 960. The comparison is with the current plane, not with the largest one the block
// has held.
TEST(TBWImage, AGrowingPlaneAfterAKeptShrinkGetsANewBlock)
{
    TBWImage p;
    p.SetSize(1000, 1000);
    p.SetSize(1000, 960);
    p.SetSize(1000, 990);
    EXPECT_EQ(p.Capacity(), RequiredFloats(1000, 990));
    ExpectStorageContract(p);
}

TEST(TBWImage, FreeDataLeavesAnEmptyPlaneThatCanBeSizedAgain)
{
    TBWImage p;
    p.FreeData();
    EXPECT_FALSE(p.IsAllocated());
    EXPECT_EQ(p.Data, nullptr);
    EXPECT_EQ(p.Width, 0);
    EXPECT_EQ(p.Height, 0);
    EXPECT_EQ(p.Count, 0);
    p.SetSize(3, 2);
    EXPECT_EQ(p.Count, 6);
    ExpectStorageContract(p);
}

// A plane whose pixel count does not fit its Count field has no storage; the
// size is computed without overflowing.
TEST(TBWImage, SizesBeyondTheCountRangeLeaveAnEmptyPlane)
{
    const int32_t big = std::numeric_limits<int32_t>::max();
    // 46341 * 46341 is 2,147,488,281, just above the largest int32_t, 2,147,483,647. The product
    // of big and 2 would wrap to -2 in 32 bits, which could be mistaken for a tiny plane.
    const int32_t sizes[][2] = {{46341, 46341}, {big, big}, {big, 2}, {2, big}};
    for (const auto& size : sizes) {
        // A new plane owns a 16 x 16 block, so the checks below also show that a refused size
        // drops the old storage instead of keeping it.
        TBWImage p;
        p.SetSize(size[0], size[1]);
        EXPECT_FALSE(p.IsAllocated());
        EXPECT_EQ(p.Data, nullptr);
        EXPECT_EQ(p.Width, 0);
        EXPECT_EQ(p.Height, 0);
        EXPECT_EQ(p.Count, 0);
        EXPECT_EQ(p.Capacity(), 0);
    }
}

TEST(TBWImage, AnEmptyPlaneIsSafeToUse)
{
    TBWImage empty;
    empty.FreeData();
    empty.OutValue = -3.0f;
    // With no pixels each coordinate is outside, and there is no edge pixel to clamp or mirror to,
    // so the three readers all fall back to OutValue.
    EXPECT_EQ(empty.GetPixel(0, 0), -3.0f);
    EXPECT_EQ(empty.GetPixelClamped(0, 0), -3.0f);
    EXPECT_EQ(empty.GetPixelMirrored(-1, 1), -3.0f);
    empty.SetPixel(0, 0, 1.0f);
    empty.SetPixelMax(0, 0, 1.0f);
    empty.AddToPixel(0, 0, 1.0f);
    empty.FillGuard();
    empty.FillGuardWithLast();
    empty.CropMargins(1, 1, 1, 1);
    EXPECT_EQ(empty.Count, 0);

    TBWImage target;
    FillPattern(target);
    const std::vector<float> before = Pixels(target);
    // CopyDataTo demands equal sizes, and 0 x 0 differs from 16 x 16 in both directions, so
    // neither plane changes.
    empty.CopyDataTo(target);
    target.CopyDataTo(empty);
    EXPECT_EQ(Pixels(target), before);
    EXPECT_FALSE(empty.IsAllocated());

    // CopyRegionTo treats an empty source as one where each position is outside. The target is
    // therefore filled with the source's OutValue, unlike with CopyDataTo, which leaves it alone.
    empty.CopyRegionTo(target, 0, 0);
    EXPECT_EQ(Pixels(target), std::vector<float>(256, -3.0f));

    // Cloning an empty plane gives an object without storage, not a null pointer, so the two must
    // be told apart with IsAllocated.
    const std::unique_ptr<TBWImage> clone = empty.Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->IsAllocated());
    EXPECT_EQ(clone->Count, 0);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Runs in a child process: limits the address space to what the program uses
// plus 256 MB, asks for a 3.6 GB plane, and exits with 0 when that left an
// empty plane which can be sized again afterwards.
[[noreturn]] void SizeBeyondTheAddressLimit()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    rlim_t used = 0;
    while (std::getline(status, line)) {
        // VmSize is given in kilobytes, hence the factor 1024. The offset 7 skips the label, and
        // strtoull skips the blanks after it.
        if (line.rfind("VmSize:", 0) == 0) used = std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
    }
    const rlim_t limit = used + (rlim_t{256} << 20);
    // The hard limit is lowered along with the soft one, and an ordinary process cannot raise it
    // again. That is why this must not run in the main test process.
    const rlimit lim{limit, limit};
    setrlimit(RLIMIT_AS, &lim);
    TBWImage p;
    // 30000 x 30000 is 900,000,000 pixels, which fits the Count field. The range check therefore
    // lets it through, and the refusal has to come from the allocation itself.
    p.SetSize(30000, 30000);
    const bool empty = !p.IsAllocated() && p.Width == 0 && p.Height == 0 && p.Data == nullptr;
    p.SetSize(100, 100);
    // The exit code is the only result the parent looks at, so both conditions are folded into it.
    std::exit(empty && p.IsAllocated() ? 0 : 1);
}
#endif

// A request the system refuses leaves an empty plane instead of ending the
// program. Sanitizer allocators treat a refused request as fatal by design.
TEST(TBWImage, RefusedAllocationLeavesAnEmptyPlane)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizer allocators end the process on a refused request";
#else
    // In this style the child starts the test program afresh instead of continuing from a bare
    // fork, so its memory use does not include what earlier tests left behind.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(SizeBeyondTheAddressLimit(), ::testing::ExitedWithCode(0), "");
#endif
}

TEST(TBWImage, GeometryHelpers)
{
    struct Case
    {
        int32_t w, h;
        int32_t meanSide, diagonal, minSide;
        double centerX, centerY;
        bool large;
    };
    // Mean side is halved with truncation (320 and 239 give 279), while the diagonal is rounded to
    // nearest (7 x 7 gives 9.899, so 10). Centres are (side - 1) / 2. The last column needs both
    // enough pixels and a long enough short side: 320 x 240 = 76,800 passes and 320 x 239 = 76,480
    // does not, while 20 x 4000 has 80,000 pixels and still fails where 21 x 3658 passes.
    const Case cases[] = {
        {1, 1, 1, 1, 1, 0.0, 0.0, false},
        {3, 4, 3, 5, 3, 1.0, 1.5, false},
        {7, 7, 7, 10, 7, 3.0, 3.0, false},
        {100, 1, 50, 100, 1, 49.5, 0.0, false},
        {320, 240, 280, 400, 240, 159.5, 119.5, true},
        {320, 239, 279, 399, 239, 159.5, 119.0, false},
        {21, 3658, 1839, 3658, 21, 10.0, 1828.5, true},
        {20, 4000, 2010, 4000, 20, 9.5, 1999.5, false},
        {4000, 20, 2010, 4000, 20, 1999.5, 9.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        TBWImage p;
        p.SetSize(c.w, c.h);
        EXPECT_EQ(p.MeanSide(), c.meanSide);
        EXPECT_EQ(p.Diagonal(), c.diagonal);
        EXPECT_EQ(p.MinSide(), c.minSide);
        EXPECT_EQ(p.CenterX(), c.centerX);
        EXPECT_EQ(p.CenterY(), c.centerY);
        EXPECT_EQ(p.IsLargeForThreads(), c.large);
    }
}

TEST(TBWImage, ClampToMarginAndInsideMargin)
{
    TBWImage p;
    p.SetSize(10, 6);
    struct Case
    {
        int32_t x, y, mx, my;
        int32_t cx, cy;
        bool inside;
    };
    // A margin widens the accepted range on both sides. For width 10 and margin 2, x may run from
    // -2 to 11, and for height 6, y from -2 to 7, so (-3, 8) clamps to (-2, 7) and not to a real
    // pixel.
    const Case cases[] = {
        {5, 3, 0, 0, 5, 3, true},     {-1, 3, 0, 0, 0, 3, false},  {10, 3, 0, 0, 9, 3, false},
        {-2, -2, 2, 2, -2, -2, true}, {-3, 8, 2, 2, -2, 7, false}, {11, 7, 2, 2, 11, 7, true},
        {12, 8, 2, 2, 11, 7, false},  {9, 5, 0, 0, 9, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        EXPECT_EQ(p.InsideMargin(c.x, c.y, c.mx, c.my), c.inside);
        // ClampToMargin changes its arguments in place, so it gets copies of the table values.
        int32_t x = c.x;
        int32_t y = c.y;
        p.ClampToMargin(x, y, c.mx, c.my);
        EXPECT_EQ(x, c.cx);
        EXPECT_EQ(y, c.cy);
    }
}

TEST(TBWImage, ChannelIndexByKind)
{
    // Row k holds the start index and step count expected for Kind k. Kinds 1 to 3 differ only in
    // the start index, and Kind 4 gives the same pair as Kind 0.
    const int32_t expected[][2] = {{0, 1}, {0, 3}, {1, 3}, {2, 3}, {0, 1}};
    TBWImage p;
    for (uint8_t kind = 0; kind < 5; ++kind) {
        p.Kind = kind;
        // The cast to int makes the message show a number, since a uint8_t would be printed as a
        // character.
        EXPECT_EQ(p.ChannelIndex().Index, expected[kind][0]) << int(kind);
        EXPECT_EQ(p.ChannelIndex().Count, expected[kind][1]) << int(kind);
    }
}

TEST(TBWImage, PixelsLieRowAfterRow)
{
    TBWImage p;
    p.SetSize(7, 5);
    FillPattern(p);
    // Rows follow each other without padding, so one row down is exactly Width floats further.
    EXPECT_EQ(p.PixelPtr(3, 2), p.Data + 3 + 2 * 7);
    EXPECT_EQ(p.Data[3 + 2 * 7], 203.0f);
    EXPECT_EQ(p.GetPixelFast(6, 4), 406.0f);
}

TEST(TBWImage, CheckedReadsGiveOutValueOutsideAndClampedReadsTheEdge)
{
    TBWImage p;
    p.SetSize(5, 4);
    FillPattern(p);
    p.OutValue = -9.0f;
    struct Case
    {
        int32_t x, y;
        float plain, clamped;
    };
    // Clamping works on each axis alone: (-50, 99) becomes (0, 3), which holds 300. The smallest
    // int32_t is included because negating or offsetting it in 32 bits would overflow.
    const Case cases[] = {
        {0, 0, 0.0f, 0.0f},
        {4, 3, 304.0f, 304.0f},
        {-1, 0, -9.0f, 0.0f},
        {5, 0, -9.0f, 4.0f},
        {0, -1, -9.0f, 0.0f},
        {0, 4, -9.0f, 300.0f},
        {-50, 99, -9.0f, 300.0f},
        {2, 1, 102.0f, 102.0f},
        {std::numeric_limits<int32_t>::min(), 1, -9.0f, 100.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(p.GetPixel(c.x, c.y), c.plain) << c.x << ", " << c.y;
        EXPECT_EQ(p.GetPixelClamped(c.x, c.y), c.clamped) << c.x << ", " << c.y;
    }
}

TEST(TBWImage, MirroredReadsReflectAboutTheEdgePixel)
{
    struct Case
    {
        int32_t w, h, x, y;
        int32_t ex, ey; // the pixel read
    };
    // The edge pixel is not repeated: for width 5, -1 reads 1 and 5 reads 3. A negative index is
    // reflected at the low edge first, the result is then reflected at the high edge if still too
    // large, and the rest is clamped. So -5 becomes 5 and then 8 - 5 = 3, while 9 becomes -1 and
    // clamps to 0.
    const Case cases[] = {
        {5, 4, -1, 0, 1, 0},
        {5, 4, 5, 0, 3, 0},
        {5, 4, 6, 0, 2, 0},
        {5, 4, -4, 0, 4, 0},
        {5, 4, -5, 0, 3, 0},
        {5, 4, 9, 0, 0, 0},
        {5, 4, 20, 0, 0, 0},
        {5, 4, 2, -1, 2, 1},
        {5, 4, 2, 4, 2, 2},
        {5, 4, -2, 5, 2, 1},
        {1, 3, -1, 0, 0, 0},
        {1, 3, 1, 0, 0, 0},
        {1, 3, 5, 1, 0, 1},
        {2, 1, 2, 0, 0, 0},
        {2, 1, -1, -1, 1, 0},
        {2, 1, 3, 1, 0, 0},
        {5, 4, std::numeric_limits<int32_t>::min(), 0, 0, 0},
    };
    for (const Case& c : cases) {
        TBWImage p;
        p.SetSize(c.w, c.h);
        FillPattern(p);
        p.OutValue = -9.0f;
        EXPECT_EQ(p.GetPixelMirrored(c.x, c.y), static_cast<float>(c.ex + 100 * c.ey))
            << c.w << " x " << c.h << " at " << c.x << ", " << c.y;
    }
}

TEST(TBWImage, MirrorIndexReflectsThenClamps)
{
    // Unlike GetPixelMirrored, MirrorIndex reflects once and then clamps. For size 5, -7 becomes 7
    // and clamps to 4, where a second reflection would give 1. The smallest int32_t likewise ends
    // at 4 here but at 0 in GetPixelMirrored, so the two cannot be swapped for far-off indices.
    const int32_t cases[][3] = {
        {2, 5, 2},
        {-1, 5, 1},
        {5, 5, 3},
        {-4, 5, 4},
        {-7, 5, 4},
        {9, 5, 0},
        {12, 5, 0},
        {0, 1, 0},
        {1, 1, 0},
        {-1, 1, 0},
        {-2, 2, 1},
        {2, 2, 0},
        {std::numeric_limits<int32_t>::min(), 5, 4},
        {std::numeric_limits<int32_t>::max(), 5, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MirrorIndex(c[0], c[1]), c[2]) << c[0] << ", " << c[1];
}

TEST(TBWImage, CheckedWritesChangeOnlyTheirPixel)
{
    TBWImage p;
    p.SetSize(4, 3);
    // Several of these would land on real memory if only the linear index were checked. In a plane
    // 4 wide, (4, 0) is the address of pixel (0, 1), (-1, 1) is that of (3, 0), and (4, 2) is the
    // first float of the tail.
    const int32_t outside[][2] = {{-1, 0}, {4, 0}, {0, -1}, {0, 3}, {4, 2}, {-1, 1}};
    for (const auto& at : outside) {
        FillPattern(p);
        // The front guard gets a known value first. A NaN left there would compare unequal to
        // itself and fail the test without any write having happened.
        std::fill(p.Data - 16, p.Data, 5.5f);
        const std::vector<float> before(p.Data - 16, p.Data + p.Count + p.Width + p.Height + 1088);
        p.SetPixel(at[0], at[1], 77.0f);
        // The value is above any in the pattern, so a missing bounds check would really change
        // memory instead of keeping the larger old value.
        p.SetPixelMax(at[0], at[1], 1e9f);
        p.AddToPixel(at[0], at[1], 5.0f);
        const std::vector<float> after(p.Data - 16, p.Data + p.Count + p.Width + p.Height + 1088);
        EXPECT_EQ(after, before) << at[0] << ", " << at[1];
    }

    FillPattern(p);
    p.SetPixel(1, 2, 77.0f);
    EXPECT_EQ(p.GetPixel(1, 2), 77.0f);
    p.SetPixelMax(1, 2, 50.0f);
    EXPECT_EQ(p.GetPixel(1, 2), 77.0f);
    p.SetPixelMax(1, 2, 80.0f);
    EXPECT_EQ(p.GetPixel(1, 2), 80.0f);
    p.AddToPixel(1, 2, -1.5f);
    EXPECT_EQ(p.GetPixel(1, 2), 78.5f);
    // Puts back the pattern value, 1 + 100 * 2, so the whole plane can be compared with the
    // untouched pattern below.
    p.SetPixel(1, 2, 201.0f);
    std::vector<float> expected(12);
    for (int32_t i = 0; i < 12; ++i)
        expected[i] = static_cast<float>(i % 4 + 100 * (i / 4));
    EXPECT_EQ(Pixels(p), expected);
}

TEST(TBWImage, CopyPixelFromNeedsTheSameSizeAndAnInsidePixel)
{
    TBWImage source;
    source.SetSize(4, 3);
    FillPattern(source);
    TBWImage target;
    target.SetSize(4, 3);
    std::fill(target.Data, target.Data + target.Count, -1.0f);

    target.CopyPixelFrom(source, 2, 1);
    target.CopyPixelFrom(source, 4, 1);
    target.CopyPixelFrom(source, -1, 0);
    std::vector<float> expected(12, -1.0f);
    // Pixel (2, 1) of a plane 4 wide has linear index 2 + 4 = 6. The two calls with x = 4 and x =
    // -1 must have left no trace.
    expected[2 + 4] = 102.0f;
    EXPECT_EQ(Pixels(target), expected);

    TBWImage other;
    // 3 x 4 has the same 12 pixels as 4 x 3, so comparing Count alone would wrongly let this copy
    // through.
    other.SetSize(3, 4);
    FillPattern(other);
    target.CopyPixelFrom(other, 0, 0);
    EXPECT_EQ(Pixels(target), expected);
}

TEST(TBWImage, CopyDataToCopiesPixelsAndNoiseFlagOnlyBetweenEqualSizes)
{
    TBWImage source;
    source.SetSize(9, 7);
    FillPattern(source);
    source.SymmetricNoise = true;

    TBWImage same;
    same.SetSize(9, 7);
    source.CopyDataTo(same);
    EXPECT_EQ(Pixels(same), Pixels(source));
    EXPECT_TRUE(same.SymmetricNoise);

    TBWImage other;
    // 7 x 9 also has 63 pixels. Both sides must match, and on a mismatch the noise flag stays as
    // it was, too.
    other.SetSize(7, 9);
    std::fill(other.Data, other.Data + other.Count, 4.0f);
    source.CopyDataTo(other);
    EXPECT_EQ(Pixels(other), std::vector<float>(63, 4.0f));
    EXPECT_FALSE(other.SymmetricNoise);

    // Copying a plane onto itself must leave it unchanged.
    source.CopyDataTo(source);
    EXPECT_EQ(source.GetPixel(8, 6), 608.0f);
}

TEST(TBWImage, AssignToResizesTheTarget)
{
    TBWImage source;
    source.SetSize(9, 7);
    FillPattern(source);
    // The target starts as 16 x 16, so its size differs from the source; CopyDataTo would do
    // nothing here, while AssignTo resizes first.
    TBWImage target;
    source.AssignTo(target);
    EXPECT_EQ(target.Width, 9);
    EXPECT_EQ(target.Height, 7);
    EXPECT_EQ(Pixels(target), Pixels(source));
    ExpectStorageContract(target);
}

TEST(TBWImage, CloneIsAnIndependentPlaneWithTheSamePixels)
{
    TBWImage source;
    source.SetSize(9, 7);
    FillPattern(source);
    source.SymmetricNoise = true;
    const std::unique_ptr<TBWImage> clone = source.Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->Width, 9);
    EXPECT_EQ(clone->Height, 7);
    EXPECT_EQ(Pixels(*clone), Pixels(source));
    EXPECT_TRUE(clone->SymmetricNoise);
    // The clone draws its own serial instead of taking over the source's, so serials remain unique
    // per object.
    EXPECT_GT(clone->Serial, source.Serial);
    // Writing to the clone and reading the source shows that the two do not share a block.
    clone->SetPixel(0, 0, -1.0f);
    EXPECT_EQ(source.GetPixel(0, 0), 0.0f);
}

TEST(TBWImage, CopyRowToCopiesOneRow)
{
    TBWImage source;
    source.SetSize(5, 4);
    FillPattern(source);
    TBWImage target;
    target.SetSize(5, 4);
    std::fill(target.Data, target.Data + target.Count, -1.0f);

    // Rows -1 and 4 lie outside the four rows and are ignored; only row 2 is copied, to linear
    // positions 10 to 14.
    for (int32_t y : {2, -1, 4})
        source.CopyRowTo(target, y);
    std::vector<float> expected(20, -1.0f);
    for (int32_t x = 0; x < 5; ++x)
        expected[x + 10] = static_cast<float>(x + 200);
    EXPECT_EQ(Pixels(target), expected);

    TBWImage other;
    other.SetSize(4, 5);
    std::fill(other.Data, other.Data + other.Count, -1.0f);
    source.CopyRowTo(other, 0);
    EXPECT_EQ(Pixels(other), std::vector<float>(20, -1.0f));
}

TEST(TBWImage, CopyRegionToReadsLikeGetPixel)
{
    TBWImage source;
    source.SetSize(6, 5);
    FillPattern(source);
    source.OutValue = -2.0f;
    // The offset is the source position that lands on target pixel (0, 0). With -2, -2 and a 10 x
    // 9 target, the 6 x 5 source appears whole inside a border two pixels wide that holds
    // OutValue. Other rows miss the source completely or use offsets at the ends of the int32_t
    // range.
    const int32_t cases[][4] = {
        // target size, offset
        {3, 2, 1, 2},
        {6, 5, 0, 0},
        {4, 4, -2, -1},
        {4, 4, 4, 3},
        {10, 9, -2, -2},
        {3, 3, 6, 0},
        {3, 3, -3, 0},
        {3, 3, 0, 5},
        {3, 3, 0, -3},
        {2, 7, 5, -1},
        {3, 3, std::numeric_limits<int32_t>::max(), 0},
        {3, 3, std::numeric_limits<int32_t>::min(), 0},
    };
    for (const auto& c : cases) {
        TBWImage target;
        target.SetSize(c[0], c[1]);
        source.CopyRegionTo(target, c[2], c[3]);
        for (int32_t j = 0; j < target.Height; ++j) {
            for (int32_t i = 0; i < target.Width; ++i) {
                // The sum is taken in 64 bits, because the largest int32_t offset plus i would
                // overflow in 32 and might then seem to be inside.
                const int64_t sx = static_cast<int64_t>(c[2]) + i;
                const int64_t sy = static_cast<int64_t>(c[3]) + j;
                const bool inside = sx >= 0 && sx < 6 && sy >= 0 && sy < 5;
                const float expected = inside ? static_cast<float>(sx + 100 * sy) : -2.0f;
                ASSERT_EQ(target.GetPixel(i, j), expected)
                    << "offset " << c[2] << ", " << c[3] << " at " << i << ", " << j;
            }
        }
        ExpectStorageContract(target);
    }

    const std::vector<float> before = Pixels(source);
    // Source and target are the same plane, so a shifted copy would overwrite pixels still to be
    // read; the call does nothing instead.
    source.CopyRegionTo(source, 1, 1);
    EXPECT_EQ(Pixels(source), before);
}

TEST(TBWImage, CropMarginsMovesRowsInPlace)
{
    TBWImage p;
    p.SetSize(10, 8);
    FillPattern(p);
    p.FillGuardWithLast();
    const void* block = p.Block;
    const int64_t capacity = p.Capacity();
    const int32_t oldCount = p.Count;

    // The margins are low x, high x, low y, high y. 10 - 2 - 1 leaves 7 columns and 8 - 3 - 1
    // leaves 4 rows, and new pixel (0, 0) is the old (2, 3).
    p.CropMargins(2, 1, 3, 1);
    ASSERT_EQ(p.Width, 7);
    ASSERT_EQ(p.Height, 4);
    ASSERT_EQ(p.Count, 28);
    EXPECT_EQ(p.Block, block);
    EXPECT_EQ(p.Capacity(), capacity);
    for (int32_t j = 0; j < 4; ++j) {
        for (int32_t i = 0; i < 7; ++i)
            EXPECT_EQ(p.GetPixel(i, j), static_cast<float>(2 + i + 100 * (3 + j))) << i << ", " << j;
    }
    ExpectStorageContract(p);
    // The 52 floats between the new and the old count held pixels before the crop. They now belong
    // to the tail and must read 1.0.
    for (int32_t i = p.Count; i < oldCount; ++i)
        EXPECT_EQ(p.Data[i], 1.0f) << i;
}

// With one column removed, old and new places of the first row overlap: floats 1 to 999 move to 0
// to 998. The row move must therefore cope with overlapping ranges.
TEST(TBWImage, CropMarginsOfOneColumnOnALargePlane)
{
    TBWImage p;
    p.SetSize(1000, 300);
    FillPattern(p);
    p.CropMargins(1, 0, 0, 0);
    ASSERT_EQ(p.Width, 999);
    int64_t wrong = 0;
    for (int32_t y = 0; y < p.Height; ++y) {
        for (int32_t x = 0; x < p.Width; ++x)
            wrong += p.GetPixel(x, y) != static_cast<float>(x + 1 + 100 * y);
    }
    EXPECT_EQ(wrong, 0);
    ExpectStorageContract(p);
}

TEST(TBWImage, CropMarginsIgnoresMarginsItCannotTake)
{
    // Margins on one axis may take at most half of the side. Of 11 columns 6 are refused, of 9
    // rows 5 are. A negative margin is refused even if the sum is positive, as with -1 and 2, and
    // two margins of the largest int32_t would add up to -2 in 32 bits. One bad axis cancels the
    // whole call.
    const int32_t cases[][4] = {
        {0, 0, 0, 0},  {3, 3, 0, 0},
        {6, 0, 0, 0},  {0, 0, 2, 3},
        {0, 0, 0, 5},  {-1, 2, 0, 0},
        {0, 0, 3, -1}, {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(), 0, 0},
    };
    for (const auto& c : cases) {
        TBWImage p;
        p.SetSize(11, 9);
        FillPattern(p);
        const std::vector<float> before = Pixels(p);
        p.CropMargins(c[0], c[1], c[2], c[3]);
        EXPECT_EQ(p.Width, 11) << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
        EXPECT_EQ(p.Height, 9);
        EXPECT_EQ(Pixels(p), before);
    }

    TBWImage half;
    half.SetSize(11, 9);
    // The largest crop still accepted on each axis: 5 of 11 columns and 4 of 9 rows.
    half.CropMargins(2, 3, 4, 0);
    EXPECT_EQ(half.Width, 6);
    EXPECT_EQ(half.Height, 5);
}

TEST(TBWImage, GuardFillsCoverTheFirst41FloatsAfterTheLastPixel)
{
    TBWImage p;
    p.SetSize(5, 3);
    FillPattern(p);
    p.FillGuard();
    for (int32_t i = 0; i < TBWImage::kGuardFloats; ++i)
        EXPECT_EQ(p.Data[p.Count + i], 0.0f) << i;
    // The float right after the guard must keep its 1.0, which pins the fill length from above.
    EXPECT_EQ(p.Data[p.Count + TBWImage::kGuardFloats], 1.0f);

    p.FillGuardWithLast();
    for (int32_t i = 0; i < TBWImage::kGuardFloats; ++i)
        EXPECT_EQ(p.Data[p.Count + i], 204.0f) << i;
    EXPECT_EQ(p.Data[p.Count + TBWImage::kGuardFloats], 1.0f);
    EXPECT_EQ(p.GetPixel(4, 2), 204.0f);

    // Five fewer pixels keeps the block, so SetSize has to overwrite both the old last row and the
    // 204s left in the guard with 1.0.
    p.SetSize(5, 2);
    ExpectStorageContract(p);
}

} // namespace
} // namespace ov

namespace ov {
namespace {

TEST(TBWImageMasked, MixesByTheMaskWeight)
{
    TBWImage plane;
    plane.SetSize(4, 3);
    TAMask mask;
    mask.SetSize(4, 3);
    plane.Mask = &mask;
    plane.SetPixel(1, 1, 100.0f);
    // The mask has a size but no values yet, which counts as full weight, so the new value
    // replaces the old one.
    plane.SetPixelMasked(1, 1, 200.0f, true); // no selection yet: the whole image counts
    EXPECT_FLOAT_EQ(plane.GetPixel(1, 1), 200.0f);

    mask.Allocate();
    struct Case
    {
        uint16_t weight;
        float expected;
    };
    // The result is old * (1 - w) + new * w with w = weight / 65535. Weight 32768 is slightly over
    // one half, so 100 and 200 mix to about 150.0008.
    for (const Case& c : {Case{0, 100.0f}, Case{65535, 200.0f},
                          Case{32768, 100.0f * (1 - 32768 / 65535.0f) + 200.0f * (32768 / 65535.0f)}}) {
        // The pixel is reset for each case, because the mix starts from what is already stored.
        plane.SetPixel(2, 1, 100.0f);
        mask.SetValue(2, 1, c.weight);
        plane.SetPixelMasked(2, 1, 200.0f, true);
        EXPECT_FLOAT_EQ(plane.GetPixel(2, 1), c.expected) << c.weight;
    }
    plane.SetPixel(3, 2, 5.0f);
    plane.SetPixelMasked(3, 2, 9.0f, false); // weight 0 there, but the mask is not asked
    EXPECT_FLOAT_EQ(plane.GetPixel(3, 2), 9.0f);
    plane.SetPixelMasked(4, 2, 9.0f, true); // outside: nothing, no crash
}

TEST(TBWImage, SameContentComparesSizeAndBits)
{
    TBWImage a;
    TBWImage b;
    FillPattern(a);
    FillPattern(b);
    EXPECT_TRUE(a.SameContent(b));
    EXPECT_TRUE(a.SameContent(a));
    *b.PixelPtr(15, 15) = -*b.PixelPtr(15, 15);
    EXPECT_FALSE(a.SameContent(b));
    // Equal numbers with other bits.
    *a.PixelPtr(0, 0) = 0.0f;
    *b.PixelPtr(0, 0) = -0.0f;
    *b.PixelPtr(15, 15) = *a.PixelPtr(15, 15);
    // The last pixel was made equal again first, so the sign of zero is the only difference left.
    // 0.0f == -0.0f is true, so this fails unless the comparison works on bits.
    EXPECT_FALSE(a.SameContent(b));
    b.SetSize(16, 15);
    EXPECT_FALSE(a.SameContent(b));

    TBWImage empty1;
    TBWImage empty2;
    empty1.FreeData();
    empty2.FreeData();
    EXPECT_TRUE(empty1.SameContent(empty2));
}

TEST(TBWImage, ActiveMaskNeedsReferenceSizeAndValues)
{
    // The three conditions are met one at a time: a mask pointer, equal sizes, then allocated
    // values. Resizing the plane to 16 x 17 afterwards breaks the match, since the mask stays 16 x
    // 16.
    TBWImage p;
    TAMask m;
    EXPECT_FALSE(p.HasActiveMask());
    p.Mask = &m;
    m.SetSize(16, 16);
    EXPECT_FALSE(p.HasActiveMask());
    m.Allocate();
    EXPECT_TRUE(p.HasActiveMask());
    p.SetSize(16, 17);
    EXPECT_FALSE(p.HasActiveMask());
}

// Returning true lets a request through. The 160,000 pixels of a 400 x 400 plane alone exceed the
// limit, while 100 x 100 stays below it.
bool RefuseBigBlocks(int64_t floats)
{
    return floats < 100000;
}

TEST(TBWImage, AllocationGateRefusesRequests)
{
    TBWImage p;
    TBWImage::SetAllocationGate(&RefuseBigBlocks);
    p.SetSize(400, 400);
    const bool refused = !p.IsAllocated() && p.Width == 0 && p.Data == nullptr;
    p.SetSize(100, 100);
    const bool small = p.IsAllocated();
    // The gate is set on the class and so affects all planes. The outcomes are stored first and
    // the gate is removed before they are checked, and the last resize shows that the refused size
    // works again.
    TBWImage::SetAllocationGate(nullptr);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(small);
    p.SetSize(400, 400);
    EXPECT_TRUE(p.IsAllocated());
}

} // namespace
} // namespace ov
