#pragma once

// Star fields with known truth for the star tests and benchmarks: Gaussian
// stars integrated over each pixel, a sky with a gradient, photon noise in
// electrons and read noise. Everything is seeded, so a field is the same on
// every run.

#include "base/image/TAImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace ov::test {

struct TTrueStar
{
    double X;
    double Y;
    double Flux; // ADU over the whole profile
    double Sigma;
};

struct TSkySpec
{
    double Sky = 1000.0;    // ADU at the origin
    double GradientX = 0.0; // ADU per pixel
    double GradientY = 0.0;
    double Gain = 1.0;      // electrons per ADU
    double ReadNoise = 0.0; // electrons
    bool PhotonNoise = false;
    bool Round = true; // whole ADU, as an integer image holds them
    uint32_t Seed = 1;
};

// A smooth float sky without noise.
inline TSkySpec QuietSky(double sky = 100.0)
{
    TSkySpec skySpec;
    skySpec.Sky = sky;
    skySpec.Round = false;
    return skySpec;
}

// A sky of whole ADU with photon noise (gain 1) and read noise.
inline TSkySpec NoisySky(double sky, double readNoise, uint32_t seed)
{
    TSkySpec skySpec;
    skySpec.Sky = sky;
    skySpec.ReadNoise = readNoise;
    skySpec.PhotonNoise = true;
    skySpec.Seed = seed;
    return skySpec;
}

// Fraction of a unit Gaussian's mass between A and B.
inline double GaussMass(double a, double b)
{
    return 0.5 * (std::erf(b / std::sqrt(2.0)) - std::erf(a / std::sqrt(2.0)));
}

// Adds the star's light, integrated over each pixel, within 7 sigma.
inline void AddStar(TBWImage& plane, const TTrueStar& s)
{
    const int32_t reach = static_cast<int32_t>(std::ceil(7.0 * s.Sigma)) + 1;
    const int32_t cx = static_cast<int32_t>(std::lround(s.X));
    const int32_t cy = static_cast<int32_t>(std::lround(s.Y));
    std::vector<double> mx(2 * reach + 1);
    for (int32_t i = -reach; i <= reach; ++i)
        mx[i + reach] = GaussMass((cx + i - 0.5 - s.X) / s.Sigma, (cx + i + 0.5 - s.X) / s.Sigma);
    for (int32_t j = -reach; j <= reach; ++j) {
        const int32_t y = cy + j;
        if (y < 0 || y >= plane.Height) continue;
        const double my = GaussMass((y - 0.5 - s.Y) / s.Sigma, (y + 0.5 - s.Y) / s.Sigma);
        for (int32_t i = -reach; i <= reach; ++i) {
            const int32_t x = cx + i;
            if (x < 0 || x >= plane.Width) continue;
            plane.Data[x + static_cast<int64_t>(y) * plane.Width] +=
                static_cast<float>(s.Flux * mx[i + reach] * my);
        }
    }
}

// Adds an elongated star: sigmas SX and SY along axes turned by Angle
// (radians), sampled at the pixel centres.
inline void AddEllipticalStar(TBWImage& plane, double x0, double y0, double peak, double sx, double sy,
                              double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const int32_t reach = static_cast<int32_t>(std::ceil(6.0 * std::max(sx, sy))) + 1;
    for (int32_t y = static_cast<int32_t>(y0) - reach; y <= static_cast<int32_t>(y0) + reach; ++y)
        for (int32_t x = static_cast<int32_t>(x0) - reach; x <= static_cast<int32_t>(x0) + reach; ++x) {
            if (x < 0 || y < 0 || x >= plane.Width || y >= plane.Height) continue;
            const double u = (x - x0) * c + (y - y0) * s;
            const double v = -(x - x0) * s + (y - y0) * c;
            plane.Data[x + static_cast<int64_t>(y) * plane.Width] +=
                static_cast<float>(peak * std::exp(-0.5 * (u * u / (sx * sx) + v * v / (sy * sy))));
        }
}

// Count stars placed at random at least Margin pixels from the edges, with
// log-uniform fluxes and sigmas within the ranges.
inline std::vector<TTrueStar> RandomStars(int32_t count, int32_t w, int32_t h, double margin, double fluxMin,
                                          double fluxMax, double sigmaMin, double sigmaMax, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<TTrueStar> stars;
    stars.reserve(count);
    for (int32_t i = 0; i < count; ++i) {
        TTrueStar s;
        s.X = margin + unit(rng) * (w - 1 - 2 * margin);
        s.Y = margin + unit(rng) * (h - 1 - 2 * margin);
        s.Flux = fluxMin * std::pow(fluxMax / fluxMin, unit(rng));
        s.Sigma = sigmaMin + unit(rng) * (sigmaMax - sigmaMin);
        stars.push_back(s);
    }
    return stars;
}

// Stars on a grid of Step pixels (sub-pixel offsets from the seed), for
// fields whose stars must not blend.
inline std::vector<TTrueStar> GridStars(int32_t w, int32_t h, int32_t step, double flux, double sigma,
                                        uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> offset(-0.5, 0.5);
    std::vector<TTrueStar> stars;
    for (int32_t y = step; y <= h - step; y += step)
        for (int32_t x = step; x <= w - step; x += step)
            stars.push_back({x + offset(rng), y + offset(rng), flux, sigma});
    return stars;
}

// The sky (with its gradient) under the stars already in the plane, then
// photon noise on everything and read noise, in ADU.
inline void AddSkyAndNoise(TBWImage& plane, const TSkySpec& skySpec)
{
    std::mt19937 rng(skySpec.Seed);
    std::normal_distribution<double> read(0.0, skySpec.ReadNoise > 0.0 ? skySpec.ReadNoise : 1.0);
    for (int32_t y = 0; y < plane.Height; ++y) {
        float* row = plane.Data + static_cast<int64_t>(y) * plane.Width;
        for (int32_t x = 0; x < plane.Width; ++x) {
            double v = row[x] + skySpec.Sky + skySpec.GradientX * x + skySpec.GradientY * y;
            if (skySpec.PhotonNoise) {
                std::poisson_distribution<int64_t> photons(std::max(v * skySpec.Gain, 0.0));
                v = photons(rng) / skySpec.Gain;
            }
            if (skySpec.ReadNoise > 0.0) v += read(rng) / skySpec.Gain;
            row[x] = static_cast<float>(skySpec.Round ? std::nearbyint(v) : v);
        }
    }
}

// A mono image of W x H holding Stars on the sky of FieldSpec.
inline void MakeField(TAImage& image, int32_t w, int32_t h, const std::vector<TTrueStar>& stars,
                      const TSkySpec& skySpec)
{
    image.Resize(w, h, false);
    image.Main->Fill(0.0f);
    for (const TTrueStar& s : stars)
        AddStar(*image.Main, s);
    AddSkyAndNoise(*image.Main, skySpec);
    image.FloatData = !skySpec.Round;
    image.UpdateMinMax();
}

} // namespace ov::test
