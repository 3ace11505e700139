// The telescope window resolves its object field again at every key the
// user types, so a lookup must stay well below a keystroke's time. Each
// text is measured through the whole lookup chain of the window beside the
// one call that finally answers it (the floor): a coordinate text, which
// first passes the star, constellation, variable and minor-planet lookups,
// and "M 51" from a full-sized OpenNGC file, which passes all of them.

#include "BenchSupport.h"

#include "atlas/DeepSkyLookup.h"
#include "base/TextParsers.h"
#include "base/options/TOVOptions.h"
#include "devicewindows/TTelescopeControl.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace ov;

constexpr int32_t kTelescopeBenchObjects = 13000;

// A program folder with an OpenNGC file of as many objects as the real one.
void WriteTelescopeBenchCatalogue(const std::string& folder)
{
    std::filesystem::create_directories(folder + "/Catalog/OpenNGC");
    std::ofstream out(folder + "/Catalog/OpenNGC/NGC.csv");
    out << "Name;Type;RA;Dec;Const;MajAx;MinAx;PosAng;B-Mag;V-Mag;J-Mag;H-Mag;K-Mag;SurfBr;"
           "Hubble;Pax;Pm-RA;Pm-Dec;RadVel;Redshift;Cstar U-Mag\n";
    char line[160];
    for (int32_t i = 1; i <= kTelescopeBenchObjects; ++i) {
        const bool ic = i > 7840;
        const int32_t n = ic ? i - 7840 : i;
        std::snprintf(line, sizeof line,
                      "%s%04d;G;%02d:%02d:00.00;+%02d:10:00.0;And;1.0;0.5;45;14.0;13.0;;;;;;;;;;\n",
                      ic ? "IC" : "NGC", n, (i / 60) % 24, i % 60, i % 80);
        out << line;
    }
}

// A program folder with an OpenNGC file of as many objects as the real one.
void TelescopeBenchFolder()
{
    static const TBenchTempFolder folder("telescope-objects");
    static const bool written = (WriteTelescopeBenchCatalogue(folder.Path()), true);
    benchmark::DoNotOptimize(written);
    GlobalOptions.ProgramFolder = folder.Path() + "/";
}

// The window's lookup of Text, again and again.
void RunParseObject(benchmark::State& state, const char* text)
{
    TelescopeBenchFolder();
    TTelescopeControl scope;
    double ra = 0, dec = 0, mag = 0;
    std::string name;
    bool dynamic = false;
    for (auto _ : state)
        benchmark::DoNotOptimize(scope.ParseObject(text, ra, dec, mag, name, dynamic));
}

void BM_ParseObjectCoordinates(benchmark::State& state)
{
    RunParseObject(state, "12 34 56.7 +12 34 56");
}
BENCHMARK(BM_ParseObjectCoordinates);

void BM_ParseRADecTextFloor(benchmark::State& state)
{
    double ra = 0, dec = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseRADecText("12 34 56.7 +12 34 56", ra, dec, true));
}
BENCHMARK(BM_ParseRADecTextFloor);

void BM_ParseObjectMessier(benchmark::State& state)
{
    RunParseObject(state, "m 51");
}
BENCHMARK(BM_ParseObjectMessier);

void BM_FindDeepSkyObjectFloor(benchmark::State& state)
{
    TelescopeBenchFolder();
    double ra = 0, dec = 0, mag = 0;
    int32_t item = 0, kind = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(FindDeepSkyObject("M 51", ra, dec, mag, item, kind));
}
BENCHMARK(BM_FindDeepSkyObjectFloor);

} // namespace
