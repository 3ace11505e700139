#pragma once

#include "atlas/PlateCacheQuery.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ov {

// The Guide Star Catalog in its two layouts.

// Old layout: one ".cat" file of 12-byte records (three little-endian words)
// per RA cell of each 7.5-degree band.
struct TOldGSCSkyItem
{
    uint32_t W0 = 0;
    uint32_t W1 = 0;
    uint32_t W2 = 0;

    int32_t RAField() const { return static_cast<int32_t>(W0 & 0x3FFFFFF); }
    int32_t PassBand() const { return static_cast<int32_t>((W0 >> 26) & 31); }
    int32_t DecField() const { return static_cast<int32_t>(W1 & 0x1FFFFFF); }
    int32_t Class() const { return static_cast<int32_t>((W1 >> 25) & 7); }
    int32_t Flag() const { return static_cast<int32_t>((W1 >> 28) & 1); }
    int32_t Magnitude() const { return static_cast<int32_t>(W2 & 0x7FF); }
    int32_t PosError() const { return static_cast<int32_t>((W2 >> 11) & 0xFF); }
    int32_t MagError() const { return static_cast<int32_t>((W2 >> 20) & 0xFF); }
};

// "N0000_00.cat" ... the cell file of RA, Dec.
std::string OldGSCZoneFileName(double ra, double dec);

class TOldGSCPlate : public TRecordPlate<TOldGSCSkyItem>
{
public:
    bool Load(const std::string& path);
};

class TOldGSCProvider : public TSkyProvider
{
public:
    TPlateCache Cache;

    bool Open() override;
    bool Close() override;
    // "GSC " + CatalogDir for a cell file that cannot be read.
    int32_t Query(double ra, double dec, double field, double magBright, double magFaint,
                  std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start, int32_t maxCount) override;
    bool GetItem(int32_t index, TSkyItem& item, bool full) override;
};

// New layout: the compressed region files "N0000/0001.GSC" ..., found
// through the region centres of "orvetic9.dat" in the program's folder.
struct TGSCRecord
{
    int32_t RAOffset = 0;
    int32_t DecOffset = 0;
    int16_t StarNumber = 0;
    int16_t Magnitude = 0;
    uint8_t PosError = 0;
    uint8_t MagError = 0;
    uint8_t PassBand = 0;
    uint8_t Class = 0;
};

TGSCRecord DecodeGSCRecord(const uint8_t* b);

inline constexpr int32_t kGSCRegions = 9537;
inline constexpr int32_t kGSCRegionIndexBytes = kGSCRegions * 4;

// The folder of region R ("N0000" ... "S8230"), empty from 9538 on.
std::string GSCRegionFolder(int32_t region);
// The first region of declination band Band (0 to 23, the order of the
// folders N0000 ... N8230, S0000 ... S8230).
int32_t GSCBandFirstRegion(int32_t band);
// CatalogDir-relative path of region R: folder + "/" + four digits + ".GSC".
std::string GSCRegionFile(int32_t region);

class TNewGSCPlate : public TRecordPlate<TGSCRecord>
{
public:
    int32_t Region = 0;
    double RAOrigin = 0.0;
    double DecOrigin = 0.0;

    // False for a missing file, a header without eight numbers, a count
    // outside 100..20,000 or an offset beyond the file. Reads through
    // Buffer (kept by the provider between loads).
    bool Load(const std::string& path, int32_t region, std::vector<uint8_t>& buffer);
};

class TNewGSCProvider : public TSkyProvider
{
public:
    static constexpr int32_t kMaxRegions = 200;
    TPlateCache Cache;
    // The region centres: RA in 0.015 degree, Dec in 0.01 degree per region.
    std::vector<int16_t> RegionCentres;

    // False when "orvetic9.dat" cannot be read from the program's folder.
    bool Open() override;
    bool Close() override;
    // "GSC " + CatalogDir for a region file that cannot be read. Stars only.
    int32_t Query(double ra, double dec, double field, double magBright, double magFaint,
                  std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start, int32_t maxCount) override;
    bool GetItem(int32_t index, TSkyItem& item, bool full) override;
    bool NamesWhileDrawing() override;

    // The regions (from 1) whose centres lie within 3 degrees of RA, Dec.
    std::vector<int32_t> RegionsForField(double ra, double dec) const;

private:
    std::vector<uint8_t> buffer_;
};

// The old layout when Folder holds "N0000_00.cat" but not "N0000/0001.gsc",
// else the new one (names in any letter case).
std::unique_ptr<TSkyProvider> CreateGSCProvider(const std::string& folder);

} // namespace ov
