#pragma once

// A synthetic star catalogue and frames rendered from it with a known plate
// solution, for the plate-solving tests and benchmarks. The catalogue holds
// random stars in caps around chosen centres with the star counts of a
// mid-latitude sky; a frame is the gnomonic projection of the catalogue
// about a true centre at a pixel scale, turned and optionally mirrored,
// rendered as Gaussian stars on a noisy sky. Everything is seeded.

#include "SyntheticStars.h"
#include "astrometry/PlateSolveFile.h"
#include "base/stars/TStarList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace ov::test {

inline constexpr double kSkyRad = std::numbers::pi / 180.0;

// Stars brighter than magnitude M per square degree: 150 x 10^(0.35 (M - 13.3)).
inline double StarsPerSquareDegree(double mag)
{
    return 150.0 * std::pow(10.0, 0.35 * (mag - 13.3));
}

// Appends the stars of a cap of Radius degrees about (RA, Dec) down to
// MaxMag, uniformly spread over the sphere.
inline void AddCatalogCap(std::vector<TCatalogStar>& stars, double ra, double dec, double radius,
                          double maxMag, uint32_t seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double cosR = std::cos(radius * kSkyRad);
    const double areaDeg2 = 2.0 * std::numbers::pi * (1.0 - cosR) / (kSkyRad * kSkyRad);
    const auto count = static_cast<int64_t>(areaDeg2 * StarsPerSquareDegree(maxMag));
    // A point of the cap about the pole, turned onto the centre.
    const double sa = std::sin(ra * kSkyRad), ca = std::cos(ra * kSkyRad);
    const double sd = std::sin(dec * kSkyRad), cd = std::cos(dec * kSkyRad);
    for (int64_t i = 0; i < count; ++i) {
        const double z = cosR + (1.0 - cosR) * unit(rng);
        const double phi = 2.0 * std::numbers::pi * unit(rng);
        const double r = std::sqrt(std::max(0.0, 1.0 - z * z));
        const double px = r * std::cos(phi), py = r * std::sin(phi), pz = z;
        // Pole (0, 0, 1) onto the centre: turn about y by (90 - dec), then about z by ra.
        const double x1 = px * sd + pz * cd, z1 = -px * cd + pz * sd;
        const double x = x1 * ca - py * sa, y = x1 * sa + py * ca;
        double a = std::atan2(y, x) / kSkyRad;
        if (a < 0.0) a += 360.0;
        const double d = std::asin(std::clamp(z1, -1.0, 1.0)) / kSkyRad;
        const double mag = maxMag + std::log10(std::max(unit(rng), 1e-12)) / 0.35;
        stars.push_back({a, d, mag});
    }
}

// Every star of a plate-solving file within Radius degrees of (RA, Dec),
// however faint: what a frame there shows of the file, deeper than a trial
// field of the search takes it.
inline std::vector<TCatalogStar> StarFileStars(const TPlateSolveFile& file, double ra, double dec,
                                               double radius)
{
    auto query = std::make_unique<TPlateSolveQueryNew>(file);
    const double edge = std::min(std::fabs(dec) + radius, 89.999);
    std::array<TRARange, 2> ranges;
    const int32_t rangeCount = PlateSolveRaRanges(ra, 2.0 * radius, std::cos(edge * kSkyRad),
                                                  std::fabs(dec) + radius >= 90.0, ranges);
    const double decMin = std::max(dec - radius, -89.999), decMax = std::min(dec + radius, 89.999);
    for (int32_t band = PlateSolveDecZone(decMin); band <= PlateSolveDecZone(decMax); ++band)
        for (int32_t r = 0; r < rangeCount; ++r)
            query->ScanZone(band, ranges[r].From, ranges[r].To, decMin, decMax, 99.0);
    std::vector<TCatalogStar> stars;
    const double cosR = std::cos(radius * kSkyRad);
    for (int32_t i = 0; i < query->Len; ++i) {
        TCatalogStar s;
        query->GetStar(i, s.RA, s.Dec, s.Mag);
        const double cosDistance =
            std::sin(s.Dec * kSkyRad) * std::sin(dec * kSkyRad) +
            std::cos(s.Dec * kSkyRad) * std::cos(dec * kSkyRad) * std::cos((s.RA - ra) * kSkyRad);
        if (cosDistance >= cosR) stars.push_back(s);
    }
    return stars;
}

// The true plate solution of a frame: tangent point, pixel scale, turn and
// mirror, with the tangent point at pixel (W / 2, H / 2).
struct TFrameTruth
{
    double RA = 0.0;
    double Dec = 0.0;
    int32_t Width = 1000;
    int32_t Height = 750;
    double FieldX = 1.0;   // degrees across
    double Rotation = 0.0; // degrees
    bool Flipped = false;

    double Scale() const { return FieldX / Width; } // degrees per pixel

    // The pixel of a sky position; false behind the tangent plane.
    bool SkyToPixel(double ra, double dec, double& x, double& y) const
    {
        const double da = (ra - RA) * kSkyRad;
        const double d = dec * kSkyRad, d0 = Dec * kSkyRad;
        const double den = std::sin(d) * std::sin(d0) + std::cos(d) * std::cos(d0) * std::cos(da);
        if (den <= 0.0) return false;
        const double xi = std::cos(d) * std::sin(da) / den / kSkyRad;
        const double eta =
            (std::sin(d) * std::cos(d0) - std::cos(d) * std::sin(d0) * std::cos(da)) / den / kSkyRad;
        // East is to the left of a frame that is not mirrored.
        const double u = (Flipped ? xi : -xi) / Scale();
        const double v = eta / Scale();
        const double c = std::cos(Rotation * kSkyRad), s = std::sin(Rotation * kSkyRad);
        x = Width / 2.0 + c * u - s * v;
        y = Height / 2.0 + s * u + c * v;
        return true;
    }
};

// Renders the catalogue stars of the frame down to MaxMag: magnitude 8 gives
// 200,000 ADU, the stars have a sigma of 1.4 pixels, the sky 1000 ADU with
// photon and read noise.
inline void RenderFrame(TAImage& image, const TFrameTruth& truth, const std::vector<TCatalogStar>& catalogue,
                        double maxMag, uint32_t seed)
{
    std::vector<TTrueStar> stars;
    const double reach = truth.FieldX * 0.8;
    for (const TCatalogStar& s : catalogue) {
        if (s.Mag > maxMag || std::fabs(s.Dec - truth.Dec) > reach) continue;
        double x, y;
        if (!truth.SkyToPixel(s.RA, s.Dec, x, y)) continue;
        if (x < -10 || y < -10 || x > truth.Width + 10 || y > truth.Height + 10) continue;
        stars.push_back({x, y, 200000.0 * std::pow(10.0, -0.4 * (s.Mag - 8.0)), 1.4});
    }
    MakeField(image, truth.Width, truth.Height, stars, NoisySky(1000.0, 5.0, seed));
}

// How a found-star list departs from the frame's catalogue stars.
struct TListFaults
{
    double Noise = 0.0;     // pixels, per axis
    double Lost = 0.0;      // chance that a star is missing
    double Fakes = 0.0;     // false stars, as a share of the stars taken
    double Companion = 0.0; // chance that a faint neighbour 8 arcseconds off stands in for a star
};

// The found-star list of a frame: its brightest Count catalogue stars down
// to MaxMag, with the faults given; false stars at random positions and
// brightnesses among them. Flux follows magnitude.
inline void FrameStarList(const TFrameTruth& truth, const std::vector<TCatalogStar>& catalogue, double maxMag,
                          int32_t count, const TListFaults& faults, uint32_t seed, TStarList& list)
{
    struct TListStar
    {
        double X, Y, Mag;
    };
    std::vector<TListStar> stars;
    for (const TCatalogStar& s : catalogue) {
        double x, y;
        if (s.Mag > maxMag || std::fabs(s.Dec - truth.Dec) > truth.FieldX) continue;
        if (!truth.SkyToPixel(s.RA, s.Dec, x, y)) continue;
        if (x >= 0.0 && y >= 0.0 && x < truth.Width && y < truth.Height) stars.push_back({x, y, s.Mag});
    }
    std::sort(stars.begin(), stars.end(),
              [](const TListStar& a, const TListStar& b) { return a.Mag < b.Mag; });
    if (static_cast<int32_t>(stars.size()) > count) stars.resize(static_cast<size_t>(count));
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, std::max(faults.Noise, 1e-12));
    const double shift = 8.0 / 3600.0 / truth.Scale();
    const double brightest = stars.empty() ? 8.0 : stars.front().Mag;
    const double faintest = stars.empty() ? 12.0 : stars.back().Mag;
    list.Clear();
    const auto add = [&list](double x, double y, double mag) {
        TStarItem& star = *list.GetItem(list.AddStarRaDec(x, y, 0.0, 0.0));
        star.AstroRef = false;
        star.Flux = std::pow(10.0, -0.4 * (mag - 15.0));
    };
    for (const TListStar& s : stars) {
        if (unit(rng) < faults.Lost) continue;
        double x = s.X + noise(rng), y = s.Y + noise(rng);
        if (unit(rng) < faults.Companion) {
            const double angle = 2.0 * std::numbers::pi * unit(rng);
            x += shift * std::cos(angle);
            y += shift * std::sin(angle);
        }
        add(x, y, s.Mag);
    }
    const auto fakes = static_cast<int32_t>(static_cast<double>(stars.size()) * faults.Fakes);
    for (int32_t i = 0; i < fakes; ++i)
        add(unit(rng) * truth.Width, unit(rng) * truth.Height,
            brightest + unit(rng) * (faintest - brightest));
}

// The stars of List that are catalogue stars of the frame, paired with them
// (AstroRef set): each with the catalogue star the truth puts nearest, within
// 1.2 pixels.
inline TStarList RightPairs(const TFrameTruth& truth, const std::vector<TCatalogStar>& catalogue,
                            const TStarList& list)
{
    TStarList pairs;
    for (const TStarItem& s : list.Items()) {
        const TCatalogStar* nearest = nullptr;
        double best = 1.2;
        for (const TCatalogStar& c : catalogue) {
            double x, y;
            if (!truth.SkyToPixel(c.RA, c.Dec, x, y)) continue;
            const double d = std::hypot(x - s.Xc, y - s.Yc);
            if (d < best) {
                best = d;
                nearest = &c;
            }
        }
        if (nearest != nullptr) pairs.AddStarRaDec(s.Xc, s.Yc, nearest->RA, nearest->Dec);
    }
    return pairs;
}

// Arcseconds between where Image's solution and the truth put the sky at
// the worst of the stars of Pairs; 1e9 behind the truth's tangent plane.
inline double WorstStarArcsec(const TAImage& image, const TFrameTruth& truth, const TStarList& pairs)
{
    double worst = 0.0;
    for (const TStarItem& s : pairs.Items()) {
        double ra, dec, x, y;
        image.PixelToSkyDeg(s.Xc, s.Yc, ra, dec);
        if (!truth.SkyToPixel(ra, dec, x, y)) return 1e9;
        worst = std::max(worst, std::hypot(x - s.Xc, y - s.Yc) * truth.Scale() * 3600.0);
    }
    return worst;
}

// The largest distance, in pixels, between where Image's solution and the
// truth put the sky at a 5 x 5 grid over the frame; 1e9 when a point falls
// behind the truth's tangent plane.
inline double WorstPixelError(const TAImage& image, const TFrameTruth& truth)
{
    double worst = 0.0;
    for (int32_t i = 0; i <= 4; ++i)
        for (int32_t j = 0; j <= 4; ++j) {
            const double x = (truth.Width - 1) * i / 4.0, y = (truth.Height - 1) * j / 4.0;
            double ra, dec, tx, ty;
            image.PixelToSkyDeg(x, y, ra, dec);
            if (!truth.SkyToPixel(ra, dec, tx, ty)) return 1e9;
            worst = std::max(worst, std::hypot(tx - x, ty - y));
        }
    return worst;
}

} // namespace ov::test
