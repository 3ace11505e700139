#include "atlas/TUcac5Provider.h"

#include "atlas/UcacZones.h"
#include "imagefiles/BinaryReads.h"

namespace ov {

namespace {

constexpr int32_t kUcac5RecordSize = 52;

// Where the magnitude of each band lies: model, Gaia G, NOMAD R, 2MASS J, H,
// K, and band 6 as the model magnitude.
constexpr int32_t kUcac5BandOffsets[] = {42, 40, 44, 46, 48, 50, 42};

int32_t Ucac5BandOffset(int32_t bandCode)
{
    return bandCode >= 0 && bandCode <= 6 ? kUcac5BandOffsets[bandCode] : kUcac5BandOffsets[0];
}

} // namespace

bool TUcac5Plate::Load(const TSkyProvider& provider, int32_t zone)
{
    const std::string path = FindUcacZoneFile(provider.CatalogDir, zone, "u5z");
    TZoneFileReader file;
    if (path.empty() || !file.Open(path, kUcac5RecordSize)) return false;
    const int32_t magOffset = Ucac5BandOffset(provider.BandCode);
    const bool moved = provider.ProperMotionEpoch != 2000.0;
    const TUcacProperMotion motion(true, UcacZoneMiddle(kUcac45ZoneGrid, zone));
    Dropped = ReadZoneRecords(file, kUcac5RecordSize, 10000, Records, [&](const uint8_t* b, int32_t) {
        TPackedUcac5Item r;
        r.GaiaId = static_cast<int64_t>(GetLittleEndian64(b));
        r.RA = Int32At(b + 24);
        r.Dec = Int32At(b + 28);
        r.Mag = Int16At(b + magOffset);
        if (r.Mag == 0) r.Mag = 30000;
        if (moved && IsMasSkyPosition(r.RA, r.Dec)) {
            const double meanEpoch = 1997.0 + Int16At(b + 22) * 0.001;
            motion.Apply(r.RA, r.Dec, Int16At(b + 32), Int16At(b + 34),
                         (provider.ProperMotionEpoch - meanEpoch) / 10.0);
        }
        return r;
    });
    return true;
}

bool TUcac5Provider::Open()
{
    return OpenZones(15);
}

int32_t TUcac5Provider::Query(double ra, double dec, double field, double magBright, double magFaint,
                              std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start, int32_t maxCount)
{
    return QueryZones<TUcac5Plate>(
        kUcac45ZoneGrid, 1000.0, 1, [this](int32_t) { return "UCAC5 " + CatalogDir; }, ra, dec, field,
        magBright, magFaint, refs, lastIndex, start, maxCount);
}

bool TUcac5Provider::GetItem(int32_t index, TSkyItem& item, bool full)
{
    const TPackedUcac5Item* r = StartItem<TUcac5Plate>(index, item, kSkySourceUcac5);
    if (r == nullptr) return false;
    item.Mag = static_cast<float>(r->Magnitude() * 0.001);
    item.AuxB = static_cast<float>(r->MagError * 0.01);
    item.Info1 = BandCode;
    item.Name = full ? "UCAC5 " + std::to_string(r->GaiaId) : std::string("UCAC5");
    return true;
}

bool TUcac5Provider::NamesWhileDrawing()
{
    return false;
}

} // namespace ov
