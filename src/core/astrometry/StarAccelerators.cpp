/*
 * Fills two lookup tables of fixed size, one from image blocks to star numbers and one from pairs
 * of ratios to triangle numbers. An entry goes into the cells under the corners of its tolerance
 * square, so that GetCell can answer from a single cell. Clear must run before a table is filled
 * anew.
 */
#include "astrometry/StarAccelerators.h"

#include "vcl/Rounding.h"

#include <algorithm>
#include <cstring>

namespace ov {

void TStarAccelerator::Clear()
{
    // Zero counts are enough to empty the blocks; AddStar then overwrites the old entries from the
    // start.
    std::memset(BlockCount, 0, sizeof BlockCount);
}

void TStarAccelerator::AddStar(int32_t x, int32_t y, int32_t star, double tolerance)
{
    // Adding 0.49 makes the rounding go up for nearly any fraction: 2.3 becomes 2.79 and then 3,
    // while 2.0 stays 2.
    const int32_t r = std::min(RoundClamped(tolerance + 0.49), kMaxRadius);
    const int32_t corners[4] = {StarBlockIndex(x + r, y + r), StarBlockIndex(x + r, y - r),
                                StarBlockIndex(x - r, y + r), StarBlockIndex(x - r, y - r)};
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t block = corners[i];
        // Corners may share a block, which must take the star only once.
        if (std::find(corners, corners + i, block) != corners + i) continue;
        uint8_t& count = BlockCount[block];
        if (count >= kStarsPerBlock) continue;
        BlockStars[block][count++] = static_cast<uint8_t>(star);
    }
}

void TTriangleAccelerator::Clear()
{
    std::memset(CellCount, 0, sizeof CellCount);
    Overflow = false;
}

void TTriangleAccelerator::AddTriangle(int32_t r1, int32_t r2, int32_t triangle)
{
    // Keeps r1 - kReach and r2 - kReach from going negative.
    r1 = std::max(r1, kReach);
    r2 = std::max(r2, kReach);
    const int32_t c1[2] = {CellCoordinate(r1 - kReach), CellCoordinate(r1 + kReach)};
    const int32_t c2[2] = {CellCoordinate(r2 - kReach), CellCoordinate(r2 + kReach)};
    for (int32_t j = 0; j < 2; ++j) {
        // Equal coordinates mean that the whole reach lies in one cell, and going on would enter
        // the triangle there twice.
        if (j == 1 && c2[1] == c2[0]) break;
        for (int32_t i = 0; i < 2; ++i) {
            if (i == 1 && c1[1] == c1[0]) break;
            AddToCell(c1[i] + c2[j] * kSide, triangle);
        }
    }
}

void TTriangleAccelerator::AddToCell(int32_t cell, int32_t triangle)
{
    uint8_t& count = CellCount[cell];
    if (count >= kTrianglesPerCell) {
        Overflow = true;
        return;
    }
    CellTriangles[cell][count++] = static_cast<uint16_t>(triangle);
}

int32_t TTriangleAccelerator::GetCell(int32_t r1, int32_t r2, const uint16_t*& triangles) const
{
    const int32_t cell = CellCoordinate(r1) + CellCoordinate(r2) * kSide;
    triangles = CellTriangles[cell];
    return CellCount[cell];
}

int32_t TTriangleAccelerator::CellCoordinate(int32_t r)
{
    // Ratios are 0..10,000 by construction; the clamp only keeps a stray
    // value inside the table.
    return std::clamp(r / kCellWidth, 0, kSide - 1);
}

} // namespace ov
