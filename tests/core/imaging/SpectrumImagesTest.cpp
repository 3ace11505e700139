/*
 * Checks the Fourier transforms of images, planes and single lines against slow direct sums in
 * double precision, and against FFTW where the build provides it. DirectSpectrum sums the first N
 * rows of a plane, and MatchesSpectrum then looks up each frequency in the transformed plane,
 * finding its column through ColumnOf. A plane of height H carries H - 2 rows of data, rounded
 * down to an even N, and its spectrum takes N + 2 rows. The transforms work in place, so a test
 * takes its reference or copy before calling them.
 */
#include "imaging/SpectrumImages.h"

#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"
#include "imaging/SpectrumLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#if defined(ORVETICA_TEST_FFTW)
#include <fftw3.h>
#endif

namespace ov {
namespace {

using test::FillRandom;
using test::SamePixels;
using test::TProgressRecorder;
using test::TThreadsGuard;

// The column of horizontal frequency U after SwapHalves.
int ColumnOf(int u, int w)
{
    // An even width shifts by half, which undoes itself when repeated: with w = 8, u = 0 goes to
    // column 4 and u = 4 to column 0.
    if (w % 2 == 0) return (u + w / 2) % w;
    // An odd width trades its halves around a middle column that stays put: with w = 7, u = 0, 1,
    // 2 go to 4, 5, 6, u = 3 stays and u = 4, 5, 6 go to 0, 1, 2. A plain rotation of an odd width
    // would not restore itself when done twice.
    if (u < w / 2) return (w + 1) / 2 + u;
    if (u == w / 2) return w / 2;
    return u - (w / 2 + 1);
}

// The unitary 2-D transform of the N x W data of Plane, in double.
std::vector<std::complex<double>> DirectSpectrum(const TBWImage& plane, int n)
{
    const int w = plane.Width;
    std::vector<std::complex<double>> z(static_cast<size_t>(n) * w);
    // Each output sums all n * w pixels, so the cost grows with the square of the plane's size;
    // keep test planes small.
    for (int v = 0; v < n; ++v) {
        for (int u = 0; u < w; ++u) {
            std::complex<double> s;
            for (int y = 0; y < n; ++y) {
                for (int x = 0; x < w; ++x)
                    s += static_cast<double>(plane.GetPixel(x, y)) *
                         std::polar(1.0,
                                    -2 * M_PI *
                                        (static_cast<double>(u) * x / w + static_cast<double>(v) * y / n));
            }
            // This factor makes the transform unitary, so the inverse carries the same factor and
            // a round trip needs no further scaling.
            z[static_cast<size_t>(v) * w + u] = s / std::sqrt(static_cast<double>(n) * w);
        }
    }
    return z;
}

// Spectrum plane P against Z (N x W, frequency v = 0 .. N/2 stored), within
// Tolerance of the largest magnitude.
::testing::AssertionResult MatchesSpectrum(const TBWImage& p, const std::vector<std::complex<double>>& z,
                                           int n, double tolerance)
{
    const int w = p.Width;
    // Errors are measured against the largest magnitude of the whole spectrum, because frequencies
    // near zero would fail a bound relative to themselves.
    double largest = 0;
    for (const auto& c : z)
        largest = std::max(largest, std::abs(c));
    // The data are real, so (-u, -v) is the conjugate of (u, v) and the rows above n / 2 add
    // nothing.
    for (int v = 0; v <= n / 2; ++v) {
        for (int u = 0; u < w; ++u) {
            const std::complex<double> e = z[static_cast<size_t>(v) * w + u];
            const int x = ColumnOf(u, w);
            // Real and imaginary parts take alternate rows: n = 4 gives v = 0, 1, 2 and fills rows
            // 0 to 5.
            const double re = p.GetPixel(x, 2 * v);
            const double im = p.GetPixel(x, 2 * v + 1);
            if (std::abs(re - e.real()) > tolerance * largest ||
                std::abs(im - e.imag()) > tolerance * largest)
                return ::testing::AssertionFailure()
                       << "frequency (" << u << ", " << v << "): " << re << " + " << im << "i against "
                       << e.real() << " + " << e.imag() << "i";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(SwapHalves, MovesFrequencyZeroAndRestoresWhenDoneTwice)
{
    for (const int w : {1, 2, 7, 8}) {
        TBWImage p;
        p.SetSize(w, 2);
        // The values differ across a row, so a pixel in the wrong column is noticed; row 1 starts
        // at 10, which also tells it from row 0.
        test::PaintPlane(p, [](int x, int y) { return 10 * y + x; });
        SwapHalves(p);
        for (int u = 0; u < w; ++u)
            EXPECT_EQ(p.GetPixel(ColumnOf(u, w), 1), 10 + u) << w << " " << u;
        SwapHalves(p);
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(p.GetPixel(x, 1), 10 + x);
    }
}

TEST(SpectrumLines, AgreeWithDirectSumsInDouble)
{
    // All lengths are even, and 10 and 34 are not powers of two, so a transform that handles only
    // those would fail.
    for (const int n : {2, 4, 10, 34}) {
        std::vector<float> v(n);
        for (int i = 0; i < n; ++i)
            v[i] = static_cast<float>(std::sin(1.3 * i) * 100 + i);
        std::vector<float> re(n / 2 + 1), im(n / 2 + 1), back(n);
        RealLineSpectrum(v.data(), n, re.data(), im.data());
        for (int k = 0; k <= n / 2; ++k) {
            std::complex<double> s;
            for (int i = 0; i < n; ++i)
                s += static_cast<double>(v[i]) * std::polar(1.0, -2 * M_PI * k * i / n);
            s /= std::sqrt(static_cast<double>(n));
            EXPECT_NEAR(re[k], s.real(), 1e-3) << n << " " << k;
            EXPECT_NEAR(im[k], s.imag(), 1e-3) << n << " " << k;
        }
        // Only frequencies 0 .. n / 2 go in, so the inverse has to account for the mirrored half
        // itself.
        RealLineFromSpectrum(re.data(), im.data(), n, back.data());
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(back[i], v[i], 1e-3) << n << " " << i;
    }
    // Unlike the real lines above, complex lines may have odd lengths, down to a single sample.
    for (const int w : {1, 2, 5, 8, 13}) {
        std::vector<float> zr(w), zi(w), fr(w), fi(w), br(w), bi(w);
        for (int x = 0; x < w; ++x) {
            zr[x] = static_cast<float>(std::cos(0.7 * x) * 50);
            zi[x] = static_cast<float>(x - 3);
        }
        ComplexLineSpectrum(zr.data(), zi.data(), w, false, fr.data(), fi.data());
        for (int u = 0; u < w; ++u) {
            std::complex<double> s;
            for (int x = 0; x < w; ++x)
                s += std::complex<double>(zr[x], zi[x]) * std::polar(1.0, -2 * M_PI * u * x / w);
            s /= std::sqrt(static_cast<double>(w));
            EXPECT_NEAR(fr[u], s.real(), 1e-3) << w << " " << u;
            EXPECT_NEAR(fi[u], s.imag(), 1e-3) << w << " " << u;
        }
        // The flag selects the inverse, which is fed the computed spectrum rather than the direct
        // sum, so errors of both directions add up here.
        ComplexLineSpectrum(fr.data(), fi.data(), w, true, br.data(), bi.data());
        for (int x = 0; x < w; ++x) {
            EXPECT_NEAR(br[x], zr[x], 1e-3) << w << " " << x;
            EXPECT_NEAR(bi[x], zi[x], 1e-3) << w << " " << x;
        }
    }
}

TEST(ImageToFFTBW, ConstantGivesOnlyFrequencyZero)
{
    TBWImage p;
    p.SetSize(8, 12);
    test::FillPlaneWith(p, 3.0f);
    ASSERT_TRUE(ImageToFFTBW(p));
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Height 12 leaves 10 rows of data, so the sum 3 * 80 over sqrt(80) is 3 * sqrt(80),
            // about 26.8. It sits in column 4, where frequency zero of width 8 lands, and in row
            // 0, its real part.
            const float expected = x == 4 && y == 0 ? static_cast<float>(3 * std::sqrt(10.0 * 8)) : 0.0f;
            EXPECT_NEAR(p.GetPixel(x, y), expected, 1e-4) << x << ", " << y;
        }
    }
}

TEST(ImageToFFTBW, MatchesTheTwoDimensionalTransformOfTheData)
{
    for (const int w : {1, 6, 7}) {
        // Height 6: four rows of data, the last two not part of it.
        TBWImage p;
        p.SetSize(w, 6);
        FillRandom(p, 1, -100, 100);
        // The reference must be taken first, since the call below overwrites the data, including
        // the two spare rows.
        const std::vector<std::complex<double>> z = DirectSpectrum(p, 4);
        ASSERT_TRUE(ImageToFFTBW(p));
        EXPECT_TRUE(MatchesSpectrum(p, z, 4, 1e-5)) << w;
    }
}

TEST(SpectrumImages, RoundTripsForEvenAndOddWidths)
{
    for (const int w : {1, 7, 8, 33}) {
        for (const int h : {4, 12, 13}) {
            TBWImage p, original;
            p.SetSize(w, h);
            original.SetSize(w, h);
            FillRandom(p, static_cast<uint32_t>(w * 100 + h), -500, 500);
            p.CopyDataTo(original);
            ASSERT_TRUE(ImageToFFTBW(p));
            ASSERT_TRUE(FFTToImageBW(p));
            // Heights 4, 12 and 13 give 2, 10 and 10 rows. The two rows after them held spectrum
            // values, so their old pixels are lost and not compared.
            const int n = (h - 2) / 2 * 2;
            for (int y = 0; y < n; ++y) {
                for (int x = 0; x < w; ++x)
                    ASSERT_NEAR(p.GetPixel(x, y), original.GetPixel(x, y), 2e-3)
                        << w << " x " << h << " at " << x << ", " << y;
            }
            // An odd height leaves its last row out of the transform.
            if (h % 2 != 0) {
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(p.GetPixel(x, h - 1), original.GetPixel(x, h - 1));
            }
        }
    }
}

TEST(SpectrumImages, PlanesWithoutTwoRowsOfDataStay)
{
    // For these heights (h - 2) / 2 * 2 is 0. Having nothing to transform still counts as success,
    // so both calls return true.
    for (const int h : {1, 2, 3}) {
        TBWImage p, original;
        p.SetSize(5, h);
        original.SetSize(5, h);
        FillRandom(p, 2);
        p.CopyDataTo(original);
        EXPECT_TRUE(ImageToFFTBW(p));
        EXPECT_TRUE(FFTToImageBW(p));
        EXPECT_TRUE(SamePixels(p, original)) << h;
    }
}

TEST(SpectrumImages, OneThreadGivesTheBitsOfAll)
{
    // Large enough for both passes to take threads.
    TBWImage a, b;
    a.SetSize(201, 200);
    b.SetSize(201, 200);
    FillRandom(a, 3);
    a.CopyDataTo(b);
    {
        // The guard lives in its own block so that it covers this transform alone.
        const TThreadsGuard one(false);
        ImageToFFTBW(a);
    }
    {
        const TThreadsGuard all(true);
        ImageToFFTBW(b);
    }
    EXPECT_TRUE(SamePixels(a, b));
}

TEST(ImageToFFT, CancelStopsThePlaneAndStartsNoOther)
{
    TAImage image, before;
    image.Resize(10, 12, true);
    FillRandom(image, 4);
    image.CopyTo(before);
    bool cancelled = false;
    // The recorder is not passed to ImageToFFT, yet it must see the calls, so it has to exist
    // before the transform starts and outlive it.
    TProgressRecorder progress([&](const TProgressRecorder::TCall& c) {
        if (c.Done == 0) cancelled = false;
        // The test on Total limits the cancel to the plane's own steps and leaves the closing
        // call, whose Total is 1, out of it.
        if (c.Total == 20 && c.Done >= 3) cancelled = true;
        return !cancelled;
    });
    // With one thread the columns run in order, which fixes the set already transformed when the
    // cancel arrives.
    const TThreadsGuard one(false);
    EXPECT_FALSE(ImageToFFT(image));
    // Columns 0 .. 3 of the main plane were transformed, nothing else.
    for (int y = 0; y < 12; ++y) {
        for (int x = 4; x < 10; ++x)
            EXPECT_EQ(image.Main->GetPixel(x, y), before.Main->GetPixel(x, y));
    }
    // Shows that work had begun; without it a transform that did nothing would pass the
    // comparisons around it.
    EXPECT_NE(image.Main->GetPixel(0, 0), before.Main->GetPixel(0, 0));
    EXPECT_TRUE(SamePixels(*image.Red, *before.Red));
    EXPECT_TRUE(SamePixels(*image.Blue, *before.Blue));
    const auto calls = progress.Calls();
    // front() and back() on an empty vector are undefined, so the test must stop here if nothing
    // was recorded.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), (TProgressRecorder::TCall{20, 0, 0, 3}));
    EXPECT_EQ(calls.back(), (TProgressRecorder::TCall{1, 1, 0, 0}));
}

TEST(ImageToFFT, ColourRunsEveryPlane)
{
    TAImage image, expected;
    image.Resize(9, 8, true);
    FillRandom(image, 5);
    image.CopyTo(expected);
    EXPECT_TRUE(ImageToFFT(image));
    // The single plane functions serve as the reference, so a skipped plane or one transformed
    // twice shows up as a difference.
    for (TBWImage* p : {expected.Main.get(), expected.Red.get(), expected.Blue.get()})
        ImageToFFTBW(*p);
    EXPECT_TRUE(SamePixels(image, expected));
    EXPECT_TRUE(FFTToImage(image));
    for (TBWImage* p : {expected.Main.get(), expected.Red.get(), expected.Blue.get()})
        FFTToImageBW(*p);
    EXPECT_TRUE(SamePixels(image, expected));
}

#if defined(ORVETICA_TEST_FFTW)

TEST(ImageToFFTBW, AgreesWithFftw)
{
    for (const int w : {16, 33}) {
        const int n = 24;
        TBWImage p;
        p.SetSize(w, n + 2);
        TAImage sky;
        test::LoadSkyImage(sky);
        for (int y = 0; y < n + 2; ++y) {
            for (int x = 0; x < w; ++x)
                *p.PixelPtr(x, y) = sky.GetPixel(x + 20, y + 30);
        }
        // The plan runs in place on this one buffer, with the imaginary parts set to zero for real
        // input.
        fftw_complex* data = fftw_alloc_complex(static_cast<size_t>(n) * w);
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < w; ++x) {
                data[y * w + x][0] = p.GetPixel(x, y);
                data[y * w + x][1] = 0;
            }
        }
        // FFTW takes the slowest varying dimension first, hence rows before columns. FFTW_ESTIMATE
        // leaves the arrays alone while planning; a measuring plan would overwrite the data filled
        // in above.
        fftw_plan plan = fftw_plan_dft_2d(n, w, data, data, FFTW_FORWARD, FFTW_ESTIMATE);
        fftw_execute(plan);
        std::vector<std::complex<double>> z(static_cast<size_t>(n) * w);
        // FFTW does not normalise, so the unitary factor is applied while copying, before the
        // buffer is freed.
        for (size_t i = 0; i < z.size(); ++i)
            z[i] = std::complex<double>(data[i][0], data[i][1]) / std::sqrt(static_cast<double>(n) * w);
        fftw_destroy_plan(plan);
        fftw_free(data);
        ASSERT_TRUE(ImageToFFTBW(p));
        EXPECT_TRUE(MatchesSpectrum(p, z, n, 1e-4)) << w;
    }
}

#endif

} // namespace
} // namespace ov
