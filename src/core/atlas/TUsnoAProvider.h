#pragma once

#include "atlas/PlateCacheQuery.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace ov {

// One USNO-A record as the zone files hold it (big-endian there): RA and
// south-pole distance in 0.01 arcseconds, the magnitude word (|word| holds
// the red magnitude in tenths in its last three digits, the blue one in the
// three before).
struct TUsnoARecord
{
    int32_t RA = 0;
    int32_t Spd = 0;
    int32_t MagWord = 0;
};

// The ".acc" index of a zone: the first record (from 1) of each 3.75-degree
// RA bin, and entry 96 one past the zone's last record.
struct TUsnoAZoneIndex
{
    std::array<int64_t, 97> Entries{};

    int64_t Records() const { return Entries[96] - 1; }
};

inline constexpr int32_t kUsnoAChunk = 300000;

// Reads the ".acc" index at Path and checks it against the zone file of
// CatRecords records; false when it is missing, short or does not fit.
bool ReadUsnoAZoneIndex(const std::string& path, int64_t catRecords, TUsnoAZoneIndex& index);

// The chunk of a zone that holds the records about RA (First, Count); with
// Adjust the chunk before or after when RA lies in the first or last fifth
// of its chunk, the zone's last chunk before its first. WrapsToFirst tells
// an adjusted sample within the zone's last 60,000 records, which also needs
// the first chunk (RA wraps at 0h).
void UsnoAZoneRecordRange(int32_t chunkSize, const TUsnoAZoneIndex& index, double ra, bool adjust,
                          int64_t& first, int64_t& count, bool& wrapsToFirst);

// A chunk of a zone file.
class TUsnoAPlate : public TRecordPlate<TUsnoARecord>
{
public:
    bool Load(const std::string& path, int64_t first, int64_t count);
};

// USNO-A 1.0 and 2.0 from the 24 zone files ("zone0000.cat" ... with their
// ".acc" indexes), read in chunks of 300,000 records (4 cached). BandCode 1
// reads the blue magnitude, every other value the red one.
class TUsnoAProvider : public TSkyProvider
{
public:
    TPlateCache Cache;

    bool Open() override;
    bool Close() override;
    // "USNO #" + the zone's disc + " " + CatalogDir for a zone that cannot be
    // read.
    int32_t Query(double ra, double dec, double field, double magBright, double magFaint,
                  std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start, int32_t maxCount) override;
    bool GetItem(int32_t index, TSkyItem& item, bool full) override;

private:
    int32_t BandMagnitude(int32_t magWord) const;
};

} // namespace ov
