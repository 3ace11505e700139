#include "atlas/TSolarSystemProvider.h"

#include "atlas/PlanetSeries.h"
#include "atlas/PlateCacheQuery.h"
#include "atlas/TSolarSystem.h"
#include "vcl/Rounding.h"

namespace ov {

TSolarSystemProvider::TSolarSystemProvider() : bodies_(GlobalSolarSystem) {}

bool TSolarSystemProvider::Open()
{
    const bool loaded = LoadPlanetSeries();
    plutoMarked_ = false;
    return loaded;
}

bool TSolarSystemProvider::Close()
{
    return true;
}

int32_t TSolarSystemProvider::Query(double, double, double, double, double magFaint,
                                    std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start,
                                    int32_t maxCount)
{
    TRefWriter writer(this, refs, lastIndex, start, maxCount);
    for (int32_t body = kSolarSystemBodies - 1; body >= 0 && !writer.Full(); --body) {
        // A hair of slack: 16.4 - 2 falls just short of 14.4 in doubles, and
        // a Pluto of 14.4 is meant to show at a limit of 16.4.
        if (body == kBodyPluto && !plutoMarked_ && bodies_.Bodies[kBodyPluto].Mag > magFaint - 2.0 + 1e-9)
            continue;
        writer.Write(body);
    }
    return writer.Count();
}

bool TSolarSystemProvider::GetItem(int32_t index, TSkyItem& item, bool)
{
    if (index < 0 || index >= kSolarSystemBodies) return false;
    item.Clear();
    double ra, dec, mag, distance;
    bodies_.GetCached(index, ra, dec, mag, distance);
    item.RA = ra;
    item.Dec = dec;
    item.Mag = static_cast<float>(mag);
    item.Kind = kSkyKindSolarSystem;
    item.Catalog = kSkySourceNone;
    item.Info1 = RoundClamped(distance * 1e6);
    if (index == kBodyMoon) item.Info2 = RoundClamped(1000.0 * bodies_.MoonPhase());
    item.Name = SolarSystemNames[static_cast<size_t>(index)];
    item.Marked = index != kBodyPluto || plutoMarked_;
    item.BV = 99.0f;
    return true;
}

void TSolarSystemProvider::SetItemFlag(int32_t index, bool flag)
{
    if (index == kBodyPluto) plutoMarked_ = flag;
}

} // namespace ov
