// Writes the site picker's world map "WorldMap.ubp" (the program's picture
// container, Img32UBP.h) from an equirectangular picture of the Earth,
// resampled to the map's 1200 x 600 pixels. The build feeds it earth.jpg of
// the Debian package xplanet-images (NASA imagery, distributed by Xplanet
// under GPL-2+; see /usr/share/doc/xplanet-images/copyright). Started as
//   worldmap-writer <picture> <output file>
// The file is read back as the program reads it before it replaces an older
// one.

#include "app/dialogs/WorldMapGeometry.h"
#include "documents/drawing/Img32UBP.h"
#include "documents/drawing/TImg32.h"

#include <zlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The mean of four bilinear samples inside the target pixel: enough for the
// shrink from the usual 2048-pixel maps without aliasing the coastlines.
uint32_t AreaSample(const ov::TImg32& source, int32_t x, int32_t y, double sx, double sy)
{
    std::array<uint32_t, 3> sum{};
    for (const double dy : {0.25, 0.75})
        for (const double dx : {0.25, 0.75}) {
            const uint32_t p =
                source.SampleBilinear(float((x + dx) * sx - 0.5), float((y + dy) * sy - 0.5), true, false);
            sum[0] += (p >> 16) & 0xFF;
            sum[1] += (p >> 8) & 0xFF;
            sum[2] += p & 0xFF;
        }
    return ((sum[0] + 2) / 4) << 16 | ((sum[1] + 2) / 4) << 8 | (sum[2] + 2) / 4;
}

void PutLittleEndian(std::vector<uint8_t>& bytes, size_t at, uint64_t value, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: worldmap-writer <picture> <output file>\n");
        return 2;
    }
    ov::TImg32 source(false);
    if (!source.LoadFromFile(argv[1])) {
        std::fprintf(stderr, "cannot read the picture %s\n", argv[1]);
        return 1;
    }
    const int32_t w = ov::kWorldMapWidth;
    const int32_t h = ov::kWorldMapHeight;
    const double sx = double(source.Width) / w;
    const double sy = double(source.Height) / h;
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = AreaSample(source, x, y, sx, sy);
            for (int32_t b = 0; b < 4; ++b)
                pixels[(size_t(y) * w + x) * 4 + b] = uint8_t(p >> (8 * b));
        }

    uLongf packedSize = compressBound(uLong(pixels.size()));
    std::vector<uint8_t> file(ov::kUbpHeaderBytes + packedSize);
    if (compress2(file.data() + ov::kUbpHeaderBytes, &packedSize, pixels.data(), uLong(pixels.size()), 9) !=
        Z_OK) {
        std::fprintf(stderr, "cannot compress the map\n");
        return 1;
    }
    file.resize(ov::kUbpHeaderBytes + packedSize);
    file[0] = 'U';
    file[1] = 'B';
    file[2] = 'M';
    file[3] = 'P';
    PutLittleEndian(file, 4, uint32_t(w), 4);
    PutLittleEndian(file, 8, uint32_t(h), 4);
    PutLittleEndian(file, 12, uint32_t(packedSize), 4);
    PutLittleEndian(file, 16, 0, 8);

    const std::string target = argv[2];
    const std::string temporary = target + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    ov::TImg32 check(false);
    if (!check.LoadScrambledBitmap(temporary) || check.Width != w || check.Height != h ||
        check.GetPixel(w / 2, h / 2) != (AreaSample(source, w / 2, h / 2, sx, sy))) {
        std::fprintf(stderr, "the written map does not read back\n");
        std::filesystem::remove(temporary);
        return 1;
    }
    std::filesystem::rename(temporary, target);
    return 0;
}
