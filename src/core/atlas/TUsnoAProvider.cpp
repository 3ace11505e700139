#include "atlas/TUsnoAProvider.h"

#include "atlas/CatalogFileReads.h"
#include "imagefiles/PngChunks.h"
#include "platform/FolderListing.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string_view>

namespace ov {

namespace {

struct TUsnoAZone
{
    const char* Name;
    int32_t Disc;
};

constexpr TUsnoAZone kUsnoAZones[24] = {
    {"0000", 1}, {"0075", 1}, {"0150", 9}, {"0225", 7},  {"0300", 5},  {"0375", 4},
    {"0450", 3}, {"0525", 2}, {"0600", 1}, {"0675", 6},  {"0750", 7},  {"0825", 10},
    {"0900", 9}, {"0975", 8}, {"1050", 8}, {"1125", 11}, {"1200", 10}, {"1275", 11},
    {"1350", 6}, {"1425", 4}, {"1500", 2}, {"1575", 3},  {"1650", 3},  {"1725", 2},
};

// The indexes read so far, by the path of their ".acc" file: read once per
// process, as the zone files do not change while the program runs.
std::map<std::string, TUsnoAZoneIndex>& UsnoAIndexes()
{
    static std::map<std::string, TUsnoAZoneIndex> indexes;
    return indexes;
}

// Characters From..To (counting from 1) of Line, trimmed, as a number; false
// when they do not hold one.
bool UsnoAAccNumber(const std::string& line, size_t from, size_t to, int64_t& value)
{
    if (line.size() < from) return false;
    std::string part = line.substr(from - 1, to - from + 1);
    const size_t b = part.find_first_not_of(" \t\r");
    const size_t e = part.find_last_not_of(" \t\r");
    if (b == std::string::npos) return false;
    part = part.substr(b, e - b + 1);
    char* end = nullptr;
    const long long v = std::strtoll(part.c_str(), &end, 10);
    if (end == part.c_str() || *end != '\0') return false;
    value = v;
    return true;
}

} // namespace

bool ReadUsnoAZoneIndex(const std::string& path, int64_t catRecords, TUsnoAZoneIndex& index)
{
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    for (size_t bin = 0; bin < 96; ++bin) {
        if (!std::getline(in, line) || !UsnoAAccNumber(line, 9, 18, index.Entries[bin])) return false;
        if (index.Entries[bin] < 1 || (bin > 0 && index.Entries[bin] < index.Entries[bin - 1])) return false;
    }
    int64_t lastBin = 0;
    if (!UsnoAAccNumber(line, 22, 30, lastBin) || lastBin < 0) return false;
    index.Entries[96] = index.Entries[95] + lastBin;
    // A count the zone file cannot hold would send reads past its end.
    return index.Records() <= catRecords;
}

void UsnoAZoneRecordRange(int32_t chunkSize, const TUsnoAZoneIndex& index, double ra, bool adjust,
                          int64_t& first, int64_t& count, bool& wrapsToFirst)
{
    const int64_t n = index.Records();
    if (ra < 0.0) ra += 360.0;
    if (ra >= 360.0) ra -= 360.0;
    const double e = ra / 3.75;
    const int32_t bin = std::clamp(static_cast<int32_t>(e), 0, 95);
    const double f = e - bin;
    const int64_t g = static_cast<int64_t>(index.Entries[static_cast<size_t>(bin)] * (1.0 - f) +
                                           index.Entries[static_cast<size_t>(bin) + 1] * f);
    int64_t h = g - 1;
    wrapsToFirst = false;
    if (adjust) {
        const int64_t m = h % chunkSize;
        const int64_t fifth = RoundInt64(chunkSize * 0.2);
        wrapsToFirst = h >= n - fifth;
        if (m < fifth) h -= chunkSize;
        if (m > RoundInt64(chunkSize * 0.8)) h += chunkSize;
    }
    // Before the first chunk lies the zone's last one.
    if (h < 0) h = n - 1;
    first = std::min(n, (std::max<int64_t>(h, 0) / chunkSize) * chunkSize);
    count = std::min<int64_t>(chunkSize, n - first);
}

bool TUsnoAPlate::Load(const std::string& path, int64_t first, int64_t count)
{
    static_assert(sizeof(TUsnoARecord) == 12, "records are read in the file's layout");
    if (!ReadCatalogRecords(path, first, count, Records)) return false;
    for (TUsnoARecord& r : Records) {
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        r = {static_cast<int32_t>(GetBigEndian32(p)), static_cast<int32_t>(GetBigEndian32(p + 4)),
             static_cast<int32_t>(GetBigEndian32(p + 8))};
    }
    return true;
}

bool TUsnoAProvider::Open()
{
    StatusText.clear();
    Cache.Reset(4);
    return true;
}

bool TUsnoAProvider::Close()
{
    Cache.Reset();
    return true;
}

int32_t TUsnoAProvider::BandMagnitude(int32_t magWord) const
{
    int64_t m = std::llabs(int64_t{magWord});
    if (BandCode == 1) m /= 1000;
    return static_cast<int32_t>(m % 1000);
}

int32_t TUsnoAProvider::Query(double ra, double dec, double field, double magBright, double magFaint,
                              std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start, int32_t maxCount)
{
    Cache.Begin(StatusText);
    for (int32_t i = 0; i < 4; ++i) {
        const double sampleDec = dec + field * ((i / 2) - 0.5);
        const int32_t zone = std::clamp(TruncSafe((sampleDec + 90.0) / 7.5) + 1, 1, 24);
        const TUsnoAZone& z = kUsnoAZones[zone - 1];
        const std::string failure = "USNO #" + std::to_string(z.Disc) + " " + CatalogDir;
        const std::string base = std::string("zone") + z.Name;
        const std::string cat = platform::FindFolderFile(CatalogDir, base + ".cat");
        const std::string acc = platform::FindFolderFile(CatalogDir, base + ".acc");
        auto known = UsnoAIndexes().find(acc);
        if (!cat.empty() && !acc.empty() && known == UsnoAIndexes().end()) {
            TUsnoAZoneIndex index;
            if (ReadUsnoAZoneIndex(acc, CatalogFileSize(cat) / 12, index))
                known = UsnoAIndexes().emplace(acc, index).first;
        }
        if (cat.empty() || known == UsnoAIndexes().end()) {
            StatusText = failure;
            continue;
        }
        int64_t first = 0, count = 0;
        bool wraps = false;
        UsnoAZoneRecordRange(kUsnoAChunk, known->second, ra, (i % 2) == 1, first, count, wraps);
        const auto use = [&](int64_t chunkFirst, int64_t chunkCount) {
            Cache.Use<TUsnoAPlate>(
                base + ".cat_" + std::to_string(chunkFirst),
                [&](TUsnoAPlate& plate) { return plate.Load(cat, chunkFirst, chunkCount); }, StatusText,
                failure);
        };
        use(first, count);
        if (wraps) use(0, std::min<int64_t>(kUsnoAChunk, known->second.Records()));
    }

    TPlateQueryBox box = MakePlateQueryBox(*this, ra, dec + 90.0, field, magBright, magFaint, 360000.0, 10.0);
    box.K = BoxRAFactor(dec, field) + 0.000001f;
    const TUnitRange spdRange = box.DecRange();
    const TUnitRange magRange(std::max(box.MagLo, 2), box.MagHi);
    const TRAWindow raWindow = box.RAWindow(360000.0, 0.0);
    TRefWriter writer(this, refs, lastIndex, start, maxCount);
    return Cache.Scan<TUsnoAPlate>(writer, [&](const TUsnoAPlate& plate, int32_t base, TRefWriter& w) {
        for (int32_t k = 0; k < plate.Count() && !w.Full(); ++k) {
            const TUsnoARecord& r = plate.Records[static_cast<size_t>(k)];
            if (spdRange.Contains(r.Spd) & raWindow.Contains(r.RA) &
                magRange.Contains(BandMagnitude(r.MagWord)))
                w.Write(base + k);
        }
    });
}

bool TUsnoAProvider::GetItem(int32_t index, TSkyItem& item, bool)
{
    int32_t record = 0;
    const TUsnoAPlate* plate = Cache.PlateOfItem<TUsnoAPlate>(index, record);
    if (plate == nullptr) return false;
    const TUsnoARecord& r = plate->Records[static_cast<size_t>(record)];
    item.Clear();
    item.Catalog = kSkySourceUsnoA;
    item.RA = r.RA / 360000.0;
    item.Dec = r.Spd / 360000.0 - 90.0;
    item.Mag = static_cast<float>(BandMagnitude(r.MagWord) * 0.1);
    item.Kind = kSkyKindStar;
    item.Info1 = BandCode;
    item.Name = "USNO";
    item.BV = 99.0f;
    return true;
}

} // namespace ov
