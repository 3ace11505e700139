#pragma once

#include <cstdint>
#include <vector>

namespace ov {

// One star of "hipparcos.dat" (three little-endian 32-bit words).
struct TCompHipStar
{
    // Bits 0-23 RA in 1/45000 degree.
    uint32_t Word0;
    // Bits 0-8 colour code c (B-V = c x 0.01 - 1 for 1 to 510), 9-31 Dec +
    // 90 in 1/45000 degree.
    uint32_t Word1;
    // Bits 0-10 magnitude code (magnitude = (code - 150) / 100), 11-27 the
    // Hipparcos number.
    uint32_t Word2;

    int32_t RA() const { return static_cast<int32_t>(Word0 & 0xFFFFFF); }
    int32_t Dec() const { return static_cast<int32_t>(Word1 >> 9); }
    int32_t ColourCode() const { return static_cast<int32_t>(Word1 & 0x1FF); }
    int32_t MagCode() const { return static_cast<int32_t>(Word2 & 0x7FF); }
    int32_t Number() const { return static_cast<int32_t>((Word2 >> 11) & 0x1FFFF); }
    double RADeg() const { return RA() / 45000.0; }
    double DecDeg() const { return Dec() / 45000.0 - 90.0; }
    double Mag() const { return (MagCode() - 150) / 100.0; }
};
static_assert(sizeof(TCompHipStar) == 12);

// The Hipparcos stars of the catalogue folder's "hipparcos.dat", brightest
// first, read once per run.
class THipCatalog
{
public:
    static constexpr int32_t kMaxNumber = 133333;

    std::vector<TCompHipStar> Records;
    bool Attempted = false;
    // Records of the file whose position lay outside the sky, left out.
    int32_t DroppedRecords = 0;

    int32_t Count() const { return static_cast<int32_t>(Records.size()); }
    // Reads the file on the first call (at most as many stars as there are
    // numbers); later calls answer whether it holds stars. A file that could
    // not be read whole, or is no whole number of records, holds none.
    bool Load();
    // The first star of Hipparcos number N (1 to 133,333): degrees and
    // magnitude.
    bool FindStar(int32_t n, double& ra, double& dec, double& mag);
};

// The process's catalogue, made on first use.
THipCatalog& HipCatalog();
// A fresh catalogue that has not been loaded, for tests.
void ResetHipCatalog();

} // namespace ov
