#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// One variable star of "orveticB.dat" (12 bytes).
struct TGCVSItem
{
    // Arcseconds.
    int32_t RA;
    // Dec + 90, arcseconds.
    int32_t Dec;
    // With bit 15 set "V" and the number Code - 32768; otherwise letters:
    // bits 0-4 the first (1 = A to 26 = Z), bits 5-9 the second (0 none).
    uint16_t Code;
    // Magnitude x 10.
    uint8_t Mag;
    // Bits 0-6 the constellation 1 to 88, bit 7 the atlas's mark.
    uint8_t ConstellationMark;

    double RADeg() const { return RA / 3600.0; }
    double DecDeg() const { return Dec / 3600.0 - 90.0; }
    int32_t Constellation() const { return ConstellationMark & 0x7F; }
    bool Marked() const { return (ConstellationMark & 0x80) != 0; }
};
static_assert(sizeof(TGCVSItem) == 12);

inline constexpr uint16_t kGCVSNumberedBit = 0x8000;

// The variable stars of the General Catalogue of Variable Stars in
// "orveticB.dat" beside the program, read once per run.
class TGCVSCatalog
{
public:
    // The file is read only so far: far more than the catalogue's stars.
    static constexpr int32_t kMaxRecords = 1 << 20;

    std::vector<TGCVSItem> Records;
    bool Loaded = false;
    bool Attempted = false;

    int32_t Count() const { return static_cast<int32_t>(Records.size()); }
    // Reads the file on the first call; true when it was read whole.
    bool Load();
};

// The process's catalogue, made on first use.
TGCVSCatalog& GCVSCatalog();
// A fresh catalogue that has not been loaded, for tests.
void ResetGCVSCatalog();

// The code of a designation in upper case: "R" 18, "RR" 18 + 32 x 18,
// "V1500" 32768 + 1500; false for anything else ("rr", "V0", "R2").
bool ParseGCVSDesignation(std::string_view text, int32_t& code);
// "V0335", "RR", "R"; empty for code 0.
std::string GCVSDesignationText(const TGCVSItem& item);
// The star of "RR Lyr", "V1500 Cyg": degrees, magnitude and its record
// (-1 when none).
bool FindVariableStarByName(std::string_view text, double& ra, double& dec, double& mag, int32_t& index);

} // namespace ov
