#pragma once

// SEP as the star benchmarks set it beside the program's own detection:
// background in 64-pixel cells filtered 3 × 3, extraction at 1.5 sigma over
// that background with at least 5 pixels and the 3 × 3 pyramid filter.

extern "C" {
#include <sep.h>
}

#include <cstdint>
#include <vector>

namespace ov::bench {

// A float frame held by Data (not copied).
inline sep_image SepImage(const std::vector<float>& data, int32_t width, int32_t height)
{
    sep_image im{};
    im.data = data.data();
    im.dtype = SEP_TFLOAT;
    im.w = width;
    im.h = height;
    im.noise_type = SEP_NOISE_NONE;
    return im;
}

// Background subtracted from Data in place, then the extraction: the
// catalogue (the caller frees it), null with Error set when SEP fails. Image
// takes the background's noise, for measures that follow.
inline sep_catalog* SepBackgroundAndExtract(std::vector<float>& data, sep_image& image, const char*& error)
{
    static const float kConv[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
    sep_bkg* bkg = nullptr;
    if (sep_background(&image, 64, 64, 3, 3, 0.0, &bkg) != 0) {
        error = "sep_background failed";
        return nullptr;
    }
    sep_bkg_subarray(bkg, data.data(), SEP_TFLOAT);
    image.noiseval = sep_bkg_globalrms(bkg);
    image.noise_type = SEP_NOISE_STDDEV;
    sep_bkg_free(bkg);
    sep_catalog* catalog = nullptr;
    if (sep_extract(&image, 1.5f, SEP_THRESH_REL, 5, kConv, 3, 3, SEP_FILTER_CONV, 32, 0.005, 1, 1.0,
                    &catalog) != 0) {
        sep_catalog_free(catalog);
        error = "sep_extract failed";
        return nullptr;
    }
    return catalog;
}

} // namespace ov::bench
