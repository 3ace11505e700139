#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// The deep-sky lists besides NGC and IC: UGC galaxies, Abell clusters (ACO),
// Perek-Kohoutek (PK) and Strasbourg-ESO (PN G) planetary nebulae from the
// data blocks of CatalogBitmaps; Sharpless H II regions and Abell planetary
// nebulae compiled in. Each list is read on its first use; a block that is
// not there (or not of its list's exact size) leaves the list without
// records, and every lookup in it answers "not found".

// Item numbers of the deep-sky provider and FindDeepSkyObject: the NGC/IC
// table's records from 0, then each list from its base.
inline constexpr int32_t kDeepItemSharpless = 20000;
inline constexpr int32_t kDeepItemAbellPN = 21000;
inline constexpr int32_t kDeepItemAco = 22000;
inline constexpr int32_t kDeepItemPK = 30000;
inline constexpr int32_t kDeepItemPNG = 40000;
inline constexpr int32_t kDeepItemOpenNGC = 50000;
inline constexpr int32_t kDeepItemUgc = 100000;
inline constexpr int32_t kDeepItemPGC = 1000000;

inline constexpr int32_t kUgcCount = 12921;
inline constexpr int32_t kAcoCount = 4076;
inline constexpr int32_t kPKCount = 1510;
inline constexpr int32_t kPNGCount = 1143;
inline constexpr int32_t kSharplessCount = 313;
inline constexpr int32_t kAbellPNCount = 86;

// Shared by the UGC and PGC records: the outline's axes in 1/4000 degree
// from a size code a and an axis-ratio code r.
inline int32_t PackedMajorAxis(uint32_t a)
{
    return static_cast<int32_t>((a * a + 16) >> 5);
}
inline int32_t PackedMinorAxis(uint32_t r, int32_t major)
{
    return static_cast<int32_t>(((r + 1) * static_cast<uint32_t>(major) + 7) >> 4);
}

// UGC n is record n - 1.
struct TUgcRecord
{
    // Bits 0-18 RA in 1/1200 degree, 19-26 magnitude x 10 (0 none), 27-30
    // the axis-ratio code, 31 the atlas's mark.
    uint32_t Word0;
    // Bits 0-17 Dec + 90 in 1/1200 degree, 18 hidden, 19-25 position angle
    // / 2, 26-31 the size code.
    uint32_t Word1;

    int32_t RA() const { return static_cast<int32_t>(Word0 & 0x7FFFF); }
    int32_t Mag10() const { return static_cast<int32_t>((Word0 >> 19) & 0xFF); }
    bool Marked() const { return (Word0 >> 31) != 0; }
    int32_t Dec() const { return static_cast<int32_t>(Word1 & 0x3FFFF); }
    bool Hidden() const { return ((Word1 >> 18) & 1) != 0; }
    int32_t PA() const { return static_cast<int32_t>((Word1 >> 19) & 0x7F) * 2; }
    int32_t Major() const { return PackedMajorAxis(Word1 >> 26); }
    int32_t Minor() const { return PackedMinorAxis((Word0 >> 27) & 0xF, Major()); }
};
static_assert(sizeof(TUgcRecord) == 8);

// ACO n is record n - 1: RA in 0.025 degree, Dec + 90 in arcminutes.
struct TAcoRecord
{
    uint16_t RA;
    uint16_t Dec;
};
static_assert(sizeof(TAcoRecord) == 4);

// A PK or PN G planetary nebula: its designation code (ParsePKDesignation,
// ParsePNGDesignation), RA and Dec + 90 in 1/600 degree.
struct TNebulaRecord
{
    int32_t Code;
    int32_t RA;
    int32_t Dec;
    uint8_t Unused1;
    // PK: non-zero never listed.
    uint8_t Hidden;
    uint8_t Unused2;
    // PK: bit 7 the atlas's mark.
    uint8_t Flags;
};
static_assert(sizeof(TNebulaRecord) == 16);
inline constexpr uint8_t kNebulaMarkBit = 0x80;

// Sharpless n is record n - 1: RA in 1/180 degree, Dec + 90 in 1/360
// degree; Info bits 0-4 a brightness class compared with magnitudes, bit 5
// hidden.
struct TSharplessRecord
{
    uint16_t RA;
    uint16_t Dec;
    uint16_t Info;
};
extern const std::array<TSharplessRecord, kSharplessCount> SharplessTable;

// Abell planetary nebula n is record n - 1: RA in hours, Dec in degrees. A
// record of zeros holds no nebula.
struct TAbellPNRecord
{
    float RAHours;
    float Dec;
};
extern const std::array<TAbellPNRecord, kAbellPNCount> AbellPlanetaryNebulaTable;

// The records of each block list, read on first use; empty when the block
// is not there. The atlas sets marks in them.
std::span<TUgcRecord> UgcRecords();
std::span<const TAcoRecord> AcoRecords();
std::span<TNebulaRecord> PKRecords();
std::span<const TNebulaRecord> PNGRecords();

// Positions in degrees; false (and zeros) outside a list's numbers or
// without its records.
bool GetUGCObject(int32_t n, double& ra, double& dec);
bool GetACOCluster(int32_t n, double& ra, double& dec);
bool GetPKNebula(int32_t i, double& ra, double& dec);
bool GetPNGNebula(int32_t i, double& ra, double& dec);
bool GetAbellPlanetaryNebula(int32_t n, double& ra, double& dec);

// The index (from 1) of the first nebula whose code is that of the
// designation after the two letters of Text ("PK 001+02.1", "PN
// 001.2+02.3"); -1 when none or when the designation does not parse.
int32_t FindPKNebula(std::string_view text);
int32_t FindPNGNebula(std::string_view text);
// A designation's digits as one number, the sign as the digit 0 ("+") or 9
// ("-") and a leading 0 as 8. PK lll+bb.c or lll+bb.cc (8 or 9 characters,
// sign fourth, point seventh): 001+02.1 -> 8010021. PN G lll.l+bb.b (10
// characters, points fourth and ninth, sign sixth; the first point is
// written as 0, the second left out): 001.2+02.3 -> 801020023.
bool ParsePKDesignation(std::string_view text, int32_t& code);
bool ParsePNGDesignation(std::string_view text, int32_t& code);
// The PK designation of a code; codes of at most 6 digits come back as the
// plain number.
std::string PKDesignationText(int32_t code);

// Sharpless n (1 to 313): position, brightness class, whether it is hidden
// and whether it is the one highlighted in the atlas.
bool GetSharplessObject(int32_t n, double& ra, double& dec, int32_t& brightnessClass, bool& hidden,
                        bool& highlighted);
// The highlighted number becomes N when On, else 0 (none).
void SetSharplessHighlight(int32_t n, bool on);

// Forgets the block lists, their marks and the highlight, for tests.
void ResetDeepSkyLists();

} // namespace ov
