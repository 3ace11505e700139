#pragma once

#include "atlas/UcacZones.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ov {

// One UCAC4 star as a plate keeps it: RA and Dec in milliarcseconds; its
// number zone x 1,000,000 + number in the zone; the magnitude of the chosen
// band in millimag (30000 = none), its error in centimag and the colour
// B - V in centimag + 50 (255 = none).
struct TPackedUcac4Item
{
    int32_t RA = 0;
    int32_t Dec = 0;
    int32_t Number = 0;
    uint16_t Mag = 0;
    uint8_t MagError = 0;
    uint8_t Color = 0;

    // The word whose low half holds the magnitude, for the scans that read
    // four records at once.
    static constexpr int kMagWord = 3;

    uint16_t Magnitude() const { return Mag; }
};

// One UCAC4 zone file ("z001".."z900", 78-byte records), here or in "u4b".
class TUcac4Plate : public TRecordPlate<TPackedUcac4Item>
{
public:
    // Decodes with the provider's epoch, band and ShowNonStars; fails when
    // the zone file is in neither place.
    bool Load(const TSkyProvider& provider, int32_t zone);
};

// UCAC4 from its zone files. The band and ShowNonStars act when a zone is
// loaded and are not part of the plate key: change them on a new provider.
class TUcac4Provider : public TUcacZoneProvider
{
public:
    bool Open() override;
    // The zones sampled reach at most 1.4 degrees of Dec from the centre plus
    // the rest of a zone, whatever the field (UcacZonesForField).
    int32_t Query(double ra, double dec, double field, double magBright, double magFaint,
                  std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start, int32_t maxCount) override;
    // "UCAC4 %.3d-%.6d" when Full, else "UCAC4".
    bool GetItem(int32_t index, TSkyItem& item, bool full) override;
    // False: the atlas draws with the short name.
    bool NamesWhileDrawing() override;
};

// The UCAC4 provider for Folder: the compressed-cell one when Folder holds
// "z00_00.cmp" (or "Compressed/z00_00.cmp"), else the zone-file one. The
// caller opens and configures it.
std::unique_ptr<TSkyProvider> CreateUcac4Provider(const std::string& folder);

} // namespace ov
