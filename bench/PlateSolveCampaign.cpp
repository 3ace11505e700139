// How well plate solving does over the whole sky, on found-star lists made
// from the plate-solving file the build makes from Tycho-2, with a known
// tangent-plane solution: run on demand, not timed against a peer.
// - True fields: 200 lists of fields 1 to 3 degrees wide on 1000 x 750
//   pixels, centred at random over the sphere, turned at random, a third
//   mirrored; the 60 brightest of the file's stars on the frame, down to
//   its faintest, with 0.3 pixel of noise, a fifth of them lost and a fifth
//   more false stars. Half are searched with the flip known and a size
//   tolerance of 2 percent, half with the flip unknown and 10 percent; the
//   hint lies up to half a degree off, the region is 2 x 2 degrees, and the
//   whole circle of RA beyond 80 degrees of declination.
// - False fields: 280 lists searched where they do not lie: lists of
//   another part of the sky and random ones.
// Counters: true fields solved, and those among the well-posed ones (at
// least 8 of the list's stars are catalogue stars); over the solved, how
// many have their worst star more than 1.5 arcseconds farther from the
// truth than a least-squares fit of the list's right pairs puts it
// ("worse"), and the worst such excess; false solutions. Fields not solved,
// worse or falsely solved are listed on stderr with their settings, so each
// can be searched again alone.

#include "SyntheticSky.h"
#include "astrometry/PlateSolveFile.h"
#include "astrometry/StarFieldSearch.h"
#include "base/geometry/PlateFits.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "base/stars/TStarList.h"
#include "documents/uAstroDoc.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#if defined(ORVETICA_BENCH_TYCHO_FOLDER)

namespace {

using ov::test::TFrameTruth;

constexpr int32_t kTrueFields = 200;
constexpr int32_t kFalseFields = 280;
constexpr int32_t kListStars = 60;
constexpr double kWorseArcsec = 1.5;
constexpr double kWholeCircleDec = 80.0;
// A list with fewer right stars may not prove its field beyond chance.
constexpr int32_t kWellPosedPairs = 8;

struct TCampaignField
{
    TFrameTruth Truth;
    ov::TStarFieldSettings Settings;
};

// Degrees.
double RandomDec(std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    return std::asin(2.0 * unit(rng) - 1.0) / ov::test::kSkyRad;
}

ov::TStarFieldSettings CampaignSettings(double fieldX, bool flipped, bool flipUnknown, double ra, double dec)
{
    ov::TStarFieldSettings s;
    s.FieldX = static_cast<float>(fieldX);
    s.SizeErrorRel = flipUnknown ? 0.1f : 0.02f;
    s.MaxRotation = 180.0f;
    s.FlippedMode = flipUnknown ? 2 : flipped ? 1 : 0;
    s.RA = static_cast<float>(ra);
    s.Dec = static_cast<float>(dec);
    s.SizeRA = std::fabs(dec) > kWholeCircleDec
                   ? 360.0f
                   : static_cast<float>(std::min(2.0 / std::cos(dec * ov::test::kSkyRad), 360.0));
    s.SizeDec = 2.0f;
    s.MinStars = 5.0f;
    s.UseDocumentStars = true;
    return s;
}

TCampaignField TrueField(std::mt19937_64& rng, int32_t k)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    TCampaignField f;
    f.Truth.RA = 360.0 * unit(rng);
    f.Truth.Dec = RandomDec(rng);
    f.Truth.FieldX = 1.0 + 2.0 * unit(rng);
    f.Truth.Rotation = 360.0 * unit(rng);
    f.Truth.Flipped = unit(rng) < 1.0 / 3.0;
    const double angle = 2.0 * std::numbers::pi * unit(rng), off = 0.5 * std::sqrt(unit(rng));
    const double dec = std::clamp(f.Truth.Dec + off * std::sin(angle), -89.9, 89.9);
    double ra = f.Truth.RA + off * std::cos(angle) / std::cos(f.Truth.Dec * ov::test::kSkyRad);
    ra = std::fmod(ra + 720.0, 360.0);
    f.Settings = CampaignSettings(f.Truth.FieldX, f.Truth.Flipped, k % 2 == 1, ra, dec);
    return f;
}

// The catalogue stars about a field, down to the faintest of the file, out
// past the corners of the frame.
std::vector<ov::TCatalogStar> FieldStars(const TFrameTruth& truth)
{
    return ov::test::StarFileStars(ov::SharedPlateSolveFile(), truth.RA, truth.Dec, 0.75 * truth.FieldX);
}

// Searches List as the found stars of a blank frame of Truth's size; the
// solved image, or none.
std::unique_ptr<ov::TAImage> SolveList(const TFrameTruth& truth, const ov::TStarList& list,
                                       const ov::TStarFieldSettings& settings)
{
    auto image = std::make_unique<ov::TAImage>();
    image->Resize(truth.Width, truth.Height, false);
    auto document = ov::TAstroDocument::CreateFromImage(std::move(image));
    list.CopyTo(document->Stars);
    float score = 0.0f;
    if (!ov::FindStarField(*document->Image, document.get(), settings, score)) return nullptr;
    auto solved = std::make_unique<ov::TAImage>();
    solved->Wcs = document->Image->Wcs;
    solved->HasWcs = true;
    return solved;
}

void PrintField(const char* what, int32_t k, const TCampaignField& f, int32_t listStars, int32_t rightPairs,
                double worst, double ideal)
{
    const ov::TStarFieldSettings& s = f.Settings;
    std::fprintf(
        stderr,
        "%s %d: truth RA %.4f Dec %.4f field %.3f rot %.2f flipped %d | search RA %.4f Dec %.4f "
        "size %.2f x %.2f flip mode %d tolerance %.2f | %d stars, %d right | worst %.2f\" ideal %.2f\"\n",
        what, k, f.Truth.RA, f.Truth.Dec, f.Truth.FieldX, f.Truth.Rotation, f.Truth.Flipped ? 1 : 0, s.RA,
        s.Dec, s.SizeRA, s.SizeDec, s.FlippedMode, s.SizeErrorRel, listStars, rightPairs, worst, ideal);
}

void SetUpSearch()
{
    ov::ResetGlobalOptions();
    ov::GlobalOptions.PlateSolve.CPUCores = 2;
    ov::ResetSharedPlateSolveFile(ORVETICA_BENCH_TYCHO_FOLDER);
}

void BM_TrueFields(benchmark::State& state)
{
    SetUpSearch();
    for (auto _ : state) {
        std::mt19937_64 rng(2026);
        int32_t solved = 0, worse = 0, wellPosed = 0, wellPosedSolved = 0;
        double worstExcess = 0.0;
        for (int32_t k = 0; k < kTrueFields; ++k) {
            const TCampaignField f = TrueField(rng, k);
            const std::vector<ov::TCatalogStar> stars = FieldStars(f.Truth);
            ov::TStarList list;
            ov::test::FrameStarList(f.Truth, stars, 99.0, kListStars, {0.3, 0.2, 0.2, 0.0}, 1000 + k, list);
            const ov::TStarList pairs = ov::test::RightPairs(f.Truth, stars, list);
            const bool posed = pairs.Count() >= kWellPosedPairs;
            wellPosed += posed;
            ov::TAImage ideal;
            ov::TPlateConstants plate;
            const bool fitted =
                ov::FitPlateConstants(f.Truth.Width / 2.0, f.Truth.Height / 2.0, pairs, plate) &&
                ideal.Wcs.SetFromAffine(plate);
            ideal.HasWcs = fitted;
            const double idealWorst = fitted ? ov::test::WorstStarArcsec(ideal, f.Truth, pairs) : 0.0;
            const std::unique_ptr<ov::TAImage> image = SolveList(f.Truth, list, f.Settings);
            if (image == nullptr) {
                PrintField("unsolved", k, f, list.Count(), pairs.Count(), 0.0, idealWorst);
                continue;
            }
            ++solved;
            wellPosedSolved += posed;
            const double worst = ov::test::WorstStarArcsec(*image, f.Truth, pairs);
            worstExcess = std::max(worstExcess, worst - idealWorst);
            if (worst > idealWorst + kWorseArcsec) {
                ++worse;
                PrintField("worse", k, f, list.Count(), pairs.Count(), worst, idealWorst);
            }
        }
        state.counters["fields"] = kTrueFields;
        state.counters["solved"] = solved;
        state.counters["well_posed"] = wellPosed;
        state.counters["well_posed_solved"] = wellPosedSolved;
        state.counters["worse"] = worse;
        state.counters["worst_excess_arcsec"] = worstExcess;
    }
}

void BM_FalseFields(benchmark::State& state)
{
    SetUpSearch();
    for (auto _ : state) {
        std::mt19937_64 rng(4052);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        int32_t falseSolutions = 0;
        for (int32_t k = 0; k < kFalseFields; ++k) {
            TCampaignField f = TrueField(rng, k);
            ov::TStarList list;
            if (k % 2 == 0) {
                // The stars of a field a good way off the searched region.
                TFrameTruth elsewhere = f.Truth;
                elsewhere.Dec = std::clamp(f.Truth.Dec + (f.Truth.Dec > 0.0 ? -20.0 : 20.0), -89.0, 89.0);
                elsewhere.RA = std::fmod(f.Truth.RA + 40.0, 360.0);
                ov::test::FrameStarList(elsewhere, FieldStars(elsewhere), 99.0, kListStars,
                                        {0.3, 0.2, 0.2, 0.0}, 5000 + k, list);
            } else {
                for (int32_t i = 0; i < 50; ++i)
                    list.GetItem(list.AddStarRaDec(unit(rng) * f.Truth.Width, unit(rng) * f.Truth.Height, 0.0,
                                                   0.0))
                        ->Flux = 1000.0 - i;
            }
            if (SolveList(f.Truth, list, f.Settings) != nullptr) {
                ++falseSolutions;
                PrintField("false", k, f, list.Count(), 0, 0.0, 0.0);
            }
        }
        state.counters["fields"] = kFalseFields;
        state.counters["false_solutions"] = falseSolutions;
    }
}

BENCHMARK(BM_TrueFields)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_FalseFields)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

#endif
