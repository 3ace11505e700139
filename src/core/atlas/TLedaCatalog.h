#pragma once

#include "atlas/DeepSkyLists.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ov {

// One galaxy of "pgc-leda-comp.dat" (three little-endian 32-bit words).
struct TPackedLeda
{
    // Bits 0-20 RA in arcseconds, 21-26 the size code.
    uint32_t Word0;
    // Bits 0-19 Dec + 90 in arcseconds, 20-27 position angle in degrees,
    // 28-29 hidden when not 0.
    uint32_t Word1;
    // Bits 0-21 PGC number, 22-25 axis-ratio code, 26-31 magnitude code m
    // (magnitude m / 5 + 10).
    uint32_t Word2;

    int32_t RA() const { return static_cast<int32_t>(Word0 & 0x1FFFFF); }
    int32_t Dec() const { return static_cast<int32_t>(Word1 & 0xFFFFF); }
    int32_t PA() const { return static_cast<int32_t>((Word1 >> 20) & 0xFF); }
    bool Hidden() const { return ((Word1 >> 28) & 3) != 0; }
    int32_t PGC() const { return static_cast<int32_t>(Word2 & 0x3FFFFF); }
    int32_t MagCode() const { return static_cast<int32_t>(Word2 >> 26); }
    int32_t Major() const { return PackedMajorAxis((Word0 >> 21) & 0x3F); }
    int32_t Minor() const { return PackedMinorAxis((Word2 >> 22) & 0xF, Major()); }
};
static_assert(sizeof(TPackedLeda) == 12);

// The PGC galaxies of the catalogue folder's "pgc-leda-comp.dat", brightest
// first, read once per run.
class TLedaCatalog
{
public:
    // Item numbers of the deep-sky provider run from 1,000,000 to 4,999,999.
    static constexpr int32_t kMaxRecords = 4000000;

    std::vector<TPackedLeda> Records;
    // The one galaxy marked in the atlas, -1 for none.
    int32_t MarkedIndex = -1;
    bool Loaded = false;
    bool Attempted = false;
    // Records of the file whose position lay outside the sky, left out.
    int32_t DroppedRecords = 0;

    // Reads the file on the first call (at most kMaxRecords records); true
    // when it was read whole and is a whole number of records. A file of
    // more than 100,000 galaxies shows the galaxy of record 66,766, which
    // the compilation hides.
    bool Load();
    // The first record of PGC N (1 to 4,000,000) and its position in
    // degrees; -1 when none or not loaded.
    int32_t FindGalaxy(int32_t n, double& ra, double& dec) const;
};

// The process's catalogue, made on first use.
TLedaCatalog& LedaCatalog();
// A fresh catalogue that has not been loaded, for tests.
void ResetLedaCatalog();
// FindGalaxy after loading when needed.
int32_t FindPGC(int32_t n, double& ra, double& dec);

} // namespace ov
