/*
 * Loads a table of packed stars once and finds a star by its number with a linear search.
 */
#include "atlas/THipCatalog.h"

#include "atlas/TableFiles.h"

#include <algorithm>
#include <memory>

namespace ov {

namespace {

std::unique_ptr<THipCatalog>& HipCatalogSlot()
{
    static std::unique_ptr<THipCatalog> catalog;
    return catalog;
}

} // namespace

bool THipCatalog::Load()
{
    if (Attempted) return Count() > 0;
    // Set before reading, so a missing or broken file is not read again by each later search.
    Attempted = true;
    if (!ReadTableRecords(CatalogDataFile("hipparcos.dat"), kMaxNumber, Records)) return false;
    // RA in 1/45000 degree below 360, Dec + 90 up to 180.
    DroppedRecords = DropTableRecords(Records, [](const TCompHipStar& star) {
        // Both fields can hold more than the sky needs. Dec 8,100,000 is the north pole itself and
        // is kept.
        return star.RA() >= 360 * 45000 || star.Dec() > 180 * 45000;
    });
    return Count() > 0;
}

bool THipCatalog::FindStar(int32_t n, double& ra, double& dec, double& mag)
{
    if (Count() == 0 && !Load()) return false;
    if (n < 1 || n > kMaxNumber) return false;
    // The records are not in order of number, so the index says nothing about it and the search
    // must scan.
    for (const TCompHipStar& star : Records) {
        if (star.Number() != n) continue;
        ra = star.RADeg();
        dec = star.DecDeg();
        mag = star.Mag();
        return true;
    }
    return false;
}

THipCatalog& HipCatalog()
{
    std::unique_ptr<THipCatalog>& slot = HipCatalogSlot();
    if (!slot) slot = std::make_unique<THipCatalog>();
    return *slot;
}

void ResetHipCatalog()
{
    HipCatalogSlot().reset();
}

} // namespace ov
