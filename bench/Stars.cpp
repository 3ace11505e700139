/*
 * Measures star finders for speed and for quality on one shared synthetic frame. The first call of
 * Field builds the frame, the list of true stars with their S/N, and the FITS file that the
 * external program reads. Each finder runs in its timed loop; afterwards the detections of its
 * last iteration, brought to one common form of 0-based positions, go to Score, which compares
 * them with the truth and sets the counters. The per-star benchmarks are not scored: they measure
 * at the first 1000 true positions, so their times can be compared with each other.
 */
#include "base/image/TAImage.h"
#include "base/stars/StarSearch.h"
#include "base/stars/TStarList.h"
#include "platform/ChildProcess.h"

#include "BenchSupport.h"
#include "SyntheticStars.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#ifdef ORVETICA_BENCH_SEP
#include "SepExtraction.h"
#endif

// Star detection and measurement on a 6000 x 4000 synthetic field of about
// 3000 stars (sigma 1 to 2.5 pixels, fluxes spread over three decades, sky
// 1000 ADU with a gradient, photon and read noise, whole ADU), beside SEP's
// background and extraction and the Source Extractor program on the same
// frame (written as FITS once) in the same run.
//
// Wall times: DetectStars with its defaults (S/N 5) and FindMeasuredStars
// (S/N 12, every star measured twice) with multithreading off (0) and on
// (1); SEP single-threaded (sep_background, subtraction, sep_extract with
// Source Extractor's defaults: 1.5 sigma, 5 pixels, the 3 x 3 pyramid
// filter); Source Extractor as a process (its time includes starting and
// reading the 48 MB FITS file). CalcStar per star beside sep_sum_circle per
// star (exact overlap) at the same positions.
//
// Counters of each extractor against the truth: completeness for stars of a
// true S/N (flux within a radius of one FWHM) of 5-10, 10-20 and 20 and
// more (matched within 1.5 pixels), false detections per Mpx (nothing true
// within 3 pixels), and the centroid rms of matched stars of S/N 20 and more.

namespace {

using ov::test::TTrueStar;

constexpr int32_t kWidth = 6000;
constexpr int32_t kHeight = 4000;
constexpr double kSky = 1000.0;
// Electrons per ADU, with the read noise in electrons. In ADU squared, a sky pixel has a variance
// of 1000 / 1.5 = 667 from photons and (7 / 1.5)^2 = 22 from reading.
constexpr double kGain = 1.5;
constexpr double kReadNoise = 7.0;

struct TField
{
    std::unique_ptr<ov::TAImage> Image;
    std::vector<TTrueStar> Truth;
    // Runs parallel to Truth: the same index means the same star.
    std::vector<double> TrueSnr;
    std::string Folder;
    std::string Fits;
};

// The S/N in an aperture with a radius of one FWHM, which holds 93.75 % of a Gaussian's flux
// whatever its sigma. Example: flux 1000 and sigma 1 give 937.5 ADU over 17.4 pixels, a variance
// of 625 + 11993 and so an S/N of about 8.3. The sky gradient is left out.
double TrueSnr(const TTrueStar& s)
{
    const double fwhm = 2.3548 * s.Sigma;
    const double flux = s.Flux * (1.0 - std::exp(-fwhm * fwhm / (2.0 * s.Sigma * s.Sigma)));
    const double area = 3.14159265358979 * fwhm * fwhm;
    const double variance = flux / kGain + area * (kSky / kGain + kReadNoise * kReadNoise / (kGain * kGain));
    return flux / std::sqrt(variance);
}

const TField& Field()
{
    static TField field = [] {
        TField f;
        // The faintest stars (flux 300) reach an S/N of only about 2.5 at sigma 1, so the truth
        // also holds stars below the lowest bin of Score.
        f.Truth = ov::test::RandomStars(3000, kWidth, kHeight, 6.0, 300.0, 400000.0, 1.0, 2.5, 2024);
        ov::test::TSkySpec skySpec;
        skySpec.Sky = kSky;
        skySpec.GradientX = 0.02;
        skySpec.GradientY = -0.015;
        skySpec.Gain = kGain;
        skySpec.ReadNoise = kReadNoise;
        skySpec.PhotonNoise = true;
        skySpec.Seed = 2025;
        f.Image = std::make_unique<ov::TAImage>();
        ov::test::MakeField(*f.Image, kWidth, kHeight, f.Truth, skySpec);
        for (const TTrueStar& s : f.Truth)
            f.TrueSnr.push_back(TrueSnr(s));
        // The process id keeps runs at the same time from writing to each other's files.
        f.Folder =
            (std::filesystem::temp_directory_path() / ("orvetica_bench_stars_" + std::to_string(getpid())))
                .string();
        std::filesystem::create_directories(f.Folder);
        f.Fits = f.Folder + "/field.fits";
        f.Image->Header.SetMinimal();
        f.Image->SaveToFits(f.Fits, false);
        std::atexit([] { std::filesystem::remove_all(Field().Folder); });
        return f;
    }();
    return field;
}

struct TDetection
{
    double X;
    double Y;
};

// The counters of one extractor's detections against the truth.
void Score(benchmark::State& state, const std::vector<TDetection>& found)
{
    const TField& f = Field();
    // Detections by column band for the nearest-neighbour searches.
    constexpr int32_t kBand = 8;
    // Detections are filed by X in bands of 8 columns, and positions outside the frame are clamped
    // into the end bands. A star at x = 803 falls in band 100; searching bands 99 to 101 covers
    // columns 792 to 815, so any radius up to 8 pixels is complete.
    std::vector<std::vector<int32_t>> bands(kWidth / kBand + 2);
    for (int32_t i = 0; i < static_cast<int32_t>(found.size()); ++i)
        bands[std::clamp(static_cast<int32_t>(found[i].X) / kBand, 0, kWidth / kBand + 1)].push_back(i);
    // Returns the index of the closest detection, or -1 if none lies within the radius. A
    // detection exactly on the radius counts. A match does not use a detection up, so two close
    // true stars may both match the same one.
    const auto nearest = [&](double x, double y, double radius) {
        int32_t best = -1;
        double bestD = radius * radius;
        const int32_t b = static_cast<int32_t>(x) / kBand;
        for (int32_t k = std::max(b - 1, 0); k <= std::min(b + 1, kWidth / kBand + 1); ++k)
            for (const int32_t i : bands[k]) {
                const double d = (found[i].X - x) * (found[i].X - x) + (found[i].Y - y) * (found[i].Y - y);
                if (d <= bestD) {
                    bestD = d;
                    best = i;
                }
            }
        return best;
    };
    int32_t total[3] = {}, hit[3] = {};
    double squares = 0.0;
    int32_t bright = 0;
    std::vector<bool> real(found.size(), false);
    for (size_t t = 0; t < f.Truth.size(); ++t) {
        const TTrueStar& s = f.Truth[t];
        const double snr = f.TrueSnr[t];
        // An S/N of 8.3 goes to bin 0, 12 to bin 1 and 20 to bin 2. Fainter stars get -1: they
        // don't count towards completeness, but still go through the marking below, so finding one
        // is not a false detection.
        const int32_t bin = snr >= 20.0 ? 2 : snr >= 10.0 ? 1 : snr >= 5.0 ? 0 : -1;
        const int32_t match = nearest(s.X, s.Y, 1.5);
        if (bin >= 0) {
            ++total[bin];
            hit[bin] += match >= 0;
        }
        if (match >= 0 && bin == 2) {
            squares += (found[match].X - s.X) * (found[match].X - s.X) +
                       (found[match].Y - s.Y) * (found[match].Y - s.Y);
            ++bright;
        }
        // Marks all detections near this star, not just the closest. The test is a box of 3 pixels
        // each way, wider than the match radius, so a detection 2 pixels off is neither a match
        // nor false.
        for (int32_t k = std::max(static_cast<int32_t>(s.X) / kBand - 1, 0);
             k <= std::min(static_cast<int32_t>(s.X) / kBand + 1, kWidth / kBand + 1); ++k)
            for (const int32_t i : bands[k])
                if (std::fabs(found[i].X - s.X) <= 3.0 && std::fabs(found[i].Y - s.Y) <= 3.0) real[i] = true;
    }
    const double megapixels = kWidth * static_cast<double>(kHeight) / 1e6;
    state.counters["found"] = static_cast<double>(found.size());
    // A bin without true stars gives 0 instead of a division by zero.
    state.counters["complete_5_10"] = total[0] ? double(hit[0]) / total[0] : 0.0;
    state.counters["complete_10_20"] = total[1] ? double(hit[1]) / total[1] : 0.0;
    state.counters["complete_20"] = total[2] ? double(hit[2]) / total[2] : 0.0;
    state.counters["false_per_Mpx"] = std::count(real.begin(), real.end(), false) / megapixels;
    // The rms of the distance, not of one axis: errors of 0.1 pixel in both X and Y give 0.14.
    state.counters["centroid_rms"] = bright ? std::sqrt(squares / bright) : 0.0;
}

std::vector<TDetection> Detections(const ov::TStarList& list)
{
    std::vector<TDetection> out;
    for (const ov::TStarItem& s : list.Items())
        out.push_back({s.Xc, s.Yc});
    return out;
}

void BM_DetectStars(benchmark::State& state)
{
    const TField& f = Field();
    TThreadSwitch threads(state.range(0) != 0);
    ov::TStarList list;
    for (auto _ : state) {
        ov::DetectStars(*f.Image, list, 3000, ov::kStarNotGiven, ov::kStarNotGiven, ov::kStarNotGiven,
                        ov::kStarNotGiven, ov::kStarNotGiven, -998877, 0, 0, true, false);
        benchmark::DoNotOptimize(list.Count());
    }
    Score(state, Detections(list));
}

void BM_FindMeasuredStars(benchmark::State& state)
{
    const TField& f = Field();
    TThreadSwitch threads(state.range(0) != 0);
    std::unique_ptr<ov::TStarList> list;
    for (auto _ : state) {
        // The assignment also frees the list of the previous iteration, which is part of the time.
        list = f.Image->FindMeasuredStars(3000, false);
        benchmark::DoNotOptimize(list->Count());
    }
    Score(state, Detections(*list));
}

void BM_CalcStarPerStar(benchmark::State& state)
{
    const TField& f = Field();
    std::vector<ov::TStarItem> stars;
    for (size_t i = 0; i < 1000; ++i) {
        ov::TStarItem s;
        s.Init(static_cast<int32_t>(std::lround(f.Truth[i].X)),
               static_cast<int32_t>(std::lround(f.Truth[i].Y)), 12, 2, 8, ov::kStarNotGiven);
        stars.push_back(s);
    }
    for (auto _ : state)
        for (ov::TStarItem& s : stars) {
            // CalcStar writes its results into the star, so each call gets a new copy; otherwise
            // later iterations would start from measured values.
            ov::TStarItem copy = s;
            f.Image->CalcStar(copy, true, true, true, false, 0.0, kGain);
            benchmark::DoNotOptimize(copy.Flux);
        }
    // One iteration covers all 1000 stars, so the microseconds reported per iteration read as
    // nanoseconds per star.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(stars.size()));
}

void BM_ApertureSumPerStar(benchmark::State& state)
{
    const TField& f = Field();
    for (auto _ : state)
        for (size_t i = 0; i < 1000; ++i) {
            double area, sum;
            // Radius 6 at the true centre, as in the sep_sum_circle call below.
            f.Image->ApertureSum(f.Truth[i].X, f.Truth[i].Y, 6.0, kSky, area, sum);
            benchmark::DoNotOptimize(sum);
        }
    state.SetItemsProcessed(state.iterations() * 1000);
}

#ifdef ORVETICA_BENCH_SEP

// The sep_image only points to the pixels, so the vector must outlive it and must not be resized
// meanwhile.
sep_image SepImage(const std::vector<float>& data)
{
    return ov::bench::SepImage(data, kWidth, kHeight);
}

std::vector<float> PlaneCopy()
{
    const ov::TBWImage& p = *Field().Image->Main;
    return std::vector<float>(p.Data, p.Data + p.Count);
}

void BM_SepExtract(benchmark::State& state)
{
    const std::vector<float> original = PlaneCopy();
    std::vector<TDetection> found;
    // Raises SEP's limit on pixels held during extraction, a global setting; extraction stops with
    // an error when this stack is full.
    sep_set_extract_pixstack(5000000);
    for (auto _ : state) {
        // The background has to be subtracted from the original pixels each time, hence a new
        // copy. Copying these 24 million floats (96 MB) is part of the time.
        std::vector<float> data = original;
        sep_image im = SepImage(data);
        const char* error = nullptr;
        sep_catalog* catalog = ov::bench::SepBackgroundAndExtract(data, im, error);
        if (catalog == nullptr) {
            state.SkipWithError(error);
            return;
        }
        // Keeps only the current iteration's detections; otherwise Score would see each star once
        // per iteration.
        found.clear();
        for (int i = 0; i < catalog->nobj; ++i)
            found.push_back({catalog->x[i], catalog->y[i]});
        sep_catalog_free(catalog);
    }
    Score(state, found);
}

void BM_SepSumCirclePerStar(benchmark::State& state)
{
    const std::vector<float> data = PlaneCopy();
    const sep_image im = SepImage(data);
    const TField& f = Field();
    for (auto _ : state)
        for (size_t i = 0; i < 1000; ++i) {
            double sum, err, area;
            short flag;
            // A subpixel count of 0 (the sixth argument) selects exact overlap. The sky is still
            // in the pixels, which doesn't matter as the sum is not used.
            sep_sum_circle(&im, f.Truth[i].X, f.Truth[i].Y, 6.0, 0, 0, 0, &sum, &err, &area, &flag);
            benchmark::DoNotOptimize(sum);
        }
    state.SetItemsProcessed(state.iterations() * 1000);
}

BENCHMARK(BM_SepExtract)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SepSumCirclePerStar)->Unit(benchmark::kMicrosecond);

#endif

#ifdef ORVETICA_BENCH_SEXTRACTOR

void BM_SourceExtractor(benchmark::State& state)
{
    const TField& f = Field();
    const std::string params = f.Folder + "/stars.param";
    const std::string conv = f.Folder + "/pyramid.conv";
    const std::string catalog = f.Folder + "/stars.cat";
    // The order of these two columns is what the reader below relies on. Both streams are
    // temporaries, closed at the end of their statement, so the files are complete before the
    // program starts.
    std::ofstream(params) << "X_IMAGE\nY_IMAGE\n";
    std::ofstream(conv) << "CONV NORM\n1 2 1\n2 4 2\n1 2 1\n";
    std::vector<TDetection> found;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // With an empty configuration file, everything not given here stays at the program's
        // defaults. The saturation level is set above any pixel of the frame: a star of flux
        // 400000 and sigma 1 peaks near 64000 ADU. NTHREADS 0 lets the program choose the number
        // of threads.
        auto process = ov::platform::TChildProcess::Start(
            {ORVETICA_BENCH_SEXTRACTOR, f.Fits, "-c", "/dev/null", "-CATALOG_NAME", catalog, "-CATALOG_TYPE",
             "ASCII", "-PARAMETERS_NAME", params, "-FILTER_NAME", conv, "-SATUR_LEVEL", "1e9",
             "-VERBOSE_TYPE", "QUIET", "-NTHREADS", state.range(0) != 0 ? "0" : "1"});
        // The order matters: the exit status is asked for only once the process has started and
        // ended within five minutes.
        if (!process || !process->WaitFor(std::chrono::minutes(5)) || process->ExitStatus() != 0) {
            state.SkipWithError("source-extractor failed");
            return;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // Catalogue positions are 1-based FITS pixels.
    std::ifstream in(catalog);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        double x, y;
        if (fields >> x >> y) found.push_back({x - 1.0, y - 1.0});
    }
    Score(state, found);
}

// Manual time leaves the start-up of the benchmark itself, such as writing the two settings files,
// out of the result.
BENCHMARK(BM_SourceExtractor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

#endif

} // namespace

BENCHMARK(BM_DetectStars)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindMeasuredStars)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CalcStarPerStar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApertureSumPerStar)->Unit(benchmark::kMicrosecond);
