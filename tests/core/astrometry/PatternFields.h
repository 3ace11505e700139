#pragma once

// Seeded point fields for the pattern-matching tests and benchmarks: list A,
// and list B holding A's stars carried through a known transform (with
// noise), each list with stars of its own mixed in. Everything is seeded, so
// a field is the same on every run.

#include "base/stars/TStarList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace ov::test {

// x' = A x + B y + C, y' = D x + E y + F.
struct TAffine
{
    double A = 1.0, B = 0.0, C = 0.0, D = 0.0, E = 1.0, F = 0.0;

    void Apply(double x, double y, double& xo, double& yo) const
    {
        xo = A * x + B * y + C;
        yo = D * x + E * y + F;
    }
};

struct TFieldSpec
{
    const char* Name = "";
    uint32_t Seed = 1;
    int32_t Stars = 30;   // in each list
    double Size = 1000.0; // A's stars lie in [Origin, Origin + Size] in both axes
    double Origin = 0.0;
    double AngleDeg = 0.0; // turn about the field centre
    double Scale = 1.0;
    bool Mirror = false; // x mirrored about the field centre before the turn
    double ShiftX = 0.0;
    double ShiftY = 0.0;
    double Outliers = 0.0; // fraction of each list's stars that the other lacks
    double Noise = 0.0;    // sigma of B's positions, pixels
    int32_t ExtraB = 0;    // fainter stars of B only, after the others (a catalogue deeper than the image)
};

struct TField
{
    TStarList A;
    TStarList B;
    // A's positions to B's.
    TAffine Truth;
    // For each star of A its counterpart's index in B, -1 for an outlier.
    std::vector<int32_t> Counterpart;
    // The corners of A's field, where transforms are compared.
    double Corners[4][2];
};

inline TAffine TruthOf(const TFieldSpec& fieldSpec)
{
    const double t = fieldSpec.AngleDeg * std::numbers::pi / 180.0;
    const double m = fieldSpec.Mirror ? -1.0 : 1.0;
    TAffine a;
    a.A = fieldSpec.Scale * std::cos(t) * m;
    a.B = fieldSpec.Scale * -std::sin(t);
    a.D = fieldSpec.Scale * std::sin(t) * m;
    a.E = fieldSpec.Scale * std::cos(t);
    const double c = fieldSpec.Origin + fieldSpec.Size / 2.0;
    a.C = c - (a.A * c + a.B * c) + fieldSpec.ShiftX;
    a.F = c - (a.D * c + a.E * c) + fieldSpec.ShiftY;
    return a;
}

inline void AddPoint(TStarList& list, double x, double y, double flux)
{
    TStarItem s;
    s.Init(static_cast<int32_t>(std::floor(x)), static_cast<int32_t>(std::floor(y)), 6, 1, 10, 0.0);
    s.Xc = static_cast<float>(x);
    s.Yc = static_cast<float>(y);
    s.Flux = flux;
    s.SN = 50.0f;
    list.Add(s);
}

// Stars at least 8 pixels apart; the outliers of each list are spread among
// the common stars, as in lists sorted by brightness.
inline void MakePatternField(const TFieldSpec& fieldSpec, TField& field)
{
    std::mt19937 rng(fieldSpec.Seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 1.0);
    field.Truth = TruthOf(fieldSpec);
    const int32_t outliers = static_cast<int32_t>(std::lround(fieldSpec.Stars * fieldSpec.Outliers));
    const int32_t common = fieldSpec.Stars - outliers;

    std::vector<std::pair<double, double>> placed;
    const auto randomPoint = [&](double& x, double& y) {
        for (;;) {
            x = fieldSpec.Origin + unit(rng) * fieldSpec.Size;
            y = fieldSpec.Origin + unit(rng) * fieldSpec.Size;
            bool apart = true;
            for (const auto& p : placed)
                apart = apart && std::hypot(p.first - x, p.second - y) >= 8.0;
            if (apart) break;
        }
        placed.push_back({x, y});
    };
    struct TEntry
    {
        double X, Y;
        int32_t Common; // index among the common stars, -1 for an outlier
    };
    std::vector<TEntry> a, b;
    for (int32_t i = 0; i < common; ++i) {
        double x, y;
        randomPoint(x, y);
        a.push_back({x, y, i});
        double u, v;
        field.Truth.Apply(x, y, u, v);
        b.push_back({u + fieldSpec.Noise * noise(rng), v + fieldSpec.Noise * noise(rng), i});
    }
    for (int32_t i = 0; i < outliers; ++i) {
        double x, y;
        randomPoint(x, y);
        a.push_back({x, y, -1});
    }
    for (int32_t i = 0; i < outliers; ++i) {
        double x, y, u, v;
        randomPoint(x, y);
        field.Truth.Apply(x, y, u, v);
        b.push_back({u, v, -1});
    }
    std::shuffle(a.begin(), a.end(), rng);
    std::shuffle(b.begin(), b.end(), rng);
    for (int32_t i = 0; i < fieldSpec.ExtraB; ++i) {
        double x, y, u, v;
        randomPoint(x, y);
        field.Truth.Apply(x, y, u, v);
        b.push_back({u, v, -1});
    }

    field.A.Clear();
    field.B.Clear();
    field.Counterpart.assign(a.size(), -1);
    for (size_t i = 0; i < a.size(); ++i) {
        AddPoint(field.A, a[i].X, a[i].Y, 1000.0 - i);
        if (a[i].Common < 0) continue;
        for (size_t j = 0; j < b.size(); ++j)
            if (b[j].Common == a[i].Common) field.Counterpart[i] = static_cast<int32_t>(j);
    }
    for (size_t j = 0; j < b.size(); ++j)
        AddPoint(field.B, b[j].X, b[j].Y, 1000.0 - j);

    const double lo = fieldSpec.Origin, hi = fieldSpec.Origin + fieldSpec.Size;
    const double corners[4][2] = {{lo, lo}, {hi, lo}, {lo, hi}, {hi, hi}};
    std::copy(&corners[0][0], &corners[0][0] + 8, &field.Corners[0][0]);
}

// The largest distance at A's field corners between the truth and a
// transform given as a function of (x, y).
template <typename Map> double WorstCornerError(const TField& field, Map map)
{
    double worst = 0.0;
    for (const auto& c : field.Corners) {
        double tx, ty, mx, my;
        field.Truth.Apply(c[0], c[1], tx, ty);
        map(c[0], c[1], mx, my);
        worst = std::max(worst, std::hypot(tx - mx, ty - my));
    }
    return worst;
}

} // namespace ov::test
