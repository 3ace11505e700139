/*
 * Times star alignment and plain resampling on fixed synthetic data, with peers doing the same
 * job. One transform and one star list feed everything: the rendered image pair, the resampling
 * runs and the text file given to the peer script, so the results compare directly. Images are
 * built on first use, kept in static storage and shared by later benchmarks, which obtain them
 * before their timed loops. Registration runs during static initialisation and picks the peers by
 * build macros.
 */
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "dialogs/AlignEngine.h"

#include "BenchSupport.h"
#include "SyntheticStars.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <locale>
#include <memory>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

#if defined(ORVETICA_BENCH_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

// The alignment engine on a 4096 x 4096 star-field pair (300 stars, the
// image turned by 0.4 degrees and shifted by (12.3, -7.6)): a whole pair
// (star-pattern method with rotation: measure, then resample) beside
// astroalign's register on the same field rendered by the peer script; and
// the resampling alone, mono and colour, beside the bare RotoTranScale it
// calls and OpenCV's warpAffine (bilinear, the same matrix). Times are
// wall-clock on all threads.

namespace {

constexpr int32_t kAlignSide = 4096;
constexpr double kTurnDeg = 0.4;
constexpr double kMoveX = 12.3;
constexpr double kMoveY = -7.6;

// Maps a reference position to the moved image: x' = A x + B y + TX and y' = -B x + A y + TY, with
// A the cosine and B the sine of the turn. Read as destination to source, the same numbers undo
// the move when resampling.
struct TAlignTransform
{
    float A, B, TX, TY;
};

TAlignTransform PairTransform()
{
    const double t = kTurnDeg * std::numbers::pi / 180.0;
    return {static_cast<float>(std::cos(t)), static_cast<float>(std::sin(t)), static_cast<float>(kMoveX),
            static_cast<float>(kMoveY)};
}

// One static list, so the rendered pair and the peer script's input describe the same stars.
const std::vector<ov::test::TTrueStar>& PairStars()
{
    static const std::vector<ov::test::TTrueStar> stars =
        ov::test::RandomStars(300, kAlignSide, kAlignSide, 40.0, 4000.0, 200000.0, 1.3, 2.0, 7);
    return stars;
}

// The reference and the moved image.
struct TAlignPair
{
    ov::TAImage Reference;
    ov::TAImage Image;
};

TAlignPair& Pair()
{
    static TAlignPair pair;
    // An empty image does not have the full width, so the fields are rendered on the first call
    // only.
    if (pair.Reference.Width() != kAlignSide) {
        const TAlignTransform m = PairTransform();
        std::vector<ov::test::TTrueStar> moved = PairStars();
        for (ov::test::TTrueStar& s : moved) {
            // Both old coordinates are saved first, because s.X is overwritten before s.Y is
            // computed from it. A star at (1000, 2000) moves to about (1026.24, 1985.37).
            const double x = s.X, y = s.Y;
            s.X = m.A * x + m.B * y + m.TX;
            s.Y = -m.B * x + m.A * y + m.TY;
        }
        ov::test::TSkySpec sky = ov::test::QuietSky(200.0);
        sky.ReadNoise = 4.0;
        ov::test::MakeField(pair.Reference, kAlignSide, kAlignSide, PairStars(), sky);
        // Sky level and read noise stay as for the reference; apart from the star positions only
        // the seed is set anew.
        sky.Seed = 2;
        ov::test::MakeField(pair.Image, kAlignSide, kAlignSide, moved, sky);
    }
    return pair;
}

// Counts each plane once per pass, although it is both read and written: 4096 * 4096 * 4 =
// 67,108,864 bytes for mono, three times that for colour.
void CountAlignPlane(benchmark::State& state, int32_t planes)
{
    state.SetBytesProcessed(state.iterations() * int64_t{kAlignSide} * kAlignSide * planes *
                            static_cast<int64_t>(sizeof(float)));
}

void BM_AlignPairAndApply(benchmark::State& state)
{
    TAlignPair& pair = Pair();
    ov::TAlignEngine engine;
    engine.Settings.Method = ov::kAlignStarPattern;
    engine.Settings.Custom = false;
    ov::TAImage work;
    bool found = false;
    for (auto _ : state) {
        // No separate source is passed to ApplyAlignment below, so work is input and result at
        // once. Each pass therefore starts from a new copy of the unaligned image, made outside
        // the timing.
        state.PauseTiming();
        pair.Image.CopyTo(work);
        state.ResumeTiming();
        // Without a match the resampling is skipped and the time covers the measuring alone, so
        // read the time together with the "found" counter, which holds the last pass's result.
        found = engine.AlignPair(work, pair.Reference);
        if (found) engine.ApplyAlignment(work, nullptr, 0.0f, 0.0f, false);
        benchmark::ClobberMemory();
    }
    state.counters["found"] = found;
    state.counters["rotDeg"] = engine.GetResultValues(kAlignSide, kAlignSide).AngleDeg;
}

// A source image (mono or colour) and a destination of the same kind.
struct TResamplePair
{
    ov::TAImage Source;
    ov::TAImage Dest;
};

// Keeps mono and colour pairs apart, each filled on first use. The planes get different seeds, so
// their contents differ.
TResamplePair& ResamplePair(bool colour)
{
    static TResamplePair pairs[2];
    TResamplePair& p = pairs[colour ? 1 : 0];
    if (p.Source.Width() != kAlignSide) {
        p.Source.Resize(kAlignSide, kAlignSide, colour);
        FillRandom(*p.Source.Main, 1);
        if (colour) {
            FillRandom(*p.Source.Red, 2);
            FillRandom(*p.Source.Blue, 3);
        }
        p.Dest.Resize(kAlignSide, kAlignSide, colour);
        // Touched once, so that no benchmark pays the first page faults.
        p.Dest.Fill(0.0f);
    }
    return p;
}

void BM_ApplyAlignment(benchmark::State& state)
{
    const bool colour = state.range(0) != 0;
    TResamplePair& p = ResamplePair(colour);
    ov::TAlignEngine engine;
    const TAlignTransform m = PairTransform();
    // The transform is set directly, without AlignPair, so that only resampling is timed. The
    // source is separate from the destination and needs no renewal between passes.
    engine.TermA = m.A;
    engine.TermB = m.B;
    engine.ShiftX = m.TX;
    engine.ShiftY = m.TY;
    for (auto _ : state) {
        engine.ApplyAlignment(p.Dest, &p.Source, 0.0f, 0.0f, false);
        benchmark::ClobberMemory();
    }
    CountAlignPlane(state, colour ? 3 : 1);
}

void BM_RotoTranScale(benchmark::State& state)
{
    const bool colour = state.range(0) != 0;
    TResamplePair& p = ResamplePair(colour);
    const TAlignTransform m = PairTransform();
    for (auto _ : state) {
        // The sine comes before the cosine in this call, the reverse of the order in
        // TAlignTransform.
        p.Dest.RotoTranScale(&p.Source, m.TX, m.TY, m.B, m.A, true, true);
        benchmark::ClobberMemory();
    }
    CountAlignPlane(state, colour ? 3 : 1);
}

#if defined(ORVETICA_BENCH_OPENCV)
void BM_WarpAffine(benchmark::State& state)
{
    const bool colour = state.range(0) != 0;
    TResamplePair& p = ResamplePair(colour);
    const TOpenCvThreads threads(true);
    const TAlignTransform m = PairTransform();
    // dest(x, y) = source(A x + B y + TX, -B x + A y + TY).
    const cv::Matx23f matrix(m.A, m.B, m.TX, -m.B, m.A, m.TY);
    ov::TBWImage* sources[3] = {p.Source.Main.get(), p.Source.Red.get(), p.Source.Blue.get()};
    ov::TBWImage* dests[3] = {p.Dest.Main.get(), p.Dest.Red.get(), p.Dest.Blue.get()};
    for (auto _ : state) {
        for (int32_t i = 0; i < (colour ? 3 : 1); ++i) {
            // The header refers to the destination plane's own memory. As size and type already
            // match, warpAffine writes there instead of allocating a new matrix.
            cv::Mat out = WrapPlane(*dests[i]);
            // WARP_INVERSE_MAP makes OpenCV take the matrix as destination to source; without it
            // the matrix would be inverted first and the image turned the other way.
            cv::warpAffine(WrapPlane(*sources[i]), out, matrix, out.size(),
                           cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
        }
        benchmark::ClobberMemory();
    }
    CountAlignPlane(state, colour ? 3 : 1);
}
#endif

#if defined(ORVETICA_BENCH_PYTHON) && defined(ORVETICA_BENCH_ASTROALIGN_REGISTER)
// Astroalign's mean seconds per register call, -1 when it failed or is missing.
double AstroalignRegisterSeconds()
{
    // The static result makes the script run once per process, however often the benchmark
    // function is called.
    static const double seconds = [] {
        // Must be a writable array, since mkstemp replaces the X characters in place.
        char path[] = "/tmp/orvetica_align_XXXXXX";
        const int fd = mkstemp(path);
        if (fd < 0) return -1.0;
        close(fd);
        {
            std::ofstream out(path);
            // Keeps a decimal point and no digit grouping whatever the global locale is. The
            // default six digits would round star positions, hence the higher precision.
            out.imbue(std::locale::classic());
            out.precision(10);
            const TAlignTransform m = PairTransform();
            // The first line holds the side and the transform; each further line holds one star.
            out << kAlignSide << ' ' << m.A << ' ' << m.B << ' ' << m.TX << ' ' << m.TY << '\n';
            for (const ov::test::TTrueStar& s : PairStars())
                out << s.X << ' ' << s.Y << ' ' << s.Flux << ' ' << s.Sigma << '\n';
        }
        const std::string command = std::string(ORVETICA_BENCH_PYTHON) + " " +
                                    ORVETICA_BENCH_ASTROALIGN_REGISTER + " " + path + " 3 2>/dev/null";
        double result = -1.0;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char status[16] = {};
            double value = 0.0;
            // The width 15 leaves room for the terminator in the 16-byte buffer. Output such as
            // "ok 1.25" gives 1.25 seconds; another status or a missing number leaves -1.
            if (std::fscanf(pipe, "%15s %lf", status, &value) == 2 && std::string(status) == "ok")
                result = value;
            // Waits for the script to end, so its input file is removed only afterwards.
            pclose(pipe);
        }
        unlink(path);
        return result;
    }();
    return seconds;
}

// Reports a time measured elsewhere. This works only with UseManualTime and the single iteration
// set at registration; 2.5 seconds appear as 2500 ms.
void BM_AstroalignRegister(benchmark::State& state)
{
    const double seconds = AstroalignRegisterSeconds();
    if (seconds < 0.0) {
        state.SkipWithError("astroalign is not available or found no match");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(seconds);
}
#endif

void RegisterAlignment()
{
    // Real time is used because the work is spread over threads, and CPU time of the main thread
    // alone would leave the others out.
    benchmark::RegisterBenchmark("AlignPairAndApply/4096", BM_AlignPairAndApply)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
#if defined(ORVETICA_BENCH_PYTHON) && defined(ORVETICA_BENCH_ASTROALIGN_REGISTER)
    benchmark::RegisterBenchmark("AstroalignRegister/4096", BM_AstroalignRegister)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
#endif
    // The value is passed on as the benchmark's argument, which the functions read back with
    // state.range(0): 0 for mono, 1 for colour.
    for (const int64_t colour : {0, 1}) {
        const std::string kind = colour != 0 ? "/colour" : "/mono";
        benchmark::RegisterBenchmark(("ApplyAlignment" + kind).c_str(), BM_ApplyAlignment)
            ->Arg(colour)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("RotoTranScale" + kind).c_str(), BM_RotoTranScale)
            ->Arg(colour)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
#if defined(ORVETICA_BENCH_OPENCV)
        benchmark::RegisterBenchmark(("WarpAffine" + kind).c_str(), BM_WarpAffine)
            ->Arg(colour)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
#endif
    }
}

// The comma expression runs the registration while statics are initialised, before main starts the
// benchmarks, and yields 0 for the constant.
const int alignmentRegistered = (RegisterAlignment(), 0);

} // namespace
