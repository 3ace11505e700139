#include "atlas/TGaiaCompProvider.h"

#include "astrometry/CatalogFunctions.h"
#include "imagefiles/BinaryReads.h"

namespace ov {

TPackedGaiaStar TPackedGaiaStar::FromBytes(const uint8_t* p)
{
    return {GetLittleEndian64(p)};
}

void TGaiaCompProvider::Prepare()
{
    TCompressedCellProvider::Prepare();
    const auto anyProbe = [this](const char* prefix) {
        for (const char* cell : {"00_00.cmp", "30_00.cmp", "19_29.cmp", "59_29.cmp"})
            if (CatalogFileExists(CatalogDir, std::string(prefix) + cell)) return true;
        return false;
    };
    Layout = anyProbe("g") && !anyProbe("ga") ? "g" : "ga";
}

int32_t TGaiaCompProvider::MagnitudeOf(const TPackedGaiaStar& star) const
{
    const int32_t stored = static_cast<int32_t>(star.StoredMag());
    return Layout == "ga" && stored > 0 ? stored + 1200 : stored;
}

int32_t TGaiaCompProvider::Query(double ra, double dec, double field, double magBright, double magFaint,
                                 std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start,
                                 int32_t maxCount)
{
    UseCells<TGaiaCompPlate>(ra, dec, field, Layout, "", "GAIA2 compressed " + CatalogDir);
    const TPlateQueryBox box = MakePlateQueryBox(*this, ra, dec, field, magBright, magFaint, 1.0, 1000.0);
    const int32_t extra = Layout == "ga" ? 1200 : 0;
    TRefWriter writer(this, refs, lastIndex, start, maxCount);
    return Cache.Scan<TGaiaCompPlate>(writer, [&](const TGaiaCompPlate& plate, int32_t base, TRefWriter& w) {
        int32_t decLo = 0, decHi = 0;
        CellDecLimits(plate.Dec0, dec, field, decLo, decHi);
        const TRAWindow ra = box.RAWindow(kCellUnitsPerDegree, plate.RA0);
        const int32_t count = plate.Count();
        for (int32_t i = 0; i < count; ++i) {
            const TPackedGaiaStar& r = plate.Records[static_cast<size_t>(i)];
            const int32_t decOffset = static_cast<int32_t>(r.DecOffset());
            if (decOffset < decLo || decOffset > decHi) continue;
            const int32_t stored = static_cast<int32_t>(r.StoredMag());
            const int32_t mag = stored > 0 ? stored + extra : stored;
            // Brightest first: the first star of the band fainter than the
            // window ends the cell.
            if (mag > box.MagHi) return;
            if (mag < box.MagLo) continue;
            if (!ra.Contains(r.RAOffset())) continue;
            if (w.Full()) return;
            w.Write(base + i);
        }
    });
}

bool TGaiaCompProvider::GetItem(int32_t index, TSkyItem& item, bool)
{
    int32_t record = 0;
    const TGaiaCompPlate* plate = Cache.PlateOfItem<TGaiaCompPlate>(index, record);
    if (plate == nullptr) return false;
    const TPackedGaiaStar& r = plate->Records[static_cast<size_t>(record)];
    item.Clear();
    item.RA = r.RAOffset() / kCellUnitsPerDegree + plate->RA0;
    item.Dec = r.DecOffset() / kCellUnitsPerDegree + plate->Dec0;
    item.Mag = static_cast<float>(MagnitudeOf(r) * 0.001);
    item.Kind = kSkyKindStar;
    item.Catalog = kSkySourceGaiaCompressed;
    item.Name = Layout == "ga" ? "GAIA DR2" : "GAIA_DR2";
    item.BV = r.ColorCode() == 0 ? 99.0f : static_cast<float>(BVFromBpRp((r.ColorCode() - 2048.0) * 0.005));
    return true;
}

} // namespace ov
