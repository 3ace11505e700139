/*
 * Times the guiding work from raw samples to a measured shift, and separately the search for the
 * best shift between two star lists. One synthetic frame, built once, supplies 16-bit samples for
 * the guider, floats for SEP and a displaced reference list. The shift search has its own pair of
 * lists with a known offset. Its benchmark first compares the result with a brute-force search
 * over the same lists and refuses to run if they differ in any field.
 */
#include "base/ParallelFor.h"
#include "base/image/TAImage.h"
#include "base/stars/TStarList.h"
#include "devicewindows/AutoguideFrame.h"

#include "BenchSupport.h"
#include "SyntheticStars.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#ifdef ORVETICA_BENCH_SEP
#include "SepExtraction.h"
#endif

// The full-frame autoguider's work between a frame's arrival and its pulse
// (the 16-bit samples taken in, display levels, star detection, the
// comparison with the reference and the errors along the calibrated axes)
// on a 1280 x 1024 guide frame of 300 stars, with 1 and 2 threads, beside
// SEP's background and extraction of the same frame (single-threaded, as SEP
// is). The two-thread runs pin the process to two processors, so that the
// parallel-for takes two participants.
//
// And the shift search on two lists of 2000 stars beside the loop over every
// pair and every star it replaced; both must give the same answer.

namespace {

constexpr int32_t kGuideWidth = 1280;
constexpr int32_t kGuideHeight = 1024;
constexpr int32_t kGuideStars = 300;
constexpr double kMaxShift = 6.5;

struct TGuideFrame
{
    std::vector<uint16_t> Samples;
    std::vector<float> Floats;
    ov::TStarList Reference;
};

const TGuideFrame& GuideFrame()
{
    static const TGuideFrame frame = [] {
        TGuideFrame f;
        ov::TAImage image;
        const std::vector<ov::test::TTrueStar> stars = ov::test::RandomStars(
            kGuideStars, kGuideWidth, kGuideHeight, 12.0, 3000.0, 300000.0, 1.2, 2.0, 17);
        ov::test::MakeField(image, kGuideWidth, kGuideHeight, stars, ov::test::NoisySky(1000.0, 7.0, 5));
        const ov::TBWImage& plane = *image.Main;
        f.Floats.assign(plane.Data, plane.Data + plane.Count);
        f.Samples.resize(f.Floats.size());
        // Clamped before the cast, as a float outside the 16-bit range has no defined conversion.
        // The cast drops the fraction, so 1000.7 becomes 1000.
        for (size_t i = 0; i < f.Floats.size(); ++i)
            f.Samples[i] = static_cast<uint16_t>(std::clamp(f.Floats[i], 0.0f, 65535.0f));
        // The reference: the same field, 1.5 pixels away.
        ov::DetectGuideStars(image, 36.0, f.Reference);
        // The offset is about 1.68 pixels long, well within kMaxShift, so the true shift lies
        // inside the range MeasureGuideShift is given.
        f.Reference.Shift(-1.5, 0.75);
        return f;
    }();
    return frame;
}

void BM_FrameToPulse(benchmark::State& state)
{
    const int32_t threads = static_cast<int32_t>(state.range(0));
    const TGuideFrame& f = GuideFrame();
    TThreadSwitch multithreading(threads > 1);
    TPinnedProcessors pinned(threads);
    if (ov::ThreadCount() != threads) {
        state.SkipWithError("cannot run with that many threads here");
        return;
    }
    ov::TAImage frame;
    frame.Resize(kGuideWidth, kGuideHeight, false);
    ov::TStarList current;
    ov::TGuideFrameSettings settings;
    int32_t found = 0;
    double lostFrames = 0.0;
    for (auto _ : state) {
        // The steps depend on each other: the samples overwrite the reused frame, the levels are
        // prepared from it, detection fills current, and only then can the shift against the
        // reference be measured.
        frame.Main->LoadFromInt16(f.Samples.data(), false, false);
        const ov::TGuideLevels levels = ov::PrepareGuideFrame(frame, nullptr, settings);
        benchmark::DoNotOptimize(levels);
        ov::DetectGuideStars(frame, settings.PSNRMin, current);
        const ov::TGuideShift shift =
            ov::MeasureGuideShift(current, f.Reference, settings.PSNRMin, kMaxShift, 30.0);
        benchmark::DoNotOptimize(shift);
        found = current.Count();
        lostFrames += shift.Lost ? 1.0 : 0.0;
    }
    // The star count is that of the last repeat, while the lost frames are summed over the whole
    // loop, so a single loss still shows.
    state.counters["stars"] = found;
    state.counters["lost"] = lostFrames;
}
BENCHMARK(BM_FrameToPulse)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef ORVETICA_BENCH_SEP

void BM_SepBackgroundAndExtract(benchmark::State& state)
{
    const TGuideFrame& f = GuideFrame();
    sep_set_extract_pixstack(5000000);
    int32_t found = 0;
    for (auto _ : state) {
        // SEP starts from the float plane, not the 16-bit samples, and needs a new copy for each
        // repeat because the helper works on the vector it is given.
        std::vector<float> data = f.Floats;
        sep_image im = ov::bench::SepImage(data, kGuideWidth, kGuideHeight);
        const char* error = nullptr;
        sep_catalog* catalog = ov::bench::SepBackgroundAndExtract(data, im, error);
        if (catalog == nullptr) {
            state.SkipWithError(error);
            return;
        }
        found = catalog->nobj;
        sep_catalog_free(catalog);
    }
    state.counters["stars"] = found;
}
BENCHMARK(BM_SepBackgroundAndExtract)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

// --- The shift search ---

constexpr int32_t kShiftStars = 2000;

struct TShiftLists
{
    ov::TStarList Current;
    ov::TStarList Reference;
};

const TShiftLists& ShiftLists()
{
    static const TShiftLists lists = [] {
        TShiftLists l;
        std::mt19937 rng(23);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int32_t i = 0; i < kShiftStars; ++i) {
            const double x = unit(rng) * kGuideWidth;
            const double y = unit(rng) * kGuideHeight;
            const float sn = static_cast<float>(30.0 + 30.0 * unit(rng));
            // AddPixelStar takes whole pixels, so the fractional centre is written to the new item
            // afterwards through the returned index. Without that the lists would lose the
            // subpixel offsets.
            const auto add = [&](ov::TStarList& list, double px, double py) {
                const int32_t k =
                    list.AddPixelStar(static_cast<int32_t>(px), static_cast<int32_t>(py), 4, 1, 8, 0.0);
                ov::TStarItem& s = list.Items()[k];
                s.Xc = static_cast<float>(px);
                s.Yc = static_cast<float>(py);
                s.SN = sn;
            };
            add(l.Reference, x, y);
            // About one star in twenty stays in the reference only, so the search has to cope with
            // stars that have no partner.
            if (unit(rng) < 0.05) continue;
            // The true shift is (2.3, -1.4), with up to 0.1 pixel of scatter on each axis. Two
            // partner pairs thus differ by at most 0.2 an axis, about 0.28 in all, and stay within
            // the 1 pixel match limit of AllPairsShift.
            add(l.Current, x + 2.3 + 0.2 * (unit(rng) - 0.5), y - 1.4 + 0.2 * (unit(rng) - 0.5));
        }
        return l;
    }();
    return lists;
}

// Dx and Dy lead from the other list to this one; This and Other are the indices of the star pair
// that gave the shift. The comparison is exact, doubles included, so both searches must agree to
// the last bit and break ties alike.
struct TShiftAnswer
{
    double Dx = 0.0;
    double Dy = 0.0;
    double Score = 0.0;
    int32_t This = 0;
    int32_t Other = 0;
    bool operator==(const TShiftAnswer&) const = default;
};

// Every pair, every star against every star.
TShiftAnswer AllPairsShift(const ov::TStarList& list, const ov::TStarList& other, double maxDistance)
{
    // The answer when no pair qualifies: no shift, score 0 and the last index of each list, which
    // is -1 for an empty one.
    TShiftAnswer a{0.0, 0.0, 0.0, list.Count() - 1, other.Count() - 1};
    double best = 0.999;
    for (int32_t i = 0; i < other.Count(); ++i) {
        const ov::TStarItem& from = other.Items()[i];
        for (int32_t j = 0; j < list.Count(); ++j) {
            const ov::TStarItem& to = list.Items()[j];
            const double sx = static_cast<double>(to.Xc) - from.Xc;
            const double sy = static_cast<double>(to.Yc) - from.Yc;
            const double d = std::sqrt(sx * sx + sy * sy);
            // Written as a negated test so that a distance that is not a number is rejected too.
            if (!(d <= maxDistance)) continue;
            // Only a tie-break: with both SN at 45 and d = 2.7 it is (90 - 5.4 + 50) * 0.001 =
            // 0.1346. For the lists here it stays below 0.17, while each matched star adds 1, so
            // the number of matches decides first.
            double candidate = (static_cast<double>(to.SN) + from.SN - 2.0 * d + 50.0) * 0.001;
            for (const ov::TStarItem& s : other.Items())
                if (list.MinDistanceTo(s.Xc + sx, s.Yc + sy) <= 1.0) candidate += 1.0;
            // A strict comparison keeps the first of equal candidates, the one with the lowest
            // index in other and then in list.
            if (candidate > best) {
                best = candidate;
                a = {sx, sy, candidate, j, i};
            }
        }
    }
    return a;
}

TShiftAnswer GridShift(const ov::TStarList& list, const ov::TStarList& other, double maxDistance)
{
    TShiftAnswer a;
    list.FindBestShift(other, maxDistance, a.Dx, a.Dy, a.Score, a.This, a.Other);
    return a;
}

bool SameAnswers()
{
    // Kept in a static because the brute-force search is slow and the benchmark function may be
    // entered several times while its repeat count is settled.
    static const bool same = [] {
        const TShiftLists& l = ShiftLists();
        return GridShift(l.Current, l.Reference, kMaxShift) ==
               AllPairsShift(l.Current, l.Reference, kMaxShift);
    }();
    return same;
}

void BM_FindBestShift(benchmark::State& state)
{
    const TShiftLists& l = ShiftLists();
    if (!SameAnswers()) {
        state.SkipWithError("the grid search and every pair disagree");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(GridShift(l.Current, l.Reference, kMaxShift));
}
BENCHMARK(BM_FindBestShift)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AllPairsShift(benchmark::State& state)
{
    const TShiftLists& l = ShiftLists();
    for (auto _ : state)
        benchmark::DoNotOptimize(AllPairsShift(l.Current, l.Reference, kMaxShift));
}
// Each pair within reach tests all 2000 reference stars against the current list, so a single
// repeat is enough work to time.
BENCHMARK(BM_AllPairsShift)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
