/*
 * Checks the Gaussian blur from three sides: which method a sigma and plane size lead to, how
 * close the values come to an independent reference, and which forms of a call must agree bit for
 * bit. GaussFilterBW blurs one plane, the source plane when given or the destination in place on
 * nullptr. GaussFilterWithoutMask adds colour planes and a blend with the source, and GaussFilter
 * adds the selection mask and an optional range fold. The trace hook and the AVX2 switch are state
 * outside the calls, so the tests that change them put them back.
 */
#include "imaging/GaussFilter.h"

#include "base/image/RangeFold.h"
#include "base/image/TAImage.h"
#include "core/base/image/AllocationGate.h"
#include "core/imaging/ImagingTestSupport.h"
#include "platform/Processor.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#if defined(ORVETICA_TEST_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

namespace ov {
namespace {

using test::FillRandom;
using test::SamePixels;

// ---- Kernel ----

TEST(GaussKernel, IsNormalisedOverAllWeightsAndFloorsTheTail)
{
    // k holds the centre and one side of a symmetric kernel, so k[1] to k[40] count twice in the
    // sum and k[0] once. The sigmas run from a kernel that is almost all centre (0.2) to one whose
    // last tap still has the exponent -0.5 (40.0). Neighbouring taps may be equal, because the
    // floored tail is flat.
    for (const double sigma : {0.2, 1.0, 2.5, 7.0, 40.0}) {
        float k[41];
        BuildGaussKernel(sigma, k);
        double sum = k[0];
        for (int i = 1; i < 41; ++i)
            sum += 2.0 * k[i];
        EXPECT_NEAR(sum, 1.0, 1e-6) << sigma;
        for (int i = 1; i < 41; ++i)
            EXPECT_LE(k[i], k[i - 1]) << sigma << " tap " << i;
    }
    // Far in the tail of a narrow kernel every weight is e^-20 of the
    // unnormalised centre: the exponent's floor.
    float k[41];
    // With sigma 1 the exponent is -i * i / 2: tap 6 gives -18 and keeps its own weight, while tap
    // 7 gives -24.5 and is raised to -20. That makes tap 7 the first one equal to tap 40. Dividing
    // by k[0] cancels the normalisation.
    BuildGaussKernel(1.0, k);
    EXPECT_FLOAT_EQ(k[40] / k[0], static_cast<float>(std::exp(-20.0)));
    EXPECT_FLOAT_EQ(k[7], k[40]);
}

// ---- Method choice ----

std::vector<TGaussChoice>& Choices()
{
    // Function-local so that it is built on first use. It has to be reachable without an object,
    // because the hook is a plain function pointer and can carry no context.
    static std::vector<TGaussChoice> choices;
    return choices;
}

void Record(const TGaussChoice& choice)
{
    Choices().push_back(choice);
}

// Scopes the trace hook to one filter call. The constructor empties the list before hooking in, so
// steps of an earlier case cannot leak into the next, and the destructor unhooks even when an
// ASSERT leaves the test early. The recorded steps stay readable after the guard is gone.
class TTraceGuard
{
public:
    TTraceGuard()
    {
        Choices().clear();
        SetGaussTrace(&Record);
    }
    ~TTraceGuard() { SetGaussTrace(nullptr); }
};

// One call and the steps it must report, outermost first: a Reduction is followed by the step that
// blurs the reduced plane, which may be a Reduction again.
struct TMethodCase
{
    double Sigma;
    int32_t Width, Height;
    std::vector<TGaussChoice> Expected;
};

TEST(GaussFilterBW, ChoosesTheMethodBySigmaAndSize)
{
    using M = TGaussMethod;
    // A choice reads method, sigma, taps on one side, width, height. Direct and HalfResolution
    // report the plane they were given, Reduction the smaller plane it makes, with sides n / 4 +
    // 1: 300 x 80 becomes 76 x 21, then 20 x 6. Reduction hands on sigma / 4 - 0.042 and
    // HalfResolution reports sigma - 0.088, so 384 gives 95.958 and then 95.87. At 20.2 a side of
    // 17 is reduced, while a side of 16 stays with half resolution.
    const std::vector<TMethodCase> cases = {
        {0.19, 17, 17, {{M::Copy, 0.19, 0, 17, 17}}},
        {0.2, 17, 17, {{M::Direct, 0.2, 10, 17, 17}}},
        {2.5, 17, 17, {{M::Direct, 2.5, 10, 17, 17}}},
        {2.51, 17, 17, {{M::Direct, 2.51, 20, 17, 17}}},
        {5.0, 17, 17, {{M::Direct, 5.0, 20, 17, 17}}},
        {5.01, 17, 17, {{M::Direct, 5.01, 40, 17, 17}}},
        {10.0, 17, 17, {{M::Direct, 10.0, 40, 17, 17}}},
        {10.05, 17, 17, {{M::HalfResolution, 9.962, 20, 17, 17}}},
        {10.1, 17, 17, {{M::HalfResolution, 10.012, 40, 17, 17}}},
        {20.2, 17, 17, {{M::Reduction, 20.2, 0, 5, 5}, {M::Direct, 5.008, 40, 5, 5}}},
        {20.2, 16, 500, {{M::HalfResolution, 20.112, 40, 16, 500}}},
        {1000.0, 17, 17, {{M::Reduction, 384.0, 0, 5, 5}, {M::HalfResolution, 95.87, 40, 5, 5}}},
        // A reduction whose reduced plane is large enough to reduce again.
        {100.0,
         300,
         80,
         {{M::Reduction, 100.0, 0, 76, 21},
          {M::Reduction, 24.958, 0, 20, 6},
          {M::Direct, 6.1975, 40, 20, 6}}},
    };
    for (const TMethodCase& c : cases) {
        TBWImage plane;
        plane.SetSize(c.Width, c.Height);
        FillRandom(plane, 1);
        // Hooked after the plane is filled and renewed for each case, so the list holds the steps
        // of the one call below.
        const TTraceGuard trace;
        GaussFilterBW(plane, nullptr, c.Sigma, false);
        // Has to stop the test on a mismatch, since the loop below indexes Choices() by the
        // expected count.
        ASSERT_EQ(Choices().size(), c.Expected.size()) << c.Sigma;
        for (size_t i = 0; i < c.Expected.size(); ++i) {
            const TGaussChoice& got = Choices()[i];
            const TGaussChoice& want = c.Expected[i];
            EXPECT_EQ(got.Method, want.Method) << c.Sigma << " step " << i;
            EXPECT_NEAR(got.Sigma, want.Sigma, 1e-9) << c.Sigma << " step " << i;
            EXPECT_EQ(got.Taps, want.Taps) << c.Sigma << " step " << i;
            EXPECT_EQ(got.Width, want.Width) << c.Sigma << " step " << i;
            EXPECT_EQ(got.Height, want.Height) << c.Sigma << " step " << i;
        }
    }
}

TEST(GaussFilterBW, CopiesBelowTheSmallestSigmaAndForNonsense)
{
    // NaN compares false with everything, so a plain "sigma below 0.2" check would let it through
    // to the kernel. It is listed here to hold the choice to copying it like zero and negative
    // sigmas.
    for (const double sigma : {0.19, 0.0, -3.0, std::nan("")}) {
        TBWImage source, dest;
        source.SetSize(9, 7);
        dest.SetSize(9, 7);
        FillRandom(source, 2);
        GaussFilterBW(dest, &source, sigma, false);
        EXPECT_TRUE(SamePixels(dest, source)) << sigma;
    }
}

TEST(GaussFilterBW, SigmaAbove384BlursAs384)
{
    // Bit equality is a fair demand because the cap comes before any arithmetic on sigma: the
    // method table shows 1000 already reported as 384 in the first step.
    TBWImage a, b;
    a.SetSize(40, 33);
    FillRandom(a, 3);
    b.SetSize(40, 33);
    a.CopyDataTo(b);
    GaussFilterBW(a, nullptr, 1000.0, false);
    GaussFilterBW(b, nullptr, 384.0, false);
    EXPECT_TRUE(SamePixels(a, b));
}

// ---- Values ----

// Every method keeps a constant plane constant, edges included: the kernel is
// normalised over 41 weights while 21 or 41 are applied, so within 1e-4.
TEST(GaussFilterBW, ConstantPlaneStaysConstantWithEveryMethod)
{
    struct TSize
    {
        int32_t W, H;
    };
    // The sizes steer the large sigmas down different paths: 17 x 17 is just big enough to be
    // reduced, 3 x 50 is too narrow for it, and in 1 x 1 every mirrored read lands on the same
    // pixel. The tolerance comes to about 0.12 on 1234.5.
    for (const TSize size : {TSize{40, 37}, TSize{17, 17}, TSize{3, 50}, TSize{1, 1}}) {
        for (const double sigma : {0.5, 2.0, 4.0, 8.0, 10.0, 15.0, 30.0, 150.0, 384.0}) {
            for (const bool lanes : {false, true}) {
                TBWImage plane;
                plane.SetSize(size.W, size.H);
                test::FillPlaneWith(plane, 1234.5f);
                GaussFilterBW(plane, nullptr, sigma, lanes);
                for (int32_t i = 0; i < plane.Count; ++i)
                    ASSERT_NEAR(plane.Data[i], 1234.5f, 1234.5f * 1e-4)
                        << size.W << " x " << size.H << " sigma " << sigma << " at " << i;
            }
        }
    }
}

// The exact Gaussian (normalised over +-60 taps) convolved in double with
// mirrored reads, rows then columns.
std::vector<double> GaussReference(const TBWImage& plane, double sigma)
{
    // Shares no blur code with the filter, just the plane's mirroring rule, so an error in the
    // filter's kernel or passes cannot cancel out here. Sixty taps are six sigmas at 10, the
    // widest direct blur, which leaves nothing measurable beyond them.
    const int32_t w = plane.Width, h = plane.Height;
    std::vector<double> k(61);
    double sum = 0.0;
    for (int i = 0; i <= 60; ++i) {
        k[i] = std::exp(-0.5 * i * i / (sigma * sigma));
        // k is one side of the kernel, so all taps but the centre stand for two weights.
        sum += i == 0 ? k[i] : 2.0 * k[i];
    }
    for (double& v : k)
        v /= sum;
    std::vector<double> rows(static_cast<size_t>(w) * h), out(rows.size());
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            double a = 0.0;
            for (int i = -60; i <= 60; ++i)
                a += k[std::abs(i)] * plane.GetPixelMirrored(x + i, y);
            rows[static_cast<size_t>(y) * w + x] = a;
        }
    }
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            double a = 0.0;
            // The row results live in a plain vector without mirrored access, so the row index is
            // reflected by MirrorCoord, to match what GetPixelMirrored does for the columns above.
            for (int i = -60; i <= 60; ++i)
                a += k[std::abs(i)] * rows[static_cast<size_t>(TBWImage::MirrorCoord(y + i, h)) * w + x];
            out[static_cast<size_t>(y) * w + x] = a;
        }
    }
    return out;
}

// Largest magnitude in the plane, used to scale tolerances, as blur errors grow with the pixel
// values. An empty plane gives 0, and a NaN is passed over because std::max keeps m when the
// comparison is false.
float GaussMaxAbs(const TBWImage& plane)
{
    float m = 0.0f;
    for (int32_t i = 0; i < plane.Count; ++i)
        m = std::max(m, std::fabs(plane.Data[i]));
    return m;
}

// The direct method against the double-precision convolution of a real CCD
// frame: the difference is the kernel mass beyond the applied taps (twice, for
// the two passes) plus float rounding.
TEST(GaussFilterBW, DirectMethodMatchesADoublePrecisionConvolutionOfARealImage)
{
    TAImage image;
    test::LoadSkyImage(image);
    const TBWImage& sky = *image.Main;
    const float range = GaussMaxAbs(sky);
    for (const double sigma : {0.7, 2.5, 4.0, 6.0, 10.0}) {
        // Repeats the filter's own tap limits from the method table; if those move, this line has
        // to follow or the tolerance no longer fits.
        const int taps = sigma <= 2.5 ? 10 : sigma <= 5 ? 20 : 40;
        // The share of a Gaussian lying further out than the last tap on both sides, where each
        // tap covers half a pixel to either side of its centre. For sigma 2.5 and 10 taps the
        // limit is 10.5 / 2.5 = 4.2 sigmas, a share of about 2.7e-5. Doubled for two passes, plus
        // 2e-6 for rounding, the tolerance is about 5.5e-5 of the range.
        const double tail = std::erfc((taps + 0.5) / (sigma * std::sqrt(2.0)));
        TBWImage blurred;
        blurred.SetSize(sky.Width, sky.Height);
        GaussFilterBW(blurred, &sky, sigma, true);
        const std::vector<double> want = GaussReference(sky, sigma);
        const double tolerance = (2.0 * tail + 2e-6) * range;
        for (int32_t i = 0; i < sky.Count; ++i)
            ASSERT_NEAR(blurred.Data[i], want[static_cast<size_t>(i)], tolerance) << sigma << " at " << i;
    }
}

#if defined(ORVETICA_TEST_OPENCV)
// OpenCV's GaussianBlur with the same taps and the same reflection at the
// edges: the same sums up to float rounding and the order of additions.
TEST(GaussFilterBW, DirectMethodMatchesOpenCV)
{
    TAImage image;
    test::LoadSkyImage(image);
    TBWImage& sky = *image.Main;
    const float range = GaussMaxAbs(sky);
    struct TCase
    {
        double Sigma;
        int Size;
    };
    // OpenCV takes the full kernel width, 2 * taps + 1: 10, 20 and 40 taps on a side become 21, 41
    // and 81.
    for (const TCase c : {TCase{2.0, 21}, TCase{4.0, 41}, TCase{10.0, 81}}) {
        TBWImage blurred;
        blurred.SetSize(sky.Width, sky.Height);
        GaussFilterBW(blurred, &sky, c.Sigma, true);
        // Wraps the plane's memory without copying, so sky must outlive it and its rows must
        // follow one another without padding. The constructor wants a writable pointer, which is
        // why sky is not const here.
        const cv::Mat from(sky.Height, sky.Width, CV_32F, sky.Data);
        cv::Mat peer;
        // BORDER_REFLECT_101 mirrors about the edge pixel without repeating it, so column -1 reads
        // column 1. The variant that repeats the edge would differ along the borders.
        cv::GaussianBlur(from, peer, cv::Size(c.Size, c.Size), c.Sigma, c.Sigma, cv::BORDER_REFLECT_101);
        for (int32_t y = 0; y < sky.Height; ++y) {
            for (int32_t x = 0; x < sky.Width; ++x)
                ASSERT_NEAR(blurred.GetPixelFast(x, y), peer.at<float>(y, x), 2e-6f * range)
                    << c.Sigma << " at " << x << ", " << y;
        }
    }
}
#endif

// The two coarse methods approximate the Gaussian; on a smooth scene (wide
// stars over a sky gradient) they stay within a small share of its range.
TEST(GaussFilterBW, CoarseMethodsApproximateTheGaussian)
{
    // The stars have a sigma of 6, so the scene has no detail finer than the coarse grids can
    // carry; noise or sharp points would measure the grid instead of the blur.
    TBWImage scene;
    scene.SetSize(160, 150);
    test::PaintPlane(scene, [](int32_t x, int32_t y) {
        const auto star = [&](double cx, double cy, double peak) {
            const double r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            return peak * std::exp(-r2 / (2 * 6.0 * 6.0));
        };
        return 100.0 + 0.5 * x + 0.2 * y + star(50, 60, 3000) + star(110, 90, 1500) + star(80, 20, 2500);
    });
    for (const double sigma : {12.0, 18.0, 25.0}) {
        TBWImage blurred;
        blurred.SetSize(scene.Width, scene.Height);
        GaussFilterBW(blurred, &scene, sigma, true);
        const std::vector<double> want = GaussReference(scene, sigma);
        double worst = 0.0;
        for (int32_t i = 0; i < scene.Count; ++i)
            worst = std::max(worst, std::fabs(blurred.Data[i] - want[static_cast<size_t>(i)]));
        // The limit is 30 units, one percent of the brightest star's peak. Taking the worst pixel
        // first gives one message per sigma rather than one per pixel.
        EXPECT_LT(worst, 0.01 * 3000) << sigma;
    }
}

// ---- Forms that must agree bit for bit ----

// In place equals out of place, the vector lanes equal one line at a time,
// and one thread equals all of them, for every method.
TEST(GaussFilterBW, EveryFormGivesTheSamePlane)
{
    struct TSize
    {
        int32_t W, H;
    };
    for (const TSize size : {TSize{300, 290}, TSize{67, 41}}) {
        TBWImage source;
        source.SetSize(size.W, size.H);
        FillRandom(source, 4);
        // Chosen to reach each method: 1, 3 and 7 are direct with 10, 20 and 40 taps, 14 uses half
        // resolution, 33 reduces once. On 300 x 290, 120 reduces twice, as 29.958 on 76 x 73 is
        // still wide enough to reduce again.
        for (const double sigma : {1.0, 3.0, 7.0, 14.0, 33.0, 120.0}) {
            TBWImage reference;
            reference.SetSize(size.W, size.H);
            {
                // The plainest form is the yardstick: one thread, no lanes, separate source. The
                // inner braces end the guard before the threaded forms run.
                const test::TThreadsGuard oneThread(false);
                GaussFilterBW(reference, &source, sigma, false);
            }
            // Float addition depends on its order, so bit equality means that all forms add the
            // taps in the same order. A faster variant that regroups the sums fails here even if
            // its values are as accurate.
            const auto check = [&](bool lanes, bool avx2, int32_t threads, bool inPlace) {
                SetGaussAvx2(avx2);
                TBWImage out;
                out.SetSize(size.W, size.H);
                if (inPlace) {
                    source.CopyDataTo(out);
                    GaussFilterBW(out, nullptr, sigma, lanes, threads);
                } else {
                    GaussFilterBW(out, &source, sigma, lanes, threads);
                }
                // The switch outlives the call, so it goes back on before the next form or test
                // runs.
                SetGaussAvx2(true);
                EXPECT_TRUE(SamePixels(out, reference))
                    << size.W << " x " << size.H << " sigma " << sigma << " lanes " << lanes << " avx2 "
                    << avx2 << " threads " << threads << " in place " << inPlace;
            };
            check(false, false, 1, true);
            check(true, false, 1, false);
            check(true, true, 1, false);
            check(true, true, 8, true);
            check(true, false, 3, true);
            check(false, false, 5, false);
        }
    }
}

// In place the lines below the plane reflect rows the band has written by the
// time it needs them; every height, odd and even, against a separate source.
TEST(GaussFilterBW, InPlaceOnEveryHeight)
{
    for (int32_t h = 1; h <= 70; ++h) {
        // Up to height 40, 40 taps reach past the opposite edge, so a row index is reflected more
        // than once. The width of 37 leaves columns over for lanes of 4, 8 or 16 floats.
        for (const double sigma : {1.5, 7.0, 12.0}) {
            TBWImage source, apart, inPlace;
            source.SetSize(37, h);
            FillRandom(source, 12);
            apart.SetSize(37, h);
            inPlace.SetSize(37, h);
            source.CopyDataTo(inPlace);
            GaussFilterBW(apart, &source, sigma, true);
            GaussFilterBW(inPlace, nullptr, sigma, true);
            ASSERT_TRUE(SamePixels(inPlace, apart)) << "height " << h << " sigma " << sigma;
        }
    }
}

// Planes smaller than the kernels and the vector blocks, run under the
// address sanitizer in its build: every read stays inside the plane.
TEST(GaussFilterBW, TinyPlanesWithTheWidestKernels)
{
    struct TSize
    {
        int32_t W, H;
    };
    for (const TSize size : {TSize{1, 1}, TSize{2, 3}, TSize{16, 1}, TSize{1, 16}, TSize{5, 9}}) {
        for (const double sigma : {6.0, 10.0, 15.0, 384.0}) {
            TBWImage source;
            source.SetSize(size.W, size.H);
            FillRandom(source, 5);
            TBWImage a, b;
            a.SetSize(size.W, size.H);
            b.SetSize(size.W, size.H);
            GaussFilterBW(a, &source, sigma, false);
            GaussFilterBW(b, &source, sigma, true);
            EXPECT_TRUE(SamePixels(a, b)) << size.W << " x " << size.H << " sigma " << sigma;
            // An average with positive weights stays between its smallest and largest input, so a
            // result outside the range of the random fill points to a foreign value or bad
            // weights. Written as two comparisons joined by &&, the check also fails on NaN.
            for (int32_t i = 0; i < a.Count; ++i)
                EXPECT_TRUE(a.Data[i] >= 0.0f && a.Data[i] <= 1000.0f) << size.W << " x " << size.H;
        }
    }
}

TEST(GaussFilterBW, PlanesOfDifferentSizesAreLeftAlone)
{
    // One extra row is the smallest mismatch. The call returns without raising, and the fill of 7
    // must survive exactly, since even a blur of it could shift the last digits.
    TBWImage source, dest;
    source.SetSize(20, 20);
    FillRandom(source, 6);
    dest.SetSize(20, 21);
    test::FillPlaneWith(dest, 7.0f);
    GaussFilterBW(dest, &source, 3.0, true);
    for (int32_t i = 0; i < dest.Count; ++i)
        ASSERT_EQ(dest.Data[i], 7.0f);
}

TEST(GaussFilterBW, ReducedPlaneThatCannotBeHadRaisesAndChangesNothing)
{
    // Sigma 30 on 64 x 64 needs a reduced plane of 17 x 17. That memory has to be obtained before
    // the first write, because the blur is in place and a half-written plane could not be
    // restored.
    TBWImage plane;
    plane.SetSize(64, 64);
    FillRandom(plane, 7);
    TBWImage before;
    before.SetSize(64, 64);
    plane.CopyDataTo(before);
    {
        // Refuses allocations from here to the end of the block, so the copy to compare with is
        // made beforehand.
        const test::AllocationGate refuseAll(0, 0);
        EXPECT_THROW(
            {
                try {
                    GaussFilterBW(plane, nullptr, 30.0, true);
                } catch (const EOrvetica& e) {
                    EXPECT_STREQ(e.what(), "Out of memory");
                    // Rethrown so that EXPECT_THROW still sees the exception; the inner catch is
                    // there to read its text.
                    throw;
                }
            },
            EOrvetica);
    }
    EXPECT_TRUE(SamePixels(plane, before));
}

// ---- Images ----

TEST(GaussFilterWithoutMask, MixesTheSourceByItsWeightOnlyForAnotherImage)
{
    TAImage source, dest, blur;
    test::MakeBlank(source, 30, 25, true);
    FillRandom(source, 8);
    test::MakeBlank(dest, 30, 25, true);
    test::MakeBlank(blur, 30, 25, true);
    // The last argument is the source's share w: the result is (1 - w) * blur + w * source. Weight
    // 0 yields the pure blur, which serves as one term of the expected mix below.
    GaussFilterWithoutMask(blur, source, 2.0, 0.0);
    GaussFilterWithoutMask(dest, source, 2.0, 0.25);
    // Each row holds the mixed, the blurred and the source plane of one channel, the order in
    // which the formula below uses them.
    const TBWImage* planes[3][3] = {{dest.Main.get(), blur.Main.get(), source.Main.get()},
                                    {dest.Red.get(), blur.Red.get(), source.Red.get()},
                                    {dest.Blue.get(), blur.Blue.get(), source.Blue.get()}};
    for (const auto& p : planes) {
        for (int32_t i = 0; i < p[0]->Count; ++i)
            ASSERT_NEAR(p[0]->Data[i], 0.75f * p[1]->Data[i] + 0.25f * p[2]->Data[i], 1e-3f);
    }
    // Weights beyond 1 count as 1: the source itself.
    GaussFilterWithoutMask(dest, source, 2.0, 7.0);
    EXPECT_TRUE(SamePixels(dest, source));
    // The image blurred in place: nothing to mix with.
    GaussFilterWithoutMask(source, source, 2.0, 0.5);
    // The source is overwritten by now, so this step has to stay last. blur still holds the
    // unmixed result from the start, which shows that the weight of 0.5 had no effect.
    EXPECT_TRUE(SamePixels(source, blur));
}

TEST(GaussFilterWithoutMask, ImagesOfAnotherSizeOrColourAreLeftAlone)
{
    // The two images share their size and differ in colour alone. The blank destination must stay
    // at exactly 0.
    TAImage source, dest;
    test::MakeBlank(source, 30, 25, true);
    FillRandom(source, 9);
    test::MakeBlank(dest, 30, 25, false);
    GaussFilterWithoutMask(dest, source, 2.0, 0.0);
    for (int32_t i = 0; i < dest.PixelCount(); ++i)
        ASSERT_EQ(dest.Main->Data[i], 0.0f);
}

// A colour image of 800 x 800 runs its planes at once; the result is the
// same as plane by plane.
TEST(GaussFilterWithoutMask, LargeColourImagesGiveThePlanesOwnResults)
{
    TAImage source, dest;
    test::MakeBlank(source, 800, 800, true);
    FillRandom(source, 10);
    test::MakeBlank(dest, 800, 800, true);
    // Secures the premise: if the threshold for running planes at once rose above this size, the
    // comparison would still pass but no longer cover the concurrent path.
    ASSERT_TRUE(source.UseColorThreads());
    GaussFilterWithoutMask(dest, source, 4.0, 0.0);
    // The pointers to members pick the same plane from both images, so one loop body serves all
    // three.
    for (const auto plane : {&TAImage::Main, &TAImage::Red, &TAImage::Blue}) {
        TBWImage alone;
        alone.SetSize(800, 800);
        GaussFilterBW(alone, (source.*plane).get(), 4.0, false);
        EXPECT_TRUE(SamePixels(*(dest.*plane), alone));
    }
}

// ---- The value range taken as the blur writes its rows ----

// A blur handing its rows to a range fold gives the pixels, Minimum and
// Maximum of the blur followed by the separate range pass, for every method,
// in place or not, on one thread or several, mono or colour, whole numbers
// or real data; unusable values the blur spreads become 0 either way.
TEST(GaussFilter, RangeFoldGivesTheSeparateRangePass)
{
    for (const bool color : {false, true}) {
        for (const bool real : {false, true}) {
            TAImage source;
            test::MakeBlank(source, 300, 290, color);
            FillRandom(source, 21);
            source.FloatData = real;
            // With 300 pixels to a row these land at column 34 of row 4 and column 200 of row 166,
            // both well inside the plane, so the blur spreads them in all directions. Sigma 0.1
            // takes the copying path, where they stay single pixels.
            source.Main->Data[1234] = std::numeric_limits<float>::quiet_NaN();
            source.Main->Data[50000] = -std::numeric_limits<float>::infinity();
            for (const double sigma : {0.1, 1.5, 4.0, 7.0, 14.0, 33.0}) {
                for (const bool threads : {false, true}) {
                    for (const bool inPlace : {false, true}) {
                        SCOPED_TRACE(::testing::Message()
                                     << "colour " << color << " real " << real << " sigma " << sigma
                                     << " threads " << threads << " in place " << inPlace);
                        const test::TThreadsGuard guard(threads);
                        TAImage expected, folded;
                        // Fresh copies for each combination, as the in-place form needs the
                        // unblurred pixels and the range pass changes them.
                        source.CopyTo(expected);
                        source.CopyTo(folded);
                        GaussFilter(expected, inPlace ? nullptr : &source, sigma, 0.0);
                        expected.UpdateMinMaxRounded();
                        // A marker for a range that was not stored: if the fold left either value
                        // alone, the comparison with the separate pass would show it.
                        folded.Minimum = -7.0f;
                        folded.Maximum = -7.0f;
                        TRangeFold fold(folded);
                        GaussFilter(folded, inPlace ? nullptr : &source, sigma, 0.0, &fold);
                        // The fold gathers while the blur runs and writes Minimum and Maximum in
                        // Store, so the range may be compared only after this call. True means
                        // that it has a range to give.
                        ASSERT_TRUE(fold.Store());
                        EXPECT_TRUE(SamePixels(folded, expected));
                        EXPECT_EQ(folded.Minimum, expected.Minimum);
                        EXPECT_EQ(folded.Maximum, expected.Maximum);
                    }
                }
            }
        }
    }
}

// A pass after the blur (the blend with the source, the mask blend) rewrites
// the rows: the fold takes none and leaves the range to the separate pass.
TEST(GaussFilter, RangeFoldTakesNothingWhenABlendFollows)
{
    TAImage source, image;
    test::MakeBlank(source, 60, 50, false);
    FillRandom(source, 5);
    source.CopyTo(image);
    image.Minimum = -7.0f;
    // Each case gets a fold of its own, so the second starts without traces of the first. The
    // marker in Minimum stays in place for both, since a refused Store must not touch it.
    TRangeFold mixed(image);
    GaussFilter(image, &source, 2.0, 0.3, &mixed);
    EXPECT_FALSE(mixed.Store());
    EXPECT_EQ(image.Minimum, -7.0f);

    image.Mask.Allocate();
    // One selected pixel is enough to bring in the mask blend, though the source weight is 0 this
    // time.
    image.Mask.SetValue(3, 3, 65535);
    image.Mask.BoundsValid = false;
    TRangeFold masked(image);
    GaussFilter(image, &source, 2.0, 0.0, &masked);
    EXPECT_FALSE(masked.Store());
    EXPECT_EQ(image.Minimum, -7.0f);
}

TEST(GaussFilter, LeavesThePixelsOutsideTheSelectionAlone)
{
    TAImage image;
    test::MakeBlank(image, 60, 50, true);
    FillRandom(image, 11);
    // Taken before the blur, which works in place: it supplies both the expected pixels outside
    // the selection and the input for the expected blur.
    const std::unique_ptr<TAImage> before = image.CreateLike(true, false);
    image.Mask.Allocate();
    for (int32_t y = 10; y <= 20; ++y) {
        // Columns 20 to 39 are written as 0, so the selection ends at column 19 although mask
        // values are set further right.
        for (int32_t x = 5; x < 40; ++x)
            image.Mask.SetValue(x, y, x < 20 ? 65535 : 0);
    }
    image.Mask.BoundsValid = false;
    GaussFilter(image, nullptr, 3.0, 0.0);
    TAImage blurred;
    test::MakeBlank(blurred, 60, 50, true);
    // The whole image is blurred without a mask, because the mask limits where results are written
    // and not what the kernel reads: the selected pixel at 5, 10 still takes in its unselected
    // neighbours. Full mask weight must give the blur exactly, hence the comparison without
    // tolerance.
    GaussFilterWithoutMask(blurred, *before, 3.0, 0.0);
    for (int32_t y = 0; y < 50; ++y) {
        for (int32_t x = 0; x < 60; ++x) {
            const bool selected = y >= 10 && y <= 20 && x >= 5 && x < 20;
            const TAImage& want = selected ? blurred : *before;
            ASSERT_EQ(image.GetRGB(x, y).R, want.GetRGB(x, y).R) << x << ", " << y;
            ASSERT_EQ(image.GetRGB(x, y).G, want.GetRGB(x, y).G) << x << ", " << y;
            ASSERT_EQ(image.GetRGB(x, y).B, want.GetRGB(x, y).B) << x << ", " << y;
        }
    }
}

} // namespace
} // namespace ov
