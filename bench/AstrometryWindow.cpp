// The astrometry window's solve beside astrometry.net's fit-wcs, on the same
// 400 matched pairs, in the same run: pixel centroids (within 0.05 pixel of
// the truth) of a 2000 x 1500 frame at 1.3"/pixel against their catalogue
// positions, the truth a TAN projection with SIP polynomials of order 3 (a
// few pixels at the corners). The program fits the linear plate solution
// and the SIP terms of order 3 with its rejection loop (every pair passes);
// fit-wcs gets the pairs as a correspondence file and fits TAN with SIP of
// order 3 about the frame's centre, its start and file reading included.
// Both report the RMS distance of their solution from the truth over a
// 21 x 21 grid of the frame (arcseconds; fit-wcs's solution read by wcslib).

#include "BenchSupport.h"
#include "astrometry/TAstrometricCalibration.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#if defined(ORVETICA_BENCH_FIT_WCS)
#include "WcslibSolution.h"

#include <fitsio.h>

#include <fstream>
#endif

namespace {

constexpr int32_t kWidth = 2000;
constexpr int32_t kHeight = 1500;
constexpr int32_t kPairs = 400;
constexpr double kNoisePx = 0.05;
constexpr double kRadPerDeg = std::numbers::pi / 180.0;

using TSkyOfPixel = std::function<bool(double x, double y, double& ra, double& dec)>;

struct TPairs
{
    ov::TWcsSolution Truth;
    std::vector<double> X, Y, RA, Dec; // 0-based centroids, degrees
};

// The truth: RA 83.5, Dec -5.25 at the centre, turned 27 degrees, with
// moderate distortions of order 3.
ov::TWcsSolution TruthSolution()
{
    ov::TWcsSolution w;
    w.InitDefault(kWidth, kHeight);
    w.CRVAL1 = 83.5 * kRadPerDeg;
    w.CRVAL2 = -5.25 * kRadPerDeg;
    w.CRPIX1 = (kWidth - 1) / 2.0;
    w.CRPIX2 = (kHeight - 1) / 2.0;
    const double s = 1.3 / 3600.0 * kRadPerDeg, c = std::cos(27.0 * kRadPerDeg),
                 n = std::sin(27.0 * kRadPerDeg);
    w.CD11 = -s * c;
    w.CD12 = -s * n;
    w.CD21 = -s * n;
    w.CD22 = s * c;
    const double a[10] = {0, 0, 0, -1.5e-6, 2.0e-6, 1.0e-6, 4e-10, -3e-10, 6e-10, 2e-10};
    const double b[10] = {0, 0, 0, 1.2e-6, -0.8e-6, 1.8e-6, -5e-10, 2e-10, 1e-10, -4e-10};
    for (int32_t k = 0; k < 10; ++k) {
        w.A.Coef[k] = a[k];
        w.B.Coef[k] = b[k];
    }
    w.HasSip = true;
    w.UpdateDerived();
    return w;
}

const TPairs& Pairs()
{
    static const TPairs pairs = [] {
        TPairs p;
        p.Truth = TruthSolution();
        std::mt19937 random(7);
        const auto jitter = [&random](double a) { return (random() / 4294967295.0 * 2.0 - 1.0) * a; };
        constexpr int32_t kColumns = 25;
        for (int32_t k = 0; k < kPairs; ++k) {
            const double x = ((k % kColumns) + 0.5 + jitter(0.4)) * (kWidth - 1.0) / kColumns;
            const double y = ((k / kColumns) + 0.5 + jitter(0.4)) * (kHeight - 1.0) / (kPairs / kColumns);
            double ra = 0.0, dec = 0.0;
            p.Truth.PixelToSkyDeg(x, y, ra, dec);
            p.X.push_back(x + jitter(kNoisePx));
            p.Y.push_back(y + jitter(kNoisePx));
            p.RA.push_back(ra);
            p.Dec.push_back(dec);
        }
        return p;
    }();
    return pairs;
}

double SkyDistanceArcsec(double ra1, double dec1, double ra2, double dec2)
{
    const double dra = std::remainder(ra1 - ra2, 360.0) * std::cos(dec1 * kRadPerDeg);
    return std::hypot(dra, dec1 - dec2) * 3600.0;
}

// The RMS distance from the truth over a 21 x 21 grid; -1 when the solution
// has no answer somewhere.
double RmsFromTruth(const ov::TWcsSolution& truth, const TSkyOfPixel& sky)
{
    double sum = 0.0;
    for (int32_t i = 0; i <= 20; ++i)
        for (int32_t j = 0; j <= 20; ++j) {
            const double x = j * (kWidth - 1.0) / 20, y = i * (kHeight - 1.0) / 20;
            double ra = 0.0, dec = 0.0, tra = 0.0, tdec = 0.0;
            if (!sky(x, y, ra, dec)) return -1.0;
            truth.PixelToSkyDeg(x, y, tra, tdec);
            sum += std::pow(SkyDistanceArcsec(ra, dec, tra, tdec), 2);
        }
    return std::sqrt(sum / (21.0 * 21.0));
}

void BM_AstrometryWindowSolve(benchmark::State& state)
{
    ov::ResetGlobalOptions();
    const TPairs& p = Pairs();
    std::unique_ptr<ov::TAstroDocument> doc = ov::TAstroDocument::CreateBlank(kWidth, kHeight, false, true);
    for (int32_t k = 0; k < kPairs; ++k) {
        ov::TStarItem star;
        star.Xc = static_cast<float>(p.X[k]);
        star.Yc = static_cast<float>(p.Y[k]);
        star.RA = p.RA[k];
        star.Dec = p.Dec[k];
        star.HasRADec = true;
        star.AstroRef = true;
        doc->Stars.Add(star);
    }
    ov::TAstrometricCalibration astrometry;
    astrometry.Distortions = true;
    ov::TWcsSolution solved;
    for (auto _ : state) {
        astrometry.SetDocument(doc.get());
        solved = doc->Image->Wcs;
        benchmark::DoNotOptimize(solved);
        astrometry.Close(false);
    }
    state.counters["rms_arcsec"] =
        RmsFromTruth(p.Truth, [&solved](double x, double y, double& ra, double& dec) {
            solved.PixelToSkyDeg(x, y, ra, dec);
            return true;
        });
    state.counters["sip"] = solved.HasSip ? 1 : 0;
    state.counters["references"] = doc->Stars.CountAstrometricRefs();
}
BENCHMARK(BM_AstrometryWindowSolve)->Unit(benchmark::kMicrosecond);

#if defined(ORVETICA_BENCH_FIT_WCS)

// The pairs as the correspondence file fit-wcs reads (FITS pixels 1-based).
bool WriteCorrespondences(const TPairs& p, const std::string& name)
{
    fitsfile* f = nullptr;
    int status = 0;
    const std::string target = "!" + name;
    fits_create_file(&f, target.c_str(), &status);
    char fx[] = "FIELD_X", fy[] = "FIELD_Y", ira[] = "INDEX_RA", idec[] = "INDEX_DEC", d[] = "1D";
    char* names[] = {fx, fy, ira, idec};
    char* forms[] = {d, d, d, d};
    fits_create_tbl(f, BINARY_TBL, 0, 4, names, forms, nullptr, "CORR", &status);
    std::vector<double> x, y;
    for (int32_t k = 0; k < kPairs; ++k) {
        x.push_back(p.X[k] + 1.0);
        y.push_back(p.Y[k] + 1.0);
    }
    std::vector<double> ra = p.RA, dec = p.Dec;
    fits_write_col(f, TDOUBLE, 1, 1, 1, kPairs, x.data(), &status);
    fits_write_col(f, TDOUBLE, 2, 1, 1, kPairs, y.data(), &status);
    fits_write_col(f, TDOUBLE, 3, 1, 1, kPairs, ra.data(), &status);
    fits_write_col(f, TDOUBLE, 4, 1, 1, kPairs, dec.data(), &status);
    fits_close_file(f, &status);
    return status == 0;
}

void BM_FitWcs(benchmark::State& state)
{
    const TPairs& p = Pairs();
    TBenchTempFolder folder("ovfitwcs");
    const std::string corr = folder.Path() + "/pairs.corr";
    const std::string out = folder.Path() + "/fit.wcs";
    if (!WriteCorrespondences(p, corr)) {
        state.SkipWithError("cannot write the correspondence file");
        return;
    }
    const std::string command = std::string(ORVETICA_BENCH_FIT_WCS) + " -c " + corr + " -s 3 -W " +
                                std::to_string(kWidth) + " -H " + std::to_string(kHeight) + " -C -o " + out +
                                " >/dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("fit-wcs failed");
            return;
        }
    }
    const ov::bench::TWcslibSolution wcs(out);
    if (!wcs.Valid()) {
        state.SkipWithError("wcslib cannot read the solution of fit-wcs");
        return;
    }
    state.counters["rms_arcsec"] = RmsFromTruth(p.Truth, [&wcs](double x, double y, double& ra, double& dec) {
        return wcs.PixelToSky(x, y, ra, dec);
    });
}
BENCHMARK(BM_FitWcs)->Unit(benchmark::kMicrosecond)->UseRealTime();

#endif

} // namespace
