#include "atlas/TUcac4CompProvider.h"

#include "imagefiles/BinaryReads.h"

#include <algorithm>

namespace ov {

TCompactUcac4Item TCompactUcac4Item::FromBytes(const uint8_t* p)
{
    return {GetLittleEndian16(p), GetLittleEndian16(p + 2), GetLittleEndian16(p + 4)};
}

int32_t TUcac4CompProvider::Query(double ra, double dec, double field, double magBright, double magFaint,
                                  std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start,
                                  int32_t maxCount)
{
    UseCells<TUcac4CompPlate>(ra, dec, field, "z", "Compressed", "UCAC4 Compressed " + CatalogDir);
    const TPlateQueryBox box = MakePlateQueryBox(*this, ra, dec, field, magBright, magFaint, 1.0, 10.0);
    TRefWriter writer(this, refs, lastIndex, start, maxCount);
    return Cache.Scan<TUcac4CompPlate>(
        writer, [&](const TUcac4CompPlate& plate, int32_t base, TRefWriter& w) {
            int32_t decLo = 0, decHi = 0;
            CellDecLimits(plate.Dec0, dec, field, decLo, decHi);
            const TRAWindow ra = box.RAWindow(kCellUnitsPerDegree, plate.RA0);
            const TCellRange decRange(decLo, decHi), magRange(box.MagLo, box.MagHi);
            const TCellRange ra0(ra.Lo0, ra.Lo0 + static_cast<int64_t>(ra.Span0));
            const TCellRange ra1(ra.Lo1, ra.Lo1 + static_cast<int64_t>(ra.Span1));
            // The tests of a block of records first, in plain arithmetic the
            // compiler turns into vector code, then the few that pass.
            constexpr int32_t kBlock = 256;
            uint8_t keep[kBlock];
            const int32_t count = plate.Count();
            const TCompactUcac4Item* records = plate.Records.data();
            for (int32_t first = 0; first < count; first += kBlock) {
                const int32_t n = std::min(kBlock, count - first);
                const TCompactUcac4Item* r = records + first;
                for (int32_t i = 0; i < n; ++i)
                    keep[i] = decRange.Contains(r[i].DecOffset()) & magRange.Contains(r[i].Magnitude()) &
                              (ra0.Contains(r[i].RAOffset()) | ra1.Contains(r[i].RAOffset()));
                for (int32_t i = 0; i < n; ++i) {
                    if (keep[i] == 0) continue;
                    if (w.Full()) return;
                    w.Write(base + first + i);
                }
            }
        });
}

bool TUcac4CompProvider::GetItem(int32_t index, TSkyItem& item, bool)
{
    int32_t record = 0;
    const TUcac4CompPlate* plate = Cache.PlateOfItem<TUcac4CompPlate>(index, record);
    if (plate == nullptr) return false;
    const TCompactUcac4Item& r = plate->Records[static_cast<size_t>(record)];
    item.Clear();
    item.RA = r.RAOffset() / kCellUnitsPerDegree + plate->RA0;
    item.Dec = r.DecOffset() / kCellUnitsPerDegree + plate->Dec0;
    item.Mag = static_cast<float>(r.Magnitude() * 0.1);
    item.Kind = kSkyKindStar;
    item.Catalog = kSkySourceUcac4Compressed;
    item.Name = "UCAC4 [compressed]";
    item.BV = 99.0f;
    return true;
}

} // namespace ov
