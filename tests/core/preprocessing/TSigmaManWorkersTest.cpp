// The combine engine on all processors: results independent of the number
// of participants and of where the frames are kept, real-valued frames,
// progress, and the multi-file combine against a reference of the formulas.

#include "preprocessing/TSigmaMan.h"

#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"
#include "core/platform/TempFolder.h"
#include "preprocessing/CombineFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace ov {
namespace {

using platform::test::TTempFolder;

// Frames of a sky of 1000 with noise, hot pixels, and in frame 3 a trail.
std::vector<std::unique_ptr<TAImage>> NoisyFrames(int32_t count, int32_t w, int32_t h, bool color)
{
    std::vector<std::unique_ptr<TAImage>> frames;
    for (int32_t f = 0; f < count; ++f) {
        auto image = std::make_unique<TAImage>();
        image->Resize(w, h, color);
        std::mt19937 gen(static_cast<uint32_t>(f + 1));
        std::normal_distribution<float> noise(1000.0f, 30.0f);
        for (TBWImage* p : {image->Main.get(), image->Red.get(), image->Blue.get()}) {
            if (p == nullptr) continue;
            for (int32_t i = 0; i < p->Count; ++i)
                p->Data[i] = std::nearbyint(noise(gen));
        }
        // Hot pixels of frame f in row f, every third column.
        for (int32_t x = f % 3; x < w; x += 3)
            image->Main->SetPixel(x, f % h, 60000.0f);
        if (f == 3)
            for (int32_t x = 0; x < w; ++x)
                image->Main->SetPixel(x, h / 2, 9000.0f);
        frames.push_back(std::move(image));
    }
    return frames;
}

struct TRun
{
    std::vector<float> Main;
    std::vector<float> Red;
    int64_t Seen = 0;
    int64_t Rejected = 0;
};

TRun Combine(const std::vector<std::unique_ptr<TAImage>>& frames, const std::vector<float>& weights,
             int32_t budgetMB, const std::string& folder, int32_t workers, int32_t method)
{
    TSigmaMan engine(budgetMB, folder);
    engine.Workers = workers;
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(engine.AddImage(*frames[i], weights[i]), TSigmaMan::kAdded);
    TAImage target;
    target.Resize(frames[0]->Width(), frames[0]->Height(), frames[0]->IsColor());
    EXPECT_EQ(engine.Calculate(method, 2.5, target), 1);
    TRun run;
    run.Main.assign(target.Main->Data, target.Main->Data + target.Main->Count);
    if (target.IsColor()) run.Red.assign(target.Red->Data, target.Red->Data + target.Red->Count);
    run.Seen = engine.Counters().Seen.load();
    run.Rejected = engine.Counters().Rejected.load();
    return run;
}

TEST(SigmaManWorkers, SameResultForAnyParticipantsInMemoryOrSpilled)
{
    TTempFolder temp;
    // 65536 x 3 + 7 values a plane: three whole blocks and seven values of a
    // fourth, for each of the three planes.
    const int32_t w = 65536 * 3 / 97 + 1;
    const auto frames = NoisyFrames(7, w, 97, true);
    const std::vector<float> weights{1.0f, 0.5f, 2.0f, 1.0f, 0.75f, 1.25f, 1.0f};
    for (const int32_t method : {kCombineMedian, kCombineSigmaMean, kCombineSigmaSum}) {
        const TRun reference = Combine(frames, weights, 100, temp.Path(), 1, method);
        if (method != kCombineMedian) {
            EXPECT_EQ(reference.Seen, 7 * 3 * static_cast<int64_t>(w) * 97);
            EXPECT_GT(reference.Rejected, 0);
        }
        for (const int32_t workers : {1, 3, 8}) {
            for (const int32_t budget : {100, 0}) {
                const TRun run = Combine(frames, weights, budget, temp.Path(), workers, method);
                EXPECT_EQ(run.Main, reference.Main) << method << " " << workers << " " << budget;
                EXPECT_EQ(run.Red, reference.Red) << method << " " << workers << " " << budget;
                EXPECT_EQ(run.Seen, reference.Seen);
                EXPECT_EQ(run.Rejected, reference.Rejected);
            }
        }
        EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
    }
}

TEST(SigmaManWorkers, TheTrailAndHotPixelsAreClippedAway)
{
    const auto frames = NoisyFrames(8, 64, 40, false);
    const TRun sigma =
        Combine(frames, std::vector<float>(8, 1.0f), 100, "/nonexistent", 4, kCombineSigmaMean);
    const TRun median = Combine(frames, std::vector<float>(8, 1.0f), 100, "/nonexistent", 4, kCombineMedian);
    for (size_t i = 0; i < sigma.Main.size(); ++i) {
        EXPECT_NEAR(sigma.Main[i], 1000.0f, 150.0f) << i;
        EXPECT_NEAR(median.Main[i], 1000.0f, 150.0f) << i;
    }
}

TEST(SigmaManWorkers, RealValuedFramesKeepTheirFractions)
{
    TSigmaMan engine(100, "/nonexistent");
    const float values[3][4] = {
        {0.25f, -1.5f, 100000.5f, 0.1f}, {0.5f, -0.5f, 100001.5f, 0.2f}, {0.75f, -1.0f, 100000.0f, 0.3f}};
    for (const auto& row : values) {
        TAImage frame;
        frame.Resize(4, 1, false);
        frame.FloatData = true;
        std::copy(row, row + 4, frame.Main->Data);
        ASSERT_EQ(engine.AddImage(frame, 1.0f), TSigmaMan::kAdded);
    }
    EXPECT_EQ(engine.FrameState(0), TSigmaMan::kStateMemoryReal);
    TAImage target;
    target.Resize(4, 1, false);
    engine.Calculate(kCombineMedian, 2.0, target);
    EXPECT_EQ(target.Main->Data[0], 0.5f);
    EXPECT_EQ(target.Main->Data[1], -1.0f);
    EXPECT_EQ(target.Main->Data[2], 100000.5f);
    EXPECT_EQ(target.Main->Data[3], 0.2f);

    // Spilled and read back alike; an even count gives the exact mean of the
    // middle pair.
    TTempFolder temp;
    TSigmaMan spilled(0, temp.Path());
    for (float v : {0.25f, 0.5f, 0.75f, 1.0f}) {
        TAImage frame;
        frame.Resize(32, 32, false);
        frame.FloatData = true;
        frame.Main->Fill(v);
        ASSERT_EQ(spilled.AddImage(frame, 1.0f), TSigmaMan::kAdded);
    }
    EXPECT_EQ(spilled.FrameState(3), TSigmaMan::kStateFileReal);
    TAImage square;
    square.Resize(32, 32, false);
    spilled.Calculate(kCombineMedian, 2.0, square);
    EXPECT_EQ(square.Main->Data[1023], 0.625f);
}

TEST(SigmaManWorkers, RealValuedPixelTable)
{
    struct Case
    {
        std::vector<float> values;
        int32_t method;
        double expected;
        int64_t rejected;
    };
    const Case cases[] = {
        {{0.25f}, kCombineSigmaMean, 0.25, 0},
        {{0.25f, 0.5f}, kCombineMedian, 0.375, 0},
        {{3.5f, 1.5f, 2.5f, 0.5f}, kCombineMedian, 2.0, 0},
        // q1 = q2 = 10.5, h = 2 x 1 = 2: 20.5 is replaced by 10.5.
        {{10.5f, 10.5f, 20.5f, 10.5f}, kCombineSigmaSum, 42.0, 1},
    };
    for (const Case& c : cases) {
        std::vector<float> v = c.values;
        const std::vector<float> w(v.size(), 1.0f);
        TCombineCounters counters;
        EXPECT_DOUBLE_EQ(
            CombinePixelValues(v.data(), w.data(), static_cast<int32_t>(v.size()), c.method, 1.0, counters),
            c.expected);
        EXPECT_EQ(counters.Rejected.load(), c.rejected);
    }
}

// Sixteen real-valued frames of which two hold NaN at a pixel: the pixel is
// combined from the fourteen others, as if the two were rejected.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
const std::vector<float> kValuesWithNaN = {1052, kNaN, 1040, 1058, 1045, 1200, 1048, 1062,
                                           1050, 1051, kNaN, 1053, 1054, 1055, 1056, 1060};

struct TNaNCase
{
    int32_t Method;
    // Of the sixteen values above, after the engine's scale.
    double Expected;
    int64_t Seen;
    int64_t Rejected;
};

// Median: the mean of 1053 and 1054, the middle of the fourteen. Clipped
// (kappa 2): q1 = 1051, q2 = 1056, centre 1053.5, half-width 14, so 1200
// counts as 1053.5: the fourteen sum to 14737.5, their mean is the mean;
// the sum is that mean times sixteen.
const TNaNCase kNaNCases[] = {
    {kCombineMedian, 1053.5, 0, 0},
    {kCombineSigmaMean, 14737.5 / 14, 16, 3},
    {kCombineSigmaSum, 14737.5 / 14 * 16, 16, 3},
};

TEST(SigmaManWorkers, NaNValuesAreLeftOutOfEveryMethod)
{
    const std::vector<float> weights(kValuesWithNaN.size(), 1.0f);
    const auto n = static_cast<int32_t>(kValuesWithNaN.size());
    for (const TNaNCase& c : kNaNCases) {
        std::vector<float> v = kValuesWithNaN;
        TCombineCounters counters;
        const double scale = c.Method == kCombineSigmaMean ? 1.0 / n : 1.0;
        EXPECT_NEAR(CombinePixelValues(v.data(), weights.data(), n, c.Method, 2.0, counters) * scale,
                    c.Expected, 1e-9)
            << c.Method;
        EXPECT_EQ(counters.Seen.load(), c.Seen);
        EXPECT_EQ(counters.Rejected.load(), c.Rejected);

        // Only NaN gives 0.
        std::vector<float> none(4, kNaN);
        EXPECT_EQ(CombinePixelValues(none.data(), weights.data(), 4, c.Method, 2.0, counters), 0.0);
        // One value left of two: that value, for the mean as for the median.
        std::vector<float> one = {kNaN, 7.5f};
        EXPECT_EQ(CombinePixelValues(one.data(), weights.data(), 2, c.Method, 2.0, counters) *
                      (c.Method == kCombineSigmaMean ? 0.5 : 1.0),
                  c.Method == kCombineSigmaSum ? 15.0 : 7.5);
    }
}

// The same frames through the engine, in memory and spilled, on one and
// on three participants: pixel 0 holds the values above, pixel 1 NaN in
// every frame, the others none.
TEST(SigmaManWorkers, FramesWithNaNCombineAsTheirOtherValues)
{
    TTempFolder temp;
    const auto n = static_cast<int32_t>(kValuesWithNaN.size());
    for (const TNaNCase& c : kNaNCases) {
        for (const int32_t budget : {100, 0}) {
            for (const int32_t workers : {1, 3}) {
                TSigmaMan engine(budget, temp.Path());
                engine.Workers = workers;
                for (int32_t f = 0; f < n; ++f) {
                    TAImage frame;
                    frame.Resize(500, 2, false); // above a budget of 0
                    frame.FloatData = true;
                    frame.Main->Fill(static_cast<float>(f));
                    frame.Main->Data[0] = kValuesWithNaN[static_cast<size_t>(f)];
                    frame.Main->Data[1] = kNaN;
                    ASSERT_EQ(engine.AddImage(frame, 1.0f), TSigmaMan::kAdded);
                }
                EXPECT_EQ(engine.FrameState(n - 1),
                          budget == 0 ? TSigmaMan::kStateFileReal : TSigmaMan::kStateMemoryReal);
                TAImage target;
                target.Resize(500, 2, false);
                ASSERT_EQ(engine.Calculate(c.Method, 2.0, target), 1);
                EXPECT_EQ(target.Main->Data[0], static_cast<float>(c.Expected))
                    << c.Method << budget << workers;
                EXPECT_EQ(target.Main->Data[1], 0.0f);
                // The frames 0 .. 15 elsewhere: nothing is clipped.
                EXPECT_EQ(target.Main->Data[999], c.Method == kCombineSigmaSum ? 120.0f : 7.5f);
            }
        }
    }
}

// Runs of 37 pixels (two groups of 16 or four of 8, and a rest) combined
// with the network give what the one-pixel routine gives, with the counts,
// also where real values hold NaN.
void ExpectRunsEqualSinglePixels(int32_t n, std::mt19937& gen)
{
    constexpr int32_t count = 37;
    std::normal_distribution<float> noise(500.0f, 40.0f);
    std::uniform_real_distribution<float> weight(0.5f, 2.0f);
    std::vector<int32_t> ints(static_cast<size_t>(n) * count);
    std::vector<float> reals(ints.size());
    for (size_t i = 0; i < ints.size(); ++i) {
        reals[i] = noise(gen);
        ints[i] = static_cast<int32_t>(reals[i]);
        if (i % 11 == 0) ints[i] = reals[i] = 65000.0f;
    }
    // NaN in the first group only: pixel 5 in every frame, pixel 10 in the
    // last, and pixel 36 after the whole groups in every third.
    for (int32_t k = 0; k < n; ++k) {
        reals[static_cast<size_t>(k) * count + 5] = kNaN;
        if (k % 3 == 0) reals[static_cast<size_t>(k) * count + 36] = kNaN;
    }
    reals[static_cast<size_t>(n - 1) * count + 10] = kNaN;
    std::vector<float> weights(static_cast<size_t>(n));
    for (float& w : weights)
        w = weight(gen);
    for (const int32_t method : {kCombineMedian, kCombineSigmaMean, kCombineSigmaSum}) {
        TCombineCounters runCounts;
        TCombineCounters pixelCounts;
        std::vector<double> runInts(count);
        std::vector<double> runReals(count);
        CombinePixelRun(ints.data(), count, count, weights.data(), n, method, 1.5, runCounts, runInts.data());
        CombinePixelRun(reals.data(), count, count, weights.data(), n, method, 1.5, runCounts,
                        runReals.data());
        for (int32_t i = 0; i < count; ++i) {
            std::vector<int32_t> vi;
            std::vector<float> vr;
            for (int32_t k = 0; k < n; ++k) {
                vi.push_back(ints[static_cast<size_t>(k) * count + i]);
                vr.push_back(reals[static_cast<size_t>(k) * count + i]);
            }
            EXPECT_EQ(runInts[i], CombinePixelValues(vi.data(), weights.data(), n, method, 1.5, pixelCounts))
                << n << " " << method << " " << i;
            EXPECT_EQ(runReals[i], CombinePixelValues(vr.data(), weights.data(), n, method, 1.5, pixelCounts))
                << n << " " << method << " " << i;
        }
        EXPECT_EQ(runCounts.Seen.load(), pixelCounts.Seen.load());
        EXPECT_EQ(runCounts.Rejected.load(), pixelCounts.Rejected.load());
    }
}

// For every frame count around the networks' sizes, with the processor's
// vector code and with the baseline one.
TEST(SigmaManWorkers, PixelRunsEqualSinglePixels)
{
    for (const bool vector : {true, false}) {
        const test::TSseGuard sse(vector);
        std::mt19937 gen(5);
        for (int32_t n = 1; n <= 70; ++n)
            ExpectRunsEqualSinglePixels(n, gen);
    }
}

TEST(SigmaManWorkers, ProgressEverySixteenBlocks)
{
    TSigmaMan engine(100, "/nonexistent");
    TAImage frame;
    // 33 blocks and a few values.
    frame.Resize(65536 / 128 * 33 + 1, 128, false);
    frame.Main->Fill(5.0f);
    engine.AddImage(frame, 1.0f);
    std::vector<int32_t> progress;
    engine.OnProgress = [&](int32_t p) { progress.push_back(p); };
    engine.Workers = 3;
    TAImage target;
    target.Resize(frame.Width(), frame.Height(), false);
    engine.Calculate(kCombineMedian, 2.0, target);
    const int64_t values = frame.SampleCount();
    const std::vector<int32_t> expected{static_cast<int32_t>((15 * 65536 + 1) / (values / 1000 + 1)),
                                        static_cast<int32_t>((31 * 65536 + 1) / (values / 1000 + 1))};
    EXPECT_EQ(progress, expected);
    EXPECT_EQ(target.Main->Data[target.Main->Count - 1], 5.0f);
}

TEST(SigmaManWorkers, AFrameLostOnDiskCountsNoMoreInTheMean)
{
    TTempFolder temp;
    TSigmaMan engine(0, temp.Path());
    for (float v : {10.0f, 20.0f, 30.0f, 40.0f, 5000.0f}) {
        TAImage frame;
        frame.Resize(40, 40, false);
        frame.Main->Fill(v);
        engine.AddImage(frame, 1.0f);
    }
    std::filesystem::remove(engine.SpillFolder() + "/PreProc0004.tmp");
    TAImage target;
    target.Resize(40, 40, false);
    engine.Workers = 2;
    engine.Calculate(kCombineSigmaMean, 3.0, target);
    // Four live frames: q1 = 20, q2 = 30, c = 25, h = 36: nothing clipped,
    // the mean of the four.
    EXPECT_EQ(target.Main->Data[4], 25.0f);
    EXPECT_EQ(engine.FrameState(4), TSigmaMan::kStateFailed);
    EXPECT_EQ(engine.Counters().Seen.load(), 4 * 1600);
}

// A double-precision reference of the clipped mean of whole numbers.
double ReferenceClippedMean(std::vector<double> v, double kappa)
{
    const auto n = static_cast<int32_t>(v.size());
    std::sort(v.begin(), v.end());
    const double q1 = v[static_cast<size_t>(std::nearbyint((n - 1) / 3.0))];
    const double q2 = v[static_cast<size_t>(std::nearbyint(2.0 * (n - 1) / 3.0))];
    const double c = std::trunc((q1 + q2) / 2);
    const double h = std::nearbyint((q2 - q1 + 2) * kappa);
    double sum = 0.0;
    for (double x : v)
        sum += (x < c - h || x > c + h) ? c : x;
    return sum / n;
}

TEST(SigmaManWorkers, CombineFilesOfWrittenFramesAgainstTheFormulas)
{
    TTempFolder temp;
    const auto frames = NoisyFrames(6, 48, 32, false);
    std::vector<TCombineEntry> list;
    for (size_t i = 0; i < frames.size(); ++i) {
        frames[i]->UpdateMinMax();
        const std::string name = temp / ("f" + std::to_string(i) + ".fits");
        ASSERT_TRUE(frames[i]->SaveToFits(name, false));
        list.push_back({name});
    }
    const auto median = CombineFiles(list, temp.Path(), 100, false, 0, 1.5);
    const auto sigma = CombineFiles(list, temp.Path(), 0, true, 0, 1.5);
    ASSERT_TRUE(median && sigma);
    for (int32_t i = 0; i < median->PixelCount(); ++i) {
        std::vector<double> v;
        for (const auto& f : frames)
            v.push_back(f->Main->Data[i]);
        std::vector<double> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(median->Main->Data[i], static_cast<float>(std::trunc((sorted[2] + sorted[3]) / 2))) << i;
        ASSERT_NEAR(sigma->Main->Data[i], ReferenceClippedMean(v, 1.5), 1e-3) << i;
    }
}

} // namespace
} // namespace ov
