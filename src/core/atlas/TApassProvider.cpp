#include "atlas/TApassProvider.h"

#include "atlas/PlateCacheQuery.h"
#include "vcl/Rounding.h"

namespace ov {

bool TApassProvider::Open()
{
    Catalog = TApassCatalog();
    Catalog.Items.reserve(100);
    return true;
}

bool TApassProvider::Close()
{
    Catalog = TApassCatalog();
    return true;
}

int32_t TApassProvider::Query(double ra, double dec, double field, double magBright, double magFaint,
                              std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start, int32_t maxCount)
{
    TPlateQueryBox box = MakePlateQueryBox(*this, ra, dec, field, magBright, magFaint, 1000000.0, 100.0);
    box.K = BoxRAFactor(dec, field);
    box.MagLo = TruncSafe(box.MagLo * 10.0);
    box.MagHi = TruncSafe(box.MagHi * 10.0);
    StatusText.clear();
    if (Catalog.LoadFolder(CatalogDir, BandCode) < 1) StatusText = "csv not found in:  " + CatalogDir;
    TRefWriter writer(this, refs, lastIndex, start, maxCount);
    const TRAWindow raWindow = box.RAWindow(1000000.0, 0.0);
    const TUnitRange decRange = box.DecRange(), magRange = box.MagRange();
    const int32_t count = Catalog.Count();
    for (int32_t i = 0; i < count && !writer.Full(); ++i) {
        const TApassItem& item = Catalog.Items[static_cast<size_t>(i)];
        if (decRange.Contains(item.Dec) & magRange.Contains(static_cast<uint16_t>(item.Mag)) &
            raWindow.Contains(item.RA))
            writer.Write(i);
    }
    return writer.Count();
}

bool TApassProvider::GetItem(int32_t index, TSkyItem& item, bool)
{
    if (index < 0 || index >= Catalog.Count()) return false;
    const TApassItem& a = Catalog.Items[static_cast<size_t>(index)];
    item.Clear();
    item.Catalog = kSkySourceApass;
    item.RA = a.RA * 0.000001;
    item.Dec = a.Dec * 0.000001;
    item.Mag = static_cast<float>(a.Mag * 0.001);
    item.AuxA = static_cast<float>(a.PosError * 0.001);
    item.AuxB = static_cast<float>(a.MagError * 0.001);
    item.Kind = kSkyKindStar;
    item.Name = a.Layout == kApassShortLayout ? "APASS*" : "APASS";
    item.Info1 = BandCode;
    item.BV = 99.0f;
    return true;
}

} // namespace ov
