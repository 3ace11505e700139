/*
 * Runs the deconvolution methods on an image in place. Wiener goes to a single FFT filter; the
 * others go to a TDeconvRun, built for one call, which holds the work images and the sky and
 * threshold values of each plane. Each iterative method hands its step to Iterate, which lets
 * messages through and looks at the stop flag between steps. A smooth background taken off
 * beforehand is put back after the loop, stopped or not. The blur comes in as a function, so the
 * same loops serve the fixed kernel and the mesh.
 */
#include "dialogs/DeconvLoops.h"

#include "base/ImageProgressHook.h"
#include "base/image/PlaneStatistics.h"
#include "base/image/StoredImage.h"
#include "base/image/TAImage.h"
#include "dialogs/ConvKernel.h"
#include "dialogs/WaitProgress.h"
#include "imaging/ConvolveFFT.h"
#include "imaging/DeconvolutionSteps.h"
#include "imaging/EroDilaFilter.h"
#include "imaging/GaussFilter.h"
#include "platform/Clock.h"

#include <algorithm>
#include <memory>

namespace ov {

namespace {

constexpr float kDeconvFloor = 1e-6f;
constexpr double kVanCittertGain = 0.125;
constexpr uint32_t kDeconvProgressEveryMs = 70;

// Per-plane values: main, red, blue.
using TDeconvTriple = std::array<double, 3>;

// Modes out of range are clamped before the cast, so it yields only declared methods: -1 gives
// MaxEntropy, 7 gives Wiener.
TDeconvMethod MethodOf(int32_t mode)
{
    return static_cast<TDeconvMethod>(std::clamp(mode, 0, 3));
}

// Indices follow the order of TDeconvTriple. Callers stay below DeconvPlaneCount, so a mono image
// is never asked for its red or blue plane.
TBWImage& DeconvPlane(const TAImage& image, int32_t i)
{
    if (i == 0) return *image.Main;
    return i == 1 ? image.RedPlane() : image.BluePlane();
}

int32_t DeconvPlaneCount(const TAImage& image)
{
    return image.IsColor() ? 3 : 1;
}

// The background level of the sky-level subtraction: 0.81 at 5 %, 1 at 100 %.
float ErosionLevel(double subtract)
{
    return static_cast<float>(subtract / 100.0 * 0.2 + 0.8);
}

// The smooth background beneath the stars of Source: its ring erosion at
// Level, blurred.
std::unique_ptr<TAImage> SmoothBackground(const TAImage& source, float level)
{
    std::unique_ptr<TAImage> e = source.CreateLike(false, false);
    RingErosionFilter(*e, source, level);
    GaussFilterWithoutMask(*e, *e, 3.0, 0.0);
    return e;
}

// One run of an iterative method with its work images.
class TDeconvRun
{
public:
    // Keeps references only, so all arguments must outlive the run. The work images are made later
    // by the method chosen.
    TDeconvRun(TAImage& f, const TAImage& g0, const TDeconvSettings& s, const TDeconvConvolve& convolve,
               IDeconvSink& sink, const std::atomic<bool>& stop)
        : f_(f), g0_(g0), s_(s), convolve_(convolve), sink_(sink), stop_(stop)
    {
    }

    // Blurs the estimate into c_, turns c_ into the ratio of the observation to that blur, spreads
    // the ratio back through the turned operator into d_ and multiplies the estimate by it.
    bool RichardsonLucy()
    {
        Prepare();
        const bool completed = Iterate(2, [this](int32_t i) {
            // The sky comes off for the multiplication and goes back on at the end of the step, so
            // a redraw or a stop between iterations finds the estimate with its sky.
            if (HasSkyLevels()) DeconvSubtractBackground(f_, b_[0], b_[1], b_[2]);
            convolve_(*c_, f_, false);
            DeconvRatioImage(*c_, *g_, 1.0, 1.0, 1.0, b_[0], b_[1], b_[2]);
            SecondHalf(i);
            convolve_(*d_, *c_, true);
            if (s_.LowLevels) DeconvDampLowLevels(*d_, *g_, lo_[0], hi_[0], lo_[1], hi_[1], lo_[2], hi_[2]);
            f_.MultiplyImage(*d_, 1.0, 1.0, 1.0);
            if (HasSkyLevels()) f_.AddConstantRGB(b_[0], b_[1], b_[2]);
        });
        RestoreBackground();
        return completed;
    }

    // d_ carries the state from one iteration to the next, while f_ is rebuilt from it each time.
    // The flux of each plane is measured first, because f_ is then overwritten with a flat start.
    bool MaxEntropy()
    {
        Prepare();
        TDeconvTriple sums{};
        for (int32_t p = 0; p < DeconvPlaneCount(f_); ++p) {
            TBWImage& plane = DeconvPlane(f_, p);
            sums[p] = plane.Sum();
            // A plane without flux (bias-subtracted, empty) would start from
            // 1/0: its flux is taken from the plane floored like the loop's
            // values instead.
            if (!(sums[p] > 0.0)) {
                // The floored pixels serve only the sum, since f_ is filled anew below.
                plane.ReplaceBelow(kDeconvFloor, kDeconvFloor);
                sums[p] = plane.Sum();
            }
        }
        d_->Fill(0.0f);
        f_.Fill(1.0f);
        // Every pixel starts at 1 / flux: with a sum of 2000 that is 0.0005.
        for (int32_t p = 0; p < DeconvPlaneCount(f_); ++p)
            DeconvPlane(f_, p).MultiplyConstant(1.0 / sums[p]);
        const bool completed = Iterate(2, [this, &sums](int32_t i) {
            // The flat start holds no sky. From the second iteration on, f_ has the background
            // that StepMeExpAndBkg put in, which must come off before the blur.
            if (i > 1 && HasSkyLevels()) DeconvSubtractBackground(f_, b_[0], b_[1], b_[2]);
            convolve_(*c_, f_, false);
            StepMELog(*d_, *c_, *g_, b_[0], b_[1], b_[2]);
            SecondHalf(i);
            convolve_(f_, *d_, true);
            StepMeExpAndBkg(f_, sums[0], sums[1], sums[2], b_[0], b_[1], b_[2]);
            if (s_.LowLevels) DeconvProtectLowLevels(f_, *g_, lo_[0], hi_[0], lo_[1], hi_[1], lo_[2], hi_[2]);
        });
        // Floored before the background is added, so the limit applies to the signal alone.
        f_.ReplaceBelow(0.0f, 0.0f);
        RestoreBackground();
        return completed;
    }

    // f(k+1) = f(k) + 0.125 (g0 - K f(k)).
    bool VanCittert()
    {
        c_ = NewWorkImage();
        sink_.ShowHourglass();
        return Iterate(1, [this](int32_t) {
            // The blur must be taken before f_ changes. With f = 100, g0 = 120 and a blur of 112,
            // the new value is 100 + 15 - 14 = 101.
            convolve_(*c_, f_, false);
            f_.MixImage(g0_, 1.0, kVanCittertGain);
            f_.MixImage(*c_, 1.0, -kVanCittertGain);
        });
    }

    // Van Cittert towards the observation R without its sky or background,
    // values kept at 0 or above.
    bool VanCittertWithNoise()
    {
        c_ = NewWorkImage();
        // r becomes the target of the loop, so f_ must still hold the observation's pixels here.
        auto r = std::make_unique<TAImage>();
        f_.CopyTo(*r);
        sink_.ShowHourglass();
        if (s_.SkyLevels) {
            SkyLevels();
            DeconvSubtractBackground(*r, b_[0], b_[1], b_[2]);
        }
        if (s_.Adaptive) {
            const std::unique_ptr<TAImage> e = SmoothBackground(f_, ErosionLevel(s_.Subtract));
            r->SubtractImage(*e);
            r->ReplaceBelow(kDeconvFloor, kDeconvFloor);
            // The estimate too must start without the background, or the loop would compare unlike
            // images; RestoreBackground adds it again at the end.
            r->CopyPixelsTo(f_);
        }
        // Measured on r after the subtraction, so the thresholds are on the scale of the values
        // they are compared with.
        Thresholds(*r);
        const bool completed = Iterate(1, [this, &r](int32_t) {
            if (s_.SkyLevels) DeconvSubtractBackground(f_, b_[0], b_[1], b_[2]);
            convolve_(*c_, f_, false);
            f_.MixImage(*c_, 1.0, -kVanCittertGain);
            f_.MixImage(*r, 1.0, kVanCittertGain);
            // Clipped while the sky is still off, so the limit of 0 lies at the sky level of the
            // finished estimate.
            f_.ReplaceBelow(0.0f, 0.0f);
            if (s_.LowLevels) DeconvProtectLowLevels(f_, *r, lo_[0], hi_[0], lo_[1], hi_[1], lo_[2], hi_[2]);
            if (s_.SkyLevels) f_.AddConstantRGB(b_[0], b_[1], b_[2]);
        });
        RestoreBackground();
        return completed;
    }

private:
    std::unique_ptr<TAImage> NewWorkImage() const
    {
        std::unique_ptr<TAImage> image = f_.CreateLike(false, false);
        f_.CopyMaskTo(*image);
        return image;
    }

    // The iterations, Steps gauge units each: messages and the stop request
    // before each one, Step(i), the redraw after it; false when stopped.
    template <class F> bool Iterate(int32_t steps, F&& step)
    {
        // With two steps and 10 iterations the gauge runs to 20, and iteration 3 shows 5, then 6
        // from SecondHalf. Zero iterations count as completed, as does a stop that arrives during
        // the last one.
        const int32_t n = s_.Iterations;
        sink_.SetGaugeMax(steps * n);
        for (int32_t i = 1; i <= n; ++i) {
            sink_.ProcessMessages();
            if (stop_.load()) return false;
            sink_.SetGauge(steps * i - steps + 1);
            step(i);
            if (s_.Redraw) sink_.Redraw();
        }
        return true;
    }

    // The middle of a two-step iteration.
    void SecondHalf(int32_t i)
    {
        // A stop handled here only sets the flag; the step still finishes, so f_ is not left half
        // updated.
        sink_.ProcessMessages();
        sink_.SetGauge(2 * i);
    }

    // The sum is a valid test because DeconvSkyLevel returns nothing below 0, so levels cannot
    // cancel out.
    bool HasSkyLevels() const { return b_[0] + b_[1] + b_[2] > 0.0; }

    void SkyLevels()
    {
        // On a mono image the other two levels keep their initial 0.
        for (int32_t p = 0; p < DeconvPlaneCount(f_); ++p)
            b_[p] = DeconvSkyLevel(DeconvPlane(f_, p), s_.Subtract);
    }

    void Thresholds(const TAImage& reference)
    {
        for (int32_t p = 0; p < DeconvPlaneCount(reference); ++p) {
            const TValueRange range = SamplePercentileRange(DeconvPlane(reference, p), 0.1, 0.9);
            lo_[p] = range.Lo;
            hi_[p] = DeconvNoiseHigh(range.Lo, range.Hi, s_.Soften);
        }
    }

    // The preparation of Richardson-Lucy and maximum entropy; maximum entropy
    // takes the sky off the estimate before it measures its flux.
    void Prepare()
    {
        c_ = NewWorkImage();
        d_ = NewWorkImage();
        // g_ is what the loop compares against: the observation itself, or in the adaptive case
        // the copy without background made below.
        g_ = &g0_;
        if (s_.Adaptive) {
            std::unique_ptr<TAImage> e = SmoothBackground(f_, ErosionLevel(s_.Subtract));
            f_.SubtractImage(*e);
            f_.ReplaceBelow(kDeconvFloor, kDeconvFloor);
            // The buffer that held the background is reused for the reduced observation, which
            // saves a work image.
            f_.CopyPixelsTo(*e);
            observedWithoutBackground_ = std::move(e);
            g_ = observedWithoutBackground_.get();
        }
        sink_.ShowHourglass();
        if (s_.SkyLevels) SkyLevels();
        if (s_.Method == TDeconvMethod::MaxEntropy && HasSkyLevels())
            DeconvSubtractBackground(f_, b_[0], b_[1], b_[2]);
        // Needs g_ settled, so it comes after the adaptive branch.
        Thresholds(*g_);
    }

    void RestoreBackground()
    {
        if (!s_.Adaptive) return;
        // Computed again from the observation instead of being kept through the loop. It matches
        // what was taken off only if f_ began with the observation's pixels.
        f_.AddImage(*SmoothBackground(g0_, ErosionLevel(s_.Subtract)));
    }

    TAImage& f_;
    const TAImage& g0_;
    const TDeconvSettings& s_;
    const TDeconvConvolve& convolve_;
    IDeconvSink& sink_;
    const std::atomic<bool>& stop_;
    std::unique_ptr<TAImage> c_, d_, observedWithoutBackground_;
    // Not owned. Set by Prepare and null in the Van Cittert methods, which do not use it.
    const TAImage* g_ = nullptr;
    TDeconvTriple b_{};
    TDeconvTriple lo_{}, hi_{};
};

bool RunWiener(TAImage& image, const TAImage& observed, IDeconvSink& sink, const std::atomic<bool>& stop)
{
    constexpr int32_t kGaugeMax = 100;
    sink.SetGaugeMax(kGaugeMax);
    // Declared before the hook, which refers to it, and so destroyed after it.
    TDeconvProgress progress(sink, stop, kGaugeMax);
    const TScopedImageProgressHook hook(
        [&progress](int32_t total, int32_t done, int32_t subIndex, int32_t subCount) {
            return progress.Progress(total, done, subIndex, subCount);
        });
    return ConvolveFFT128(image, &observed, KernelPlane(), false, true);
}

} // namespace

TDeconvSettings DeconvSettingsFromBoxes(int32_t mode, int32_t iterations, bool preview, bool skyBackground,
                                        bool nebulas, double subtract, double soften)
{
    TDeconvSettings s;
    s.Method = MethodOf(mode);
    s.Iterations = iterations;
    // With nebulas the estimate lacks its background during the loop, so it is not redrawn; plain
    // Van Cittert takes no background off and follows the preview box alone.
    s.Redraw = s.Method == TDeconvMethod::VanCittert ? preview : preview && !nebulas;
    // SkyLevels and Adaptive exclude each other: the nebulas box chooses between them, and without
    // the sky box both are off.
    s.SkyLevels = skyBackground && !nebulas;
    s.Adaptive = skyBackground && nebulas;
    s.LowLevels = skyBackground && soften > 0.0;
    s.Subtract = subtract;
    s.Soften = soften;
    return s;
}

TDeconvSettings DeconvSettingsFromQuality(int32_t mode, int32_t iterations, bool preview, int32_t quality,
                                          double stars, double skyMix)
{
    TDeconvSettings s;
    // Wiener cannot be reached from here: mode 3 becomes Van Cittert.
    s.Method = MethodOf(std::min(mode, 2));
    s.Iterations = iterations;
    s.Redraw = preview && quality != 2;
    s.SkyLevels = quality == 1;
    s.Adaptive = quality == 2;
    s.LowLevels = quality > 0 && skyMix > 0.0;
    s.Subtract = stars;
    s.Soften = skyMix;
    s.VanCittertNoise = true;
    return s;
}

double DeconvSkyLevel(TBWImage& plane, double subtract)
{
    const TBWImage::TPercentiles p = plane.SamplePercentiles(0.1, 0.5, 0.997);
    const double sky = plane.EstimateBackground();
    // Sky 100, percentiles 90 and 98 and Subtract 70 give 100 - 8.001 * 0.3 * 4.5, about 89.2. At
    // 100 percent the whole sky estimate is returned.
    const double b = sky - (static_cast<double>(p.B) - p.A + 0.001) * (1.0 - subtract / 100.0) * 4.5;
    return std::max(b, 0.0);
}

double DeconvNoiseHigh(double low, double high, double soften)
{
    const double t = soften / 100.0;
    // Low 100, high 110 and Soften 50 give a curve of 0.125 + 0.1875 = 0.3125, so the result is
    // 110 + 10 * 0.3125 * 26 = 191.25.
    return high + (high - low) * (0.25 * t + 0.75 * t * t) * 26.0;
}

TDeconvConvolve ConstantKernelConvolve()
{
    return [](TAImage& dest, const TAImage& source, bool turned) {
        const TKernelStore& store = KernelStore();
        Conv15Filter(dest, &source, turned ? store.TurnedKernel : store.CurrentKernel);
    };
}

TDeconvConvolve MeshConvolve(TConvMesh& mesh)
{
    // Holds the mesh by reference: it must outlive the function and not be used elsewhere during a
    // turned pass, which changes it.
    return [&mesh](TAImage& dest, const TAImage& source, bool turned) {
        if (!turned) {
            ConvMeshFilter(dest, &source, mesh);
            return;
        }
        mesh.Mirror();
        // Made after the first Mirror, so it only undoes one that succeeded.
        struct TMirrorBack
        {
            TConvMesh& Mesh;
            ~TMirrorBack() { Mesh.Mirror(); }
        } back{mesh};
        ConvMeshFilter(dest, &source, mesh);
    };
}

bool RunDeconvolution(TAImage& image, const TAImage& observed, const TDeconvSettings& settings,
                      const TDeconvConvolve& convolve, IDeconvSink& sink, const std::atomic<bool>& stop)
{
    if (settings.Method == TDeconvMethod::Wiener) return RunWiener(image, observed, sink, stop);
    // The dialog's gauge shows the iterations: the steps report to no window.
    const TScopedImageProgressHook quiet(ProgressNone);
    TDeconvRun run(image, observed, settings, convolve, sink, stop);
    switch (settings.Method) {
    case TDeconvMethod::MaxEntropy:
        return run.MaxEntropy();
    case TDeconvMethod::VanCittert:
        // The plain form reads none of the noise settings, even where the boxes have set them.
        return settings.VanCittertNoise ? run.VanCittertWithNoise() : run.VanCittert();
    default:
        return run.RichardsonLucy();
    }
}

// Must be built on the thread that handles the messages, since that thread becomes the owner.
TDeconvProgress::TDeconvProgress(IDeconvSink& sink, const std::atomic<bool>& stop, int32_t gaugeMax)
    : sink_(sink), stop_(stop), gaugeMax_(gaugeMax), owner_(std::this_thread::get_id())
{
}

bool TDeconvProgress::Progress(int32_t total, int32_t done, int32_t subIndex, int32_t subCount)
{
    if (std::this_thread::get_id() == owner_) {
        int64_t allTotal = total, allDone = done;
        // Part 1 of 3 at 50 of 100 counts as 150 of 300. The products are formed in 64 bits so
        // that large totals do not overflow.
        if (subCount > 1) {
            allTotal = static_cast<int64_t>(total) * subCount;
            allDone = static_cast<int64_t>(subIndex) * total + done;
        }
        // The closing call of a pass does nothing here, and a total of 0 never reaches the
        // division.
        if (allDone < allTotal) {
            const uint32_t now = platform::TickCount();
            if (allDone == 0) {
                stopCopy_.store(false);
                lastUpdate_ = now;
            }
            // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to
            // 0x40 it is 80.
            if (now - lastUpdate_ > kDeconvProgressEveryMs) {
                lastUpdate_ = now;
                sink_.ProcessMessages();
                sink_.SetGauge(static_cast<int32_t>(allDone * gaugeMax_ / allTotal));
            }
            // Copied after the messages, so a Stop handled just above already takes effect in this
            // call.
            stopCopy_.store(stop_.load());
        }
    }
    return !stopCopy_.load();
}

} // namespace ov
