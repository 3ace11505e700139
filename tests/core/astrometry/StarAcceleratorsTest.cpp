/*
 * Tests two lookup tables that narrow a search to a few candidates: stars by pixel position and
 * triangles by a pair of ratios. Adding an entry writes its index into every block or cell within
 * its reach, so a lookup needs to read just the one place its own coordinates fall into. Both
 * tables have a fixed number of places per block or cell, and Clear empties them for the next use.
 */
#include "astrometry/StarAccelerators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace ov {
namespace {

// GetBlock returns the count and passes the block number back through its last argument; entries
// beyond that count are not part of the block.
std::vector<int32_t> StarsAt(const TStarAccelerator& acc, int32_t x, int32_t y)
{
    int32_t block;
    const int32_t n = acc.GetBlock(x, y, block);
    return {acc.BlockStars[block], acc.BlockStars[block] + n};
}

std::vector<int32_t> TrianglesAt(const TTriangleAccelerator& acc, int32_t r1, int32_t r2)
{
    const uint16_t* cell;
    const int32_t n = acc.GetCell(r1, r2, cell);
    return {cell, cell + n};
}

// Blocks are 32 pixels wide and 64 to a row, so the index is row * 64 + column, both taken modulo
// 64. For (2088, -1978) that is column 1 and row 2, block 129, the same as for (40, 70).
TEST(TStarAccelerator, BlockNumbersWrapEvery2048Pixels)
{
    EXPECT_EQ(TStarAccelerator::StarBlockIndex(0, 0), 0);
    EXPECT_EQ(TStarAccelerator::StarBlockIndex(31, 31), 0);
    EXPECT_EQ(TStarAccelerator::StarBlockIndex(32, 0), 1);
    EXPECT_EQ(TStarAccelerator::StarBlockIndex(0, 32), 64);
    EXPECT_EQ(TStarAccelerator::StarBlockIndex(2047, 2047), 4095);
    EXPECT_EQ(TStarAccelerator::StarBlockIndex(2048 + 40, -2048 + 70),
              TStarAccelerator::StarBlockIndex(40, 70));
    // Negative coordinates: two's complement, so -1 lies in the last block.
    EXPECT_EQ(TStarAccelerator::StarBlockIndex(-1, -1), 4095);
    // -5 falls into column -1, which wraps to 63, while y = 3 stays in row 0.
    EXPECT_EQ(TStarAccelerator::StarBlockIndex(-5, 3), 63);
}

TEST(TStarAccelerator, StarAtTheOriginIsFoundFromBothSides)
{
    auto acc = std::make_unique<TStarAccelerator>();
    acc->AddStar(0, 0, 7, 5.0);
    EXPECT_EQ(StarsAt(*acc, -5, -5), std::vector<int32_t>{7});
    EXPECT_EQ(StarsAt(*acc, 5, 5), std::vector<int32_t>{7});
    EXPECT_EQ(StarsAt(*acc, -5, 5), std::vector<int32_t>{7});
    // Four blocks, each holding the star once.
    int32_t entries = 0;
    // Counts over the whole table, so a copy in a block that no lookup above touches would be
    // noticed too.
    for (int32_t b = 0; b < TStarAccelerator::kBlocks; ++b)
        entries += acc->BlockCount[b];
    EXPECT_EQ(entries, 4);
    EXPECT_TRUE(StarsAt(*acc, 40, 40).empty());
}

// The radius is the tolerance rounded up to whole pixels and held at 15: 2.1 gives 3, and 40 gives
// 15. A reach of 15 to each side spans 31 pixels, so a star never touches more than two 32-pixel
// blocks in one direction.
struct TRadiusCase
{
    double Tolerance;
    int32_t Radius;
};

class AcceleratorRadius : public ::testing::TestWithParam<TRadiusCase>
{
};

TEST_P(AcceleratorRadius, ReachesExactlyItsRadius)
{
    // Block column 3 starts at x = 96: a star R pixels right of that edge
    // stays out of column 2, one pixel nearer it enters it.
    const TRadiusCase c = GetParam();
    auto acc = std::make_unique<TStarAccelerator>();
    acc->AddStar(96 + c.Radius, 100, 1, c.Tolerance);
    EXPECT_TRUE(StarsAt(*acc, 95, 100).empty());
    // At y = 200 this star lies in other block rows than the first, so the lookup below cannot
    // pick up that one.
    acc->AddStar(96 + c.Radius - 1, 200, 2, c.Tolerance);
    EXPECT_EQ(StarsAt(*acc, 95, 200), std::vector<int32_t>{2});
}

INSTANTIATE_TEST_SUITE_P(Tolerances, AcceleratorRadius,
                         ::testing::Values(TRadiusCase{0.0, 0}, TRadiusCase{1.0, 1}, TRadiusCase{2.0, 2},
                                           TRadiusCase{2.1, 3}, TRadiusCase{14.4, 15}, TRadiusCase{15.0, 15},
                                           TRadiusCase{40.0, 15}));

// All five stars fall into block 0. The first four keep their places in the order they were added,
// and the fifth is dropped without displacing one.
TEST(TStarAccelerator, FifthStarOfABlockIsNotRecorded)
{
    auto acc = std::make_unique<TStarAccelerator>();
    for (int32_t i = 0; i < 5; ++i)
        acc->AddStar(10 + i, 10, i, 1.0);
    EXPECT_EQ(StarsAt(*acc, 12, 10), (std::vector<int32_t>{0, 1, 2, 3}));
    acc->Clear();
    EXPECT_TRUE(StarsAt(*acc, 12, 10).empty());
}

// The first ratio selects the column and the second the row. The results fit cells 128 units wide:
// (150, 250) is column 1, row 1, while (300, 200) is column 2 and (100, 100) is row 0, neither of
// which the triangle reaches.
TEST(TTriangleAccelerator, TriangleReachesTheCellsOfNearRatios)
{
    auto acc = std::make_unique<TTriangleAccelerator>();
    acc->AddTriangle(100, 200, 9);
    EXPECT_EQ(TrianglesAt(*acc, 150, 250), std::vector<int32_t>{9});
    EXPECT_EQ(TrianglesAt(*acc, 40, 140), std::vector<int32_t>{9});
    EXPECT_EQ(TrianglesAt(*acc, 100, 300), std::vector<int32_t>{9});
    EXPECT_TRUE(TrianglesAt(*acc, 300, 200).empty());
    EXPECT_TRUE(TrianglesAt(*acc, 100, 100).empty());
    // Columns 0 and 1, rows 1 and 2.
    int32_t entries = 0;
    for (int32_t c = 0; c < TTriangleAccelerator::kSide * TTriangleAccelerator::kSide; ++c)
        entries += acc->CellCount[c];
    EXPECT_EQ(entries, 4);
}

TEST(TTriangleAccelerator, SmallRatiosAreRaisedAndTheLargestFit)
{
    auto acc = std::make_unique<TTriangleAccelerator>();
    // Both ends of the range at once: the reach below a ratio of 0 must not lead to a negative
    // column, and 10000 must still have a row in the table.
    acc->AddTriangle(0, 10000, 1);
    EXPECT_EQ(TrianglesAt(*acc, 0, 10000), std::vector<int32_t>{1});
    EXPECT_EQ(TrianglesAt(*acc, 60, 9940), std::vector<int32_t>{1});
    EXPECT_FALSE(acc->Overflow);
}

TEST(TTriangleAccelerator, ThirtyThirdTriangleOfACellOverflows)
{
    auto acc = std::make_unique<TTriangleAccelerator>();
    // Ratios in the middle of a cell enter it alone.
    for (int32_t i = 0; i < 32; ++i)
        acc->AddTriangle(192, 192, i);
    EXPECT_FALSE(acc->Overflow);
    // The cell already holds 32, so this index is left out and Overflow tells the caller that the
    // list is incomplete. The flag stays set until Clear.
    acc->AddTriangle(192, 192, 32);
    EXPECT_TRUE(acc->Overflow);
    const std::vector<int32_t> found = TrianglesAt(*acc, 192, 192);
    EXPECT_EQ(found.size(), 32u);
    EXPECT_EQ(std::count(found.begin(), found.end(), 32), 0);
    acc->Clear();
    EXPECT_FALSE(acc->Overflow);
    EXPECT_TRUE(TrianglesAt(*acc, 192, 192).empty());
}

} // namespace
} // namespace ov
