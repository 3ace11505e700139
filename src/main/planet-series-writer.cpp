// Writes the planetary series file "orvetic7.dat" from the VSOP87A terms of
// the eight planets, one term a line:
//   planet (1 Mercury .. 8 Neptune) coordinate (1 X, 2 Y, 3 Z) power A B C
// for A cos(B + C t), t in Julian millennia from J2000.0. The file holds at
// most 100,000 values: the terms that matter least over the centuries around
// J2000 (smallest |A| 0.2^power) are left out until the header and end
// triples and the rest fit. The file is read back as the program reads it,
// and the largest change the cut makes to the geocentric direction of each
// body over 1900-2100 is reported. Started as
//   planet-series-writer <terms file> <output folder>
// scripts/make-planet-series feeds it the terms of the npm package vsop87.

#include "atlas/PlanetSeries.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct TSeriesTerm
{
    int planet = 0, coord = 0, power = 0;
    double a = 0.0, b = 0.0, c = 0.0;
};

bool ParseTermLine(const std::string& line, TSeriesTerm& term)
{
    std::array<double, 6> v{};
    const char* p = line.data();
    const char* end = p + line.size();
    for (double& x : v) {
        while (p < end && *p == ' ')
            ++p;
        const auto [next, ec] = std::from_chars(p, end, x);
        if (ec != std::errc()) return false;
        p = next;
    }
    term = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), v[3], v[4], v[5]};
    return term.planet >= 1 && term.planet <= 8 && term.coord >= 1 && term.coord <= 3 && term.power >= 0 &&
           term.power <= 5;
}

// The heliocentric position of every planet from the terms, at JD.
std::array<ov::TD3Vector, 8> EvaluateTerms(const std::vector<TSeriesTerm>& terms, double jd)
{
    const double t = (jd - 2451545.0) / 365250.0;
    double sums[8][3][6] = {};
    for (const TSeriesTerm& s : terms)
        sums[s.planet - 1][s.coord - 1][s.power] += s.a * std::cos(s.b + s.c * t);
    std::array<ov::TD3Vector, 8> result{};
    for (int p = 0; p < 8; ++p) {
        double xyz[3];
        for (int k = 0; k < 3; ++k) {
            double v = 0.0;
            for (int q = 6; q-- > 0;)
                v = v * t + sums[p][k][q];
            xyz[k] = v;
        }
        result[static_cast<size_t>(p)] = {xyz[0], xyz[1], xyz[2]};
    }
    return result;
}

double AngleBetween(const ov::TD3Vector& u, const ov::TD3Vector& v)
{
    const double cx = u.Y * v.Z - u.Z * v.Y, cy = u.Z * v.X - u.X * v.Z, cz = u.X * v.Y - u.Y * v.X;
    return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), u.X * v.X + u.Y * v.Y + u.Z * v.Z);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: planet-series-writer <terms file> <output folder>\n");
        return 1;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "planet-series-writer: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<TSeriesTerm> terms;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        TSeriesTerm term;
        if (!ParseTermLine(line, term)) {
            std::fprintf(stderr, "planet-series-writer: line %d is no term: %s\n", number, line.c_str());
            return 1;
        }
        terms.push_back(term);
    }
    // The triples are grouped by planet, coordinate and power.
    std::stable_sort(terms.begin(), terms.end(), [](const TSeriesTerm& x, const TSeriesTerm& y) {
        return std::tie(x.planet, x.coord, x.power) < std::tie(y.planet, y.coord, y.power);
    });
    size_t groups = 0;
    for (size_t i = 0; i < terms.size(); ++i)
        if (i == 0 || terms[i].planet != terms[i - 1].planet || terms[i].coord != terms[i - 1].coord ||
            terms[i].power != terms[i - 1].power)
            ++groups;
    const size_t triples = static_cast<size_t>(ov::kPlanetSeriesMaxValues) / 3;
    if (groups + ov::kPlanetSeriesPlanets >= triples) {
        std::fprintf(stderr, "planet-series-writer: %zu groups leave no room for terms\n", groups);
        return 1;
    }
    const size_t room = triples - groups - ov::kPlanetSeriesPlanets;

    std::vector<size_t> order(terms.size());
    std::iota(order.begin(), order.end(), size_t{0});
    const auto weight = [&](size_t i) { return std::fabs(terms[i].a) * std::pow(0.2, terms[i].power); };
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return weight(x) > weight(y); });
    std::vector<bool> kept(terms.size(), false);
    for (size_t k = 0; k < std::min(room, order.size()); ++k)
        kept[order[k]] = true;

    std::vector<double> values;
    std::vector<TSeriesTerm> keptTerms;
    for (size_t i = 0; i < terms.size(); ++i) {
        const TSeriesTerm& s = terms[i];
        const bool newGroup = i == 0 || s.planet != terms[i - 1].planet || s.coord != terms[i - 1].coord ||
                              s.power != terms[i - 1].power;
        if (i > 0 && s.planet != terms[i - 1].planet) values.insert(values.end(), {0.0, 99.0, 0.0});
        if (newGroup)
            values.insert(values.end(), {static_cast<double>(s.coord), 98.0, static_cast<double>(s.power)});
        if (!kept[i]) continue;
        values.insert(values.end(), {s.a, s.b, s.c});
        keptTerms.push_back(s);
    }
    values.insert(values.end(), {0.0, 99.0, 0.0});

    const std::string folder = argv[2];
    const std::string name = folder + "/" + ov::kPlanetSeriesFileName;
    if (!ov::WritePlanetSeriesFile(values, name)) {
        std::fprintf(stderr, "planet-series-writer: cannot write %s\n", name.c_str());
        return 1;
    }

    // Read back as the program reads it; against the full series, monthly.
    ov::ResetPlanetSeries(folder);
    if (!ov::LoadPlanetSeries() || ov::PlanetSeriesTable().Values.size() != values.size()) {
        std::fprintf(stderr, "planet-series-writer: %s does not read back\n", name.c_str());
        return 1;
    }
    std::array<double, 9> worst{};
    double worstReadBack = 0.0;
    for (double jd = 2415020.5; jd <= 2488069.5; jd += 30.4375) {
        const std::array<ov::TD3Vector, 8> full = EvaluateTerms(terms, jd);
        const std::array<ov::TD3Vector, 8> cut = EvaluateTerms(keptTerms, jd);
        std::array<ov::TD3Vector, 8> file{};
        for (int p = 0; p < 8; ++p)
            file[static_cast<size_t>(p)] = ov::PlanetPosition(p + 1, jd);
        const ov::TD3Vector& ef = full[2];
        const ov::TD3Vector& et = file[2];
        for (size_t p = 0; p < 8; ++p) {
            const ov::TD3Vector& c = cut[p];
            const ov::TD3Vector& f = file[p];
            worstReadBack =
                std::max({worstReadBack, std::fabs(c.X - f.X), std::fabs(c.Y - f.Y), std::fabs(c.Z - f.Z)});
            // The Earth stands for the Sun seen from it.
            const ov::TD3Vector gf =
                p == 2 ? ov::TD3Vector{-ef.X, -ef.Y, -ef.Z}
                       : ov::TD3Vector{full[p].X - ef.X, full[p].Y - ef.Y, full[p].Z - ef.Z};
            const ov::TD3Vector gt = p == 2 ? ov::TD3Vector{-et.X, -et.Y, -et.Z}
                                            : ov::TD3Vector{f.X - et.X, f.Y - et.Y, f.Z - et.Z};
            worst[p] = std::max(worst[p], AngleBetween(gf, gt) * 206264.80624709636);
        }
    }
    std::ostringstream report;
    static const char* const kBodies[8] = {"Mercury", "Venus",  "Sun",    "Mars",
                                           "Jupiter", "Saturn", "Uranus", "Neptune"};
    for (size_t p = 0; p < 8; ++p)
        report << " " << kBodies[p] << " " << worst[p] << "\"";
    std::fprintf(stderr,
                 "planet-series-writer: %zu of %zu terms, %zu groups, %zu values written to %s\n"
                 "  largest geocentric change by the cut, 1900-2100:%s\n"
                 "  largest difference read back: %.3g AU\n",
                 keptTerms.size(), terms.size(), groups, values.size(), name.c_str(), report.str().c_str(),
                 worstReadBack);
    return 0;
}
