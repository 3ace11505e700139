// Plate solving of whole frames beside astrometry.net's solve-field on the
// same frames with the same hints (centre and search radius, field width
// within the size tolerance), in the same run:
// - synthetic frames rendered from a seeded catalogue; the program searches
//   the plate-solving file written from it, solve-field an index that
//   build-astrometry-index makes from the same catalogue;
// - frames rendered from the Tycho-2 stars of the plate-solving file the
//   build makes; solve-field uses Debian's Tycho-2 index files (those below
//   one degree only when astrometry-data-tycho2-07 to -09 are installed).
// Every frame is 1000 x 750 pixels, 0.5 to 3 degrees wide, turned at random,
// a third of them mirrored, the hint up to 1.5 degrees off. The program runs
// with the flip unknown, on one thread and on all. Each benchmark solves its
// whole set once and reports, per frame: the median and 95th percentile of
// the time (the program's includes its star detection, solve-field's its
// start, source extraction and index loading), the share solved within two
// pixels of the truth, and over those the centre error (arcseconds) and the
// RMS distance from the truth at 25 points of the frame (pixels; solve-field's
// solution read by wcslib).

#include "SyntheticSky.h"
#include "astrometry/PlateSolveFile.h"
#include "astrometry/StarFieldSearch.h"
#include "base/ParallelFor.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#if defined(ORVETICA_BENCH_SOLVE_FIELD)
#include "WcslibSolution.h"

#include <fitsio.h>
#endif

namespace {

using ov::test::TFrameTruth;

constexpr double kSizeError = 0.02;
constexpr int32_t kFramesPerField = 6;
constexpr double kMaxPointingError = 1.5;
// Synthetic catalogue: caps about two centres.
constexpr double kCapRA[] = {84.0, 200.0};
constexpr double kCapDec[] = {-5.0, 45.0};
constexpr double kCapRadius = 9.0;
constexpr double kCatalogMaxMag = 14.5;

struct TFrame
{
    TFrameTruth Truth;
    double HintRA = 0.0;
    double HintDec = 0.0;
    double Error = 0.0;
    std::string Fits;
};

struct TFrameSet
{
    std::string Folder;
    // Where the program's plate-solving file lies.
    std::string PlateSolveFolder;
    // solve-field's configuration: the index files to use.
    std::string BackendConfig;
    std::vector<TFrame> Frames;
    std::vector<std::unique_ptr<ov::TAImage>> Images;
};

// The frames of one set: fields of 0.5, 1, 2 and 3 degrees (those below
// one degree only when SmallFields), centred within the caps, each written as
// FITS for solve-field.
void MakeFrames(TFrameSet& set, const std::vector<ov::TCatalogStar>& stars, bool fromCaps, bool smallFields,
                uint32_t seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const double field : {0.5, 1.0, 2.0, 3.0}) {
        if (field < 1.0 && !smallFields) continue;
        for (int32_t k = 0; k < kFramesPerField; ++k) {
            TFrame f;
            TFrameTruth& t = f.Truth;
            if (fromCaps) {
                const int32_t cap = k % 2;
                t.Dec = kCapDec[cap] + (unit(rng) - 0.5) * 6.0;
                t.RA = kCapRA[cap] + (unit(rng) - 0.5) * 6.0 / std::cos(t.Dec * ov::test::kSkyRad);
            } else {
                t.Dec = std::asin(2.0 * unit(rng) - 1.0) / ov::test::kSkyRad * 0.95;
                t.RA = 360.0 * unit(rng);
            }
            t.FieldX = field;
            t.Rotation = 360.0 * unit(rng);
            t.Flipped = k % 3 == 2;
            f.Error = kMaxPointingError * unit(rng);
            const double direction = 2.0 * std::numbers::pi * unit(rng);
            f.HintDec = t.Dec + f.Error * std::sin(direction);
            f.HintRA = t.RA + f.Error * std::cos(direction) / std::cos(t.Dec * ov::test::kSkyRad);
            if (f.HintRA < 0.0) f.HintRA += 360.0;
            if (f.HintRA >= 360.0) f.HintRA -= 360.0;

            auto image = std::make_unique<ov::TAImage>();
            if (fromCaps) {
                ov::test::RenderFrame(*image, t, stars, kCatalogMaxMag, seed + 100 + k);
            } else {
                // The file's stars around the frame.
                const ov::TPlateSolveFile& file = ov::SharedPlateSolveFile();
                auto query = std::make_unique<ov::TPlateSolveQueryNew>(file);
                query->Query(ov::kPlateSolveMaxStars, t.RA, t.Dec, 1.6 * field, 1.6 * field);
                std::vector<ov::TCatalogStar> near;
                for (int32_t i = 0; i < query->Len; ++i) {
                    ov::TCatalogStar s;
                    query->GetStar(i, s.RA, s.Dec, s.Mag);
                    near.push_back(s);
                }
                ov::test::RenderFrame(*image, t, near, 20.0, seed + 100 + k);
            }
            f.Fits = set.Folder + "/frame" + std::to_string(set.Frames.size()) + ".fits";
            image->SaveToFits(f.Fits, false);
            set.Frames.push_back(f);
            set.Images.push_back(std::move(image));
        }
    }
}

// The pixel distance between where a solution and the truth put the sky,
// at 25 points of the frame; false when the solution cannot be used.
template <class PixelToSky> bool Compare(const TFrameTruth& t, PixelToSky toSky, double& rms, double& centre)
{
    double sum = 0.0;
    for (int32_t i = 0; i <= 4; ++i)
        for (int32_t j = 0; j <= 4; ++j) {
            const double x = (t.Width - 1) * i / 4.0, y = (t.Height - 1) * j / 4.0;
            double ra, dec, tx, ty;
            if (!toSky(x, y, ra, dec) || !t.SkyToPixel(ra, dec, tx, ty)) return false;
            sum += (tx - x) * (tx - x) + (ty - y) * (ty - y);
        }
    rms = std::sqrt(sum / 25.0);
    double ra, dec, tx, ty;
    if (!toSky(t.Width / 2.0, t.Height / 2.0, ra, dec) || !t.SkyToPixel(ra, dec, tx, ty)) return false;
    centre = std::hypot(tx - t.Width / 2.0, ty - t.Height / 2.0) * t.Scale() * 3600.0;
    return true;
}

struct TResults
{
    std::vector<double> Seconds;
    int32_t Solved = 0;
    double CentreSum = 0.0;
    double RmsSum = 0.0;
    // Frames and solutions by field width in degrees.
    std::map<double, std::pair<int32_t, int32_t>> ByField;

    void Add(double field, double seconds, bool usable, double rms, double centre)
    {
        Seconds.push_back(seconds);
        ++ByField[field].first;
        // A solution farther off than two pixels counts as a failure.
        if (!usable || rms > 2.0) return;
        ++ByField[field].second;
        ++Solved;
        CentreSum += centre;
        RmsSum += rms;
    }

    void Report(benchmark::State& state)
    {
        std::sort(Seconds.begin(), Seconds.end());
        const size_t n = Seconds.size();
        if (n == 0) return;
        const double median = n % 2 == 1 ? Seconds[n / 2] : (Seconds[n / 2 - 1] + Seconds[n / 2]) / 2.0;
        const double p95 = Seconds[std::min(n - 1, static_cast<size_t>(std::ceil(0.95 * n)) - 1)];
        state.counters["frames"] = static_cast<double>(n);
        state.counters["median_ms"] = median * 1000.0;
        state.counters["p95_ms"] = p95 * 1000.0;
        state.counters["solved_pct"] = 100.0 * Solved / n;
        state.counters["centre_arcsec"] = Solved > 0 ? CentreSum / Solved : 0.0;
        state.counters["rms_px"] = Solved > 0 ? RmsSum / Solved : 0.0;
        for (const auto& [field, counts] : ByField)
            state.counters["solved_pct_" + std::to_string(static_cast<int>(field * 60.0)) + "arcmin"] =
                100.0 * counts.second / counts.first;
    }
};

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A work folder kept between runs, so that the slow index building of the
// synthetic catalogue happens once (its name changes with the catalogue).
std::string BenchFolder(const char* name)
{
    const std::string folder = (std::filesystem::temp_directory_path() / name).string();
    std::filesystem::create_directories(folder);
    return folder;
}

const TFrameSet& SyntheticSet();
const TFrameSet& TychoSet();

const TFrameSet& SetOf(int64_t which)
{
    return which == 0 ? SyntheticSet() : TychoSet();
}

void BM_FindStarField(benchmark::State& state)
{
    const TFrameSet& set = SetOf(state.range(0));
    if (set.Frames.empty()) {
        state.SkipWithError("no frames");
        return;
    }
    ov::ResetSharedPlateSolveFile(set.PlateSolveFolder);
    ov::SharedPlateSolveFile();
    ov::GlobalOptions.PlateSolve.CPUCores = state.range(1) != 0 ? ov::ProcessorCount() : 1;
    TResults results;
    for (auto _ : state) {
        for (size_t i = 0; i < set.Frames.size(); ++i) {
            const TFrame& f = set.Frames[i];
            ov::TAImage image;
            set.Images[i]->CopyTo(image);
            ov::TStarFieldSettings s;
            s.FieldX = static_cast<float>(f.Truth.FieldX);
            s.SizeErrorRel = static_cast<float>(kSizeError);
            s.MaxRotation = 180.0f;
            s.FlippedMode = 2;
            const double cosD = std::cos(f.HintDec * ov::test::kSkyRad);
            s.RA = static_cast<float>(f.HintRA);
            s.Dec = static_cast<float>(f.HintDec);
            s.SizeRA = static_cast<float>(2.0 * kMaxPointingError / cosD + f.Truth.FieldX);
            s.SizeDec = static_cast<float>(2.0 * kMaxPointingError + f.Truth.FieldX);
            s.MinStars = 6.0f;
            float score = 0.0f;
            const auto start = std::chrono::steady_clock::now();
            const bool found = ov::FindStarField(image, nullptr, s, score);
            const double seconds = Since(start);
            double rms = 0.0, centre = 0.0;
            const bool usable = found && Compare(
                                             f.Truth,
                                             [&](double x, double y, double& ra, double& dec) {
                                                 image.PixelToSkyDeg(x, y, ra, dec);
                                                 return true;
                                             },
                                             rms, centre);
            results.Add(f.Truth.FieldX, seconds, usable, rms, centre);
        }
    }
    results.Report(state);
}

BENCHMARK(BM_FindStarField)
    ->ArgNames({"tycho", "allThreads"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#if defined(ORVETICA_BENCH_SOLVE_FIELD)

// A catalogue as the FITS table build-astrometry-index reads.
bool WriteCatalogTable(const std::vector<ov::TCatalogStar>& stars, const std::string& name)
{
    fitsfile* f = nullptr;
    int status = 0;
    const std::string target = "!" + name;
    fits_create_file(&f, target.c_str(), &status);
    char ra[] = "RA", dec[] = "DEC", mag[] = "MAG", d[] = "1D", e[] = "1E";
    char* names[] = {ra, dec, mag};
    char* forms[] = {d, d, e};
    fits_create_tbl(f, BINARY_TBL, 0, 3, names, forms, nullptr, "STARS", &status);
    std::vector<double> a, b;
    std::vector<float> m;
    for (const ov::TCatalogStar& s : stars) {
        a.push_back(s.RA);
        b.push_back(s.Dec);
        m.push_back(static_cast<float>(s.Mag));
    }
    fits_write_col(f, TDOUBLE, 1, 1, 1, static_cast<LONGLONG>(a.size()), a.data(), &status);
    fits_write_col(f, TDOUBLE, 2, 1, 1, static_cast<LONGLONG>(b.size()), b.data(), &status);
    fits_write_col(f, TFLOAT, 3, 1, 1, static_cast<LONGLONG>(m.size()), m.data(), &status);
    fits_close_file(f, &status);
    return status == 0;
}

// Builds the indexes of the synthetic catalogue for quads of 4 to 60
// arcminutes (presets 3 to 10) and the configuration that names them.
std::string BuildSyntheticIndexes(const std::vector<ov::TCatalogStar>& stars, const std::string& folder)
{
    const std::string table = folder + "/catalog.fits";
    if (!WriteCatalogTable(stars, table)) return {};
    std::ofstream config(folder + "/backend.cfg");
    config << "add_path " << folder << "/index\nautoindex\n";
    std::filesystem::create_directories(folder + "/index");
    for (int32_t preset = 3; preset <= 10; ++preset) {
        if (std::filesystem::exists(folder + "/index/index-synthetic-" + std::to_string(preset) + ".fits"))
            continue;
        const std::string command = std::string(ORVETICA_BENCH_BUILD_INDEX) + " -i " + table + " -o " +
                                    folder + "/index/index-synthetic-" + std::to_string(preset) +
                                    ".fits -P " + std::to_string(preset) + " -S MAG -E -I " +
                                    std::to_string(9000 + preset) + " -t " + folder + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return {};
    }
    return folder + "/backend.cfg";
}

void BM_SolveField(benchmark::State& state)
{
    const TFrameSet& set = SetOf(state.range(0));
    if (set.Frames.empty() || set.BackendConfig.empty()) {
        state.SkipWithError("no frames or no index");
        return;
    }
    TResults results;
    const std::string out = set.Folder + "/solve-field";
    for (auto _ : state) {
        for (const TFrame& f : set.Frames) {
            std::filesystem::remove_all(out);
            std::filesystem::create_directories(out);
            const double radius = kMaxPointingError + f.Truth.FieldX;
            const std::string command =
                std::string(ORVETICA_BENCH_SOLVE_FIELD) + " --backend-config " + set.BackendConfig +
                " --overwrite --no-plots --new-fits none --corr none --rdls none --match none --solved none"
                " --index-xyls none --temp-axy --cpulimit 60 --dir " +
                out + " --ra " + std::to_string(f.HintRA) + " --dec " + std::to_string(f.HintDec) +
                " --radius " + std::to_string(radius) + " --scale-units degwidth --scale-low " +
                std::to_string(f.Truth.FieldX * (1.0 - kSizeError)) + " --scale-high " +
                std::to_string(f.Truth.FieldX * (1.0 + kSizeError)) + " " + f.Fits + " >/dev/null 2>&1";
            const auto start = std::chrono::steady_clock::now();
            const int status = std::system(command.c_str());
            const double seconds = Since(start);
            const std::string stem = std::filesystem::path(f.Fits).stem().string();
            const std::string wcsFile = out + "/" + stem + ".wcs";
            double rms = 0.0, centre = 0.0;
            bool usable = false;
            if (status == 0 && std::filesystem::exists(wcsFile)) {
                const ov::bench::TWcslibSolution wcs(wcsFile);
                usable = wcs.Valid() && Compare(
                                            f.Truth,
                                            [&](double x, double y, double& ra, double& dec) {
                                                return wcs.PixelToSky(x, y, ra, dec);
                                            },
                                            rms, centre);
            }
            results.Add(f.Truth.FieldX, seconds, usable, rms, centre);
        }
    }
    results.Report(state);
}

BENCHMARK(BM_SolveField)
    ->ArgNames({"tycho"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#endif

const TFrameSet& SyntheticSet()
{
    static const TFrameSet set = [] {
        TFrameSet s;
        s.Folder = BenchFolder("orvetica_bench_platesolve_synthetic_1");
        std::vector<ov::TCatalogStar> stars;
        for (int32_t cap = 0; cap < 2; ++cap)
            ov::test::AddCatalogCap(stars, kCapRA[cap], kCapDec[cap], kCapRadius, kCatalogMaxMag, 21 + cap);
        s.PlateSolveFolder = s.Folder;
        ov::WritePlateSolveFile(stars, s.Folder + "/" + ov::kPlateSolveFileName);
#if defined(ORVETICA_BENCH_SOLVE_FIELD)
        s.BackendConfig = BuildSyntheticIndexes(stars, s.Folder);
#endif
        MakeFrames(s, stars, true, true, 31);
        return s;
    }();
    return set;
}

const TFrameSet& TychoSet()
{
    static const TFrameSet set = [] {
        TFrameSet s;
#if defined(ORVETICA_BENCH_TYCHO_FOLDER)
        s.Folder = BenchFolder("orvetica_bench_platesolve_tycho");
        s.PlateSolveFolder = ORVETICA_BENCH_TYCHO_FOLDER;
        ov::ResetSharedPlateSolveFile(s.PlateSolveFolder);
        if (!ov::SharedPlateSolveFile().IsLoaded()) return s;
        // Debian's Tycho-2 indexes; below one degree the finer ones are needed.
        const bool small = std::filesystem::exists("/usr/share/astrometry/index-tycho2-07.littleendian.fits");
#if defined(ORVETICA_BENCH_SOLVE_FIELD)
        if (std::filesystem::exists("/usr/share/astrometry/index-tycho2-10.littleendian.fits")) {
            std::ofstream(s.Folder + "/backend.cfg") << "add_path /usr/share/astrometry\nautoindex\n";
            s.BackendConfig = s.Folder + "/backend.cfg";
        }
#endif
        MakeFrames(s, {}, false, small, 41);
#endif
        return s;
    }();
    return set;
}

} // namespace
