#pragma once

#include "atlas/PlateCacheQuery.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ov {

// One Gaia EDR3 star as a Grappa3 plate keeps it: source identifier, RA and
// south-pole distance in mas, proper motions in µas/yr (the RA one on the
// sky), G, BP and RP in millimag (31999 = none), the file's byte 39.
#pragma pack(push, 1)
struct TPackedGrappa3Star
{
    int64_t SourceId = 0;
    int32_t RA = 0;
    int32_t Spd = 0;
    int32_t PmRA = 0;
    int32_t PmDec = 0;
    int16_t G = 31999;
    int16_t BP = 31999;
    int16_t RP = 31999;
    uint8_t Flags = 0;
    uint8_t Zero = 0;
};
#pragma pack(pop)

inline constexpr int32_t kGrappa3RecordSize = 52;
inline constexpr int32_t kGrappa3MaxRecords = 1400000;

// A cell of 1 by 1 degree: RA index 0..359, Dec index 0..179 (Dec + 90).
struct TGrappa3Cell
{
    int32_t RAIndex = 0;
    int32_t DecIndex = 0;
};

TGrappa3Cell Grappa3CellOf(double ra, double dec);
// "N85-90", "S85-90" or "<dec>/<ra>-<dec>" inside the catalogue folder.
std::string Grappa3CellFile(const TGrappa3Cell& cell);

// The packed form of a 52-byte file record.
TPackedGrappa3Star PackGrappa3Star(const uint8_t* record);

// The stars of one cell file (at most 1,400,000).
class TGrappa3Plate : public TRecordPlate<TPackedGrappa3Star>
{
public:
    // Reads through Buffer (kept by the provider between loads).
    bool Load(const std::string& path, std::vector<uint8_t>& buffer);
};

// Gaia EDR3 from a folder of Grappa3 cell files (254 cached; beyond 12
// plates no more than TrimRecords records in all). BandCode 1 RP, 2 BP, else
// G. Stars move from 2016.0 to ProperMotionEpoch.
class TGrappa3Provider : public TSkyProvider
{
public:
    static constexpr int32_t kMaxCells = 1001;
    TPlateCache Cache;
    int64_t TrimRecords = 50000000;

    bool Open() override;
    bool Close() override;
    // "GAIA3 Grappa - " + the cell file's path for one that cannot be read.
    int32_t Query(double ra, double dec, double field, double magBright, double magFaint,
                  std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start, int32_t maxCount) override;
    bool GetItem(int32_t index, TSkyItem& item, bool full) override;

    // The cells a field reads, in order (cells may repeat).
    static std::vector<TGrappa3Cell> CellsForField(double ra, double dec, double field);
    // Frees the least recently used plates while more than 12 are cached and
    // they hold TrimRecords records or more.
    void TrimCache();

private:
    int16_t BandMag(const TPackedGrappa3Star& s) const;
    std::vector<uint8_t> buffer_;
};

} // namespace ov
