#include "atlas/TGrappa3Provider.h"

#include "atlas/CatalogFileReads.h"
#include "atlas/CompressedCells.h"
#include "base/NumericHelpers.h"
#include "imagefiles/BinaryReads.h"
#include "platform/FolderListing.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ov {

namespace {

constexpr double kGrappa3RadPerDegree = std::numbers::pi / 180.0;

[[gnu::always_inline]] inline int32_t Grappa3Int32(const uint8_t* p)
{
    return static_cast<int32_t>(GetLittleEndian32(p));
}

// The low 18 bits in 0.0001 mag as millimag, halves to even; none (31999)
// for 0. In whole numbers: for every 18-bit value this is what rounding the
// value times 0.1 gives, at a fraction of its cost in a cell's load.
// Forced inline here and below: in the library's large unity batches the
// compiler stops inlining on its own, and a call per field triples a
// cell's load.
[[gnu::always_inline]] inline int16_t Grappa3Magnitude(const uint8_t* p)
{
    const uint32_t v = GetLittleEndian32(p) & 0x3FFFF;
    // Halves round up but for an even tenth: those are the values 5 mod 20.
    // Without branches, as the last digits of a cell are random.
    const uint32_t tenths = (v + 5) / 10 - static_cast<uint32_t>(v % 20 == 5);
    return static_cast<int16_t>(tenths + static_cast<uint32_t>(tenths == 0) * 31999);
}

[[gnu::always_inline]] inline TPackedGrappa3Star DecodeGrappa3Star(const uint8_t* r)
{
    TPackedGrappa3Star s;
    s.SourceId = static_cast<int64_t>(GetLittleEndian64(r));
    s.RA = Grappa3Int32(r + 8);
    s.Spd = Grappa3Int32(r + 15);
    s.PmRA = Grappa3Int32(r + 26);
    s.PmDec = Grappa3Int32(r + 32);
    s.Flags = r[39];
    s.G = Grappa3Magnitude(r + 40);
    s.BP = Grappa3Magnitude(r + 44);
    s.RP = Grappa3Magnitude(r + 48);
    return s;
}

} // namespace

TGrappa3Cell Grappa3CellOf(double ra, double dec)
{
    ra = FloorModReal(ra, 360.0);
    return {std::clamp(static_cast<int32_t>(ra), 0, 359),
            static_cast<int32_t>(std::clamp(dec + 90.0, 0.0, 179.99))};
}

std::string Grappa3CellFile(const TGrappa3Cell& cell)
{
    if (cell.DecIndex >= 175) return "N85-90";
    if (cell.DecIndex <= 4) return "S85-90";
    const std::string dec = std::to_string(cell.DecIndex);
    return dec + "/" + std::to_string(cell.RAIndex) + "-" + dec;
}

TPackedGrappa3Star PackGrappa3Star(const uint8_t* r)
{
    return DecodeGrappa3Star(r);
}

bool TGrappa3Plate::Load(const std::string& path, std::vector<uint8_t>& buffer)
{
    if (path.empty()) return false;
    if (!ReadCatalogFileRange(path, 0, int64_t{kGrappa3MaxRecords} * kGrappa3RecordSize, buffer))
        return false;
    // Resized, not cleared: a plate the cache recycles keeps its memory.
    Records.resize(buffer.size() / kGrappa3RecordSize);
    for (size_t i = 0; i < Records.size(); ++i)
        Records[i] = DecodeGrappa3Star(buffer.data() + i * kGrappa3RecordSize);
    return true;
}

bool TGrappa3Provider::Open()
{
    StatusText.clear();
    Cache.Reset(254);
    return true;
}

bool TGrappa3Provider::Close()
{
    Cache.Reset();
    buffer_ = {};
    return true;
}

std::vector<TGrappa3Cell> TGrappa3Provider::CellsForField(double ra, double dec, double field)
{
    const double w = std::clamp(
        field / std::clamp(std::cos(std::fabs(dec) * kGrappa3RadPerDegree), 0.07, 1.0), 0.001, 25.0);
    const double h = std::clamp(field, 0.001, 1.999);
    std::vector<TGrappa3Cell> cells;
    for (int32_t i = -2; i <= 2 && static_cast<int32_t>(cells.size()) <= 1000; ++i) {
        const double rowDec = dec + h * i / 2.0;
        const int32_t n = RoundClamped(w + 0.501);
        for (int32_t k = -n; k <= n; ++k) {
            cells.push_back(Grappa3CellOf(ra + w * k / n, rowDec));
            if (std::fabs(rowDec) >= 85.0 || static_cast<int32_t>(cells.size()) > 1000) break;
        }
    }
    return cells;
}

void TGrappa3Provider::TrimCache()
{
    for (;;) {
        const int32_t count = Cache.Plates.Count();
        if (count <= 12) return;
        int64_t total = 0;
        for (int32_t p = 0; p < count; ++p)
            total += static_cast<const TGrappa3Plate*>(Cache.Plates.GetItem(p))->Count();
        if (total < TrimRecords) return;
        Cache.Plates.Delete(count - 1);
    }
}

int16_t TGrappa3Provider::BandMag(const TPackedGrappa3Star& s) const
{
    return BandCode == 1 ? s.RP : BandCode == 2 ? s.BP : s.G;
}

int32_t TGrappa3Provider::Query(double ra, double dec, double field, double magBright, double magFaint,
                                std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start,
                                int32_t maxCount)
{
    Cache.Begin(StatusText);
    for (const TGrappa3Cell& cell : CellsForField(ra, dec, field)) {
        const std::string name = Grappa3CellFile(cell);
        const std::string path = platform::FindFolderSubPath(CatalogDir, name);
        Cache.Use<TGrappa3Plate>(
            CatalogDir + name, [&](TGrappa3Plate& plate) { return plate.Load(path, buffer_); }, StatusText,
            "GAIA3 Grappa - " + CatalogDir + name);
    }
    TrimCache();
    TPlateQueryBox box =
        MakePlateQueryBox(*this, ra, dec + 90.0, field, magBright, magFaint, kMasPerDegree, 1000.0);
    box.K = BoxRAFactor(dec, field) + 0.000001f;
    const TUnitRange spdRange = box.DecRange();
    const TUnitRange magRange(box.MagLo, box.MagHi);
    const TRAWindow raWindow = box.RAWindow(kMasPerDegree, 0.0);
    TRefWriter writer(this, refs, lastIndex, start, maxCount);
    return Cache.Scan<TGrappa3Plate>(writer, [&](const TGrappa3Plate& plate, int32_t base, TRefWriter& w) {
        for (int32_t k = 0; k < plate.Count() && !w.Full(); ++k) {
            const TPackedGrappa3Star& s = plate.Records[static_cast<size_t>(k)];
            if (spdRange.Contains(s.Spd) & raWindow.Contains(s.RA) & magRange.Contains(BandMag(s)))
                w.Write(base + k);
        }
    });
}

bool TGrappa3Provider::GetItem(int32_t index, TSkyItem& item, bool)
{
    int32_t record = 0;
    const TGrappa3Plate* plate = Cache.PlateOfItem<TGrappa3Plate>(index, record);
    if (plate == nullptr) return false;
    const TPackedGrappa3Star& s = plate->Records[static_cast<size_t>(record)];
    const double years = ProperMotionEpoch - 2016.0;
    item.Clear();
    item.Dec = std::clamp(s.Spd / kMasPerDegree - 90.0 + s.PmDec * years / 3600000000.0, -90.0, 90.0);
    // At the pole the RA motion has no meaning; the division would give inf.
    const double cosDec = std::cos(item.Dec * kGrappa3RadPerDegree);
    item.RA =
        s.RA / kMasPerDegree + (std::fabs(cosDec) < 1e-9 ? 0.0 : s.PmRA * years / 3600000000.0 / cosDec);
    if (item.RA < 0.0) item.RA += 360.0;
    if (item.RA >= 360.0) item.RA -= 360.0;
    item.Mag = static_cast<float>(BandMag(s) * 0.001);
    item.Info1 = BandCode;
    item.Kind = kSkyKindStar;
    item.Catalog = kSkySourceGrappa3;
    item.Name = "GAIA EDR3 " + std::to_string(s.SourceId);
    item.BV = s.RP <= 24000 && s.BP <= 24000 ? static_cast<float>(BVFromBpRp((s.BP - s.RP) * 0.001)) : 99.0f;
    return true;
}

} // namespace ov
