#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// "hdraper.dat": a header of 12 bytes (the mark "OVHD", the layout's
// version and the number of records, little-endian 32-bit words), then the
// records; record n - 1 is HD n. A file whose mark, version or size is not
// what the table's writer (scripts/make-catalog-tables) made is refused.
inline constexpr char kHDTableMark[4] = {'O', 'V', 'H', 'D'};
// Version 2: magnitudes stored from -2.0 up, so the brightest stars keep theirs.
inline constexpr uint32_t kHDTableVersion = 2;
inline constexpr int64_t kHDTableHeaderBytes = 12;
// The magnitude of a code is code / 10 - 2: -2.0 to 23.5 in steps of 0.1.
inline constexpr double kHDMagnitudeOffset = 2.0;

// One Henry Draper star of "hdraper.dat".
struct THDCompStar
{
    // Bits 0-23 RA in 1/36000 hour (0.1 second of time), 24-31 (magnitude
    // + 2) x 10.
    uint32_t Word0;
    // Dec + 90 in arcseconds.
    uint32_t Word1;
};
static_assert(sizeof(THDCompStar) == 8);

// The HD stars of a file; numbers without a star are written at RA 0, Dec 0.
class THDStarCatalog
{
public:
    // HD and its extension number their stars up to 359,083.
    static constexpr int32_t kMaxNumber = 359083;

    int32_t Count = 0;
    std::vector<THDCompStar> Records;
    // Records whose position lay outside the sky: read as numbers without a
    // star.
    int32_t DroppedRecords = 0;

    // Reads File when it exists (at most kMaxNumber records); a file that
    // cannot be read whole, or whose header or size is not the writer's,
    // leaves no stars.
    void Load(const std::string& file);
    // HD N (1 to Count): degrees and magnitude; not found at RA 0 and Dec 0.
    bool GetStar(int32_t n, double& ra, double& dec, double& mag) const;
};

// The star of "HD 48915" ("hd" in any case), from the catalogue folder's
// "hdraper.dat", read on first use.
bool FindHDStar(std::string_view text, double& ra, double& dec, double& mag);
// Forgets the catalogue of FindHDStar, for tests.
void ResetHDStarCatalog();

} // namespace ov
