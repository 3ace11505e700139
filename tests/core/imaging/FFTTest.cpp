#include "imaging/FFT.h"

#include "base/image/TBWImage.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

#if defined(ORVETICA_TEST_FFTW)
#include <fftw3.h>
#endif

namespace ov {
namespace {

using Complex = std::complex<double>;
const double kPi = std::acos(-1.0);

// The tables of one worker, for transforms of up to 16384 reals.
struct TTables
{
    int32_t Ip[kFFTScratchInts] = {};
    std::vector<double> W = std::vector<double>(8192);
    TTables() { MakeTwiddleTable(8192, Ip, W.data()); }
};

// Sets the engines' AVX2 switch for one scope.
class TAvx2Switch
{
public:
    explicit TAvx2Switch(bool on) { SetFFTAvx2(on); }
    ~TAvx2Switch() { SetFFTAvx2(true); }
    TAvx2Switch(const TAvx2Switch&) = delete;
    TAvx2Switch& operator=(const TAvx2Switch&) = delete;
};

std::vector<double> RandomValues(int32_t n, uint32_t seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v)
        x = dist(gen);
    return v;
}

// F(k) of a packed spectrum.
Complex Bin(const std::vector<double>& d, int32_t k)
{
    const int32_t n = static_cast<int32_t>(d.size());
    if (k == 0) return d[0];
    if (k == n / 2) return d[1];
    return {d[2 * k], d[2 * k + 1]};
}

TEST(MakeTwiddleTable, HoldsTheQuarterCircleInBitReversedOrder)
{
    int32_t ip[kFFTScratchInts] = {};
    std::vector<double> w(16);
    MakeTwiddleTable(16, ip, w.data());
    EXPECT_EQ(ip[0], 16);
    // Pair q is e^(i pi rev3(q) / 16).
    const int32_t reversed[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int32_t q = 0; q < 8; ++q) {
        EXPECT_NEAR(w[2 * q], std::cos(kPi * reversed[q] / 16), 1e-15) << q;
        EXPECT_NEAR(w[2 * q + 1], std::sin(kPi * reversed[q] / 16), 1e-15) << q;
    }
    // A larger table starts with the smaller one.
    std::vector<double> big(8192);
    MakeTwiddleTable(8192, ip, big.data());
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_NEAR(big[i], w[i], 1e-15) << i;
}

TEST(RealFFT, RoundTripsExactlyWithMinusOneAndScaledWithMinusTwo)
{
    TTables t;
    for (const int32_t n : {8, 16, 32, 64, 128, 1024, 4096, 16384}) {
        const std::vector<double> x = RandomValues(n, static_cast<uint32_t>(n));
        std::vector<double> d = x;
        RealFFT(n, 1, d.data(), t.Ip, t.W.data());
        std::vector<double> back = d;
        RealFFT(n, -1, back.data(), t.Ip, t.W.data());
        RealFFT(n, -2, d.data(), t.Ip, t.W.data());
        for (int32_t i = 0; i < n; ++i) {
            ASSERT_NEAR(back[i], x[i], 1e-13) << n << " " << i;
            ASSERT_NEAR(d[i], x[i] * (n / 2), 1e-13 * n) << n << " " << i;
        }
    }
}

TEST(RealFFT, ImpulsesGiveThePositiveExponentSpectrum)
{
    TTables t;
    const int32_t n = 1024;
    std::vector<double> d(n, 0.0);
    d[0] = 1.0;
    RealFFT(n, 1, d.data(), t.Ip, t.W.data());
    for (int32_t i = 0; i < n; ++i)
        EXPECT_NEAR(d[i], i % 2 == 0 || i == 1 ? 1.0 : 0.0, 1e-14) << i;

    std::fill(d.begin(), d.end(), 0.0);
    d[1] = 1.0;
    RealFFT(n, 1, d.data(), t.Ip, t.W.data());
    for (int32_t k = 0; k <= n / 2; ++k) {
        const Complex expected = std::polar(1.0, 2.0 * kPi * k / n);
        EXPECT_NEAR(Bin(d, k).real(), expected.real(), 1e-14) << k;
        EXPECT_NEAR(Bin(d, k).imag(), k == 0 || k == n / 2 ? 0.0 : expected.imag(), 1e-14) << k;
    }
}

TEST(RealFFT, TableTooSmallIsRefused)
{
    int32_t ip[kFFTScratchInts] = {};
    std::vector<double> w(64);
    MakeTwiddleTable(64, ip, w.data());
    std::vector<double> d(1024, 1.0);
    EXPECT_THROW(RealFFT(1024, 1, d.data(), ip, w.data()), EOrvetica);
    // What the table serves still works.
    std::vector<double> e(128, 1.0);
    RealFFT(128, 1, e.data(), ip, w.data());
    EXPECT_DOUBLE_EQ(e[0], 128.0);
}

TEST(ComplexFFT, SignsAndScaling)
{
    TTables t;
    for (const int32_t m : {4, 8, 32, 512, 2048, 8192}) {
        const std::vector<double> x = RandomValues(2 * m, 7u + static_cast<uint32_t>(m));
        // The transforms by their definition.
        auto direct = [&](int32_t k, double sign) {
            Complex s = 0;
            for (int32_t j = 0; j < m; ++j)
                s += Complex(x[2 * j], x[2 * j + 1]) *
                     std::polar(1.0, sign * 2.0 * kPi * ((int64_t{j} * k) % m) / m);
            return s;
        };
        std::vector<double> plus = x, minusOne = x, minusTwo = x;
        ComplexFFT(m, 1, plus.data(), t.Ip, t.W.data());
        ComplexFFT(m, -1, minusOne.data(), t.Ip, t.W.data());
        ComplexFFT(m, -2, minusTwo.data(), t.Ip, t.W.data());
        const double tol = 1e-13 * std::sqrt(static_cast<double>(m)) * std::log2(m);
        for (int32_t k = 0; k < m; k += std::max(1, m / 32)) {
            const Complex p = direct(k, 1.0), q = direct(k, -1.0);
            ASSERT_NEAR(plus[2 * k], p.real(), tol) << m << " " << k;
            ASSERT_NEAR(plus[2 * k + 1], p.imag(), tol) << m << " " << k;
            ASSERT_NEAR(minusTwo[2 * k], q.real(), tol) << m << " " << k;
            ASSERT_NEAR(minusTwo[2 * k + 1], q.imag(), tol) << m << " " << k;
            ASSERT_NEAR(minusOne[2 * k], q.real() / m, tol / m) << m << " " << k;
            ASSERT_NEAR(minusOne[2 * k + 1], q.imag() / m, tol / m) << m << " " << k;
        }
    }
}

// The AVX2 steps take the same operations as the SSE2 ones.
TEST(RealFFT, VectorWidthDoesNotChangeTheResult)
{
    TTables t;
    for (const int32_t n : {16, 32, 8192, 16384}) {
        const std::vector<double> x = RandomValues(n, 40u + static_cast<uint32_t>(n));
        std::vector<double> results[2];
        for (const bool avx2 : {false, true}) {
            const TAvx2Switch vectors(avx2);
            std::vector<double> d = x;
            RealFFT(n, 1, d.data(), t.Ip, t.W.data());
            d[3] += 1.0;
            RealFFT(n, -2, d.data(), t.Ip, t.W.data());
            ComplexFFT(n / 2, 1, d.data(), t.Ip, t.W.data());
            ComplexFFT(n / 2, -1, d.data(), t.Ip, t.W.data());
            results[avx2] = d;
        }
        EXPECT_EQ(results[0], results[1]) << n;
    }
}

TEST(ComplexFFT, TwoPointsUseTheSameSumsUnscaledForBothSigns)
{
    TTables t;
    for (const int32_t sign : {1, -1, -2}) {
        double d[4] = {1.0, 2.0, 5.0, 7.0};
        ComplexFFT(2, sign, d, t.Ip, t.W.data());
        EXPECT_DOUBLE_EQ(d[0], 6.0);
        EXPECT_DOUBLE_EQ(d[1], 9.0);
        EXPECT_DOUBLE_EQ(d[2], -4.0);
        EXPECT_DOUBLE_EQ(d[3], -5.0);
    }
    double one[2] = {3.0, 4.0};
    ComplexFFT(1, -1, one, t.Ip, t.W.data());
    EXPECT_DOUBLE_EQ(one[0], 3.0);
    EXPECT_DOUBLE_EQ(one[1], 4.0);
}

TEST(SpectrumMultiplyConj, OfItselfIsThePowerSpectrum)
{
    TTables t;
    const int32_t n = 256;
    std::vector<double> d = RandomValues(n, 11);
    RealFFT(n, 1, d.data(), t.Ip, t.W.data());
    d[1] = -3.0; // a negative bin n/2 must square to a positive value too
    const std::vector<double> copy = d;
    SpectrumMultiplyConj(n, 0.5, d.data(), copy.data());
    EXPECT_DOUBLE_EQ(d[0], copy[0] * copy[0] * 0.5);
    EXPECT_DOUBLE_EQ(d[1], 4.5);
    for (int32_t k = 1; k < n / 2; ++k) {
        EXPECT_GE(d[2 * k], 0.0) << k;
        EXPECT_NEAR(d[2 * k], 0.5 * std::norm(Bin(copy, k)), 1e-12) << k;
        EXPECT_EQ(d[2 * k + 1], 0.0) << k;
    }
}

TEST(SpectrumMultiply, ConvolvesAndConjugateCorrelates)
{
    TTables t;
    const int32_t n = 64;
    const std::vector<double> x = RandomValues(n, 3);
    std::vector<double> shift(n, 0.0);
    shift[2] = 1.0; // a kernel tap at offset +2
    std::vector<double> fx = x, fk = shift;
    RealFFT(n, 1, fx.data(), t.Ip, t.W.data());
    RealFFT(n, 1, fk.data(), t.Ip, t.W.data());
    std::vector<double> conv = fx, corr = fx;
    SpectrumMultiply(n, 1.0, conv.data(), fk.data());
    SpectrumMultiplyConj(n, 1.0, corr.data(), fk.data());
    RealFFT(n, -1, conv.data(), t.Ip, t.W.data());
    RealFFT(n, -1, corr.data(), t.Ip, t.W.data());
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_NEAR(conv[i], x[(i - 2 + n) % n], 1e-14) << i;
        EXPECT_NEAR(corr[i], x[(i + 2) % n], 1e-14) << i;
    }
}

TEST(SpectrumRegularisedInverse, FollowsItsFloors)
{
    const double b = 4.0; // level 20
    std::vector<double> a = {2.0, 3.0, 1.0, -2.0, 0.0, 0.0, 4.0, 0.5};
    SpectrumRegularisedInverse(8, 20.0, a.data());
    EXPECT_DOUBLE_EQ(a[0], 0.5);
    EXPECT_DOUBLE_EQ(a[1], 3.0 / (9.0 + b));
    EXPECT_DOUBLE_EQ(a[2], 1.0 / (5.0 + b));
    EXPECT_DOUBLE_EQ(a[3], 2.0 / (5.0 + b));
    EXPECT_DOUBLE_EQ(a[4], 0.0);
    EXPECT_DOUBLE_EQ(a[6], 4.0 / (16.25 + b));
    // Level 0 regularises by 1e-6; bin 0 at or below 1e-9 stays as it is.
    for (const double bin0 : {0.0, 1e-9, -2.0}) {
        std::vector<double> z = {bin0, 0.0, 1e-3, 0.0, 0.0, 0.0, 0.0, 0.0};
        SpectrumRegularisedInverse(8, 0.0, z.data());
        EXPECT_EQ(z[0], bin0);
        EXPECT_DOUBLE_EQ(z[1], 0.0);
        EXPECT_DOUBLE_EQ(z[2], 1e-3 / (1e-6 + 1e-6));
    }
}

#if defined(ORVETICA_TEST_FFTW)

// FFTW's r2c takes the negative exponent: the packed spectrum is its
// conjugate, with bin n/2 in d[1].
TEST(RealFFT, AgreesWithFftwRealToComplex)
{
    TTables t;
    for (const int32_t n : {8, 64, 2048, 16384}) {
        std::vector<double> x = RandomValues(n, 100u + static_cast<uint32_t>(n));
        std::vector<double> in = x;
        std::vector<fftw_complex> out(n / 2 + 1);
        fftw_plan plan = fftw_plan_dft_r2c_1d(n, in.data(), out.data(), FFTW_ESTIMATE);
        fftw_execute(plan);
        fftw_destroy_plan(plan);
        RealFFT(n, 1, x.data(), t.Ip, t.W.data());
        double norm = 0.0;
        for (const fftw_complex& c : out)
            norm = std::max(norm, std::hypot(c[0], c[1]));
        const double tol = 1e-12 * norm;
        ASSERT_NEAR(x[0], out[0][0], tol);
        ASSERT_NEAR(x[1], out[n / 2][0], tol);
        for (int32_t k = 1; k < n / 2; ++k) {
            ASSERT_NEAR(x[2 * k], out[k][0], tol) << n << " " << k;
            ASSERT_NEAR(x[2 * k + 1], -out[k][1], tol) << n << " " << k;
        }
    }
}

#endif

// ---- The tile engine ----

void FillTile(TBWImage& plane, uint32_t seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int32_t i = 0; i < plane.Count; ++i)
        plane.Data[i] = i < kTileSide * kTileSide ? dist(gen) : 77.0f;
}

void TileForward(TBWImage& plane, bool lanes)
{
    TileColumnsForward(plane, lanes);
    TileRowsTransform(plane, false, lanes);
}

void TileInverse(TBWImage& plane, bool lanes)
{
    TileRowsTransform(plane, true, lanes);
    TileColumnsInverse(plane, lanes);
}

// The forms of the tile engine: one sequence at a time, four lanes (SSE2) and
// eight (AVX2, where the processor has it).
struct TTileForm
{
    bool Lanes;
    bool Avx2;
};
constexpr TTileForm kTileForms[] = {{false, false}, {true, false}, {true, true}};

TEST(ComplexFFT64, IsTheUnscaledDftOfBothSigns)
{
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    float x[128];
    for (float& v : x)
        v = dist(gen);
    for (const bool forward : {true, false}) {
        float z[128];
        std::copy(x, x + 128, z);
        ComplexFFT64(z, forward);
        for (int32_t k = 0; k < 64; ++k) {
            Complex s = 0;
            for (int32_t j = 0; j < 64; ++j)
                s += Complex(x[2 * j], x[2 * j + 1]) * std::polar(1.0, (forward ? -2 : 2) * kPi * j * k / 64);
            EXPECT_NEAR(z[2 * k], s.real(), 2e-5) << k;
            EXPECT_NEAR(z[2 * k + 1], s.imag(), 2e-5) << k;
        }
    }
}

TEST(TileTransform, ConstantAndImpulse)
{
    for (const TTileForm form : kTileForms) {
        const TAvx2Switch avx2(form.Avx2);
        const bool lanes = form.Lanes;
        TBWImage plane;
        plane.SetSize(kTileSide, kTileRows);
        plane.Fill(0.0f);
        std::fill(plane.Data, plane.Data + kTileSide * kTileSide, 1.5f);
        TileForward(plane, lanes);
        for (int32_t y = 0; y < kTileRows; ++y) {
            for (int32_t x = 0; x < kTileSide; ++x)
                ASSERT_EQ(plane.GetPixel(x, y), x == 0 && y == 0 ? 8192.0f * 1.5f : 0.0f) << x << " " << y;
        }
        plane.Fill(0.0f);
        *plane.PixelPtr(0, 0) = 1.0f;
        TileForward(plane, lanes);
        for (int32_t y = 0; y < kTileRows; ++y) {
            for (int32_t x = 0; x < kTileSide; ++x)
                ASSERT_NEAR(plane.GetPixel(x, y), y % 2 == 0 ? 2.0f : 0.0f, 1e-6) << x << " " << y;
        }
    }
}

TEST(TileTransform, LeavesOtherPlanesAlone)
{
    TBWImage plane;
    plane.SetSize(kTileSide, kTileSide);
    FillTile(plane, 1);
    const std::unique_ptr<TBWImage> before = plane.Clone();
    TBWImage kernel;
    kernel.SetSize(kTileSide, kTileRows);
    kernel.Fill(2.0f);
    for (const bool lanes : {false, true}) {
        TileForward(plane, lanes);
        TileSpectrumMultiply(plane, kernel, lanes);
        TileInverse(plane, lanes);
        EXPECT_TRUE(plane.SameContent(*before));
    }
}

// Forward, product and inverse give 16384 x the circular convolution; the
// lane forms agree with the others.
TEST(TileTransform, ProductIsTheCircularConvolution)
{
    TBWImage tile, kernel;
    tile.SetSize(kTileSide, kTileRows);
    kernel.SetSize(kTileSide, kTileRows);
    FillTile(tile, 2);
    kernel.Fill(0.0f);
    struct TTap
    {
        int32_t X, Y;
        float Value;
    };
    for (const TTap& t : {TTap{0, 0, 4.0f}, TTap{1, 0, -1.0f}, TTap{63, 2, 0.5f}, TTap{5, 62, 2.0f}})
        *kernel.PixelPtr(t.X, t.Y) = t.Value;
    std::vector<float> expected(kTileSide * kTileSide, 0.0f);
    for (int32_t y = 0; y < kTileSide; ++y) {
        for (int32_t x = 0; x < kTileSide; ++x) {
            double s = 0.0;
            for (int32_t ky = 0; ky < kTileSide; ++ky) {
                for (int32_t kx = 0; kx < kTileSide; ++kx) {
                    const float k = kernel.GetPixelFast(kx, ky);
                    if (k != 0.0f) s += k * tile.GetPixelFast((x - kx + 64) % 64, (y - ky + 64) % 64);
                }
            }
            expected[y * kTileSide + x] = static_cast<float>(16384.0 * s);
        }
    }
    TileForward(kernel, false);
    std::vector<float> results[3];
    for (int32_t f = 0; f < 3; ++f) {
        const TTileForm form = kTileForms[f];
        const TAvx2Switch avx2(form.Avx2);
        TBWImage t;
        tile.AssignTo(t);
        TileForward(t, form.Lanes);
        TileSpectrumMultiply(t, kernel, form.Lanes);
        TileInverse(t, form.Lanes);
        results[f] = std::vector<float>(t.Data, t.Data + kTileSide * kTileSide);
        for (int32_t i = 0; i < kTileSide * kTileSide; ++i)
            ASSERT_NEAR(t.Data[i], expected[i], 16384.0 * 2e-5) << f << " " << i;
    }
    for (int32_t f = 1; f < 3; ++f) {
        for (int32_t i = 0; i < kTileSide * kTileSide; ++i)
            ASSERT_NEAR(results[0][i], results[f][i], 16384.0 * 1e-6) << f << " " << i;
    }
}

#if defined(ORVETICA_TEST_FFTW)

TEST(TileTransform, AgreesWithFftwTwoDimensionalRealToComplex)
{
    TBWImage plane;
    plane.SetSize(kTileSide, kTileRows);
    FillTile(plane, 9);
    // FFTW's last dimension is the halved one: give it y, so that out[u][v]
    // holds horizontal frequency u in full and vertical v = 0 .. 32.
    std::vector<float> in(kTileSide * kTileSide);
    for (int32_t y = 0; y < kTileSide; ++y) {
        for (int32_t x = 0; x < kTileSide; ++x)
            in[x * kTileSide + y] = plane.GetPixelFast(x, y);
    }
    std::vector<fftwf_complex> out(kTileSide * 33);
    fftwf_plan plan = fftwf_plan_dft_r2c_2d(kTileSide, kTileSide, in.data(), out.data(), FFTW_ESTIMATE);
    fftwf_execute(plan);
    fftwf_destroy_plan(plan);
    float norm = 0.0f;
    for (const fftwf_complex& c : out)
        norm = std::max(norm, 2.0f * std::hypot(c[0], c[1]));
    for (const TTileForm form : kTileForms) {
        const TAvx2Switch avx2(form.Avx2);
        TBWImage t;
        plane.AssignTo(t);
        TileForward(t, form.Lanes);
        for (int32_t v = 0; v <= 32; ++v) {
            for (int32_t u = 0; u < kTileSide; ++u) {
                const fftwf_complex& c = out[u * 33 + v];
                ASSERT_NEAR(t.GetPixelFast(u, 2 * v), 2.0f * c[0], 1e-5 * norm) << u << " " << v;
                ASSERT_NEAR(t.GetPixelFast(u, 2 * v + 1), 2.0f * c[1], 1e-5 * norm) << u << " " << v;
            }
        }
    }
}

#endif

} // namespace
} // namespace ov
