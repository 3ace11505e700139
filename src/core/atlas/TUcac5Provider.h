#pragma once

#include "atlas/UcacZones.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ov {

// One UCAC5 star as a plate keeps it: its Gaia source identifier, RA and Dec
// in milliarcseconds, the magnitude of the chosen band in millimag (30000 =
// none); error and colour are always 0 and 255.
struct TPackedUcac5Item
{
    int64_t GaiaId = 0;
    int32_t RA = 0;
    int32_t Dec = 0;
    int16_t Mag = 0;
    uint8_t MagError = 0;
    uint8_t Color = 255;

    uint16_t Magnitude() const { return static_cast<uint16_t>(Mag); }
};

// One UCAC5 zone file ("z001".."z900", 52-byte records), here or in "u5z".
class TUcac5Plate : public TRecordPlate<TPackedUcac5Item>
{
public:
    // Decodes with the provider's epoch and band; fails when the zone file
    // is in neither place.
    bool Load(const TSkyProvider& provider, int32_t zone);
};

// UCAC5 from its zone files. Stars move from each one's own mean epoch, and
// only when the epoch is not 2000.0: at 2000.0 they stay at their mean
// epochs. The band acts when a zone is loaded (change it on a new provider).
class TUcac5Provider : public TUcacZoneProvider
{
public:
    bool Open() override;
    // The zones sampled reach at most 1.4 degrees of Dec from the centre plus
    // the rest of a zone, whatever the field (UcacZonesForField).
    int32_t Query(double ra, double dec, double field, double magBright, double magFaint,
                  std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start, int32_t maxCount) override;
    // "UCAC5 " and the Gaia source identifier when Full, else "UCAC5".
    bool GetItem(int32_t index, TSkyItem& item, bool full) override;
    // False: the atlas draws with the short name.
    bool NamesWhileDrawing() override;
};

} // namespace ov
