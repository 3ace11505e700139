/*
 * Checks the deconvolution loops on small planes with a known answer, without a window. A sharp
 * star field is blurred with the kernel in the global store to make the observed image,
 * RunDeconvolution improves a copy of it, and the result is compared with the sharp field, a
 * double-precision reference or a shorter run. A recording sink takes the gauge, pump and redraw
 * calls, and an atomic flag asks for a stop. The kernel has to be set before the blur, and the
 * store is reset around each of these tests. The remaining tests cover the mapping from dialog
 * values to settings, the sky and noise formulas, and the progress gauge under a manual clock.
 */
#include "dialogs/DeconvLoops.h"

#include "base/image/StoredImage.h"
#include "base/image/TAImage.h"
#include "core/support/PlaneTestSupport.h"
#include "dialogs/ConvKernel.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace ov::test::deconvloops {
namespace {

// Width and height differ, so swapped axes would show up. Both are well above 7, the reach of the
// kernel, which Mirror needs because it reflects only once.
constexpr int32_t kW = 32;
constexpr int32_t kH = 24;

// The sink of a run without a window: counts what the dialog would show and
// lets a test act at a message pump or a redraw.
struct TRecordingSink final : IDeconvSink
{
    int32_t Pumps = 0;
    int32_t Redraws = 0;
    int32_t GaugeMax = 0;
    std::vector<int32_t> Gauge;
    std::function<void()> OnPump;
    std::function<void()> OnRedraw;

    void ProcessMessages() override
    {
        ++Pumps;
        if (OnPump) OnPump();
    }
    void SetGaugeMax(int32_t max) override { GaugeMax = max; }
    void SetGauge(int32_t position) override { Gauge.push_back(position); }
    void Redraw() override
    {
        // The count is raised before the hook is called, so a hook that tests for 3 acts during
        // the third redraw.
        ++Redraws;
        if (OnRedraw) OnRedraw();
    }
    void ShowHourglass() override {}
};

// A sky of 100 with four stars of known flux: the truth the tests blur.
void StarField(TAImage& image)
{
    image.Resize(kW, kH, false);
    image.FloatData = true;
    struct TStar
    {
        double X, Y, Peak;
    };
    const TStar stars[] = {{8.0, 7.0, 900.0}, {20.5, 15.0, 500.0}, {25.0, 5.0, 1500.0}, {12.0, 18.0, 300.0}};
    for (int32_t y = 0; y < kH; ++y) {
        for (int32_t x = 0; x < kW; ++x) {
            // With a sigma of 0.6 a star covers little more than one pixel: at (8, 7) the value is
            // 100 + 900 = 1000, beside it about 324. The star at x = 20.5 lies between two pixels,
            // and each gets about 453.
            double v = 100.0;
            for (const TStar& s : stars)
                v += s.Peak * std::exp(-((x - s.X) * (x - s.X) + (y - s.Y) * (y - s.Y)) / (2.0 * 0.6 * 0.6));
            *image.Main->PixelPtr(x, y) = static_cast<float>(v);
        }
    }
}

int32_t Mirror(int32_t i, int32_t n)
{
    // The reflection does not repeat the edge pixel. For n = 24, index -1 becomes 1 and index 24
    // becomes 2 * 24 - 2 - 24 = 22.
    if (i < 0) i = -i;
    if (i >= n) i = 2 * n - 2 - i;
    return i;
}

using TDoublePlane = std::vector<double>;

TDoublePlane ToDouble(const TBWImage& p)
{
    return TDoublePlane(p.Data, p.Data + p.Count);
}

// The 15 x 15 correlation of the kernel grid, divided by its sum, in double.
TDoublePlane ReferenceConvolve(const TDoublePlane& src, const TConvGrid& k)
{
    double sum = 0.0;
    for (float v : k)
        sum += v;
    // A kernel that sums to zero is divided by 1 instead, so the reference stays finite.
    if (sum == 0.0) sum = 1.0;
    TDoublePlane out(src.size());
    for (int32_t y = 0; y < kH; ++y) {
        for (int32_t x = 0; x < kW; ++x) {
            // Cell (7, 7), index 112, reads the pixel itself, and cell 0 reads the one 7 rows and
            // 7 columns before it. The kernel is not turned here; a caller who wants the turned
            // pass hands in TurnedKernel.
            double acc = 0.0;
            for (int32_t r = 0; r < 15; ++r)
                for (int32_t c = 0; c < 15; ++c)
                    acc += k[r * 15 + c] * src[Mirror(y + r - 7, kH) * kW + Mirror(x + c - 7, kW)];
            out[y * kW + x] = acc / sum;
        }
    }
    return out;
}

double RmsError(const TBWImage& a, const TBWImage& truth)
{
    // The two planes must have the same size, as only the count of the first one is used.
    double sum = 0.0;
    for (int64_t i = 0; i < a.Count; ++i)
        sum += (a.Data[i] - truth.Data[i]) * (a.Data[i] - truth.Data[i]);
    return std::sqrt(sum / static_cast<double>(a.Count));
}

// The kernel plane the Wiener filter reads, from the current kernel.
void GridToKernelFromStore()
{
    // Only the Wiener runs need this step. It has to follow any change of the current kernel, or
    // the filter would work with an older plane.
    TKernelGrid grid;
    KernelToGrid(grid);
    GridToKernel(grid);
}

void IdentityKernel()
{
    TKernelStore& store = KernelStore();
    store.CurrentKernel = {};
    store.CurrentKernel[112] = 1.0f;
    // The turned kernel is set as well, because Richardson Lucy uses it for the correction pass. A
    // centre cell alone is its own turned form, so a plain copy will do.
    store.TurnedKernel = store.CurrentKernel;
}

class DeconvLoops : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetKernelStore();
        // The order matters: the blur needs both the star field and the kernel. The copy to
        // observed gives it its size before the filter writes there, and truth stays sharp.
        StarField(truth);
        SetGaussKernel(1.0);
        truth.CopyTo(observed);
        ASSERT_TRUE(Conv15Filter(observed, &truth, KernelStore().CurrentKernel));
        observed.CopyTo(image);
    }
    void TearDown() override { ResetKernelStore(); }

    // The image is both the starting estimate and the result, while observed remains the measured
    // data. The answer is false when the run was stopped.
    bool Run(const TDeconvSettings& s) { return RunDeconvolution(image, observed, s, convolve, sink, stop); }

    TDeconvSettings Plain(TDeconvMethod method, int32_t iterations) const
    {
        TDeconvSettings s;
        s.Method = method;
        s.Iterations = iterations;
        return s;
    }

    TAImage truth, observed, image;
    // The convolution is made before SetUp chooses the kernel, and IdentityKernel changes it later
    // still. It therefore has to read the store when it is called, not when it is built.
    TDeconvConvolve convolve = ConstantKernelConvolve();
    TRecordingSink sink;
    std::atomic<bool> stop{false};
};

TEST_F(DeconvLoops, RichardsonLucyWithTheIdentityKernelChangesNothing)
{
    IdentityKernel();
    EXPECT_TRUE(Run(Plain(TDeconvMethod::RichardsonLucy, 5)));
    // The comparison can be exact: with this kernel the model equals the estimate, so each ratio
    // and each correction is 1 and multiplying by them changes no bit.
    EXPECT_EQ(Pixels(*image.Main), Pixels(*observed.Main));
}

TEST_F(DeconvLoops, OneRichardsonLucyStepMatchesTheDoubleReference)
{
    const TKernelStore& k = KernelStore();
    const TDoublePlane f = ToDouble(*observed.Main);
    const TDoublePlane model = ReferenceConvolve(f, k.CurrentKernel);
    // One step is the estimate times the turned blur of observed / model. Both sides of the ratio
    // are held at 1e-6 or above, so a dark pixel cannot cause a division by zero.
    TDoublePlane ratio(f.size());
    for (size_t i = 0; i < f.size(); ++i)
        ratio[i] = std::max(f[i], 1e-6) / std::max(model[i], 1e-6);
    const TDoublePlane correction = ReferenceConvolve(ratio, k.TurnedKernel);

    ASSERT_TRUE(Run(Plain(TDeconvMethod::RichardsonLucy, 1)));
    for (int64_t i = 0; i < image.Main->Count; ++i)
        ASSERT_NEAR(image.Main->Data[i], f[i] * correction[i], 1e-4 * f[i]) << "pixel " << i;
}

TEST_F(DeconvLoops, OneVanCittertStepIsTheClosedForm)
{
    const TDoublePlane g = ToDouble(*observed.Main);
    const TDoublePlane blurred = ReferenceConvolve(g, KernelStore().CurrentKernel);
    ASSERT_TRUE(Run(Plain(TDeconvMethod::VanCittert, 1)));
    // A step adds an eighth of the difference between the data and its blur. A pixel of 500 whose
    // blur is 420 would become 500 + 0.125 * 80 = 510.
    for (int64_t i = 0; i < image.Main->Count; ++i)
        ASSERT_NEAR(image.Main->Data[i], g[i] + 0.125 * (g[i] - blurred[i]), 1e-3) << "pixel " << i;
}

TEST_F(DeconvLoops, EveryMethodBringsTheBlurredFieldCloserToTheTruth)
{
    GridToKernelFromStore();
    const double before = RmsError(*observed.Main, *truth.Main);
    const struct
    {
        TDeconvMethod Method;
        int32_t Iterations;
        bool ComaForm;
    } cases[] = {{TDeconvMethod::RichardsonLucy, 20, false},
                 {TDeconvMethod::MaxEntropy, 20, false},
                 {TDeconvMethod::VanCittert, 20, false},
                 {TDeconvMethod::VanCittert, 20, true},
                 {TDeconvMethod::Wiener, 1, false}};
    for (const auto& c : cases) {
        // The pixels are set back before each case, so every method starts from the same blurred
        // field and is measured against the same error. It must remove more than a fifth of that
        // error.
        observed.CopyPixelsTo(image);
        TDeconvSettings s = Plain(c.Method, c.Iterations);
        s.VanCittertNoise = c.ComaForm;
        EXPECT_TRUE(Run(s));
        const double after = RmsError(*image.Main, *truth.Main);
        EXPECT_LT(after, 0.8 * before)
            << "method " << static_cast<int32_t>(c.Method) << " form " << c.ComaForm;
        for (int64_t i = 0; i < image.Main->Count; ++i)
            ASSERT_TRUE(std::isfinite(image.Main->Data[i]));
    }
}

TEST_F(DeconvLoops, MaximumEntropyKeepsTheFlux)
{
    ASSERT_TRUE(Run(Plain(TDeconvMethod::MaxEntropy, 10)));
    EXPECT_NEAR(image.Main->Sum(), observed.Main->Sum(), 1e-4 * observed.Main->Sum());
    // Ten iterations move the gauge to 20, two steps for each, and the last position shown has to
    // equal the maximum.
    EXPECT_EQ(sink.GaugeMax, 20);
    EXPECT_EQ(sink.Gauge.back(), 20);
}

// A bias-subtracted or empty plane has no flux to start maximum entropy from.
TEST_F(DeconvLoops, MaximumEntropyOnAPlaneWithoutFluxStaysFinite)
{
    // A single pixel of 2 is added to the flat level. The plane's sum is then 2 for level 0, and
    // 767 * -3 + 2 = -2299 for level -3, so neither is a usable flux.
    for (const float level : {0.0f, -3.0f}) {
        FillPlane(*observed.Main, level);
        *observed.Main->PixelPtr(5, 5) = 2.0f;
        observed.CopyPixelsTo(image);
        EXPECT_TRUE(Run(Plain(TDeconvMethod::MaxEntropy, 3)));
        for (int64_t i = 0; i < image.Main->Count; ++i)
            ASSERT_TRUE(std::isfinite(image.Main->Data[i])) << "level " << level << " pixel " << i;
    }
}

TEST_F(DeconvLoops, StopKeepsTheEstimateOfTheIterationsRun)
{
    TAImage three;
    observed.CopyTo(three);
    {
        // The comparison run has its own sink, so its redraws do not count towards the three that
        // trigger the stop below.
        TRecordingSink quiet;
        ASSERT_TRUE(RunDeconvolution(three, observed, Plain(TDeconvMethod::RichardsonLucy, 3), convolve,
                                     quiet, stop));
    }
    sink.OnRedraw = [this] {
        // The stop falls in the third redraw and the loop must end before a fourth iteration. The
        // gauge then stands at 3 * 2 = 6 and the pixels equal those of a full run of three.
        if (sink.Redraws == 3) stop = true;
    };
    EXPECT_FALSE(Run(Plain(TDeconvMethod::RichardsonLucy, 10)));
    EXPECT_EQ(sink.Gauge.back(), 6);
    EXPECT_EQ(Pixels(*image.Main), Pixels(*three.Main));
}

TEST_F(DeconvLoops, ThePreviewRedrawsEveryIteration)
{
    TDeconvSettings s = Plain(TDeconvMethod::VanCittert, 4);
    ASSERT_TRUE(Run(s));
    EXPECT_EQ(sink.Redraws, 4);
    EXPECT_EQ(sink.Pumps, 4);
    s.Redraw = false;
    ASSERT_TRUE(Run(s));
    // The sink is not reset between the runs, so an unchanged count of 4 means that the second run
    // did not redraw at all.
    EXPECT_EQ(sink.Redraws, 4);
}

TEST_F(DeconvLoops, TheNebulaBackgroundComesBack)
{
    TDeconvSettings s = DeconvSettingsFromBoxes(1, 5, false, true, true, 70.0, 0.0);
    // This is checked first, because without the adaptive background the mean below would say
    // nothing about its return.
    ASSERT_TRUE(s.Adaptive);
    ASSERT_TRUE(Run(s));
    const double mean = image.Main->Sum() / static_cast<double>(image.Main->Count);
    const double observedMean = observed.Main->Sum() / static_cast<double>(observed.Main->Count);
    EXPECT_NEAR(mean, observedMean, 0.05 * observedMean);
}

TEST_F(DeconvLoops, SkyLevelsAreTakenOffAndPutBack)
{
    // A flat sky deconvolved with the sky taken off stays at the sky level.
    FillPlane(*observed.Main, 200.0f);
    observed.CopyPixelsTo(image);
    // Blurring a flat plane with a kernel divided by its sum does not change it. Any shift from
    // 200 could therefore only come from the sky being taken off and not fully put back.
    ASSERT_TRUE(Run(DeconvSettingsFromBoxes(1, 3, false, true, false, 100.0, 50.0)));
    for (int64_t i = 0; i < image.Main->Count; ++i)
        ASSERT_NEAR(image.Main->Data[i], 200.0f, 1e-3f);
}

TEST_F(DeconvLoops, AColourImageRunsEveryPlane)
{
    TAImage colour, colourObserved;
    truth.CopyTo(colour);
    colour.SetColor(true);
    // Halving red makes the planes differ, so a run that skipped red or mixed up the channels
    // would miss its target. Red and blue are each measured against their own truth.
    colour.Red->MultiplyConstant(0.5);
    colour.CopyTo(colourObserved);
    ASSERT_TRUE(Conv15Filter(colourObserved, &colour, KernelStore().CurrentKernel));
    TAImage estimate;
    colourObserved.CopyTo(estimate);
    ASSERT_TRUE(RunDeconvolution(estimate, colourObserved, Plain(TDeconvMethod::RichardsonLucy, 10), convolve,
                                 sink, stop));
    EXPECT_LT(RmsError(*estimate.Red, *colour.Red), 0.8 * RmsError(*colourObserved.Red, *colour.Red));
    EXPECT_LT(RmsError(*estimate.Blue, *colour.Blue), 0.8 * RmsError(*colourObserved.Blue, *colour.Blue));
}

TEST_F(DeconvLoops, AStoppedWienerAnswersFalse)
{
    GridToKernelFromStore();
    stop = true;
    EXPECT_FALSE(Run(Plain(TDeconvMethod::Wiener, 1)));
}

TEST_F(DeconvLoops, TheMeshComesBackFromATurnedPass)
{
    TConvMesh mesh;
    mesh.Build(kW, kH, 25.0, 30.0 * kW / 7500.0, 0.5);
    // The copy is needed because the convolution works on the mesh itself. A pass that left the
    // offsets turned would show up as a difference in Dx.
    const TConvMesh before = mesh;
    const TDeconvConvolve meshConvolve = MeshConvolve(mesh);
    TAImage out;
    observed.CopyTo(out);
    meshConvolve(out, observed, true);
    for (size_t i = 0; i < mesh.Cells.size(); ++i) {
        ASSERT_EQ(mesh.Cells[i].Count, before.Cells[i].Count);
        for (int32_t k = 0; k < mesh.Cells[i].Count; ++k)
            ASSERT_EQ(mesh.Cells[i].Items[k].Dx, before.Cells[i].Items[k].Dx);
    }
}

TEST(DeconvSettings, DialogControlsBecomeTheRunsNoiseHandling)
{
    // The soften value switches LowLevels: with the same boxes, 50 turns it on and 0 leaves it
    // off. Nebulas take the place of the plain sky levels, and in mode 0 they also stop the
    // redraw. The quality form sets VanCittertNoise in each row, the box form in none.
    const struct
    {
        TDeconvSettings S;
        bool Redraw, Sky, Adaptive, Low, VcNoise;
    } cases[] = {
        {DeconvSettingsFromBoxes(1, 10, true, false, false, 70, 50), true, false, false, false, false},
        {DeconvSettingsFromBoxes(1, 10, true, true, false, 70, 50), true, true, false, true, false},
        {DeconvSettingsFromBoxes(0, 10, true, true, true, 70, 50), false, false, true, true, false},
        {DeconvSettingsFromBoxes(1, 10, true, true, false, 70, 0), true, true, false, false, false},
        {DeconvSettingsFromBoxes(2, 10, true, true, true, 70, 50), true, false, true, true, false},
        {DeconvSettingsFromQuality(1, 10, true, 0, 70, 40), true, false, false, false, true},
        {DeconvSettingsFromQuality(1, 10, true, 1, 70, 40), true, true, false, true, true},
        {DeconvSettingsFromQuality(2, 10, true, 2, 70, 40), false, false, true, true, true},
        {DeconvSettingsFromQuality(0, 10, true, 1, 70, 0), true, true, false, false, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(c.S.Redraw, c.Redraw) << i;
        EXPECT_EQ(c.S.SkyLevels, c.Sky) << i;
        EXPECT_EQ(c.S.Adaptive, c.Adaptive) << i;
        EXPECT_EQ(c.S.LowLevels, c.Low) << i;
        EXPECT_EQ(c.S.VanCittertNoise, c.VcNoise) << i;
    }
}

TEST(DeconvSettings, SkyLevelAndNoiseThreshold)
{
    TBWImage flat;
    flat.SetSize(40, 30);
    FillPlane(flat, 100.0f);
    EXPECT_NEAR(DeconvSkyLevel(flat, 100.0), flat.EstimateBackground(), 1e-9);
    // At 100 the level is the background estimate itself; at 0 it lies 0.001 * 4.5 = 0.0045 below
    // it. On an empty plane the answer must be exactly 0, not a value slightly under it.
    EXPECT_NEAR(DeconvSkyLevel(flat, 0.0), flat.EstimateBackground() - 0.001 * 4.5, 1e-6);
    FillPlane(flat, 0.0f);
    EXPECT_EQ(DeconvSkyLevel(flat, 50.0), 0.0);

    EXPECT_DOUBLE_EQ(DeconvNoiseHigh(10, 20, 0), 20.0);
    // The curve is not linear. A soften value of 0 gives 20 and 100 gives 20 + 10 * 26 = 280, but
    // 50 gives 20 + 81.25 = 101.25 and not the middle value of 150.
    EXPECT_DOUBLE_EQ(DeconvNoiseHigh(10, 20, 50), 20.0 + 10.0 * (0.125 + 0.1875) * 26.0);
    EXPECT_DOUBLE_EQ(DeconvNoiseHigh(10, 20, 100), 280.0);
}

class DeconvProgressTest : public ::testing::Test
{
protected:
    // The clock is installed before a test builds its progress object and removed before the
    // fixture's member is destroyed. Time then moves only when a test advances it.
    void SetUp() override { platform::SetClock(&clock); }
    void TearDown() override { platform::SetClock(nullptr); }

    platform::TManualClock clock{1000};
    TRecordingSink sink;
    std::atomic<bool> stop{false};
};

TEST_F(DeconvProgressTest, TheGaugeFollowsEvery70Ms)
{
    TDeconvProgress progress(sink, stop, 100);
    EXPECT_TRUE(progress.Progress(200, 0, 0, 1));
    clock.AdvanceMs(50);
    EXPECT_TRUE(progress.Progress(200, 40, 0, 1));
    EXPECT_TRUE(sink.Gauge.empty());
    clock.AdvanceMs(30);
    // Now 80 ms have passed since the first report, so the gauge is shown: 50 of 200 on a scale of
    // 100 is 25. The silent report at 50 ms did not restart the wait, or only 30 ms would count
    // here.
    EXPECT_TRUE(progress.Progress(200, 50, 0, 1));
    ASSERT_EQ(sink.Gauge.size(), 1u);
    EXPECT_EQ(sink.Gauge.back(), 25);
    EXPECT_EQ(sink.Pumps, 1);
    // The second of three planes, half done: half of the whole.
    clock.AdvanceMs(71);
    // Planes count from 0, so plane 1 of 3 at 100 of 200 is (1 + 0.5) / 3, half of the whole.
    EXPECT_TRUE(progress.Progress(200, 100, 1, 3));
    EXPECT_EQ(sink.Gauge.back(), 50);
}

TEST_F(DeconvProgressTest, WorkersReadTheStopTheGuiThreadCopied)
{
    TDeconvProgress progress(sink, stop, 100);
    EXPECT_TRUE(progress.Progress(100, 0, 0, 1));
    stop = true;
    // The starting values are the opposite of what is expected, so a worker that never ran would
    // fail the test. Each thread is joined at once, which makes plain bools sufficient.
    bool workerBefore = false, workerAfter = true;
    std::thread([&] { workerBefore = progress.Progress(100, 10, 0, 1); }).join();
    EXPECT_TRUE(workerBefore);
    // The clock has not moved since the first report, yet this call already answers false. The
    // stop is thus passed on without waiting for the 70 ms of the gauge, and later calls from
    // workers see it.
    EXPECT_FALSE(progress.Progress(100, 20, 0, 1));
    std::thread([&] { workerAfter = progress.Progress(100, 30, 0, 1); }).join();
    EXPECT_FALSE(workerAfter);
}

} // namespace
} // namespace ov::test::deconvloops
