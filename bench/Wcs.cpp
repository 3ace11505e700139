// Pixel-to-sky and sky-to-pixel throughput of the world-coordinate solution,
// beside wcslib's wcsp2s and wcss2p on the same header and the same points.
// The header is the one the solution writes: a 2000 x 1500 camera image at
// 1.2"/pixel, turned by 25 deg, without or with third-order SIP terms (the
// argument). wcslib converts all points in one call, as it is meant to be used.

#include "base/fits/TFitsStrings.h"
#include "base/wcs/TWcsSolution.h"

#include <benchmark/benchmark.h>

#ifdef ORVETICA_BENCH_WCSLIB
#include <wcs.h>
#include <wcshdr.h>
#endif

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The solution's CRVAL and CD fields are filled in radians, while the conversions timed here take
// and give degrees.
constexpr double kRad = std::numbers::pi / 180.0;
constexpr int32_t kGrid = 64; // points per image axis

ov::TWcsSolution Solution(bool sip)
{
    ov::TWcsSolution w;
    w.InitDefault(2000, 1500);
    w.CRVAL1 = 210.0 * kRad;
    w.CRVAL2 = 52.0 * kRad;
    // 1.2 / 3600 is 0.000333 degrees per pixel, or about 5.82e-6 radians.
    const double s = 1.2 / 3600.0 * kRad;
    const double c = std::cos(25.0 * kRad);
    const double n = std::sin(25.0 * kRad);
    // A rotation with the first axis mirrored: the determinant is -s * s, so right ascension grows
    // to the left in an unturned image, as on the sky.
    w.CD11 = -s * c;
    w.CD12 = -s * n;
    w.CD21 = -s * n;
    w.CD22 = s * c;
    // Comes after the last change to CRVAL and CD, since values derived earlier would belong to
    // the old ones.
    w.UpdateDerived();
    if (sip) {
        // Ten terms up to third order: one constant, two linear, three quadratic, four cubic. The
        // first three stay zero, leaving shift and linear part to the reference pixel and CD. At
        // 1000 pixels from the reference, 1.5e-6 shifts a point by 1.5 pixels and 4e-10 by 0.4.
        const double a[10] = {0, 0, 0, -1.5e-6, 2.0e-6, 1.0e-6, 4e-10, -3e-10, 6e-10, 2e-10};
        const double b[10] = {0, 0, 0, 1.2e-6, -0.8e-6, 1.8e-6, -5e-10, 2e-10, 1e-10, -4e-10};
        for (int32_t k = 0; k < 10; ++k) {
            w.A.Coef[k] = a[k];
            w.B.Coef[k] = b[k];
        }
        w.HasSip = true;
    }
    return w;
}

// Pixels (0-based) of a grid over the image and their sky positions in
// degrees, interleaved x, y and RA, Dec.
struct TPoints
{
    // Point k sits at 2k and 2k + 1, the layout wcslib reads with two elements per coordinate.
    std::vector<double> Pixels;
    std::vector<double> Sky;
};

TPoints Points(const ov::TWcsSolution& w)
{
    TPoints p;
    for (int32_t i = 0; i < kGrid; ++i)
        for (int32_t j = 0; j < kGrid; ++j) {
            // Dividing by kGrid - 1 puts the outer points on the edge pixels: x runs from 0 to
            // 1999 in steps of about 31.7.
            const double x = j * 1999.0 / (kGrid - 1);
            const double y = i * 1499.0 / (kGrid - 1);
            double ra = 0.0;
            double dec = 0.0;
            // Sky positions come from the solution itself, so the sky-to-pixel runs get points
            // that lie inside the image.
            w.PixelToSkyDeg(x, y, ra, dec);
            p.Pixels.insert(p.Pixels.end(), {x, y});
            p.Sky.insert(p.Sky.end(), {ra, dec});
        }
    return p;
}

void BM_PixelToSky(benchmark::State& state)
{
    const ov::TWcsSolution w = Solution(state.range(0) != 0);
    const TPoints points = Points(w);
    std::vector<double> sky(points.Sky.size());
    for (auto _ : state) {
        for (size_t i = 0; i < sky.size(); i += 2)
            w.PixelToSkyDeg(points.Pixels[i], points.Pixels[i + 1], sky[i], sky[i + 1]);
        benchmark::DoNotOptimize(sky.data());
        // Together with the line above, makes the compiler really store the results in each pass.
        benchmark::ClobberMemory();
    }
    // Counts points, 64 x 64 = 4096 a pass, not single coordinates.
    state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
}

void BM_SkyToPixel(benchmark::State& state)
{
    const ov::TWcsSolution w = Solution(state.range(0) != 0);
    const TPoints points = Points(w);
    std::vector<double> pixels(points.Pixels.size());
    for (auto _ : state) {
        for (size_t i = 0; i < pixels.size(); i += 2)
            w.SkyToPixelDeg(points.Sky[i], points.Sky[i + 1], pixels[i], pixels[i + 1]);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
}

BENCHMARK(BM_PixelToSky)->Arg(0)->Arg(1);
BENCHMARK(BM_SkyToPixel)->Arg(0)->Arg(1);

#ifdef ORVETICA_BENCH_WCSLIB

// wcslib's reading of the header the solution writes.
class TWcslib
{
public:
    explicit TWcslib(const ov::TWcsSolution& w)
    {
        ov::TFitsStrings h;
        // The size must agree with InitDefault in Solution, or the header would describe another
        // image.
        h.SetImageFormat(2000, 1500, 16, false);
        w.WriteToHeader(h);
        std::string cards;
        for (const std::string& line : h.Lines()) {
            // FITS cards are exactly 80 characters with no separators, and wcspih finds them by
            // position. A line of 30 characters gets 50 blanks; without them all later cards would
            // be misaligned.
            std::string card = line.substr(0, 80);
            card.resize(80, ' ');
            cards += card;
        }
        int rejected = 0;
        wcspih(cards.data(), static_cast<int>(cards.size() / 80), WCSHDR_all, 0, &rejected, &count_, &wcs_);
        // Does wcslib's set-up now; otherwise the first timed conversion would do it.
        if (count_ > 0) wcsset(wcs_);
    }
    // Frees what wcspih allocated. Copying is deleted because two owners would free the same
    // array.
    ~TWcslib() { wcsvfree(&count_, &wcs_); }
    TWcslib(const TWcslib&) = delete;
    TWcslib& operator=(const TWcslib&) = delete;

    // Null when the header gave no coordinate description; otherwise the first one, still owned by
    // this object.
    wcsprm* Get() const { return count_ > 0 ? wcs_ : nullptr; }

private:
    int count_ = 0;
    wcsprm* wcs_ = nullptr;
};

void BM_WcslibP2S(benchmark::State& state)
{
    const ov::TWcsSolution w = Solution(state.range(0) != 0);
    TWcslib peer(w);
    if (peer.Get() == nullptr) {
        // The return is needed: SkipWithError only marks the run as failed.
        state.SkipWithError("wcslib did not read the header");
        return;
    }
    const TPoints points = Points(w);
    const int n = kGrid * kGrid;
    std::vector<double> pixels(points.Pixels.size());
    // The solution counts pixels from 0 and wcslib from 1, so pixel (0, 0) goes in as (1, 1). Done
    // ahead of the loop to keep it out of the timing.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = points.Pixels[i] + 1.0;
    // wcslib fills all of these: two values per point for image and world, one per point for the
    // native angles and the status.
    std::vector<double> image(2 * n), phi(n), theta(n), world(2 * n);
    std::vector<int> stat(n);
    for (auto _ : state) {
        wcsp2s(peer.Get(), n, 2, pixels.data(), image.data(), phi.data(), theta.data(), world.data(),
               stat.data());
        benchmark::DoNotOptimize(world.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_WcslibS2P(benchmark::State& state)
{
    const ov::TWcsSolution w = Solution(state.range(0) != 0);
    TWcslib peer(w);
    if (peer.Get() == nullptr) {
        state.SkipWithError("wcslib did not read the header");
        return;
    }
    const TPoints points = Points(w);
    const int n = kGrid * kGrid;
    std::vector<double> image(2 * n), phi(n), theta(n), pixels(2 * n);
    std::vector<int> stat(n);
    for (auto _ : state) {
        // Takes the output arrays in another order than wcsp2s, with the angles ahead of the image
        // coordinates. The resulting pixels count from 1 and are left so.
        wcss2p(peer.Get(), n, 2, points.Sky.data(), phi.data(), theta.data(), image.data(), pixels.data(),
               stat.data());
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_WcslibP2S)->Arg(0)->Arg(1);
BENCHMARK(BM_WcslibS2P)->Arg(0)->Arg(1);

#endif

} // namespace
