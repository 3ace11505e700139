#include "base/geometry/TPoly2D.h"
#include "base/stars/TStarList.h"

#include "AstroalignPeer.h"
#include "PatternFields.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Star-pattern matching of seeded point lists beside astroalign's
// find_transform on the same lists in the same run:
// - MatchSegments and MatchTriangles (order 1) of 30 image stars against 30
//   stars of a second image (turned by 37 degrees, scale 1.01, 20 % of the
//   stars in one list only), and of 40 image stars against a catalogue of
//   250 (the 40 and 210 more, turned by 120 degrees);
// - MatchCatalogByTriples of 60 image stars against 180 catalogue stars
//   (the 60 and 120 more, turned by 15 degrees, scale 0.9).
// The program's times are per match on one thread. astroalign's are the mean
// of 20 calls timed inside one Python process (its start and import are not
// counted), reported as manual time per match.

namespace {

using ov::test::TField;
using ov::test::TFieldSpec;

struct TCase
{
    const char* Name;
    TFieldSpec FieldSpec;
};

const std::vector<TCase>& Cases()
{
    static const std::vector<TCase> cases = [] {
        TFieldSpec pair;
        pair.Stars = 30;
        pair.Seed = 3;
        pair.AngleDeg = 37.0;
        pair.Scale = 1.01;
        pair.Outliers = 0.2;
        pair.ShiftX = 11.0;
        TFieldSpec catalogue;
        catalogue.Stars = 40;
        catalogue.ExtraB = 210;
        catalogue.Seed = 4;
        catalogue.AngleDeg = 120.0;
        TFieldSpec triples;
        triples.Stars = 60;
        triples.ExtraB = 120;
        triples.Seed = 5;
        triples.AngleDeg = 15.0;
        triples.Scale = 0.9;
        return std::vector<TCase>{{"30x30", pair}, {"40x250", catalogue}, {"60x180", triples}};
    }();
    return cases;
}

const TField& FieldOf(const std::string& name)
{
    static const std::map<std::string, TField> fields = [] {
        std::map<std::string, TField> m;
        for (const TCase& c : Cases())
            MakePatternField(c.FieldSpec, m[c.Name]);
        return m;
    }();
    return fields.at(name);
}

void BM_MatchSegments(benchmark::State& state, const char* name)
{
    const TField& field = FieldOf(name);
    const int32_t n = field.A.Count();
    float tx, ty, e, h;
    bool ok = false;
    for (auto _ : state) {
        ok = field.A.MatchSegments(field.B, 1000, 1000, n, 180.0f, 0, 3, tx, ty, e, h);
        benchmark::DoNotOptimize(tx);
    }
    state.counters["matched"] = ok;
}

void BM_MatchTriangles(benchmark::State& state, const char* name)
{
    const TField& field = FieldOf(name);
    const int32_t n = field.A.Count();
    ov::TPoly2D p, q;
    double score = 0.0;
    for (auto _ : state) {
        score = field.A.MatchTriangles(field.B, 1000, 1000, n, 180.0f, 3, 1, p, q);
        benchmark::DoNotOptimize(score);
    }
    state.counters["matched"] = score > 0.0;
}

void BM_MatchCatalogByTriples(benchmark::State& state, const char* name)
{
    const TField& field = FieldOf(name);
    ov::TStarList image;
    bool ok = false;
    for (auto _ : state) {
        field.A.CopyTo(image);
        ok = image.MatchCatalogByTriples(field.B, field.B, 4.0, false);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["matched"] = ok;
}

#if defined(ORVETICA_BENCH_PYTHON) && defined(ORVETICA_BENCH_ASTROALIGN)
const std::map<std::string, ov::test::TPeerResult>& PeerResults()
{
    static const std::map<std::string, ov::test::TPeerResult> results = [] {
        if (!ov::test::AstroalignAvailable(ORVETICA_BENCH_PYTHON))
            return std::map<std::string, ov::test::TPeerResult>{};
        std::vector<ov::test::TPeerCase> cases;
        for (const TCase& c : Cases())
            cases.push_back({c.Name, &FieldOf(c.Name).A, &FieldOf(c.Name).B});
        return ov::test::RunAstroalign(ORVETICA_BENCH_PYTHON, ORVETICA_BENCH_ASTROALIGN, cases, 20);
    }();
    return results;
}

void BM_AstroalignFindTransform(benchmark::State& state, const char* name)
{
    const auto& results = PeerResults();
    const auto found = results.find(name);
    if (found == results.end()) {
        state.SkipWithError("astroalign is not available");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(found->second.Seconds);
    state.counters["matched"] = found->second.Ok;
}
#endif

void RegisterAll()
{
    for (const char* name : {"30x30", "40x250"}) {
        benchmark::RegisterBenchmark((std::string("MatchSegments/") + name).c_str(), BM_MatchSegments, name)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("MatchTriangles/") + name).c_str(), BM_MatchTriangles, name)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("MatchCatalogByTriples/60x180", BM_MatchCatalogByTriples, "60x180")
        ->Unit(benchmark::kMicrosecond);
#if defined(ORVETICA_BENCH_PYTHON) && defined(ORVETICA_BENCH_ASTROALIGN)
    for (const TCase& c : Cases())
        benchmark::RegisterBenchmark((std::string("AstroalignFindTransform/") + c.Name).c_str(),
                                     BM_AstroalignFindTransform, c.Name)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMicrosecond);
#endif
}

const int registered = (RegisterAll(), 0);

} // namespace
