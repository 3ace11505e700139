#pragma once

// What the PNG, GIF, BMP and video tests share: chunk walks over file bytes,
// libpng as the reference decoder, and the command-line peers (pngcheck,
// ffmpeg, giftext, bmptopnm) when installed.

#include "core/imagefiles/FitsTestSupport.h"
#include "imagefiles/PngChunks.h"
#include "imagefiles/TPNGManager.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#ifdef ORVETICA_TEST_LIBPNG
#include <png.h>
#endif

namespace ov::pngtest {

using fitstest::Quoted;
using fitstest::RunCommand;
using platform::test::ReadBytes;
using platform::test::TTempFolder;

inline std::string TestFile(const std::string& name)
{
    return std::string(ORVETICA_TEST_DATA) + "/png/" + name;
}

struct TChunk
{
    std::string Type;
    std::string Data;
};

// The chunks of a PNG file's bytes, in order (the signature is skipped).
inline std::vector<TChunk> ChunksOf(const std::string& bytes)
{
    std::vector<TChunk> chunks;
    for (size_t pos = 8; pos + 12 <= bytes.size();) {
        const size_t length = GetBigEndian32(reinterpret_cast<const uint8_t*>(bytes.data() + pos));
        chunks.push_back({bytes.substr(pos + 4, 4), bytes.substr(pos + 8, length)});
        pos += 12 + length;
    }
    return chunks;
}

inline uint32_t BigEndianAt(const std::string& data, size_t offset)
{
    return GetBigEndian32(reinterpret_cast<const uint8_t*>(data.data() + offset));
}

// One chunk's bytes with a correct CRC, for files made by hand.
inline std::string ChunkBytes(const std::string& type, const std::string& data)
{
    std::string bytes(4, '\0');
    PutBigEndian32(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(data.size()));
    bytes += type + data;
    const std::string typed = type + data;
    const auto crc =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size()));
    std::string tail(4, '\0');
    PutBigEndian32(reinterpret_cast<uint8_t*>(tail.data()), crc);
    return bytes + tail;
}

inline const std::string kSignature("\x89PNG\r\n\x1a\n", 8);

inline std::string IhdrData(uint32_t width, uint32_t height, int depth, int colorType, int interlace = 0)
{
    std::string data(13, '\0');
    PutBigEndian32(reinterpret_cast<uint8_t*>(data.data()), width);
    PutBigEndian32(reinterpret_cast<uint8_t*>(data.data() + 4), height);
    data[8] = static_cast<char>(depth);
    data[9] = static_cast<char>(colorType);
    data[12] = static_cast<char>(interlace);
    return data;
}

// A zlib stream of the bytes (zlib's own compressor).
inline std::string Deflated(const std::string& raw)
{
    std::string out(compressBound(raw.size()), '\0');
    uLongf length = out.size();
    compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(raw.data()),
              raw.size(), 6);
    out.resize(length);
    return out;
}

// The samples of every pixel, row after row from the top, as libpng gives
// them: palettes as RGB (transparency left out), grey below 8 bits widened to
// 8, 16-bit samples kept.
struct TSamples
{
    int Width = 0;
    int Height = 0;
    int Channels = 0;
    std::vector<uint16_t> Values;
    bool operator==(const TSamples&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const TSamples& s)
{
    return os << s.Width << "x" << s.Height << "x" << s.Channels << " (" << s.Values.size() << " samples)";
}

// The same from the codec's pixel access.
inline TSamples ManagerSamples(const TPNGManager& png)
{
    TSamples s{png.Width, png.Height, (png.IsColor || png.IsPalette ? 3 : 1) + (png.HasAlpha ? 1 : 0), {}};
    for (int y = 0; y < png.Height; ++y)
        for (int x = 0; x < png.Width; ++x) {
            const TPNGManager::TColor c = png.GetPixelColor(x, y);
            if (s.Channels >= 3) {
                s.Values.insert(s.Values.end(), {static_cast<uint16_t>(c.Red), static_cast<uint16_t>(c.Green),
                                                 static_cast<uint16_t>(c.Blue)});
            } else {
                s.Values.push_back(static_cast<uint16_t>(c.Green));
            }
            if (png.HasAlpha) s.Values.push_back(static_cast<uint16_t>(c.Alpha));
        }
    return s;
}

#ifdef ORVETICA_TEST_LIBPNG
// Decodes the open file into S; false when libpng refuses it.
inline bool LibpngDecode(std::FILE* file, TSamples& s)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> pixels;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    s.Width = static_cast<int>(png_get_image_width(png, info));
    s.Height = static_cast<int>(png_get_image_height(png, info));
    s.Channels = png_get_channels(png, info);
    const int depth = png_get_bit_depth(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    pixels.resize(rowBytes * static_cast<size_t>(s.Height));
    for (int y = 0; y < s.Height; ++y)
        rows.push_back(pixels.data() + rowBytes * static_cast<size_t>(y));
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    const size_t perRow = static_cast<size_t>(s.Width) * static_cast<size_t>(s.Channels);
    for (const png_bytep p : rows)
        for (size_t i = 0; i < perRow; ++i)
            s.Values.push_back(depth == 16 ? static_cast<uint16_t>(p[2 * i] << 8 | p[2 * i + 1]) : p[i]);
    return true;
}

inline TSamples LibpngSamples(const std::string& fileName)
{
    TSamples s;
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (file == nullptr) return s;
    if (!LibpngDecode(file, s)) s = TSamples{};
    std::fclose(file);
    return s;
}
#endif

// The output of a command with its errors, and whether it ended with 0.
struct TToolRun
{
    int ExitCode = -1;
    std::string Output;
};

inline TToolRun RunTool(const std::string& command, const TTempFolder& folder)
{
    const std::string out = folder / "tool-output.txt";
    TToolRun run;
    run.ExitCode = RunCommand(command + " > " + Quoted(out) + " 2>&1");
    run.Output = ReadBytes(out);
    std::remove(out.c_str());
    return run;
}

#ifdef ORVETICA_TEST_PNGCHECK
// pngcheck -v finds nothing wrong (CRCs, chunk order, sizes, filters).
inline void ExpectPngcheckOk(const std::string& file, const TTempFolder& folder)
{
    const TToolRun run = RunTool(std::string(ORVETICA_TEST_PNGCHECK) + " -v " + Quoted(file), folder);
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find("No errors detected"), std::string::npos) << run.Output;
}
#endif

#ifdef ORVETICA_TEST_FFMPEG
// Every frame ffmpeg decodes from the file as raw pixels of PixelFormat
// ("rgb24", "gray"), forcing the input format when Format is not empty.
inline std::string FfmpegFrames(const std::string& file, const std::string& format,
                                const std::string& pixelFormat, const TTempFolder& folder,
                                std::string* log = nullptr)
{
    const std::string raw = folder / "frames.raw";
    const std::string input = (format.empty() ? "" : "-f " + format + " ") + "-i " + Quoted(file);
    const TToolRun run =
        RunTool(std::string(ORVETICA_TEST_FFMPEG) + " -nostdin -v error -y " + input +
                    " -fps_mode passthrough -f rawvideo -pix_fmt " + pixelFormat + " " + Quoted(raw),
                folder);
    if (log != nullptr) *log = run.Output;
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    std::string bytes = ReadBytes(raw);
    std::remove(raw.c_str());
    return bytes;
}
#endif

} // namespace ov::pngtest
