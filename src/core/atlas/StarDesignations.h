#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// The Flamsteed and Bayer designations and proper names of "orveticA.dat"
// beside the program: 2,727 records of 32 bytes, brightest first.
inline constexpr int32_t kStarDesignationCount = 2727;

struct TStarDesignation
{
    // 1/36000 degree.
    int32_t RA;
    // Dec + 90, 1/36000 degree.
    int32_t Dec;
    // A length byte and up to 17 characters; length 0 without a name.
    uint8_t Name[18];
    // Magnitude x 100.
    int16_t Mag;
    // The superscript of a Bayer letter, 1 to 7; 0 none.
    uint8_t Superscript;
    uint8_t Unused;
    // Below 200 a Flamsteed number; 200 to 224 Greek letter n - 200; above
    // 224 none.
    uint8_t Designation;
    // 1 to 88.
    uint8_t Constellation;

    double RADeg() const { return RA / 36000.0; }
    double DecDeg() const { return Dec / 36000.0 - 90.0; }
    std::string_view ProperName() const;
};
static_assert(sizeof(TStarDesignation) == 32);

inline constexpr uint8_t kFirstBayerCode = 200;
inline constexpr uint8_t kLastBayerCode = 224;

// Reads the table on the first call. When the file is missing or short the
// table stays unavailable.
void LoadStarDesignations();
// The table was read whole.
bool StarDesignationsAvailable();
// Record Index (0 to 2726), null outside or when the table is unavailable.
const TStarDesignation* StarDesignationRecord(int32_t index);

// The record's proper name when WithName and it has one; else its Flamsteed
// number, or its Greek letter as the small Greek character (Symbol) or by
// name, followed by the superscript as a digit: "61", "Alpha1", "α1".
std::string StarDesignationText(const TStarDesignation& record, bool withName, bool symbol);
// " - " + designation (letters by name) + " " + the constellation's
// abbreviation, and " - " + the proper name when there is one: " - Alpha
// CMA - Sirius". Empty before a load was tried and outside 0 to 2726.
std::string StarDesignationAt(int32_t index);
// The star of "61 Cyg" or "Beta Per": degrees and magnitude. A superscript
// is not compared, so "Alpha Cen" finds the first Alpha of Centaurus and
// "Alpha1 Cen" nothing.
bool FindStarByConstellationDesignation(std::string_view text, double& ra, double& dec, double& mag);

// Forgets the table and its load, for tests.
void ResetStarDesignations();

} // namespace ov
