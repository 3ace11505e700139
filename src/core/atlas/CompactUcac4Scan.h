#pragma once

#include <cstdint>

namespace ov {

struct TCompactUcac4Item;

// The tests of a compressed UCAC4 cell's scan, each a range of record values
// as its start and its width less one (as TUnitRange holds them): RA in its
// first and second window, the Dec offset, the magnitude.
struct TCompactScanRanges
{
    uint32_t Lo[4];
    uint32_t Span[4];
};

// Scans Records from First on, eight at a time, while at least nine remain
// (each record is read with 2 bytes of the next) and fewer than Room - 8
// item numbers are stored; stores Base + the record's position of each that
// passes every test into Out, in order; advances First past the records
// scanned and answers how many it stored. Only for processors with AVX2.
int32_t GatherCompactUcac4Avx2(const TCompactUcac4Item* records, int32_t count, int32_t& first, int32_t base,
                               const TCompactScanRanges& ranges, int32_t* out, int32_t room);

// Tests the tiled records [First, Last) (their RA offsets, and Dec offsets
// with magnitudes in bits 24-31) eight at a time and sets the bit
// Positions[i] of Marks (bit p % 64 of word p / 64) for each record i that
// passes every test. The arrays are read in whole groups of eight: they must
// hold 8 entries past Last (a tile run's padding). Only for processors with
// AVX2.
void MarkCompactUcac4Avx2(const uint32_t* raOffsets, const uint32_t* decMagnitudes, const int32_t* positions,
                          int32_t first, int32_t last, const TCompactScanRanges& ranges, uint64_t* marks);

} // namespace ov
