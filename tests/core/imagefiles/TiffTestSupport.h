#pragma once

// What the tests of the TIFF reader and writers share: a file's pixels as
// libtiff reads them.

#include "core/imagefiles/PictureTestSupport.h"

#ifdef ORVETICA_TEST_LIBTIFF
#include <tiffio.h>

#include <cstring>

namespace ov::picturetest {

// The first directory's pixels as libtiff reads them (8- or 16-bit samples,
// interleaved), the top row first.
inline TPixels LibtiffPixels(const std::string& path)
{
    TPixels p;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (tif == nullptr) return p;
    uint32_t w = 0;
    uint32_t h = 0;
    uint16_t bits = 8;
    uint16_t spp = 1;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    p = {static_cast<int>(w), static_cast<int>(h), spp, {}};
    std::vector<uint8_t> line(static_cast<size_t>(TIFFScanlineSize(tif)));
    for (uint32_t r = 0; r < h; ++r) {
        TIFFReadScanline(tif, line.data(), r, 0);
        for (uint32_t i = 0; i < w * spp; ++i) {
            uint16_t v = line[i];
            if (bits == 16) std::memcpy(&v, line.data() + 2 * i, 2);
            p.Values.push_back(v);
        }
    }
    TIFFClose(tif);
    return p;
}

} // namespace ov::picturetest

#endif
