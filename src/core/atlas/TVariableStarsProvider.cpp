#include "atlas/TVariableStarsProvider.h"

#include "atlas/Constellations.h"
#include "atlas/ObjectField.h"
#include "atlas/PlateCacheQuery.h"
#include "atlas/TGCVSCatalog.h"
#include "atlas/TableFiles.h"
#include "base/options/TOVOptions.h"

namespace ov {

namespace {

constexpr uint8_t kVariableMarkBit = 0x80;
constexpr int32_t kVariableStarPA = 90;

} // namespace

bool TVariableStarsProvider::Open()
{
    StatusText.clear();
    if (!GCVSCatalog().Load()) StatusText = MissingTableText("orveticB.dat", GlobalOptions.ProgramFolder);
    return true;
}

bool TVariableStarsProvider::Close()
{
    return true;
}

int32_t TVariableStarsProvider::Query(double ra, double dec, double field, double, double magFaint,
                                      std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start,
                                      int32_t maxCount)
{
    TGCVSCatalog& catalog = GCVSCatalog();
    if (!catalog.Load()) return 0;
    const TObjectField f(ra, dec, field);
    const TUnitRange codes = f.DecCodes(3600.0, 90.0);
    const int32_t magLimit = RoundClamped(magFaint * 10.0);
    TRefWriter writer(this, refs, lastIndex, start, maxCount);
    const int32_t count = catalog.Count();
    for (int32_t i = 0; i < count && !writer.Full(); ++i) {
        const TGCVSItem& star = catalog.Records[static_cast<size_t>(i)];
        if (codes.Contains(star.Dec) && (star.Mag <= magLimit || star.Marked()) && f.InsideRA(star.RADeg()))
            writer.Write(i);
    }
    return writer.Count();
}

bool TVariableStarsProvider::GetItem(int32_t index, TSkyItem& item, bool)
{
    const TGCVSCatalog& catalog = GCVSCatalog();
    if (index < 0 || index >= catalog.Count()) return false;
    const TGCVSItem& star = catalog.Records[static_cast<size_t>(index)];
    item.Clear();
    item.RA = star.RADeg();
    item.Dec = star.DecDeg();
    item.Mag = static_cast<float>(star.Mag / 10.0);
    item.Kind = kSkyKindVariableStar;
    item.Catalog = kSkySourceNone;
    item.Info3 = kVariableStarPA;
    item.Name = GCVSDesignationText(star) + " " + ConstellationAbbreviation(star.Constellation());
    item.Marked = star.Marked();
    item.BV = 99.0f;
    return true;
}

void TVariableStarsProvider::SetItemFlag(int32_t index, bool flag)
{
    TGCVSCatalog& catalog = GCVSCatalog();
    if (index < 0 || index >= catalog.Count()) return;
    uint8_t& byte = catalog.Records[static_cast<size_t>(index)].ConstellationMark;
    byte =
        flag ? static_cast<uint8_t>(byte | kVariableMarkBit) : static_cast<uint8_t>(byte & ~kVariableMarkBit);
}

} // namespace ov
