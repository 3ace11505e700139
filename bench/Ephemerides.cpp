// The ephemerides beside libnova in the same run:
// - CalculateAll over 1.4 million synthetic orbits on one thread and on all
//   processors, beside libnova's ln_get_ell_body_equ_coords over the same
//   orbits (a slice of them: libnova places the Earth anew for every body);
// - TSolarSystem::ComputeAll beside libnova's Moon, Sun, planets and Pluto
//   for the same date;
// - LoadMpcOrb of a 1.4-million-line MPCORB.DAT (written once beside this
//   program) beside reading its bytes.
// Rates are items (orbits, bodies) or bytes per second.

#include "atlas/PlanetSeries.h"
#include "atlas/TMinorPlanets.h"
#include "atlas/TSolarSystem.h"
#include "base/ParallelFor.h"
#include "base/options/ProgramFolders.h"

#include <benchmark/benchmark.h>

#if defined(ORVETICA_BENCH_LIBNOVA)
#include <libnova/elliptic_motion.h>
#include <libnova/jupiter.h>
#include <libnova/lunar.h>
#include <libnova/mars.h>
#include <libnova/mercury.h>
#include <libnova/neptune.h>
#include <libnova/pluto.h>
#include <libnova/saturn.h>
#include <libnova/solar.h>
#include <libnova/uranus.h>
#include <libnova/venus.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t kOrbits = 1400000;
// libnova places the Earth for every body: it runs over one orbit in 100.
constexpr int32_t kLibnovaStride = 100;
constexpr double kBenchDate = 2460500.25;
constexpr double kDegPerRadian = 57.29577951308232;

struct TBenchOrbit
{
    double A, E, Inc, Node, Peri, M, Epoch;
};

// Main-belt-like orbits from a fixed seed, with a few near-Earth and
// high-eccentricity ones.
const std::vector<TBenchOrbit>& BenchOrbits()
{
    static const std::vector<TBenchOrbit> orbits = [] {
        std::mt19937 random(1400000);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        std::vector<TBenchOrbit> list(kOrbits);
        for (TBenchOrbit& o : list) {
            o.A = 1.2 + 3.5 * u(random);
            o.E = u(random) < 0.97 ? 0.3 * u(random) : 0.6 + 0.35 * u(random);
            o.Inc = 30.0 * u(random) * u(random);
            o.Node = 360.0 * u(random);
            o.Peri = 360.0 * u(random);
            o.M = 360.0 * u(random);
            o.Epoch = 2460600.5;
        }
        return list;
    }();
    return orbits;
}

void UseSeries()
{
    static const bool loaded = [] {
        ov::ResetPlanetSeries(std::string(ORVETICA_RESOURCES) + "/ephemerides");
        return ov::LoadPlanetSeries();
    }();
    benchmark::DoNotOptimize(loaded);
}

ov::TMinorPlanets& BenchTable()
{
    static ov::TMinorPlanets* planets = [] {
        UseSeries();
        auto* p = new ov::TMinorPlanets;
        for (const TBenchOrbit& o : BenchOrbits()) {
            ov::TMPItem item;
            item.Epoch = o.Epoch;
            item.Axis = std::nearbyint(o.A * 1e7);
            item.Eccentricity = static_cast<int32_t>(std::nearbyint(o.E * 1e7));
            item.SinI = static_cast<float>(std::sin(o.Inc / kDegPerRadian));
            item.CosI = static_cast<float>(std::cos(o.Inc / kDegPerRadian));
            item.Node = static_cast<int32_t>(std::nearbyint(o.Node * 1e5));
            item.Perihelion = static_cast<int32_t>(std::nearbyint(o.Peri * 1e5));
            item.MeanAnomaly = static_cast<int32_t>(std::nearbyint(o.M * 1e5));
            item.MagParams = 1500u + 16384u + (15u << 16);
            p->Entries.push_back(item);
        }
        p->Count = kOrbits;
        p->SetDate(kBenchDate);
        return p;
    }();
    return *planets;
}

void BM_CalculateAll(benchmark::State& state)
{
    ov::TMinorPlanets& planets = BenchTable();
    const int32_t threads = state.range(0) == 0 ? ov::ProcessorCount() : 1;
    for (auto _ : state) {
        planets.CalculateAll(threads);
        benchmark::DoNotOptimize(planets.Entries.data());
    }
    state.SetItemsProcessed(state.iterations() * kOrbits);
    state.SetLabel(std::to_string(threads) + " threads");
}
BENCHMARK(BM_CalculateAll)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(ORVETICA_BENCH_LIBNOVA)
void BM_LibnovaEllipticBodies(benchmark::State& state)
{
    const std::vector<TBenchOrbit>& orbits = BenchOrbits();
    std::vector<ln_ell_orbit> elements;
    for (size_t i = 0; i < orbits.size(); i += kLibnovaStride) {
        const TBenchOrbit& o = orbits[i];
        const double n = 0.9856076686 / (o.A * std::sqrt(o.A));
        elements.push_back({o.A, o.E, o.Inc, o.Peri, o.Node, n, o.Epoch - o.M / n});
    }
    for (auto _ : state) {
        for (ln_ell_orbit& e : elements) {
            ln_equ_posn p;
            ln_get_ell_body_equ_coords(kBenchDate, &e, &p);
            benchmark::DoNotOptimize(p);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(elements.size()));
}
BENCHMARK(BM_LibnovaEllipticBodies)->Unit(benchmark::kMillisecond);
#endif

void BM_SolarSystemComputeAll(benchmark::State& state)
{
    UseSeries();
    ov::TSolarSystem bodies;
    double jd = kBenchDate;
    for (auto _ : state) {
        // A new date each time: nothing comes from the cache.
        jd += 0.001;
        bodies.ComputeAll(jd);
        benchmark::DoNotOptimize(bodies.Bodies.data());
    }
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_SolarSystemComputeAll)->Unit(benchmark::kMicrosecond);

#if defined(ORVETICA_BENCH_LIBNOVA)
void BM_LibnovaSolarSystem(benchmark::State& state)
{
    double jd = kBenchDate;
    for (auto _ : state) {
        jd += 0.001;
        ln_equ_posn p[10];
        ln_get_lunar_equ_coords(jd, &p[0]);
        ln_get_mercury_equ_coords(jd, &p[1]);
        ln_get_venus_equ_coords(jd, &p[2]);
        ln_get_solar_equ_coords(jd, &p[3]);
        ln_get_mars_equ_coords(jd, &p[4]);
        ln_get_jupiter_equ_coords(jd, &p[5]);
        ln_get_saturn_equ_coords(jd, &p[6]);
        ln_get_uranus_equ_coords(jd, &p[7]);
        ln_get_neptune_equ_coords(jd, &p[8]);
        ln_get_pluto_equ_coords(jd, &p[9]);
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_LibnovaSolarSystem)->Unit(benchmark::kMicrosecond);
#endif

// An MPCORB.DAT of the synthetic orbits in the published columns, written
// once beside this program.
std::string BenchMpcOrb()
{
    const std::string folder = ov::ExecutableFolder() + "/ephemeris-data";
    const std::string name = folder + "/MPCORB.DAT";
    std::error_code ec;
    if (std::filesystem::file_size(name, ec) > 0 && !ec) return name;
    std::filesystem::create_directories(folder, ec);
    const std::string temporary = name + ".part";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << "MINOR PLANET CENTER ORBIT DATABASE (MPCORB)\n" << std::string(202, '-') << "\n";
        char head[128];
        int32_t number = 0;
        for (const TBenchOrbit& o : BenchOrbits()) {
            ++number;
            // Columns 1 to 103: designation, H, G, epoch, M, peri, node, i,
            // e, n, a; the readable number ends at 174, the name from 176.
            std::string line(202, ' ');
            const int n = std::snprintf(
                head, sizeof head, "%05d   %5.2f %5.2f K2555 %9.5f  %9.5f  %9.5f  %9.5f  %9.7f %11.8f %11.7f",
                number % 100000, 15.0, 0.15, o.M, o.Peri, o.Node, o.Inc, o.E,
                0.9856076686 / (o.A * std::sqrt(o.A)), o.A);
            line.replace(0, static_cast<size_t>(n), head);
            const std::string tail = "0 E2024-V47  7353 125 1801-2024 0.80 M-v 30k MPCLINUX   0000";
            line.replace(105, tail.size(), tail);
            const std::string readable = "(" + std::to_string(number) + ")";
            line.replace(174 - readable.size(), readable.size(), readable);
            line.replace(175, 9, "Synthetic");
            out << line << "\n";
        }
    }
    std::filesystem::rename(temporary, name, ec);
    return name;
}

// Arg 1: a reload into the table of the last load, whose capacity stays (as
// the go-to dialog reloads changed files). Arg 0: the first load of a run,
// into a new table: the system then also maps and clears the memory of the
// 1.4 million entries, which on a virtual machine costs as much as the rest.
void BM_LoadMpcOrb(benchmark::State& state)
{
    const std::string name = BenchMpcOrb();
    static ov::TMinorPlanets& reloaded = *[&name] {
        auto* planets = new ov::TMinorPlanets;
        planets->LoadMpcOrb(name);
        return planets;
    }();
    int32_t count = 0;
    for (auto _ : state) {
        ov::TMinorPlanets first;
        ov::TMinorPlanets& planets = state.range(0) != 0 ? reloaded : first;
        planets.Clear();
        planets.LoadMpcOrb(name);
        count = planets.Count;
        benchmark::DoNotOptimize(planets.Entries.data());
    }
    if (count != kOrbits) state.SkipWithError("the file does not hold every orbit");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(name)));
}
BENCHMARK(BM_LoadMpcOrb)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ReadMpcOrbBytes(benchmark::State& state)
{
    const std::string name = BenchMpcOrb();
    std::vector<char> buffer(1 << 16);
    int64_t total = 0;
    for (auto _ : state) {
        const int fd = ::open(name.c_str(), O_RDONLY);
        for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
            total += n;
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(total);
}
BENCHMARK(BM_ReadMpcOrbBytes)->Unit(benchmark::kMillisecond);

} // namespace
