#include "atlas/TStarNamesProvider.h"

#include "atlas/ObjectField.h"
#include "atlas/PlateCacheQuery.h"
#include "atlas/StarDesignations.h"

namespace ov {

namespace {

constexpr int32_t kNamedStarPA = 90;

} // namespace

bool TStarNamesProvider::Open()
{
    LoadStarDesignations();
    return true;
}

bool TStarNamesProvider::Close()
{
    return true;
}

int32_t TStarNamesProvider::Query(double ra, double dec, double field, double, double magFaint,
                                  std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start,
                                  int32_t maxCount)
{
    TRefWriter writer(this, refs, lastIndex, start, maxCount);
    if (!StarDesignationsAvailable()) return 0;
    const TObjectField f(ra, dec, field);
    const TUnitRange codes = f.DecCodes(36000.0, 90.0);
    const int32_t magLimit = RoundClamped(magFaint * 100.0);
    for (int32_t i = 0; i < kStarDesignationCount && !writer.Full(); ++i) {
        const TStarDesignation& r = *StarDesignationRecord(i);
        if (codes.Contains(r.Dec) && r.Mag <= magLimit && f.InsideRA(r.RADeg())) writer.Write(i);
    }
    return writer.Count();
}

bool TStarNamesProvider::GetItem(int32_t index, TSkyItem& item, bool)
{
    const TStarDesignation* r = StarDesignationRecord(index);
    if (r == nullptr) return false;
    item.Clear();
    item.RA = r->RADeg();
    item.Dec = r->DecDeg();
    item.Mag = static_cast<float>(r->Mag / 100.0);
    item.Kind = kSkyKindNamedStar;
    item.Catalog = kSkySourceNone;
    item.Info3 = kNamedStarPA;
    item.Name = StarDesignationText(*r, false, true);
    item.BV = 99.0f;
    return true;
}

} // namespace ov
