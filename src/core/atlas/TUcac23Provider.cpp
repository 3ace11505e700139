#include "atlas/TUcac23Provider.h"

#include "astrometry/CatalogFunctions.h"
#include "atlas/UcacZones.h"
#include "imagefiles/BinaryReads.h"
#include "platform/FolderListing.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>

namespace ov {

namespace {

constexpr int32_t kUcac2RecordSize = 44;
constexpr int32_t kUcac3RecordSize = 84;
constexpr int32_t kUcac23BlockRecords = 1000;
constexpr int32_t kUcac2BinsPerZone = 240;

void ClearUcac23Index(TUcac23IndexState& state)
{
    state.Mode = kUcacIndexUnknown;
    state.Table.assign(kUcac2IndexEntries, 0);
}

// While the mode is unknown: "u2index.da" makes it UCAC2 and is read into
// the table; "u3index.unf", here or in "UCAC3B", makes it UCAC3 (that file
// itself is of no use).
void DetectUcac23Index(const std::string& catalogDir)
{
    TUcac23IndexState& state = Ucac23IndexState();
    if (state.Mode != kUcacIndexUnknown) return;
    const std::string ucac2Index = platform::FindFolderSubPath(catalogDir, "u2index.da");
    if (!ucac2Index.empty()) {
        ClearUcac23Index(state);
        TZoneFileReader file;
        if (file.Open(ucac2Index, 4)) {
            const uint8_t* bytes = nullptr;
            const int32_t n = file.ReadBlock(kUcac2IndexEntries, bytes);
            for (int32_t i = 0; i < n; ++i)
                state.Table[static_cast<size_t>(i)] = static_cast<int32_t>(GetLittleEndian32(bytes + 4 * i));
        }
        state.Mode = kUcacIndexUcac2;
    } else if (CatalogFileExists(catalogDir, "u3index.unf") ||
               CatalogFileExists(catalogDir, "UCAC3B/u3index.unf")) {
        state.Mode = kUcacIndexUcac3;
    }
}

// UCAC2 numbers its stars from 1 through all zones: a zone starts one after
// the running number its predecessor's last bin ends with.
int64_t Ucac2FirstNumber(int32_t zone)
{
    const std::vector<int32_t>& table = Ucac23IndexState().Table;
    const size_t entry = static_cast<size_t>((zone - 1) * kUcac2BinsPerZone - 1);
    if (zone <= 1 || entry >= table.size()) return 1;
    return int64_t{table[entry]} + 1;
}

} // namespace

TUcac23IndexState& Ucac23IndexState()
{
    static TUcac23IndexState state;
    return state;
}

void ResetUcac23IndexState()
{
    ClearUcac23Index(Ucac23IndexState());
}

bool TUcac23Plate::Load(const TSkyProvider& provider, int32_t zone)
{
    const int32_t mode = Ucac23IndexState().Mode;
    if (mode == kUcacIndexUnknown) return false;
    const std::string path = FindUcacZoneFile(provider.CatalogDir, zone, "UCAC3B");
    const bool ucac2 = mode == kUcacIndexUcac2;
    const int32_t recordSize = ucac2 ? kUcac2RecordSize : kUcac3RecordSize;
    TZoneFileReader file;
    if (path.empty() || !file.Open(path, recordSize)) return false;
    const bool moved = provider.ProperMotionEpoch != 2000.0;
    const double decades = (provider.ProperMotionEpoch - 2000.0) / 10.0;
    const int64_t first = ucac2 ? Ucac2FirstNumber(zone) : 0;
    // UCAC2 gives the rate of the RA coordinate, UCAC3 the rate on the sky.
    const TUcacProperMotion motion(!ucac2, UcacZoneMiddle(kUcac23ZoneGrid, zone));
    Dropped =
        ReadZoneRecords(file, recordSize, kUcac23BlockRecords, Records, [&](const uint8_t* b, int32_t i) {
            TPackedUcac3Item r;
            r.RA = Int32At(b);
            r.Mag = GetLittleEndian16(b + 8);
            double pmRA = 0.0, pmDec = 0.0;
            if (ucac2) {
                r.Dec = Int32At(b + 4);
                r.Number = static_cast<int32_t>(first + i);
                pmRA = Int32At(b + 20);
                pmDec = Int32At(b + 24);
            } else {
                r.Dec = DecFromSouthPoleDistance(b + 4);
                r.Number = Int32At(b + 80);
                pmRA = Int32At(b + 28);
                pmDec = Int32At(b + 32);
            }
            if (moved && IsMasSkyPosition(r.RA, r.Dec)) motion.Apply(r.RA, r.Dec, pmRA, pmDec, decades);
            return r;
        });
    return true;
}

bool TUcac23Provider::Open()
{
    ResetUcac23IndexState();
    return OpenZones(7);
}

bool TUcac23Provider::Close()
{
    ResetUcac23IndexState();
    return TUcacZoneProvider::Close();
}

std::string TUcac23Provider::FailureText(int32_t zone) const
{
    if (Ucac23IndexState().Mode == kUcacIndexUcac3)
        return std::string("UCAC3 #") + (zone <= 144 ? "A" : "B") + " " + CatalogDir;
    const char disc = zone <= 106 ? '1' : zone <= 182 ? '2' : zone <= 288 ? '3' : '4';
    return std::string("UCAC2 #") + disc + " " + CatalogDir;
}

int32_t TUcac23Provider::Query(double ra, double dec, double field, double magBright, double magFaint,
                               std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start,
                               int32_t maxCount)
{
    DetectUcac23Index(CatalogDir);
    // UCAC3 holds millimagnitudes; its window is still cut at 0.01 mag.
    const int32_t magStep = Ucac23IndexState().Mode == kUcacIndexUcac3 ? 10 : 1;
    return QueryZones<TUcac23Plate>(
        kUcac23ZoneGrid, 100.0, magStep, [this](int32_t zone) { return FailureText(zone); }, ra, dec, field,
        magBright, magFaint, refs, lastIndex, start, maxCount);
}

bool TUcac23Provider::GetItem(int32_t index, TSkyItem& item, bool full)
{
    const TPackedUcac3Item* r = StartItem<TUcac23Plate>(index, item, kSkySourceUcac23);
    if (r == nullptr) return false;
    const bool ucac3 = Ucac23IndexState().Mode == kUcacIndexUcac3;
    item.Mag = static_cast<float>(r->Magnitude() * (ucac3 ? 0.001 : 0.01));
    item.Name = !full ? std::string("UCAC") : vcl::Format(ucac3 ? "UCAC3  %.8d" : "UCAC2  %.8d", {r->Number});
    return true;
}

} // namespace ov
