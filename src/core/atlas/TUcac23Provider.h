#pragma once

#include "atlas/UcacZones.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ov {

// One UCAC2 or UCAC3 star as a plate keeps it: RA 0..1,295,999,999 and Dec
// -324,000,000..+324,000,000 in milliarcseconds; the magnitude (centimag
// for UCAC2, millimag for UCAC3) in the low 16 bits of Mag; the star's
// running number.
struct TPackedUcac3Item
{
    int32_t RA = 0;
    int32_t Dec = 0;
    uint32_t Mag = 0;
    int32_t Number = 0;

    // The word whose low half holds the magnitude, for the scans that read
    // four records at once.
    static constexpr int kMagWord = 2;

    uint16_t Magnitude() const { return static_cast<uint16_t>(Mag); }
};

// Which catalogue the index files showed. The state is shared by every
// TUcac23Provider of the process: opening or closing one starts the
// detection again at the next query.
inline constexpr int32_t kUcacIndexUnknown = 0;
inline constexpr int32_t kUcacIndexUcac2 = 1;
inline constexpr int32_t kUcacIndexUcac3 = 2;
inline constexpr int32_t kUcac2IndexEntries = 86400;

struct TUcac23IndexState
{
    int32_t Mode = kUcacIndexUnknown;
    // UCAC2's "u2index.da": 240 RA bins by 360 zones, each the running number
    // of the last star up to the end of its bin.
    std::vector<int32_t> Table;
};

TUcac23IndexState& Ucac23IndexState();
// Back to the state of a fresh process, for tests.
void ResetUcac23IndexState();

// One zone file of UCAC2 ("z001".."z360", 44-byte records) or UCAC3 (84
// bytes, also in the "UCAC3B" folder).
class TUcac23Plate : public TRecordPlate<TPackedUcac3Item>
{
public:
    // Fails while the index mode is unknown or when the zone file is in
    // neither place.
    bool Load(const TSkyProvider& provider, int32_t zone);
};

// UCAC2 or UCAC3 from their zone files, told apart by their index files.
class TUcac23Provider : public TUcacZoneProvider
{
public:
    bool Open() override;
    bool Close() override;
    // The zones sampled reach at most 1.5 degrees of Dec from the centre plus
    // the rest of a zone, whatever the field (UcacZonesForField).
    int32_t Query(double ra, double dec, double field, double magBright, double magFaint,
                  std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start, int32_t maxCount) override;
    bool GetItem(int32_t index, TSkyItem& item, bool full) override;

    // The status text of a zone that cannot be read: "UCAC2 #" and the disc
    // (1 up to zone 106, 2 up to 182, 3 up to 288, else 4) or "UCAC3 #A"
    // (zones up to 144) / "#B", a blank and CatalogDir.
    std::string FailureText(int32_t zone) const;
};

} // namespace ov
