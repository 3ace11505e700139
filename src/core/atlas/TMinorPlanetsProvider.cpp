/*
 * Presents the entries of a minor-planet list to the atlas as catalogue items, computing no orbits
 * itself. Query walks the list in order until the writer is full and hands out the indices of
 * entries that pass its filters; GetItem turns such an index into a filled item. SetItemFlag
 * changes the mark that both of them read. An index is a plain position in the list, so it stays
 * meaningful only while the list keeps its order.
 */
#include "atlas/TMinorPlanetsProvider.h"

#include "atlas/MinorPlanetDesignations.h"
#include "atlas/PlateCacheQuery.h"
#include "atlas/TMinorPlanets.h"
#include "base/geometry/AngleUnits.h"
#include "base/options/TOVOptions.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <cmath>

namespace ov {

TMinorPlanetsProvider::TMinorPlanetsProvider() : planets_(GlobalMinorPlanets) {}

bool TMinorPlanetsProvider::Open()
{
    return true;
}

bool TMinorPlanetsProvider::Close()
{
    return true;
}

int32_t TMinorPlanetsProvider::Query(double ra, double dec, double field, double, double magFaint,
                                     std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start,
                                     int32_t maxCount)
{
    TRefWriter writer(this, refs, lastIndex, start, maxCount);
    const int32_t decLo = RoundClamped((dec - field) * 1e6);
    const int32_t decHi = RoundClamped((dec + field) * 1e6);
    // Entries hold magnitudes in tenths: a limit of 12 plus 1.5 extra gives 135, so an unmarked
    // entry of 136 is dropped.
    const int32_t magLimit = TruncSafe((magFaint + GlobalOptions.Atlas.MinorPlanetExtraMag) * 10.0);
    // The cosine at the field edge nearest a pole is the smallest in the field, so the RA test
    // errs towards keeping entries. For dec 60 and field 2 it is cos 62 = 0.469, which lets RA
    // differences up to about 4.26 degrees pass.
    const float cosFactor = static_cast<float>(std::cos(std::min(std::fabs(dec) + field, 90.0) * kRadPerDeg));
    const bool asteroids = GlobalOptions.Atlas.ShowAsteroids;
    for (int32_t i = 0; i < planets_.Count && !writer.Full(); ++i) {
        const TMPItem& item = planets_.Entries[static_cast<size_t>(i)];
        if (item.Dec < decLo || item.Dec > decHi) continue;
        // The mark in bit 0 waives the magnitude limit only; the position and asteroid tests still
        // apply.
        if ((item.Flags & 1) == 0 && item.Mag > magLimit) continue;
        double d = std::fabs(ra - item.RA * 1e-6);
        // Goes the short way across 0h: 359.5 against 0.5 gives 359, then 1.
        if (d > 180.0) d = 360.0 - d;
        if (d * cosFactor > field) continue;
        if (!asteroids && !item.IsComet()) continue;
        writer.Write(i);
    }
    return writer.Count();
}

bool TMinorPlanetsProvider::GetItem(int32_t index, TSkyItem& item, bool)
{
    if (index < 0 || index >= planets_.Count) return false;
    const TMPItem& entry = planets_.Entries[static_cast<size_t>(index)];
    const TAtlasOptions& options = GlobalOptions.Atlas;
    item.Clear();
    item.RA = entry.RA * 1e-6;
    item.Dec = entry.Dec * 1e-6;
    item.Mag = static_cast<float>(entry.Mag * 0.1);
    item.Kind = entry.IsComet() ? kSkyKindComet : kSkyKindAsteroid;
    item.Catalog = kSkySourceNone;
    item.BV = 99.0f;
    item.Info1 = index;
    item.Marked = (entry.Flags & 1) != 0;

    std::string designation = std::string(TrimText(entry.DesignationField()));
    if (!options.MPCPackedFormat)
        designation = entry.IsComet() ? UnpackCometDesignation(designation) : UnpackNumber(designation);
    switch (options.MinorPlanetName) {
    case TMinorPlanetName::mpnCode:
        item.Name = designation;
        break;
    case TMinorPlanetName::mpnCodeName:
        item.Name = designation + ' ' + std::string(TrimText(entry.NameField()));
        break;
    default:
        item.Name = std::string(TrimText(entry.NameField()));
        break;
    }
    // The angle arrives in radians and is kept in whole degrees.
    if (entry.IsComet()) item.Info3 = RoundClamped(planets_.TailPositionAngle(index) * 57.29577951308232);
    return true;
}

void TMinorPlanetsProvider::SetItemFlag(int32_t index, bool flag)
{
    TMPItem* entry = planets_.GetEntry(index);
    if (entry == nullptr) return;
    if (flag)
        entry->Flags |= 1;
    else
        entry->Flags &= static_cast<uint16_t>(~1u);
}

} // namespace ov
