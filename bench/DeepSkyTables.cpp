// The deep-sky and star tables at their full sizes, written once beside this
// program with objects spread evenly over the sky:
// - a 3 degree deep-sky query over the program's NGC/IC table (13,226
//   records), or over an OpenNGC catalogue of 13,000 objects, each with
//   12,921 UGC and 1,000,000 PGC galaxies, beside a memcpy of the records
//   the query scans (the limit is faint enough that the PGC walk scans all);
// - a bright-star query over 118,000 Hipparcos stars beside a memcpy of
//   them;
// - loading a 4 MB OpenNGC file beside reading the same file and converting
//   each of its fields with std::from_chars.

#include "atlas/DeepSkyLists.h"
#include "atlas/DeepSkyTable.h"
#include "atlas/TBrightStarProvider.h"
#include "atlas/TDeepProvider.h"
#include "atlas/THipCatalog.h"
#include "atlas/TLedaCatalog.h"
#include "atlas/TNGCIC.h"
#include "base/options/ProgramFolders.h"
#include "base/options/TOVOptions.h"
#include "ui/CatalogBitmaps.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace ov;

constexpr int32_t kOpenNGCObjects = 13000;
// Must stay below 4,194,304, because the running number is packed into 22 bits in MakeTables.
constexpr int32_t kPGCGalaxies = 1000000;
// Must stay below 2,097,152, because the running number gets the upper 21 bits of a word.
constexpr int32_t kHipStars = 118000;
constexpr double kQueryRA = 186.0, kQueryDec = 12.5, kQueryField = 3.0;
// Faint enough that the PGC walk never stops early.
constexpr double kQueryMagFaint = 22.7;

// Ends with a slash, since callers append file names directly.
std::string DataFolder()
{
    return ExecutableFolder() + "/deepsky-data/";
}

// Writes the records as raw memory, so TRecord must be trivially copyable and its layout is the
// file format.
template <class TRecord> void WriteRecords(const std::string& path, const std::vector<TRecord>& records)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path + ".part", std::ios::binary)
        .write(reinterpret_cast<const char*>(records.data()),
               static_cast<std::streamsize>(records.size() * sizeof(TRecord)));
    // The temporary stream above is closed at the end of its statement, so the final name appears
    // only after the writing has ended.
    std::filesystem::rename(path + ".part", path);
}

// A point spread evenly over the sphere.
void RandomSky(std::mt19937& gen, double& ra, double& dec)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    ra = 360.0 * u(gen);
    // Equal steps in the sine of the declination cover equal areas of the sphere; a uniform angle
    // would crowd the poles. For example, a draw of 0.75 gives asin(0.5), or 30 degrees, and a
    // quarter of the sky does lie above that.
    dec = std::asin(2.0 * u(gen) - 1.0) * 180.0 / 3.141592653589793;
}

// The first 5000 objects become IC 1 to 5000, the remaining 8000 NGC 1 to 8000.
std::string OpenNGCText()
{
    std::mt19937 gen(7);
    std::ostringstream out;
    out << "Name;Type;RA;Dec;Const;MajAx;MinAx;PosAng;B-Mag;V-Mag;J-Mag;H-Mag;K-Mag;SurfBr;Hubble;Pax;Pm-RA;"
           "Pm-Dec;RadVel;Redshift;Cstar U-Mag;Cstar B-Mag;Cstar V-Mag;M;NGC;IC;Cstar Names;Identifiers;"
           "Common names;NED notes;OpenNGC notes;Sources\n";
    for (int32_t i = 0; i < kOpenNGCObjects; ++i) {
        double ra = 0, dec = 0;
        RandomSky(gen, ra, dec);
        // Right ascension is written in hours: 187.5 degrees is 12.5 hours and comes out as
        // 12:30:00.00.
        const double h = ra / 15.0;
        // The sign is printed apart from the digits, so that -0.5 degrees becomes -00:30:00.0 and
        // does not lose its minus with the zero degrees.
        const double d = std::fabs(dec);
        char line[512];
        // The factor 0.999 keeps the seconds below 59.95, so rounding cannot print 60: 59.98 would
        // become 60.0 with one decimal, but scaled it is 59.92 and prints as 59.9.
        std::snprintf(
            line, sizeof(line),
            "%s%04d;G;%02d:%02d:%05.2f;%c%02d:%02d:%04.1f;Vir;%.2f;%.2f;%d;%.2f;%.2f;10.73;10.02;9.77;"
            "22.79;Sb;;;;1433;0.004776;;;;;;;;2MASX J12345678+1234567,IRAS 12345+1234,MCG +02-32-000,"
            "PGC 123456,UGC 12345;;;Type:1|RA:1|Dec:1|Const:99|MajAx:1|MinAx:1|PosAng:1|B-Mag:1|"
            "V-Mag:1|J-Mag:1|H-Mag:1|K-Mag:1|SurfBr:1|Hubble:1|RadVel:1|Redshift:1\n",
            i < 5000 ? "IC" : "NGC", i < 5000 ? i + 1 : i - 4999, static_cast<int>(h),
            static_cast<int>(h * 60) % 60, std::fmod(h * 3600.0, 60.0) * 0.999, dec < 0 ? '-' : '+',
            static_cast<int>(d), static_cast<int>(d * 60) % 60, std::fmod(d * 3600.0, 60.0) * 0.999,
            1.0 + i % 50, 0.5 + i % 30, i % 180, 10.0 + (i % 600) / 100.0, 9.0 + (i % 700) / 100.0);
        out << line;
    }
    return out.str();
}

void MakeTables()
{
    const std::string folder = DataFolder();
    // Set before the early return, because the folder is needed even when the tables already
    // exist.
    GlobalOptions.ProgramFolder = folder;
    // This one file stands for the whole set. After a change to the generators the data folder
    // must be deleted, or the old tables are used again.
    if (std::filesystem::exists(folder + "Catalog/hipparcos.dat")) return;
    std::mt19937 gen(3);
    std::vector<TDeepSkyRecord> table(kDeepSkyRecordCount);
    for (TDeepSkyRecord& r : table) {
        double ra, dec;
        RandomSky(gen, ra, dec);
        // Positions are stored in millionths of a degree; 360 degrees is 360,000,000 and fits a
        // signed 32-bit integer.
        r = {static_cast<int32_t>(ra * 1e6),      static_cast<int32_t>(dec * 1e6), 200, 100, 0, 20,
             static_cast<uint8_t>(1 + gen() % 15)};
    }
    WriteRecords(folder + "orvetic6.dat", table);

    std::vector<TPackedLeda> pgc(kPGCGalaxies);
    for (int32_t i = 0; i < kPGCGalaxies; ++i) {
        double ra, dec;
        RandomSky(gen, ra, dec);
        // Positions are in arc seconds: right ascension stays below 1,296,000 and fits the 21 bits
        // under the first shift, declination counted from the south pole reaches 648,000 and fits
        // 20 bits. In the third word the number takes 22 bits and the top six bits climb from 0 to
        // 62 along the list, so the records are ordered by them.
        pgc[static_cast<size_t>(i)] = {static_cast<uint32_t>(ra * 3600.0) | 8u << 21,
                                       static_cast<uint32_t>((dec + 90.0) * 3600.0) | 40u << 20,
                                       static_cast<uint32_t>(i + 1) | 7u << 22 |
                                           static_cast<uint32_t>(i / (kPGCGalaxies / 63 + 1)) << 26};
    }
    WriteRecords(folder + "Catalog/pgc-leda-comp.dat", pgc);

    std::vector<TCompHipStar> hip(kHipStars);
    for (int32_t i = 0; i < kHipStars; ++i) {
        double ra, dec;
        RandomSky(gen, ra, dec);
        // Here a degree is 45,000 steps. Declination reaches 8,100,000, which fits the 23 bits
        // left above the low nine, and 300 fits those nine. The low 11 bits of the third word run
        // from 150 to 1329, below their limit of 2048, and rise with the star's number.
        hip[static_cast<size_t>(i)] = {
            static_cast<uint32_t>(ra * 45000.0), static_cast<uint32_t>((dec + 90.0) * 45000.0) << 9 | 300,
            static_cast<uint32_t>(150 + i / 100) | static_cast<uint32_t>(i + 1) << 11};
    }
    WriteRecords(folder + "Catalog/hipparcos.dat", hip);

    const std::string text = OpenNGCText();
    std::filesystem::create_directories(folder + "Catalog/OpenNGC");
    std::ofstream(folder + "Catalog/OpenNGC/NGC.csv", std::ios::binary) << text;
}

// Unlike the other tables, this one is not a file: the records go as a byte stream into the pixels
// of a catalogue bitmap, in memory only, so it is built anew in each process.
void PutUgcBlock()
{
    std::mt19937 gen(5);
    std::vector<TUgcRecord> ugc(kUgcCount);
    for (TUgcRecord& r : ugc) {
        double ra, dec;
        RandomSky(gen, ra, dec);
        // A degree is 1200 steps, so right ascension stays below 432,000 and declination from the
        // south pole within 216,000; both fit the 19 bits under the shifts.
        r = {static_cast<uint32_t>(ra * 1200.0) | 140u << 19 | 5u << 27,
             static_cast<uint32_t>((dec + 90.0) * 1200.0) | 20u << 19 | 12u << 26};
    }
    std::vector<uint8_t> stream(8 + ugc.size() * sizeof(TUgcRecord));
    // The second word is the length of the records in bytes, without this eight-byte head.
    const uint32_t head[2] = {0x12345678u, static_cast<uint32_t>(ugc.size() * sizeof(TUgcRecord))};
    std::memcpy(stream.data(), head, 8);
    std::memcpy(stream.data() + 8, ugc.data(), ugc.size() * sizeof(TUgcRecord));
    const size_t rowBytes = 256 * 4;
    // The height is rounded up to whole rows of 1024 bytes: a stream of 2500 bytes takes three
    // rows.
    vcl::TBitmap bitmap(256, static_cast<int32_t>((stream.size() + rowBytes - 1) / rowBytes),
                        vcl::TPixelFormat::pf32bit);
    // The stream starts in the bottom row and goes upwards. The last copy is cut to what remains,
    // 452 bytes in the case of 2500, so it does not read past the stream.
    for (size_t offset = 0; offset < stream.size(); offset += rowBytes)
        std::memcpy(bitmap.RowFromBottom(static_cast<int32_t>(offset / rowBytes)), stream.data() + offset,
                    std::min(rowBytes, stream.size() - offset));
    CatalogBitmaps().BMPCatU2 = bitmap;
}

// The static initialiser runs once per process, so a benchmark can call this first at no cost to
// its timed loop, whichever of them is run alone.
void Prepare()
{
    static const bool prepared = [] {
        MakeTables();
        PutUgcBlock();
        GlobalOptions.Atlas.ShowCatPGC = true;
        GlobalOptions.Atlas.ShowCatSharpless = true;
        GlobalOptions.Atlas.ShowCatPK = true;
        return true;
    }();
    benchmark::DoNotOptimize(prepared);
}

// The table is chosen before Open, and opening stays outside the loop, so only the query is timed.
void DeepQuery(benchmark::State& state, bool programsTable)
{
    Prepare();
    GlobalOptions.Atlas.OrveticaNGC = programsTable;
    TDeepProvider provider;
    provider.Open();
    // One entry more than the limits of 69999 passed to the query.
    std::vector<TSkyItemRef> refs(70000);
    int32_t found = 0;
    for (auto _ : state) {
        found =
            provider.Query(kQueryRA, kQueryDec, kQueryField, -99.0, kQueryMagFaint, refs, 69999, 0, 69999);
        benchmark::DoNotOptimize(refs.data());
    }
    state.counters["found"] = found;
}

void BM_DeepQueryProgramsTable(benchmark::State& state)
{
    DeepQuery(state, true);
}
BENCHMARK(BM_DeepQueryProgramsTable)->Unit(benchmark::kMicrosecond);

void BM_DeepQueryOpenNGC(benchmark::State& state)
{
    DeepQuery(state, false);
}
BENCHMARK(BM_DeepQueryOpenNGC)->Unit(benchmark::kMicrosecond);

// The bytes of the lists a deep-sky query scans: NGC/IC table or OpenNGC
// records, UGC and PGC.
void BM_DeepQueryMemcpy(benchmark::State& state)
{
    Prepare();
    const bool programsTable = state.range(0) != 0;
    const size_t ngcBytes =
        programsTable ? kDeepSkyRecordCount * sizeof(TDeepSkyRecord) : kOpenNGCObjects * sizeof(TNGCRecord);
    const size_t bytes = ngcBytes + kUgcCount * sizeof(TUgcRecord) + kPGCGalaxies * sizeof(TPackedLeda);
    // Both buffers are written here, so their memory is already mapped when the timing starts.
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
}
BENCHMARK(BM_DeepQueryMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_BrightStarQuery(benchmark::State& state)
{
    Prepare();
    TBrightStarProvider provider;
    provider.Open();
    provider.MaxMag = 20.0;
    std::vector<TSkyItemRef> refs(70000);
    int32_t found = 0;
    for (auto _ : state) {
        found = provider.Query(kQueryRA, kQueryDec, kQueryField, -99.0, 20.0, refs, 69999, 0, 69999);
        benchmark::DoNotOptimize(refs.data());
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_BrightStarQuery)->Unit(benchmark::kMicrosecond);

void BM_BrightStarMemcpy(benchmark::State& state)
{
    // Only the size of the star table matters here, so the tables need not be prepared.
    const size_t bytes = kHipStars * sizeof(TCompHipStar);
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
}
BENCHMARK(BM_BrightStarMemcpy)->Unit(benchmark::kMicrosecond);

void BM_OpenNGCLoad(benchmark::State& state)
{
    Prepare();
    const std::string path = DataFolder() + "Catalog/OpenNGC/NGC.csv";
    for (auto _ : state) {
        // A fresh object for each pass, so every load starts from an empty catalogue; building and
        // destroying it is timed as well.
        TNGCIC ngc;
        ngc.LoadCsv(path);
        benchmark::DoNotOptimize(ngc.Count);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * std::filesystem::file_size(path));
}
BENCHMARK(BM_OpenNGCLoad)->Unit(benchmark::kMillisecond);

// Reads the file and converts every field that holds a number.
void BM_OpenNGCFromChars(benchmark::State& state)
{
    Prepare();
    const std::string path = DataFolder() + "Catalog/OpenNGC/NGC.csv";
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        double sum = 0.0;
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end) {
            const char* field = p;
            while (p < end && *p != ';' && *p != '\n')
                ++p;
            double v = 0.0;
            // from_chars converts the longest numeric start of a field: 12:30:00.00 adds 12, while
            // empty fields, names and values with a leading plus fail and add nothing.
            if (std::from_chars(field, p, v).ec == std::errc()) sum += v;
            // Steps over the separator. The generated text ends with a newline, so the last step
            // lands exactly on the end.
            ++p;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * std::filesystem::file_size(path));
}
BENCHMARK(BM_OpenNGCFromChars)->Unit(benchmark::kMillisecond);

} // namespace
