#pragma once

// What the tests of the picture, TIFF, legacy, text and video loaders share:
// the published files, PNM files (what netpbm, djpeg and ffmpeg write) read
// back by the test, the samples of an image in the peers' order, and opening
// a file through the dispatcher.

#include "base/image/TAImage.h"
#include "core/imagefiles/PngTestSupport.h"
#include "imagefiles/LoadStatus.h"
#include "imagefiles/OpenImageFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace ov::picturetest {

using pngtest::Quoted;
using pngtest::ReadBytes;
using pngtest::RunCommand;
using pngtest::RunTool;
using pngtest::TTempFolder;
using pngtest::TToolRun;

// The status of an 8-bit picture that loaded.
inline constexpr int32_t kPicture = kStatusPictureValues | kStatus8Bit | kStatusLoaded;

inline std::string DataFile(const std::string& relative)
{
    return std::string(ORVETICA_TEST_DATA) + "/" + relative;
}

// Samples of a picture, the top row first, channel after channel of a pixel
// (16-bit samples kept), as libpng's decoding gives them.
using TPixels = pngtest::TSamples;

// A PNM file (P1 to P6; maxval up to 65535) as the test reads it.
inline TPixels ReadPnm(const std::string& path)
{
    const std::string bytes = ReadBytes(path);
    TPixels p;
    if (bytes.size() < 2 || bytes[0] != 'P') return p;
    const int kind = bytes[1] - '0';
    size_t at = 2;
    auto number = [&]() {
        while (at < bytes.size() &&
               (std::isspace(static_cast<unsigned char>(bytes[at])) || bytes[at] == '#')) {
            if (bytes[at] == '#')
                while (at < bytes.size() && bytes[at] != '\n')
                    ++at;
            else
                ++at;
        }
        int v = 0;
        while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])))
            v = v * 10 + (bytes[at++] - '0');
        return v;
    };
    p.Width = number();
    p.Height = number();
    const int maxval = kind == 1 || kind == 4 ? 1 : number();
    p.Channels = kind == 3 || kind == 6 ? 3 : 1;
    const size_t n = static_cast<size_t>(p.Width) * static_cast<size_t>(p.Height) * p.Channels;
    if (kind <= 3) {
        for (size_t i = 0; i < n; ++i)
            p.Values.push_back(static_cast<uint16_t>(number()));
        return p;
    }
    ++at;
    if (kind == 4) {
        const size_t rowBytes = (static_cast<size_t>(p.Width) + 7) / 8;
        for (int y = 0; y < p.Height; ++y)
            for (int x = 0; x < p.Width; ++x)
                p.Values.push_back(static_cast<uint16_t>(
                    (static_cast<unsigned char>(bytes[at + y * rowBytes + x / 8]) >> (7 - x % 8)) & 1));
        return p;
    }
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    for (size_t i = 0; i < n; ++i)
        p.Values.push_back(maxval > 255 ? static_cast<uint16_t>(b[2 * i] << 8 | b[2 * i + 1]) : b[i]);
    return p;
}

// Raw samples (what ffmpeg writes with -f rawvideo) as pixels.
inline TPixels RawPixels(const std::string& bytes, int width, int height, int channels, int bytesPerSample)
{
    TPixels p{width, height, channels, {}};
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels);
    for (size_t i = 0; i < n && (i + 1) * bytesPerSample <= bytes.size(); ++i)
        p.Values.push_back(bytesPerSample == 2 ? static_cast<uint16_t>(b[2 * i] | b[2 * i + 1] << 8) : b[i]);
    return p;
}

// The image's pixels, the top row first: red, green, blue for colour (or
// with Channels 3 the one plane three times), the main value for mono; values
// rounded.
inline TPixels ImagePixels(const TAImage& image, int channels = 0)
{
    if (channels == 0) channels = image.IsColor() ? 3 : 1;
    TPixels p{image.Width(), image.Height(), channels, {}};
    for (int r = 0; r < image.Height(); ++r) {
        const int y = image.Height() - 1 - r;
        for (int x = 0; x < image.Width(); ++x) {
            if (channels == 1) {
                p.Values.push_back(static_cast<uint16_t>(std::lrint(image.Main->GetPixel(x, y))));
                continue;
            }
            for (const TBWImage* plane : {&image.RedPlane(), image.Main.get(), &image.BluePlane()})
                p.Values.push_back(static_cast<uint16_t>(std::lrint(plane->GetPixel(x, y))));
        }
    }
    return p;
}

// The same picture with every grey sample repeated for red, green and blue.
inline TPixels AsRgb(const TPixels& grey)
{
    TPixels p{grey.Width, grey.Height, 3, {}};
    for (const uint16_t v : grey.Values)
        p.Values.insert(p.Values.end(), {v, v, v});
    return p;
}

// The JPEG picture with Bytes put before its first segment of the marker
// (one of the segments before its scan).
inline std::string JpegWithBytesBefore(const std::string& jpeg, uint8_t marker, const std::string& bytes)
{
    const auto byte = [&jpeg](size_t at) { return static_cast<uint8_t>(jpeg[at]); };
    for (size_t at = 2; at + 4 <= jpeg.size() && byte(at) == 0xFF && byte(at + 1) != 0xDA;
         at += 2 + (byte(at + 2) << 8 | byte(at + 3)))
        if (byte(at + 1) == marker) return jpeg.substr(0, at) + bytes + jpeg.substr(at);
    ADD_FAILURE() << "no segment " << static_cast<int>(marker);
    return jpeg;
}

// A file opened through the dispatcher into a fresh image.
struct TOpened
{
    std::unique_ptr<TAImage> Image = std::make_unique<TAImage>();
    int32_t Status = 0;
};

inline TOpened Open(const std::string& path, int32_t frameIndex = 0, vcl::TBitmap* thumbnail = nullptr)
{
    TOpened opened;
    opened.Status = OpenImageFile(path, frameIndex, thumbnail, *opened.Image);
    return opened;
}

// The header's cards, one text each.
inline const std::vector<std::string>& Cards(const TAImage& image)
{
    return image.Header.Lines();
}

// The position of the first card starting with Start; -1 when none does.
inline int FindCard(const TAImage& image, const std::string& start)
{
    for (int32_t i = 0; i < image.Header.Count(); ++i)
        if (image.Header[i].starts_with(start)) return i;
    return -1;
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Little-endian bytes of a value.
inline std::string Le16(uint32_t v)
{
    return {static_cast<char>(v), static_cast<char>(v >> 8)};
}
inline std::string Le32(uint32_t v)
{
    return Le16(v) + Le16(v >> 16);
}
inline std::string Be16(uint32_t v)
{
    return {static_cast<char>(v >> 8), static_cast<char>(v)};
}
inline std::string Be32(uint32_t v)
{
    return Be16(v >> 16) + Be16(v);
}

} // namespace ov::picturetest
