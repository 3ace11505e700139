// The star catalogues on disk at UCAC4's mean density (113.8 million stars:
// about 126,000 a zone, 2,760 a square degree), written once beside this
// program:
// - a cold zone load (decoding a UCAC4 zone file into its plate) beside a
//   read of the same file plus a memcpy of its bytes;
// - queries of 1 and 3 degrees over cached UCAC4 zones and compressed cells
//   beside a memcpy of the packed records the query scans;
// - loading an APASS folder of 1,000,000 rows beside a reader of the same
//   file that splits its lines and converts each field with
//   std::from_chars.

#include "atlas/TApassCatalog.h"
#include "atlas/TUcac4CompProvider.h"
#include "atlas/TUcac4Provider.h"
#include "atlas/UcacZones.h"
#include "base/options/ProgramFolders.h"
#include "base/options/TCatalogOptions.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t kStarsPerZone = 126422;
constexpr double kStarsPerSquareDegree = 2758.0;
constexpr int32_t kApassRows = 1000000;
// The query centre: zone 451 of UCAC4, the middle of cell (15, 30).
constexpr double kQueryRA = 186.0;
constexpr double kQueryDec = 1.5;

std::string DataFolder()
{
    return ov::ExecutableFolder() + "/catalogue-data";
}

void PutLE(std::string& r, size_t offset, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        r[offset + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    const std::string temporary = path + ".part";
    std::ofstream(temporary, std::ios::binary) << bytes;
    std::filesystem::rename(temporary, path);
}

// The UCAC4 zones a query at kQueryDec samples, stars spread evenly in RA
// and Dec, sorted by RA as the catalogue keeps them.
void WriteUcac4Zones(const std::string& folder)
{
    std::mt19937 gen(4);
    for (int32_t zone = 451; zone <= 465; ++zone) {
        const std::string path = folder + "/" + ov::UcacZoneFileName(zone);
        if (std::filesystem::exists(path)) continue;
        std::uniform_int_distribution<int64_t> ra(0, 1295999999);
        std::uniform_int_distribution<int64_t> spd((zone - 1) * 720000, zone * 720000 - 1);
        std::uniform_int_distribution<int32_t> mag(8000, 16500), pm(-300, 300);
        std::vector<int64_t> ras(kStarsPerZone);
        for (int64_t& r : ras)
            r = ra(gen);
        std::sort(ras.begin(), ras.end());
        std::string bytes(static_cast<size_t>(kStarsPerZone) * 78, '\0');
        for (size_t i = 0; i < ras.size(); ++i) {
            std::string r(78, '\0');
            PutLE(r, 0, static_cast<uint64_t>(ras[i]), 4);
            PutLE(r, 4, static_cast<uint64_t>(spd(gen)), 4);
            const int32_t m = mag(gen);
            PutLE(r, 8, static_cast<uint64_t>(m), 2);
            PutLE(r, 10, static_cast<uint64_t>(m + 50), 2);
            r[12] = 7;
            PutLE(r, 24, static_cast<uint64_t>(pm(gen)), 2);
            PutLE(r, 26, static_cast<uint64_t>(pm(gen)), 2);
            for (size_t b = 0; b < 5; ++b)
                PutLE(r, 46 + 2 * b, static_cast<uint64_t>(m + 300 - static_cast<int32_t>(b) * 100), 2);
            bytes.replace(i * 78, 78, r);
        }
        WriteFile(path, bytes);
    }
}

// The compressed cells of rows 29 to 31 and RA 13 to 17 at the same density.
void WriteUcac4Cells(const std::string& folder)
{
    std::mt19937 gen(5);
    for (int32_t decIndex = 29; decIndex <= 31; ++decIndex)
        for (int32_t raIndex = 13; raIndex <= 17; ++raIndex) {
            const std::string path = folder + "/" + ov::CompressedCellName("z", {raIndex, decIndex});
            if (std::filesystem::exists(path)) continue;
            const double dec0 = decIndex * 3.0 - 90.0;
            const double area = 12.0 * 3.0 * std::cos((dec0 + 1.5) * std::numbers::pi / 180.0);
            const int32_t count = static_cast<int32_t>(area * kStarsPerSquareDegree);
            std::uniform_int_distribution<uint32_t> ra(0, 1036799), dec(0, 259199), mag(80, 165);
            std::string bytes(static_cast<size_t>(count) * 6, '\0');
            for (int32_t i = 0; i < count; ++i) {
                const uint32_t r = ra(gen), d = dec(gen);
                std::string rec(6, '\0');
                PutLE(rec, 0, r & 0xFFFF, 2);
                PutLE(rec, 2, d & 0xFFFF, 2);
                PutLE(rec, 4, mag(gen) | (d >> 16) << 8 | (r >> 16) << 10, 2);
                bytes.replace(static_cast<size_t>(i) * 6, 6, rec);
            }
            WriteFile(path, bytes);
        }
}

// One short-layout APASS file of kApassRows rows about the query centre.
std::string WriteApassFolder(const std::string& folder)
{
    const std::string path = folder + "/apass.csv";
    if (std::filesystem::exists(path)) return path;
    std::mt19937 gen(6);
    std::uniform_real_distribution<double> ra(170.0, 200.0), dec(-10.0, 10.0), mag(9.0, 17.0), err(0.0, 0.2);
    std::string text =
        "radeg, raerr(\"), decdeg, decerr(\"), number_of_Obs, Johnson_V, Verr, Johnson_B, B_err, "
        "Sloan_g, g_err, Sloan_r, r_err, Sloan_i, i_err\r\n";
    char line[256];
    for (int32_t i = 0; i < kApassRows; ++i) {
        std::snprintf(line, sizeof line,
                      "%.6f,%.3f,%.6f,%.3f,%d,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f\r\n", ra(gen),
                      err(gen), dec(gen), err(gen), 3 + i % 5, mag(gen), err(gen), mag(gen), err(gen),
                      mag(gen), err(gen), mag(gen), err(gen), mag(gen), err(gen));
        text += line;
    }
    WriteFile(path, text);
    return path;
}

// Everything once per run, kept between runs.
const std::string& Catalogues()
{
    static const std::string folder = [] {
        const std::string f = DataFolder();
        std::filesystem::create_directories(f + "/apass");
        WriteUcac4Zones(f);
        WriteUcac4Cells(f);
        WriteApassFolder(f + "/apass");
        return f;
    }();
    return folder;
}

ov::TCatalogOptions BenchOptions()
{
    ov::TCatalogOptions options;
    options.FileDir = Catalogues();
    options.MinMag = -99.0;
    options.MaxMag = 99.0;
    options.ProperMotionEpoch = 2025.0;
    return options;
}

void BM_Ucac4ZoneLoad(benchmark::State& state)
{
    ov::TUcac4Provider provider;
    provider.Open();
    provider.Configure(BenchOptions());
    int32_t zone = 451;
    int64_t bytes = 0;
    for (auto _ : state) {
        ov::TUcac4Plate plate;
        if (!plate.Load(provider, zone)) state.SkipWithError("zone missing");
        benchmark::DoNotOptimize(plate.Records.data());
        bytes += static_cast<int64_t>(plate.Records.size()) * 78;
        zone = zone == 465 ? 451 : zone + 1;
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Ucac4ZoneLoad)->Unit(benchmark::kMillisecond);

void BM_Ucac4ZoneReadMemcpy(benchmark::State& state)
{
    const std::string folder = Catalogues();
    int32_t zone = 451;
    int64_t bytes = 0;
    std::vector<char> buffer, copy;
    for (auto _ : state) {
        const std::string path = folder + "/" + ov::UcacZoneFileName(zone);
        const int fd = ::open(path.c_str(), O_RDONLY);
        const size_t size = static_cast<size_t>(std::filesystem::file_size(path));
        buffer.resize(size);
        copy.resize(size);
        size_t got = 0;
        while (got < size) {
            const ssize_t n = ::read(fd, buffer.data() + got, size - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        ::close(fd);
        std::memcpy(copy.data(), buffer.data(), got);
        benchmark::DoNotOptimize(copy.data());
        bytes += static_cast<int64_t>(got);
        zone = zone == 465 ? 451 : zone + 1;
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Ucac4ZoneReadMemcpy)->Unit(benchmark::kMillisecond);

// The bytes of the packed records the last query scanned.
template <class TPlate> int64_t ScannedBytes(const ov::TPlateCache& cache)
{
    int64_t bytes = 0;
    for (int32_t p = 0; p < cache.Plates.Count(); ++p) {
        const auto* plate = static_cast<const TPlate*>(cache.Plates.GetItem(p));
        if (plate->InUse)
            bytes += int64_t{plate->Count()} * static_cast<int64_t>(sizeof(typename TPlate::TRecord));
    }
    return bytes;
}

// A provider that has answered the query once, so its plates are cached.
template <class TProvider> struct TWarmProvider
{
    explicit TWarmProvider(double field) : Field(field), Refs(70000)
    {
        Provider.Open();
        Provider.Configure(BenchOptions());
        Query();
    }
    int32_t Query() { return Provider.Query(kQueryRA, kQueryDec, Field, -99.0, 16.0, Refs, 69999, 0, 70000); }

    double Field;
    std::vector<ov::TSkyItemRef> Refs;
    TProvider Provider;
};

template <class TProvider, class TPlate> void QueryWarm(benchmark::State& state, double field)
{
    TWarmProvider<TProvider> warm(field);
    const int64_t scanned = ScannedBytes<TPlate>(warm.Provider.Cache);
    int32_t found = 0;
    for (auto _ : state) {
        found = warm.Query();
        benchmark::DoNotOptimize(warm.Refs.data());
    }
    state.counters["stars"] = found;
    state.SetBytesProcessed(state.iterations() * scanned);
}

template <class TProvider, class TPlate> void MemcpyScanned(benchmark::State& state, double field)
{
    const TWarmProvider<TProvider> warm(field);
    const size_t scanned = static_cast<size_t>(ScannedBytes<TPlate>(warm.Provider.Cache));
    std::vector<char> source(scanned, 1), target(scanned);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), scanned);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(scanned));
}

void BM_Ucac4Query(benchmark::State& state)
{
    QueryWarm<ov::TUcac4Provider, ov::TUcac4Plate>(state, static_cast<double>(state.range(0)));
}
BENCHMARK(BM_Ucac4Query)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_Ucac4QueryMemcpy(benchmark::State& state)
{
    MemcpyScanned<ov::TUcac4Provider, ov::TUcac4Plate>(state, static_cast<double>(state.range(0)));
}
BENCHMARK(BM_Ucac4QueryMemcpy)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_CellQuery(benchmark::State& state)
{
    QueryWarm<ov::TUcac4CompProvider, ov::TUcac4CompPlate>(state, static_cast<double>(state.range(0)));
}
BENCHMARK(BM_CellQuery)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_CellQueryMemcpy(benchmark::State& state)
{
    MemcpyScanned<ov::TUcac4CompProvider, ov::TUcac4CompPlate>(state, static_cast<double>(state.range(0)));
}
BENCHMARK(BM_CellQueryMemcpy)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_ApassLoadFolder(benchmark::State& state)
{
    const std::string folder = Catalogues() + "/apass";
    for (auto _ : state) {
        ov::TApassCatalog catalog;
        catalog.LoadFolder(folder, 0);
        if (catalog.Count() != kApassRows) state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(catalog.Items.data());
    }
    state.SetItemsProcessed(state.iterations() * kApassRows);
}
BENCHMARK(BM_ApassLoadFolder)->Unit(benchmark::kMillisecond);

// The same rows read with std::from_chars: the file whole, split into lines
// and fields, each field converted, the same items kept.
void BM_ApassFromChars(benchmark::State& state)
{
    const std::string path = Catalogues() + "/apass/apass.csv";
    for (auto _ : state) {
        std::vector<ov::TApassItem> items;
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t from = text.find('\n') + 1;
        std::array<double, 15> v;
        while (from < text.size()) {
            size_t end = text.find('\n', from);
            if (end == std::string::npos) end = text.size();
            const char* p = text.data() + from;
            const char* const last = text.data() + end;
            size_t n = 0;
            while (p < last && n < v.size()) {
                const auto [next, error] = std::from_chars(p, last, v[n]);
                if (error != std::errc()) break;
                ++n;
                p = next + 1;
            }
            if (n == v.size() && v[5] != 0.0)
                items.push_back({static_cast<int32_t>(std::nearbyint(v[0] * 1e6)),
                                 static_cast<int32_t>(std::nearbyint(v[2] * 1e6)),
                                 static_cast<int16_t>(std::nearbyint(v[5] * 1000.0)),
                                 static_cast<int16_t>(std::nearbyint(std::hypot(v[1], v[3]) * 1000.0)),
                                 static_cast<int16_t>(std::nearbyint(v[6] * 1000.0)), 1});
            from = end + 1;
        }
        if (items.size() != static_cast<size_t>(kApassRows)) state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations() * kApassRows);
}
BENCHMARK(BM_ApassFromChars)->Unit(benchmark::kMillisecond);

} // namespace
