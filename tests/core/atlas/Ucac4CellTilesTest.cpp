/*
 * Checks two building blocks of the star search against plain loops that do the same work slowly.
 * Ucac4CellTiles sorts a cell's records into tiles by RA and Dec offset, and RecordsOf returns the
 * runs of records that a window may touch. MarkedNumbersBmi turns bit masks into a list of item
 * numbers. Random input from fixed seeds is mixed with hand-picked edge values.
 */
#include "atlas/Ucac4CellTiles.h"
#include "atlas/MarkedNumbers.h"
#include "platform/Processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <random>
#include <string>
#include <vector>

namespace ov {
namespace ucac4_cell_tiles_test {

// Packs a 20-bit RA offset, an 18-bit Dec offset and an 8-bit magnitude into three 16-bit words.
// The first two hold the low halves; the third holds the magnitude in bits 0 to 7, the top of Dec
// from bit 8 and the top of RA from bit 10. For 524288, 131072 and 100 the low halves are 0 and
// the third word is 100 + (2 << 8) + (8 << 10) = 8804.
TCompactUcac4Item Item(uint32_t raOffset, uint32_t decOffset, uint32_t magnitude)
{
    return {static_cast<uint16_t>(raOffset & 0xFFFF), static_cast<uint16_t>(decOffset & 0xFFFF),
            static_cast<uint16_t>(magnitude | (decOffset >> 16) << 8 | (raOffset >> 16) << 10)};
}

// Records over the whole range of the offsets, with those on the edges of
// the tiles and of the offsets' range.
std::vector<TCompactUcac4Item> TileRecords()
{
    // A fixed seed, so that a failure can be repeated.
    std::mt19937 rng(40);
    std::uniform_int_distribution<uint32_t> ra(0, (1u << 20) - 1), dec(0, (1u << 18) - 1), mag(0, 255);
    std::vector<TCompactUcac4Item> records;
    for (int32_t i = 0; i < 20000; ++i)
        records.push_back(Item(ra(rng), dec(rng), mag(rng)));
    // Six RA values by five Dec values add 30 records to the 20000 random ones.
    for (const uint32_t r : {0u, 8191u, 8192u, 8193u, 524288u, (1u << 20) - 1})
        for (const uint32_t d : {0u, 4095u, 4096u, 131072u, (1u << 18) - 1})
            records.push_back(Item(r, d, 100));
    // Mixes the edge records in among the others, so that they do not all sit at the end of the
    // file order.
    std::shuffle(records.begin(), records.end(), rng);
    return records;
}

// The tiles keep every record once, in file order within each tile, with
// the padding past the last; for windows of RA and ranges of Dec from none
// to the whole cell, on and across the tiles' edges, below and beyond the
// offsets, the runs hold every record inside both, and no tile that neither
// reaches.
TEST(Ucac4CellTiles, RunsHoldTheRecordsOfEveryWindowAndOnlyTheTilesItReaches)
{
    const std::vector<TCompactUcac4Item> records = TileRecords();
    TUcac4CellTiles tiles;
    tiles.Build(records);
    const size_t count = records.size();
    ASSERT_EQ(tiles.RAOffsets.size(), count + TUcac4CellTiles::kPadding);
    ASSERT_EQ(tiles.DecMagnitudes.size(), count + TUcac4CellTiles::kPadding);
    ASSERT_EQ(tiles.Positions.size(), count + TUcac4CellTiles::kPadding);
    const auto raOf = [&](size_t k) { return tiles.RAOffsets[k]; };
    // Dec takes the low 18 bits of the word and the magnitude its top byte, so Dec has to be
    // masked out.
    const auto decOf = [&](size_t k) { return tiles.DecMagnitudes[k] & 0x3FFFFu; };
    // Tiles are numbered along RA within a band of Dec, then band by band. The order check below
    // relies on this numbering.
    const auto tileOf = [&](size_t k) {
        return (decOf(k) >> TUcac4CellTiles::kBandShift) * TUcac4CellTiles::kStripCount +
               (raOf(k) >> TUcac4CellTiles::kStripShift);
    };
    // As many positions as records, each in range and none repeated, means that every record is
    // there exactly once.
    std::vector<bool> seen(count, false);
    for (size_t k = 0; k < count; ++k) {
        const auto position = static_cast<size_t>(tiles.Positions[k]);
        ASSERT_LT(position, count);
        EXPECT_FALSE(seen[position]);
        seen[position] = true;
        EXPECT_EQ(raOf(k), records[position].RAOffset());
        EXPECT_EQ(decOf(k), records[position].DecOffset());
        EXPECT_EQ(tiles.DecMagnitudes[k] >> 24, records[position].Magnitude());
        if (k > 0) {
            const uint32_t previous = tileOf(k - 1), tile = tileOf(k);
            EXPECT_LE(previous, tile) << k;
            if (previous == tile) {
                // Positions that rise within a tile are what file order means here; a sort that
                // swapped equal tiles would fail.
                EXPECT_LT(tiles.Positions[k - 1], tiles.Positions[k]) << k;
            }
        }
    }

    const int64_t lastRA = (1 << 20) - 1, lastDec = (1 << 18) - 1;
    const struct
    {
        // Signed 64-bit, so that the ends can lie below zero or beyond the offsets without
        // wrapping.
        int64_t RALo, RAHi, DecLo, DecHi;
    } cases[] = {{0, lastRA, 0, lastDec},
                 {-5000000, 5000000, -5000000, 5000000},
                 {8191, 8192, 4095, 4096},
                 {8192, 8192, 4096, 4096},
                 {0, 0, 0, 0},
                 {lastRA, lastRA + 10, lastDec, lastDec + 10},
                 {-100, -1, 0, lastDec},
                 {lastRA + 1, lastRA + 9000, 0, lastDec},
                 {0, lastRA, -20, -1},
                 {300000, 200000, 0, lastDec},
                 {400000, 480000, 100000, 150000},
                 {-3000, 70000, 250000, 300000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.RALo) + ".." + std::to_string(c.RAHi) + " " + std::to_string(c.DecLo) +
                     ".." + std::to_string(c.DecHi));
        const TUnitRange window(c.RALo, c.RAHi), decRange(c.DecLo, c.DecHi);
        // Room for one run per band. Only the first n entries are read after the call.
        std::array<TUcac4CellTiles::TSpan, TUcac4CellTiles::kBandCount> spans;
        const int32_t n = tiles.RecordsOf(window, decRange, spans);
        std::vector<bool> inRuns(count, false);
        for (int32_t s = 0; s < n; ++s)
            for (int32_t k = spans[static_cast<size_t>(s)].First; k < spans[static_cast<size_t>(s)].Last;
                 ++k) {
                // The tile's offsets reach into the window and the range.
                const auto at = static_cast<size_t>(k);
                // Shifting down and back up clears the low bits and leaves the tile's lower edge:
                // with a shift of 13, 8193 becomes 8192.
                const int64_t raFrom = raOf(at) >> TUcac4CellTiles::kStripShift
                                                       << TUcac4CellTiles::kStripShift;
                const int64_t decFrom = decOf(at) >> TUcac4CellTiles::kBandShift
                                                         << TUcac4CellTiles::kBandShift;
                // The lower edge plus the tile's width is the first offset past the tile, hence
                // the strict comparison with the window's start.
                EXPECT_TRUE(raFrom <= c.RAHi && raFrom + (1 << TUcac4CellTiles::kStripShift) > c.RALo) << k;
                EXPECT_TRUE(decFrom <= c.DecHi && decFrom + (1 << TUcac4CellTiles::kBandShift) > c.DecLo)
                    << k;
                // Runs count in tile order; Positions leads back to the file order in which the
                // records are compared below.
                inRuns[static_cast<size_t>(tiles.Positions[static_cast<size_t>(k)])] = true;
            }
        size_t inside = 0;
        for (size_t i = 0; i < count; ++i) {
            const int64_t r = records[i].RAOffset(), d = records[i].DecOffset();
            // Both ends of a window belong to it. The check goes one way only: a run may hold
            // neighbours from the same tile that lie outside, but no record inside may be missing.
            if (r >= c.RALo && r <= c.RAHi && d >= c.DecLo && d <= c.DecHi) {
                ++inside;
                EXPECT_TRUE(inRuns[i]) << i;
            }
        }
        // No runs exactly when the window misses the offsets altogether or its RA ends are
        // reversed, as in the case from 300000 to 200000.
        EXPECT_EQ(n == 0,
                  c.RAHi < 0 || c.RALo > lastRA || c.DecHi < 0 || c.DecLo > lastDec || c.RAHi < c.RALo);
        if (n == 0) {
            EXPECT_EQ(inside, 0u);
        }
    }
}

// The item numbers of marks read with POPCNT and BMI1 are those of each
// bit, in order, for marks from none to all, one word or many, an odd or an
// even count of them.
TEST(MarkedNumbers, BmiReadingGivesEveryMarkedNumberInOrder)
{
    // The skip returns from the test, so the BMI routine is not run on a processor without these
    // instructions.
    if (!platform::CPUHasBMI()) GTEST_SKIP() << "no POPCNT and BMI1";
    std::mt19937_64 rng(41);
    // Sets each bit with a chance of density in a hundred.
    const auto random = [&](int32_t words, int32_t density) {
        std::vector<uint64_t> marks(static_cast<size_t>(words));
        for (uint64_t& m : marks)
            for (int32_t b = 0; b < 64; ++b)
                if (static_cast<int32_t>(rng() % 100) < density) m |= uint64_t{1} << b;
        return marks;
    };
    // Includes empty and full words, the highest bit alone, and an empty word between marked ones.
    // The last case has 2 + 9 = 11 marks, an odd count.
    std::vector<std::vector<uint64_t>> cases = {{0},
                                                {~uint64_t{0}},
                                                {uint64_t{1} << 63},
                                                {1, 0, uint64_t{1} << 63},
                                                {~uint64_t{0}, 0, ~uint64_t{0}, 0x00FF00FF00FF00FFull},
                                                {0x8000000000000001ull, 0x1FFull}};
    for (const int32_t words : {1, 2, 7, 16})
        for (const int32_t density : {3, 10, 50, 90})
            cases.push_back(random(words, density));
    for (const std::vector<uint64_t>& marks : cases) {
        const auto words = static_cast<int32_t>(marks.size());
        std::vector<int32_t> expected;
        // The slow reference: bit b of word w stands for 1000 + w * 64 + b. For {1, 0, 1 << 63}
        // that gives 1000 and 1000 + 128 + 63 = 1191.
        for (int32_t w = 0; w < words; ++w)
            for (int32_t b = 0; b < 64; ++b)
                if ((marks[static_cast<size_t>(w)] >> b) & 1) expected.push_back(1000 + w * 64 + b);
        // Sized for every bit being set, the most a mask can yield.
        std::vector<int32_t> out(static_cast<size_t>(words) * 64, -1);
        const int32_t n = MarkedNumbersBmi(marks.data(), words, 1000, out.data());
        // Cut to the returned count, so that the comparison checks the count as well as the
        // numbers and their order.
        out.resize(static_cast<size_t>(n));
        EXPECT_EQ(out, expected) << words << " words, first " << marks[0];
    }
}

} // namespace ucac4_cell_tiles_test
} // namespace ov
