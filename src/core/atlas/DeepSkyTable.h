#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace ov {

// The program's own NGC and IC table "orvetic6.dat" beside the program, used
// instead of the OpenNGC file when TAtlasOptions::OrveticaNGC is on: 13,226
// records of 16 bytes, record n - 1 NGC n (1 to 7840), record 7840 + n - 1
// IC n (1 to 5386). A record with both coordinates 0 is an unused number.
inline constexpr int32_t kNGCMaxNumber = 7840;
inline constexpr int32_t kICMaxNumber = 5386;
inline constexpr int32_t kDeepSkyRecordCount = kNGCMaxNumber + kICMaxNumber;
// The room of the table in memory, zero beyond the file's records.
inline constexpr int32_t kDeepSkyTableRoom = 14000;

#pragma pack(push, 1)
struct TDeepSkyRecord
{
    // 1e-6 degree.
    int32_t RA;
    int32_t Dec;
    // Outline axes in 1/4000 degree.
    uint16_t Major;
    uint16_t Minor;
    // Bit 0: marked in the atlas (0 in the file).
    uint16_t Flags;
    // Position angle in units of 2 degrees.
    uint8_t PA;
    // Low 4 bits the magnitude (0 unknown), high 4 bits the kind.
    uint8_t MagKind;
};
#pragma pack(pop)
static_assert(sizeof(TDeepSkyRecord) == 16);

// Messier n (1 to 110) as the NGC number, IC objects as 7840 + the IC number;
// 0 for M40 (a double star) and 1 for M45 (the Pleiades), which have
// neither.
inline constexpr int32_t kMessierCount = 110;
inline constexpr int32_t kMessierNoNumber = 0;
inline constexpr int32_t kMessierPleiades = 1;
extern const std::array<int16_t, kMessierCount> MessierIndex;

// Loads "orvetic6.dat" once per process; true when the whole table was read.
// A missing file, or one of another size than the table's, leaves the table
// zero; a record whose position lies outside the sky reads as a number
// without an object.
bool LoadDeepSkyTable();
// How many records of the last load lay outside the sky.
int32_t DeepSkyTableDroppedRecords();
// Record Index (0 to 13225): RA and Dec in degrees, magnitude (99 when
// unknown) and kind as stored. False outside the range and for an unused
// number.
bool GetDeepSkyObject(int32_t index, double& ra, double& dec, double& mag, int32_t& kind);
// Record Index (below 13,226): RA and Dec in 1e-6 degree and the magnitude
// the provider filters by: the stored one, 16 when unknown, 1 when marked.
bool DeepSkyPosition(int32_t index, int32_t& ra, int32_t& dec, int32_t& filterMag);
// Record Index (0 to 13225): axes in 1/4000 degree and position angle in
// degrees.
bool DeepSkyShape(int32_t index, int32_t& major, int32_t& minor, int32_t& pa);
bool IsDeepSkyMarked(int32_t index);
// Ignored outside 0 to 13225.
void SetDeepSkyMark(int32_t index, bool on);

// The table's 13,226 records for the deep-sky provider's scan.
std::span<const TDeepSkyRecord> DeepSkyRecords();

// Forgets the table and its load, for tests.
void ResetDeepSkyTable();

} // namespace ov
