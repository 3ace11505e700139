#pragma once

#include "atlas/PlateCacheQuery.h"
#include "imagefiles/BinaryReads.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// What the UCAC zone-file providers share: the zones a field samples, the
// zone files and plate keys, the block reader of a zone file, proper motion
// and the scan of records in milliarcseconds.

// Zones of equal declination width from the south pole, numbered from 1.
struct TUcacZoneGrid
{
    int32_t ZonesPerDegree;
    int32_t Zones;
    // Samples on each side of the centre.
    int32_t Reach;
    // The sample step is min(Field / StepDivisor, MaxStep).
    double StepDivisor;
    double MaxStep;
};

// UCAC2 and UCAC3: 360 zones of half a degree. Samples step Field / 3 so that
// the outer ones reach the box edge (a step of Field / 4.5 reaches only two
// thirds of it and leaves the edge zones of small fields unread), never more
// than a zone apart.
inline constexpr TUcacZoneGrid kUcac23ZoneGrid{2, 360, 3, 3.0, 0.5 - 0.000001};
// UCAC4 and UCAC5: 900 zones of 0.2 degree.
inline constexpr TUcacZoneGrid kUcac45ZoneGrid{5, 900, 7, 4.5, 0.2 - 0.000001};

inline constexpr int32_t kUcacMaxZoneSamples = 15;
inline constexpr int64_t kMasPerTurn = 1296000000;
inline constexpr int32_t kMasAtPole = 324000000;

// The zones sampled at Dec + i x step, i = -Reach..Reach, each clamped to
// 1..Zones, in that order; the same zone may come more than once. Whatever
// the field, the samples reach no further than Reach x MaxStep from Dec
// (1.5 degrees for UCAC2/3, 1.4 for UCAC4/5) plus the rest of the last zone:
// the atlas keeps the fields it asks of these catalogues within that.
int32_t UcacZonesForField(const TUcacZoneGrid& grid, double dec, double field,
                          std::array<int32_t, kUcacMaxZoneSamples>& zones);

// "z" and the zone in three digits.
std::string UcacZoneFileName(int32_t zone);
// CatalogDir + zone file name + "_" + the epoch as FloatToStr writes it. The
// band and ShowNonStars are not part of it: a provider whose band or
// ShowNonStars changes must be made afresh.
std::string UcacPlateKey(const std::string& catalogDir, int32_t zone, double epoch);
// The zone file inside CatalogDir, else inside its Fallback folder ("u4b"),
// each name in any letter case; empty when neither holds it.
std::string FindUcacZoneFile(const std::string& catalogDir, int32_t zone, std::string_view fallback);

inline int32_t Int32At(const uint8_t* p)
{
    return static_cast<int32_t>(GetLittleEndian32(p));
}
inline int16_t Int16At(const uint8_t* p)
{
    return static_cast<int16_t>(GetLittleEndian16(p));
}
// Dec in milliarcseconds from the south-pole distance stored at P, kept
// within 32 bits whatever the file holds.
inline int32_t DecFromSouthPoleDistance(const uint8_t* p)
{
    const int64_t dec = int64_t{Int32At(p)} - kMasAtPole;
    return static_cast<int32_t>(
        std::clamp<int64_t>(dec, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Moves a position in milliarcseconds by proper motions in 0.1 mas/yr over
// Decades: Dec first, clamped to the poles; then RA by the RA rate, divided
// by the cosine of the new Dec when the rate is on the sky (RaRateOnSky; no
// RA motion within 1e-9 of the poles), folded into one turn.
void ApplyUcacProperMotion(int32_t& ra, int32_t& dec, double pmRA, double pmDec, double decades,
                           bool raRateOnSky);

// Reads the whole records of a zone file block by block.
class TZoneFileReader
{
public:
    ~TZoneFileReader();
    // False when Path cannot be opened as a regular file.
    bool Open(const std::string& path, int32_t recordSize);
    // The whole records the file holds, at most kPlateRecordMask + 1 (the
    // most an item number addresses).
    int32_t RecordCount() const { return count_; }
    // Up to MaxRecords further records into Bytes; how many came (0 at the
    // end). A failing read raises EOrvetica("File read error").
    int32_t ReadBlock(int32_t maxRecords, const uint8_t*& bytes);

private:
    int fd_ = -1;
    int32_t recordSize_ = 0;
    int32_t count_ = 0;
    int32_t done_ = 0;
    std::vector<uint8_t> buffer_;
};

// Decodes every record of an open zone file into Records with
// Decode(bytes of one record, record position), BlockRecords at a time; the
// records a shrinking file no longer holds are dropped.
template <class TRecord, class TDecode>
void ReadZoneRecords(TZoneFileReader& file, int32_t recordSize, int32_t blockRecords,
                     std::vector<TRecord>& records, TDecode&& decode)
{
    records.resize(static_cast<size_t>(file.RecordCount()));
    size_t done = 0;
    const uint8_t* bytes = nullptr;
    while (done < records.size()) {
        const int32_t n = file.ReadBlock(blockRecords, bytes);
        if (n == 0) break;
        for (int32_t i = 0; i < n; ++i)
            records[done + static_cast<size_t>(i)] =
                decode(bytes + static_cast<size_t>(i) * static_cast<size_t>(recordSize),
                       static_cast<int32_t>(done) + i);
        done += static_cast<size_t>(n);
    }
    records.resize(done);
}

// Steps 4 and 5 of the plate-cache query over records with RA and Dec in
// milliarcseconds and a 16-bit Magnitude().
template <class TRecord>
void ScanMasRecords(std::span<const TRecord> records, const TPlateQueryBox& box, int32_t indexBase,
                    TRefWriter& writer)
{
    for (size_t i = 0; i < records.size(); ++i) {
        const TRecord& r = records[i];
        if (!box.WithinDec(r.Dec) || !box.WithinRA(r.RA / kMasPerDegree) || !box.WithinMag(r.Magnitude()))
            continue;
        if (writer.Full()) return;
        writer.Write(indexBase + static_cast<int32_t>(i));
    }
}

// The whole plate-cache query of a zone-file provider: the zones of the
// field through Cache (TPlate::Load(provider, zone) -> bool, FailureText(zone)
// for one that fails), then the scan of the plates in use.
template <class TPlate, class TFailureText>
int32_t QueryUcacZones(TSkyProvider& provider, TPlateCache& cache, const TUcacZoneGrid& grid, double dec,
                       double field, const TPlateQueryBox& box, TRefWriter& writer,
                       TFailureText&& failureText)
{
    cache.Begin(provider.StatusText);
    std::array<int32_t, kUcacMaxZoneSamples> zones{};
    const int32_t n = UcacZonesForField(grid, dec, field, zones);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t zone = zones[static_cast<size_t>(i)];
        cache.Use<TPlate>(
            UcacPlateKey(provider.CatalogDir, zone, provider.ProperMotionEpoch),
            [&](TPlate& plate) { return plate.Load(provider, zone); }, provider.StatusText,
            failureText(zone));
    }
    return cache.Scan<TPlate>(writer, [&](const TPlate& plate, int32_t base, TRefWriter& w) {
        ScanMasRecords<typename TPlate::TRecord>(plate.Records, box, base, w);
    });
}

} // namespace ov
