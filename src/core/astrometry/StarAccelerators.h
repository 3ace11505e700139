#pragma once

#include <cstdint>

namespace ov {

// Constant-time lookup of the catalogue stars that may lie within a few
// pixels of a projected position: a grid of 64 x 64 blocks of 32 x 32 pixels
// over positions taken modulo 2048 (the low 11 bits of the integer
// coordinate, so negative coordinates wrap). A star is entered into every
// block its tolerance square touches, so one block read gives every star
// within the tolerance, as long as no block is full. The lookup returns
// candidates only: the caller checks the true distance, which also discards
// the aliases of positions 2048 pixels apart. Fixed tables: nothing is
// allocated while matching.
//
//   acc.Clear();
//   acc.AddStar(Round(x), Round(y), n, tolerance);       // every catalogue star
//   const int32_t count = acc.GetBlock(Round(X), Round(Y), block);
//   for (int32_t i = 0; i < count; ++i) ... acc.BlockStars[block][i] ...
class TStarAccelerator
{
public:
    static constexpr int32_t kBlocks = 4096;
    static constexpr int32_t kStarsPerBlock = 4;
    // The largest radius a star is entered with.
    static constexpr int32_t kMaxRadius = 15;

    uint8_t BlockCount[4100];
    uint8_t BlockStars[4100][kStarsPerBlock];

    TStarAccelerator() { Clear(); }

    void Clear();
    // Enters star number Star (0..255) into each distinct block holding a
    // corner (X +- R, Y +- R), R = min(Round(Tolerance + 0.49), 15); a full
    // block takes no more.
    void AddStar(int32_t x, int32_t y, int32_t star, double tolerance);
    // The number of stars in the block of (X, Y); Block receives its number.
    int32_t GetBlock(int32_t x, int32_t y, int32_t& block) const
    {
        block = StarBlockIndex(x, y);
        return BlockCount[block];
    }
    // ((Y and 2047) div 32) x 64 + (X and 2047) div 32.
    static int32_t StarBlockIndex(int32_t x, int32_t y) { return ((y & 2047) >> 5) * 64 + ((x & 2047) >> 5); }
};

// Candidate triangles of a similar shape: a table of 79 x 79 cells over the
// two side ratios of a triangle (each 0..10,000, in steps of 128). A triangle
// is entered into every cell that a query within 60 of its ratios falls
// into, so one cell read gives every triangle whose ratios differ by at most
// 60 from the query's, unless its cell was full (Overflow). The caller checks
// the true differences.
class TTriangleAccelerator
{
public:
    static constexpr int32_t kSide = 79;
    static constexpr int32_t kCellWidth = 128;
    static constexpr int32_t kReach = 60;
    static constexpr int32_t kTrianglesPerCell = 32;

    uint8_t CellCount[6244];
    uint16_t CellTriangles[6244][kTrianglesPerCell];
    // A triangle was left out because its cell was full.
    bool Overflow = false;

    TTriangleAccelerator() { Clear(); }

    void Clear();
    // R1 and R2 raised to at least 60; the triangle goes into each distinct
    // cell (C1, C2) with C1 of (R1 -+ 60) div 128 and C2 of (R2 -+ 60) div 128.
    void AddTriangle(int32_t r1, int32_t r2, int32_t triangle);
    // Appends the triangle when the cell holds fewer than 32, else sets Overflow.
    void AddToCell(int32_t cell, int32_t triangle);
    // The count and the triangle numbers of the cell of (R1 div 128, R2 div
    // 128); ratios outside 0..10,000 read the nearest cell.
    int32_t GetCell(int32_t r1, int32_t r2, const uint16_t*& triangles) const;

private:
    static int32_t CellCoordinate(int32_t r);
};

} // namespace ov
