/*
 * Loads a packed galaxy table once, corrects one record, drops positions outside the sky and finds
 * galaxies by number with a linear scan.
 */
#include "atlas/TLedaCatalog.h"

#include "atlas/TableFiles.h"

#include <algorithm>

namespace ov {

namespace {

constexpr size_t kLedaUnhiddenAbove = 100000;
constexpr size_t kLedaUnhiddenRecord = 66766;
constexpr uint32_t kLedaHiddenBits = 3u << 28;
constexpr int32_t kLedaMaxPGC = 4000000;

std::unique_ptr<TLedaCatalog>& LedaCatalogSlot()
{
    static std::unique_ptr<TLedaCatalog> catalog;
    return catalog;
}

} // namespace

bool TLedaCatalog::Load()
{
    if (Loaded || Attempted) return Loaded;
    Attempted = true;
    Loaded = ReadTableRecords(CatalogDataFile("pgc-leda-comp.dat"), kMaxRecords, Records);
    if (!Loaded) return false;
    // This must come before the records are dropped, since the index counts records as they stand
    // in the file. The size test also guarantees that the index exists. Only bits 28 and 29 are
    // cleared; Dec and position angle stay.
    if (Records.size() > kLedaUnhiddenAbove) Records[kLedaUnhiddenRecord].Word1 &= ~kLedaHiddenBits;
    // RA in arcseconds below 360 degrees, Dec + 90 up to 180.
    DroppedRecords = DropTableRecords(Records, [](const TPackedLeda& galaxy) {
        return galaxy.RA() >= 360 * 3600 || galaxy.Dec() > 180 * 3600;
    });
    return true;
}

int32_t TLedaCatalog::FindGalaxy(int32_t n, double& ra, double& dec) const
{
    if (n < 1 || n > kLedaMaxPGC || !Loaded) return -1;
    // Hidden galaxies are found too. The result is an index into Records, and ra and dec are
    // written only on a match.
    for (size_t i = 0; i < Records.size(); ++i) {
        if (Records[i].PGC() != n) continue;
        ra = Records[i].RA() / 3600.0;
        dec = Records[i].Dec() / 3600.0 - 90.0;
        return static_cast<int32_t>(i);
    }
    return -1;
}

TLedaCatalog& LedaCatalog()
{
    std::unique_ptr<TLedaCatalog>& slot = LedaCatalogSlot();
    if (!slot) slot = std::make_unique<TLedaCatalog>();
    return *slot;
}

void ResetLedaCatalog()
{
    LedaCatalogSlot().reset();
}

int32_t FindPGC(int32_t n, double& ra, double& dec)
{
    TLedaCatalog& catalog = LedaCatalog();
    // The result can be ignored because FindGalaxy itself answers -1 when nothing is loaded.
    catalog.Load();
    return catalog.FindGalaxy(n, ra, dec);
}

} // namespace ov
