#include "atlas/TUcac4Provider.h"

#include "astrometry/CatalogFunctions.h"
#include "atlas/TUcac4CompProvider.h"
#include "atlas/UcacZones.h"
#include "base/NumericHelpers.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

namespace ov {

namespace {

constexpr int32_t kUcac4RecordSize = 78;
constexpr int32_t kUcac4NoMagnitude = 20000;

struct TUcac4Band
{
    int32_t Mag;
    int32_t Error;
};

// Where the magnitude and its error of each band lie in a record: model,
// aperture, then APASS V, B, g, r, i.
constexpr TUcac4Band kUcac4Bands[] = {{8, 12}, {10, 12}, {48, 57}, {46, 56}, {50, 58}, {52, 59}, {54, 60}};

TUcac4Band Ucac4BandOf(int32_t bandCode)
{
    return bandCode >= 0 && bandCode <= 6 ? kUcac4Bands[bandCode] : kUcac4Bands[0];
}

// B - V in centimag + 50, from APASS B and V when both are known.
uint8_t Ucac4Color(const uint8_t* record)
{
    const int32_t b = Int16At(record + 46), v = Int16At(record + 48);
    if (b == kUcac4NoMagnitude || v == kUcac4NoMagnitude) return 255;
    return static_cast<uint8_t>(ClampInt(RoundClamped((b - v) * 0.1), -50, 200) + 50);
}

} // namespace

bool TUcac4Plate::Load(const TSkyProvider& provider, int32_t zone)
{
    const std::string path = FindUcacZoneFile(provider.CatalogDir, zone, "u4b");
    TZoneFileReader file;
    if (path.empty() || !file.Open(path, kUcac4RecordSize)) return false;
    const TUcac4Band band = Ucac4BandOf(provider.BandCode);
    const bool moved = provider.ProperMotionEpoch != 2000.0;
    const double decades = (provider.ProperMotionEpoch - 2000.0) / 10.0;
    const int32_t first = zone * 1000000 + 1;
    const TUcacProperMotion motion(true, UcacZoneMiddle(kUcac45ZoneGrid, zone));
    Dropped = ReadZoneRecords(file, kUcac4RecordSize, 10000, Records, [&](const uint8_t* b, int32_t i) {
        TPackedUcac4Item r;
        r.RA = Int32At(b);
        r.Dec = DecFromSouthPoleDistance(b + 4);
        r.Number = first + i;
        int32_t mag = Int16At(b + band.Mag);
        if (mag == kUcac4NoMagnitude) mag = 30000;
        // Object type 2 marks a likely non-star; only its bright entries stay.
        if (!provider.ShowNonStars && b[13] == 2 && mag > 13000) mag = 30000;
        r.Mag = static_cast<uint16_t>(mag);
        const uint8_t error = b[band.Error];
        r.MagError = error == 255 ? 0 : error;
        r.Color = Ucac4Color(b);
        if (moved && IsMasSkyPosition(r.RA, r.Dec))
            motion.Apply(r.RA, r.Dec, Int16At(b + 24), Int16At(b + 26), decades);
        return r;
    });
    return true;
}

bool TUcac4Provider::Open()
{
    return OpenZones(15);
}

int32_t TUcac4Provider::Query(double ra, double dec, double field, double magBright, double magFaint,
                              std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start, int32_t maxCount)
{
    return QueryZones<TUcac4Plate>(
        kUcac45ZoneGrid, 1000.0, 1, [this](int32_t) { return "UCAC4 " + CatalogDir; }, ra, dec, field,
        magBright, magFaint, refs, lastIndex, start, maxCount);
}

bool TUcac4Provider::GetItem(int32_t index, TSkyItem& item, bool full)
{
    const TPackedUcac4Item* r = StartItem<TUcac4Plate>(index, item, kSkySourceUcac4);
    if (r == nullptr) return false;
    item.Mag = static_cast<float>(r->Mag * 0.001);
    item.AuxB = static_cast<float>(r->MagError * 0.01);
    item.Info1 = BandCode;
    item.Name = full ? vcl::Format("UCAC4 %.3d-%.6d", {r->Number / 1000000, r->Number % 1000000}) : "UCAC4";
    if (r->Color < 250) item.BV = static_cast<float>((r->Color - 50) * 0.01);
    return true;
}

bool TUcac4Provider::NamesWhileDrawing()
{
    return false;
}

std::unique_ptr<TSkyProvider> CreateUcac4Provider(const std::string& folder)
{
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    if (CatalogFileExists(dir, "z00_00.cmp") || CatalogFileExists(dir, "Compressed/z00_00.cmp"))
        return std::make_unique<TUcac4CompProvider>();
    return std::make_unique<TUcac4Provider>();
}

} // namespace ov
