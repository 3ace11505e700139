#pragma once

// Star fields for the star repairs: Gaussian stars at known places on a sky
// with a gradient and Gaussian noise (the star tests' synthetic fields), and
// the star lists that name them.

#include "base/image/TAImage.h"
#include "base/stars/TStarItem.h"
#include "base/stars/TStarList.h"
#include "core/astrometry/SyntheticStars.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace ov::test {

// The sky of the fields: 1000 ADU, rising 0.2 per column and 0.1 per row,
// noise of kFieldSigma.
inline constexpr double kFieldSigma = 10.0;
inline TSkySpec FieldSky(uint32_t seed)
{
    TSkySpec sky;
    sky.Sky = 1000.0;
    sky.GradientX = 0.2;
    sky.GradientY = 0.1;
    sky.ReadNoise = kFieldSigma;
    sky.Round = false;
    sky.Seed = seed;
    return sky;
}

inline double FieldSkyAt(double x, double y)
{
    return 1000.0 + 0.2 * x + 0.1 * y;
}

// Stars of Sigma and Flux on a grid of Step pixels, at whole pixels when
// Whole, else with sub-pixel offsets.
inline std::vector<TTrueStar> FieldStars(int32_t w, int32_t h, int32_t step, double flux, double sigma,
                                         bool whole)
{
    std::vector<TTrueStar> stars = GridStars(w, h, step, flux, sigma, 7);
    if (whole) {
        for (TTrueStar& s : stars) {
            s.X = std::nearbyint(s.X);
            s.Y = std::nearbyint(s.Y);
        }
    }
    return stars;
}

// The list of the stars: centroid, FWHM and an aperture of Aperture pixels.
inline void ListStars(const std::vector<TTrueStar>& stars, int32_t aperture, TStarList& list)
{
    list.Clear();
    for (const TTrueStar& s : stars) {
        TStarItem item;
        item.Init(static_cast<int32_t>(std::nearbyint(s.X)), static_cast<int32_t>(std::nearbyint(s.Y)),
                  aperture, 0, 0, 0.0);
        item.Xc = static_cast<float>(s.X);
        item.Yc = static_cast<float>(s.Y);
        item.FWHM = static_cast<float>(2.3548 * s.Sigma);
        list.Add(item);
    }
}

// A W x H field of the stars of FieldStars on FieldSky(Seed), with their list.
struct TListedField
{
    std::vector<TTrueStar> Stars;
    TAImage Image;
    TStarList List;

    TListedField(int32_t w, int32_t h, int32_t step, double flux, double sigma, bool whole, int32_t aperture,
                 uint32_t seed)
        : Stars(FieldStars(w, h, step, flux, sigma, whole))
    {
        MakeField(Image, w, h, Stars, FieldSky(seed));
        ListStars(Stars, aperture, List);
    }
};

// One listed star at (X, Y) with FWHM and Aperture.
inline void AddListedStar(TStarList& list, float x, float y, float fwhm, int32_t aperture)
{
    TStarItem item;
    item.Init(static_cast<int32_t>(std::nearbyint(x)), static_cast<int32_t>(std::nearbyint(y)), aperture, 0,
              0, 0.0);
    item.Xc = x;
    item.Yc = y;
    item.FWHM = fwhm;
    list.Add(item);
}

} // namespace ov::test
