// Files whose header promises far more pixels than the file holds, one for
// every format the open dispatcher reads, each made here from a small
// well-formed file by changing only its sides. The well-formed file loads;
// the lying one is refused like a file cut short, without reserving more than
// a few megabytes: it is opened in a child process under an address-space
// limit, with the image planes' allocation gate shut above a small size and
// FreeImage's reports of failed allocations counted (ChildOpenTestSupport.h).

#include "core/imagefiles/ChildOpenTestSupport.h"
#include "core/imagefiles/PictureTestSupport.h"

#include "base/options/TOVOptions.h"
#include "documents/drawing/TImg32.h"
#include "imagefiles/BinaryReads.h"
#include "imagefiles/FreeImageFileCheck.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/JpegEncoder.h"
#include "vcl/TBitmap.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <jpeglib.h>
#include <string>
#include <utility>
#include <vector>

#ifdef ORVETICA_TEST_LIBTIFF
#include <tiffio.h>
#endif

namespace ov::lyingheaderstest {
namespace {

using namespace picturetest;
using namespace childopentest;

constexpr int32_t kWidth = 4;
constexpr int32_t kHeight = 3;
constexpr uint32_t kLie = 30000;

// --- Bytes ---

void Put16(std::string& bytes, size_t at, uint32_t v)
{
    bytes.replace(at, 2, Le16(v));
}
void Put32(std::string& bytes, size_t at, uint32_t v)
{
    bytes.replace(at, 4, Le32(v));
}
void PutBe32(std::string& bytes, size_t at, uint32_t v)
{
    bytes.replace(at, 4, Be32(v));
}
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Pixel bytes of the test picture: Channels samples of Bytes each per pixel,
// rows of RowBytes (padded with zeros).
std::string Samples(int32_t channels, int32_t bytes, size_t rowBytes = 0)
{
    std::string out;
    for (int32_t y = 0; y < kHeight; ++y) {
        std::string row;
        for (int32_t x = 0; x < kWidth * channels; ++x)
            for (int32_t b = 0; b < bytes; ++b)
                row += static_cast<char>(10 + 7 * x + 29 * y + b);
        row.resize(std::max(row.size(), rowBytes), '\0');
        out += row;
    }
    return out;
}

// A file FreeImage writes from a bitmap of the test size.
std::string FreeImageFile(FREE_IMAGE_FORMAT format, FREE_IMAGE_TYPE type, int32_t bits, int flags = 0)
{
    FIBITMAP* dib = type == FIT_BITMAP ? FreeImage_Allocate(kWidth, kHeight, bits)
                                       : FreeImage_AllocateT(type, kWidth, kHeight, bits);
    EXPECT_NE(dib, nullptr);
    if (dib == nullptr) return {};
    const TTempFolder folder;
    const std::string path = folder / "picture";
    const bool saved = FreeImage_Save(format, dib, path.c_str(), flags) != 0;
    FreeImage_Unload(dib);
    EXPECT_TRUE(saved) << format;
    return ReadBytes(path);
}

// --- The formats: a well-formed file and the same with lying sides ---

std::string Bmp()
{
    const std::string pixels = Samples(3, 1, 12);
    return "BM" + Le32(static_cast<uint32_t>(54 + pixels.size())) + Le32(0) + Le32(54) + Le32(40) +
           Le32(kWidth) + Le32(kHeight) + Le16(1) + Le16(24) + Le32(0) +
           Le32(static_cast<uint32_t>(pixels.size())) + Le32(2835) + Le32(2835) + Le32(0) + Le32(0) + pixels;
}
std::string BmpSides(std::string b, uint32_t side)
{
    Put32(b, 18, side);
    Put32(b, 22, side);
    return b;
}
std::string BmpLie(std::string b)
{
    return BmpSides(std::move(b), kLie);
}
// An 8-bit BMP with its grey palette: rows as they stand, or run-length coded
// (RLE8: one run a row, an end of line between rows, an end of picture).
std::string Bmp8(bool runLength)
{
    std::string pixels;
    for (int32_t y = 0; y < kHeight; ++y) {
        if (!runLength) {
            pixels += std::string(kWidth, static_cast<char>(40 * y));
            continue;
        }
        pixels += std::string{kWidth, static_cast<char>(40 * y)};
        pixels += std::string(y + 1 < kHeight ? "\0\0" : "\0\1", 2);
    }
    std::string palette;
    for (uint32_t i = 0; i < 256; ++i)
        palette += Le32(i * 0x010101u);
    const uint32_t offset = 54 + 1024;
    return "BM" + Le32(static_cast<uint32_t>(offset + pixels.size())) + Le32(0) + Le32(offset) + Le32(40) +
           Le32(kWidth) + Le32(kHeight) + Le16(1) + Le16(8) + Le32(runLength ? 1 : 0) +
           Le32(static_cast<uint32_t>(pixels.size())) + Le32(2835) + Le32(2835) + Le32(256) + Le32(0) +
           palette + pixels;
}

// A text chunk after the header that claims 872 MB of a file of a few
// hundred bytes.
std::string PngLongText(const std::string& png)
{
    std::string text = pngtest::ChunkBytes("tEXt", "Comment" + std::string(1, '\0') + std::string(300, 'x'));
    PutBe32(text, 0, 0x340000FB);
    return png.substr(0, 8 + 25) + text + png.substr(8 + 25);
}

std::string Tga()
{
    return std::string("\0\0\2\0\0\0\0\0\0\0\0\0", 12) + Le16(kWidth) + Le16(kHeight) + "\x18" +
           std::string(1, '\0') + Samples(3, 1);
}
std::string TgaLie(std::string b)
{
    Put16(b, 12, kLie);
    Put16(b, 14, kLie);
    return b;
}

std::string PnmSides(const std::string& file, uint32_t side)
{
    return Replaced(file, "\n4 3\n", "\n" + std::to_string(side) + " " + std::to_string(side) + "\n");
}
std::string Pgm16()
{
    return "P5\n4 3\n65535\n" + Samples(1, 2);
}
std::string Ppm()
{
    return "P6\n4 3\n255\n" + Samples(3, 1);
}
std::string Pbm()
{
    return "P4\n4 3\n" + std::string("\x50\xA0\xF0", 3);
}
std::string PgmText()
{
    return "P2\n4 3\n255\n1 2 3 4\n5 6 7 8\n9 10 11 12\n";
}
std::string PnmLie(std::string b)
{
    return PnmSides(b, kLie);
}

std::string Gif()
{
    return FreeImageFile(FIF_GIF, FIT_BITMAP, 8);
}
// The screen's sides and those of every picture in the file.
std::string GifLie(std::string b)
{
    Put16(b, 6, kLie);
    Put16(b, 8, kLie);
    size_t at = 13 + ((b[10] & 0x80) != 0 ? 3u << ((b[10] & 7) + 1) : 0u);
    while (at + 10 < b.size()) {
        if (b[at] == '!') {
            at += 2;
            while (at < b.size() && b[at] != 0)
                at += 1 + static_cast<uint8_t>(b[at]);
            ++at;
        } else if (b[at] == ',') {
            Put16(b, at + 5, kLie);
            Put16(b, at + 7, kLie);
            break;
        } else {
            break;
        }
    }
    return b;
}

// An uncompressed little-endian TIFF with one strip: 16-bit grey or 8-bit
// RGB, read by the program's own TIFF reader.
std::string Tiff(int32_t bits, int32_t samples)
{
    const std::string pixels = Samples(samples, bits / 8);
    const uint32_t entries = 9;
    const uint32_t bitsAt = 8 + 2 + 12 * entries + 4;
    const uint32_t pixelsAt = bitsAt + 8;
    std::string b = "II*" + std::string(1, '\0') + Le32(8) + Le16(entries);
    const auto entry = [&](uint32_t tag, uint32_t type, uint32_t count, uint32_t value) {
        b += Le16(tag) + Le16(type) + Le32(count) +
             (type == 3 && count == 1 ? Le16(value) + Le16(0) : Le32(value));
    };
    entry(256, 4, 1, kWidth);
    entry(257, 4, 1, kHeight);
    entry(258, 3, static_cast<uint32_t>(samples), samples == 1 ? static_cast<uint32_t>(bits) : bitsAt);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, samples == 1 ? 1 : 2);
    entry(273, 4, 1, pixelsAt);
    entry(277, 3, 1, static_cast<uint32_t>(samples));
    entry(278, 4, 1, kHeight);
    entry(279, 4, 1, static_cast<uint32_t>(pixels.size()));
    b += Le32(0) + Le16(8) + Le16(8) + Le16(8) + Le16(0) + pixels;
    return b;
}
std::string TiffGrey16()
{
    return Tiff(16, 1);
}
std::string TiffRgb8()
{
    return Tiff(8, 3);
}
std::string TiffLzw()
{
    return FreeImageFile(FIF_TIFF, FIT_UINT16, 16, TIFF_LZW);
}
std::string TiffDeflate()
{
    return FreeImageFile(FIF_TIFF, FIT_BITMAP, 24, TIFF_DEFLATE);
}
// A 1-bit picture coded by Group 4 fax runs.
std::string TiffFax4()
{
    return FreeImageFile(FIF_TIFF, FIT_BITMAP, 1, TIFF_CCITTFAX4);
}
// Tags 256 and 257 of the first directory of a little-endian TIFF.
std::string TiffSides(std::string b, uint32_t side)
{
    const uint32_t ifd = GetLittleEndian32(reinterpret_cast<const uint8_t*>(b.data() + 4));
    const uint32_t n = GetLittleEndian16(reinterpret_cast<const uint8_t*>(b.data() + ifd));
    for (uint32_t i = 0; i < n; ++i) {
        const size_t at = ifd + 2 + 12 * i;
        const uint32_t tag = GetLittleEndian16(reinterpret_cast<const uint8_t*>(b.data() + at));
        const uint32_t type = GetLittleEndian16(reinterpret_cast<const uint8_t*>(b.data() + at + 2));
        if (tag == 256 || tag == 257) {
            if (type == 3)
                Put16(b, at + 8, side);
            else
                Put32(b, at + 8, side);
        }
    }
    return b;
}
std::string TiffLie(std::string b)
{
    return TiffSides(std::move(b), kLie);
}
// The strip placed after the end of the file, the sides kept.
std::string TiffStripOutside(std::string b)
{
    const size_t at = b.find(Le16(273) + Le16(4) + Le32(1));
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) Put32(b, at + 8, 100000);
    return b;
}

std::string PngPlain()
{
    std::string raw;
    const std::string samples = Samples(3, 2);
    for (int32_t y = 0; y < kHeight; ++y)
        raw += '\0' + samples.substr(static_cast<size_t>(y) * kWidth * 6, kWidth * 6);
    return pngtest::kSignature + pngtest::ChunkBytes("IHDR", pngtest::IhdrData(kWidth, kHeight, 16, 2)) +
           pngtest::ChunkBytes("IDAT", pngtest::Deflated(raw)) + pngtest::ChunkBytes("IEND", "");
}
// Read by FreeImage: the program's own reader takes no interlaced file.
std::string PngInterlaced()
{
    return FreeImageFile(FIF_PNG, FIT_BITMAP, 24, PNG_INTERLACED);
}
// The IHDR chunk made anew with the lying sides (and its CRC).
std::string PngLie(std::string b)
{
    const std::string ihdr = b.substr(16, 13);
    std::string lying = ihdr;
    PutBe32(lying, 0, kLie);
    PutBe32(lying, 4, kLie);
    return b.substr(0, 8) + pngtest::ChunkBytes("IHDR", lying) + b.substr(8 + 25);
}

// An 8-bit PCX picture, run-length coded, with its grey palette at the end.
std::string Pcx()
{
    std::string b(128, '\0');
    b[0] = 10;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    Put16(b, 8, kWidth - 1);
    Put16(b, 10, kHeight - 1);
    b[65] = 1;
    Put16(b, 66, kWidth);
    Put16(b, 68, 1);
    b += Samples(1, 1) + "\x0c";
    for (int i = 0; i < 256; ++i)
        b += std::string(3, static_cast<char>(i));
    return b;
}
std::string PcxLie(std::string b)
{
    Put16(b, 8, kLie - 1);
    Put16(b, 10, kLie - 1);
    Put16(b, 66, kLie);
    return b;
}

std::string Psd()
{
    return FreeImageFile(FIF_PSD, FIT_BITMAP, 24);
}
std::string PsdLie(std::string b)
{
    PutBe32(b, 14, kLie);
    PutBe32(b, 18, kLie);
    return b;
}

std::string Hdr()
{
    return FreeImageFile(FIF_HDR, FIT_RGBF, 96);
}
std::string HdrLie(std::string b)
{
    return Replaced(b, "-Y 3 +X 4", "-Y 30000 +X 30000");
}

std::string Exr()
{
    return FreeImageFile(FIF_EXR, FIT_RGBF, 96);
}
std::string ExrLie(std::string b)
{
    for (const std::string name : {"dataWindow", "displayWindow"}) {
        const size_t at = b.find(name + std::string(1, '\0') + "box2i");
        EXPECT_NE(at, std::string::npos) << name;
        if (at == std::string::npos) continue;
        const size_t box = at + name.size() + 7 + 4;
        Put32(b, box + 8, kLie - 1);
        Put32(b, box + 12, kLie - 1);
    }
    return b;
}

std::string TextImage()
{
    std::string b = "4\r\n3\r\nMONO\r\n";
    for (int32_t i = 0; i < kWidth * kHeight; ++i)
        b += std::to_string(i) + "\r\n";
    return b;
}
std::string TextLie(std::string b)
{
    return Replaced(b, "4\r\n3\r\n", "30000\r\n30000\r\n");
}

std::string Sbig(bool compressed)
{
    std::string header = std::string(compressed ? "ST-7 Compressed Image\r\n" : "ST-7 Image\r\n") +
                         "File_version = 3\r\nWidth = 4\r\nHeight = 3\r\nEnd\r\n";
    header.resize(2048, '\0');
    if (!compressed) return header + Samples(1, 2);
    std::string rows;
    for (int32_t y = 0; y < kHeight; ++y)
        rows += Le16(5) + Le16(static_cast<uint32_t>(100 + y)) + "\x01\x01\x01";
    return header + rows;
}
std::string SbigPlain()
{
    return Sbig(false);
}
std::string SbigCompressed()
{
    return Sbig(true);
}
std::string SbigLie(std::string b)
{
    return Replaced(Replaced(b, "Width = 4", "Width = 30000"), "Height = 3", "Height = 30000");
}

std::string Pic()
{
    std::string b(290, '\0');
    Put16(b, 68, kWidth);
    Put16(b, 70, kHeight);
    return b + Samples(1, 2);
}
std::string PicLie(std::string b)
{
    Put16(b, 68, kLie);
    Put16(b, 70, kLie);
    return b;
}

// IMG layout B: the header read field after field, the pixels after it.
std::string Img()
{
    return Le16(1) + std::string(8, '\0') + Le16(kWidth) + Le16(kHeight) + std::string(14, '\0') + Le16(0) +
           std::string(62, '\0') + std::string(1, '\0') + std::string(29, '\0') + Samples(1, 2);
}
std::string ImgLie(std::string b)
{
    Put16(b, 10, 9999);
    Put16(b, 12, 9999);
    return b;
}

std::string Riff(const std::string& id, const std::string& data)
{
    return id + Le32(static_cast<uint32_t>(data.size())) + data +
           (data.size() % 2 != 0 ? std::string(1, '\0') : "");
}
// One 24-bit frame in the stream's 'movi' list.
std::string Avi()
{
    std::string avih(56, '\0');
    Put32(avih, 32, kWidth);
    Put32(avih, 36, kHeight);
    const std::string strh = "vidsDIB " + std::string(48, '\0');
    const std::string strf =
        Le32(40) + Le32(kWidth) + Le32(kHeight) + Le16(1) + Le16(24) + std::string(24, '\0');
    const std::string hdrl = Riff("LIST", "hdrl" + Riff("avih", avih) +
                                              Riff("LIST", "strl" + Riff("strh", strh) + Riff("strf", strf)));
    return Riff("RIFF", "AVI " + hdrl + Riff("LIST", "movi" + Riff("00db", Samples(3, 1))));
}
std::string AviLie(std::string b)
{
    // The main header's sides and the frame format's.
    const size_t avih = b.find("avih") + 8;
    Put32(b, avih + 32, kLie);
    Put32(b, avih + 36, kLie);
    const size_t strf = b.find("strf") + 8;
    Put32(b, strf + 4, kLie);
    Put32(b, strf + 8, kLie);
    return b;
}

std::string Ser()
{
    return "LUCAM-RECORDER" + Le32(0) + Le32(0) + Le32(0) + Le32(kWidth) + Le32(kHeight) + Le32(16) +
           Le32(1) + std::string(120, ' ') + std::string(16, '\0') + Samples(1, 2);
}
std::string SerLie(std::string b)
{
    Put32(b, 26, kLie);
    Put32(b, 30, kLie);
    return b;
}

std::string Jpeg()
{
    vcl::TBitmap bitmap(kWidth, kHeight, vcl::TPixelFormat::pf24bit);
    std::string bytes;
    EXPECT_TRUE(JpegEncodeBitmap(bitmap, 90, bytes));
    return bytes;
}
std::string JpegLie(std::string b)
{
    const size_t sof = b.find("\xff\xc0");
    EXPECT_NE(sof, std::string::npos);
    if (sof != std::string::npos) b.replace(sof + 5, 4, Be16(kLie) + Be16(kLie));
    return b;
}

std::string FitsCard(const std::string& text)
{
    std::string card = text;
    card.resize(80, ' ');
    return card;
}
std::string Fits()
{
    std::string header =
        FitsCard("SIMPLE  =                    T") + FitsCard("BITPIX  =                   16") +
        FitsCard("NAXIS   =                    2") + FitsCard("NAXIS1  =                    4") +
        FitsCard("NAXIS2  =                    3") + FitsCard("END");
    header.resize(2880, ' ');
    std::string data = Samples(1, 2);
    data.resize(2880, '\0');
    return header + data;
}
std::string FitsLie(std::string b)
{
    return Replaced(Replaced(b, "NAXIS1  =                    4", "NAXIS1  =                30000"),
                    "NAXIS2  =                    3", "NAXIS2  =                30000");
}

// The user raw format: the options promise the sides, the file holds 4 x 3
// 16-bit samples.
std::string UserRaw()
{
    return Samples(1, 2);
}

// --- The formats FreeImage reads only whole, and the codings of no ratio ---

// Sides near 2^31 (BMP) and of 4e9 (PNM), whose byte counts overflow a
// signed 64-bit product of the sides and the channels.
std::string BmpHuge(std::string b)
{
    return BmpSides(std::move(b), 0x7FFFFFFF);
}
std::string PnmHuge(std::string b)
{
    return PnmSides(b, 4000000000u);
}

// 1-bit rows after a type field, a fixed header byte and the sides as
// multi-byte numbers (4 and 3: one byte each).
std::string Wbmp()
{
    return FreeImageFile(FIF_WBMP, FIT_BITMAP, 1);
}
std::string WbmpLie(std::string b)
{
    // 30,000 as a multi-byte number: 1, 105, 48 by sevens.
    const std::string side = "\x81\xE9\x30";
    return b.substr(0, 2) + side + side + b.substr(4);
}

std::string Xbm()
{
    return "#define picture_width 4\n#define picture_height 3\n"
           "static char picture_bits[] = {\n   0x01, 0x0a, 0x0f };\n";
}
std::string XbmLie(std::string b)
{
    return Replaced(Replaced(b, "width 4", "width 30000"), "height 3", "height 30000");
}

// An uncompressed 24-bit DDS surface.
std::string Dds()
{
    std::string b = "DDS " + Le32(124) + Le32(0x100F) + Le32(kHeight) + Le32(kWidth) + Le32(kWidth * 3) +
                    Le32(0) + Le32(0) + std::string(44, '\0');
    b += Le32(32) + Le32(0x40) + Le32(0) + Le32(24) + Le32(0xFF0000) + Le32(0xFF00) + Le32(0xFF) + Le32(0);
    b += Le32(0x1000) + Le32(0) + Le32(0) + Le32(0) + Le32(0);
    return b + Samples(3, 1);
}
std::string DdsLie(std::string b)
{
    Put32(b, 12, kLie);
    Put32(b, 16, kLie);
    return b;
}

// An SGI picture of three channels, verbatim or as one literal run a row
// after the tables of the rows' offsets and lengths.
std::string Sgi(bool runs)
{
    std::string b = Be16(474) + std::string(1, runs ? '\1' : '\0') + std::string(1, '\1') + Be16(3) +
                    Be16(kWidth) + Be16(kHeight) + Be16(3) + Be32(0) + Be32(255);
    b.resize(512, '\0');
    const std::string samples = Samples(3, 1);
    if (!runs) return b + samples;
    const uint32_t rows = 3 * kHeight;
    const uint32_t rowBytes = 2 + kWidth;
    std::string starts, lengths, data;
    for (uint32_t r = 0; r < rows; ++r) {
        starts += Be32(512 + 8 * rows + r * rowBytes);
        lengths += Be32(rowBytes);
        data += static_cast<char>(0x80 | kWidth) + samples.substr(r * kWidth, kWidth) + std::string(1, '\0');
    }
    return b + starts + lengths + data;
}
std::string SgiPlain()
{
    return Sgi(false);
}
std::string SgiRuns()
{
    return Sgi(true);
}
std::string SgiLie(std::string b)
{
    b.replace(6, 4, Be16(kLie) + Be16(kLie));
    return b;
}

// IFF pictures: an 8-plane ILBM, raw or packed (one literal run a row), and
// a chunky PBM.
std::string Iff(const std::string& kind, bool packed)
{
    std::string bmhd = Be16(kWidth) + Be16(kHeight) + std::string(4, '\0') + std::string(1, '\x08') +
                       std::string(1, '\0') + std::string(1, packed ? '\1' : '\0') + std::string(9, '\0');
    std::string body;
    const size_t rowBytes = kind == "PBM " ? kWidth : 2 * 8;
    for (int32_t y = 0; y < kHeight; ++y) {
        std::string row;
        for (size_t i = 0; i < rowBytes; ++i)
            row += static_cast<char>(17 * y + 3 * i);
        body += packed ? std::string(1, static_cast<char>(rowBytes - 1)) + row : row;
    }
    const auto chunk = [](const std::string& id, const std::string& data) {
        return id + Be32(static_cast<uint32_t>(data.size())) + data + (data.size() % 2 != 0 ? "\0" : "");
    };
    const std::string form = kind + chunk("BMHD", bmhd) + chunk("BODY", body);
    return "FORM" + Be32(static_cast<uint32_t>(form.size())) + form;
}
std::string Ilbm()
{
    return Iff("ILBM", false);
}
std::string IlbmPacked()
{
    return Iff("ILBM", true);
}
std::string Pbm8()
{
    return Iff("PBM ", false);
}
std::string IffLie(std::string b)
{
    b.replace(20, 4, Be16(kLie) + Be16(kLie));
    return b;
}
// The file cut where its BODY holds half the bytes it declares.
std::string IffBodyCut(const std::string& b)
{
    const size_t body = b.find("BODY");
    EXPECT_NE(body, std::string::npos);
    if (body == std::string::npos) return b;
    return b.substr(0, body + 8 + GetBigEndian32(reinterpret_cast<const uint8_t*>(b.data() + body + 4)) / 2);
}

// A Commodore 64 picture: its load address and 10,001 bytes.
std::string Koala()
{
    std::string b = std::string("\x00\x60", 2);
    for (int32_t i = 0; i < 10001; ++i)
        b += static_cast<char>(i * 7);
    return b;
}
std::string KoalaCut(const std::string& b)
{
    return b.substr(0, 5000);
}

// OpenJPEG's 64 x 48 picture (FreeImage writes none this small), and its
// code stream alone.
std::string Jp2()
{
    return ReadBytes(DataFile("pictures/pattern64x48.jp2"));
}
std::string J2k()
{
    const std::string jp2 = Jp2();
    const size_t box = jp2.find("jp2c");
    EXPECT_NE(box, std::string::npos);
    return box == std::string::npos ? std::string() : jp2.substr(box + 4);
}
// The SIZ segment's extent, and the JP2 image header's sides.
std::string Jpeg2000Lie(std::string b)
{
    const size_t siz = b.find("\xFF\x4F\xFF\x51");
    EXPECT_NE(siz, std::string::npos);
    if (siz != std::string::npos) b.replace(siz + 8, 8, Be32(kLie) + Be32(kLie));
    const size_t ihdr = b.find("ihdr");
    if (ihdr != std::string::npos) b.replace(ihdr + 4, 8, Be32(kLie) + Be32(kLie));
    return b;
}

std::string WebpLossless()
{
    return FreeImageFile(FIF_WEBP, FIT_BITMAP, 24, WEBP_LOSSLESS);
}
// The largest sides a lossless WebP can give (16,384), and its canvas's.
std::string WebpLie(std::string b)
{
    const size_t vp8l = b.find("VP8L");
    EXPECT_NE(vp8l, std::string::npos);
    if (vp8l == std::string::npos) return b;
    const uint32_t bits = GetLittleEndian32(reinterpret_cast<const uint8_t*>(b.data() + vp8l + 9));
    Put32(b, vp8l + 9, (bits & ~0x0FFFFFFFu) | 16383u | 16383u << 14);
    const size_t vp8x = b.find("VP8X");
    if (vp8x != std::string::npos) b.replace(vp8x + 12, 6, "\xFF\x3F\x00\xFF\x3F\x00");
    return b;
}

// A JPEG coded arithmetically (libjpeg's arith_code).
std::string ArithmeticJpeg(int32_t width, int32_t height, uint8_t grey)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    info.arith_code = TRUE;
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3, grey);
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}
std::string ArithmeticJpegSmall()
{
    return ArithmeticJpeg(kWidth, kHeight, 90);
}
std::string ArithmeticJpegLie(std::string b)
{
    const size_t sof = b.find("\xff\xc9");
    EXPECT_NE(sof, std::string::npos);
    if (sof != std::string::npos) b.replace(sof + 5, 4, Be16(kLie) + Be16(kLie));
    return b;
}

// An MNG file whose one picture is the PNG's.
std::string Mng(const std::string& png)
{
    const std::string mhdr = Be32(kWidth) + Be32(kHeight) + Be32(1) + Be32(0) + Be32(0) + Be32(0) + Be32(1);
    return std::string("\x8aMNG\r\n\x1a\n", 8) + pngtest::ChunkBytes("MHDR", mhdr) + png.substr(8) +
           pngtest::ChunkBytes("MEND", "");
}
std::string MngPlain()
{
    return Mng(PngPlain());
}
std::string MngLie(const std::string&)
{
    return Mng(PngLie(PngPlain()));
}

// A TIFF of 8-bit grey, pixel (x, y) (3x + 7y) mod 251, in strips of
// RowsPerStrip rows stored last strip first; with Shared every strip's
// offset is that of the first one stored.
uint8_t StripPixel(int32_t x, int32_t y)
{
    return static_cast<uint8_t>((3 * x + 7 * y) % 251);
}
std::string TiffStrips(int32_t width, int32_t height, int32_t rowsPerStrip, bool shared = false)
{
    const int32_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    const uint32_t entries = 8;
    const uint32_t arraysAt = 8 + 2 + 12 * entries + 4;
    const uint32_t dataAt = arraysAt + 8 * static_cast<uint32_t>(strips);
    std::vector<uint32_t> at(static_cast<size_t>(strips));
    std::vector<uint32_t> bytes(static_cast<size_t>(strips));
    std::string stored;
    for (int32_t s = strips - 1; s >= 0; --s) {
        at[static_cast<size_t>(s)] = dataAt + static_cast<uint32_t>(stored.size());
        for (int32_t y = s * rowsPerStrip; y < std::min(height, (s + 1) * rowsPerStrip); ++y)
            for (int32_t x = 0; x < width; ++x)
                stored += static_cast<char>(StripPixel(x, y));
        bytes[static_cast<size_t>(s)] =
            dataAt + static_cast<uint32_t>(stored.size()) - at[static_cast<size_t>(s)];
    }
    std::string offsets, counts;
    for (int32_t s = 0; s < strips; ++s) {
        offsets += Le32(shared ? dataAt : at[static_cast<size_t>(s)]);
        counts += Le32(bytes[static_cast<size_t>(s)]);
    }
    std::string b = "II*" + std::string(1, '\0') + Le32(8) + Le16(entries);
    const auto entry = [&](uint32_t tag, uint32_t type, uint32_t count, uint32_t value) {
        b += Le16(tag) + Le16(type) + Le32(count) + (type == 3 ? Le16(value) + Le16(0) : Le32(value));
    };
    const auto count = static_cast<uint32_t>(strips);
    entry(256, 4, 1, static_cast<uint32_t>(width));
    entry(257, 4, 1, static_cast<uint32_t>(height));
    entry(258, 3, 1, 8);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 1);
    entry(273, 4, count,
          count == 1 ? GetLittleEndian32(reinterpret_cast<const uint8_t*>(offsets.data())) : arraysAt);
    entry(278, 4, 1, static_cast<uint32_t>(rowsPerStrip));
    entry(279, 4, count, count == 1 ? bytes[0] : arraysAt + 4 * count);
    return b + Le32(0) + offsets + counts + stored;
}

struct TFormat
{
    const char* Name;
    std::function<std::string()> Honest;
    std::function<std::string(std::string)> Lie;
};

const std::vector<TFormat>& Formats()
{
    static const std::vector<TFormat> formats = {
        {"picture.bmp", Bmp, BmpLie},
        {"picture.tga", Tga, TgaLie},
        {"deep.pgm", Pgm16, PnmLie},
        {"colour.ppm", Ppm, PnmLie},
        {"bits.pbm", Pbm, PnmLie},
        {"text.pgm", PgmText, PnmLie},
        {"picture.gif", Gif, GifLie},
        {"grey16.tif", TiffGrey16, TiffLie},
        {"rgb8.tif", TiffRgb8, TiffLie},
        {"strip-outside.tif", TiffGrey16, TiffStripOutside},
        {"lzw.tif", TiffLzw, TiffLie},
        {"deflate.tif", TiffDeflate, TiffLie},
        {"fax.tif", TiffFax4, TiffLie},
        {"plain.png", PngPlain, PngLie},
        {"interlaced.png", PngInterlaced, PngLie},
        {"picture.pcx", Pcx, PcxLie},
        {"picture.psd", Psd, PsdLie},
        {"sky.hdr", Hdr, HdrLie},
        {"sky.exr", Exr, ExrLie},
        {"image.txt", TextImage, TextLie},
        {"kernel.cnv", TextImage, TextLie},
        {"plain.st7", SbigPlain, SbigLie},
        {"packed.st7", SbigCompressed, SbigLie},
        {"frame.pic", Pic, PicLie},
        {"frame.img", Img, ImgLie},
        {"video.avi", Avi, AviLie},
        {"video.ser", Ser, SerLie},
        {"picture.jpg", Jpeg, JpegLie},
        {"frame.fits", Fits, FitsLie},
        {"huge-sides.ppm", Ppm, PnmHuge},
        {"huge-sides.pgm", Pgm16, PnmHuge},
        {"reversed-strips.tif", [] { return TiffStrips(kWidth, kHeight, 1); }, TiffLie},
    };
    return formats;
}

int32_t& AllocationFailures()
{
    static int32_t count = 0;
    return count;
}

void CountAllocationFailure(FREE_IMAGE_FORMAT, const char* message)
{
    const std::string text = message;
    if (text.find("alloc") != std::string::npos) ++AllocationFailures();
}

int32_t FreeImageAllocationFailures()
{
    return AllocationFailures();
}

class LyingHeaders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobalOptions();
        FreeImage_SetOutputMessage(CountAllocationFailure);
    }
    void TearDown() override
    {
        FreeImage_SetOutputMessage(nullptr);
        ResetGlobalOptions();
    }

    // The well-formed file loads at its size; the lying one is refused in the
    // child within a few megabytes.
    void Check(const std::string& name, const std::string& honest, const std::string& lying)
    {
        const TOpened opened = Open(folder_.Write(name, honest));
        EXPECT_EQ(opened.Status & (kStatusLoaded | kStatusNotLoaded), kStatusLoaded) << name;
        EXPECT_TRUE(opened.Image->HasSize(kWidth, kHeight)) << name;

        const TChildReport report =
            OpenInChild(folder_.Write("lying-" + name, lying), FreeImageAllocationFailures);
        EXPECT_EQ(report.Status, kStatusNotLoaded) << name;
        EXPECT_GE(report.PeakGrowthKb, 0) << name;
        EXPECT_LT(report.PeakGrowthKb, 64 * 1024) << name;
        EXPECT_EQ(report.Counted, 0) << name;
    }

    TTempFolder folder_;
};

TEST_F(LyingHeaders, EveryFormatRefusesSidesItsFileCannotHold)
{
    for (const TFormat& format : Formats()) {
        SCOPED_TRACE(format.Name);
        const std::string honest = format.Honest();
        ASSERT_FALSE(honest.empty());
        const std::string lying = format.Lie(honest);
        ASSERT_NE(lying, honest);
        Check(format.Name, honest, lying);
    }
}

TEST_F(LyingHeaders, UserRawRefusesSidesItsFileCannotHold)
{
    TRawOptions& raw = GlobalOptions.Raw;
    raw.Enabled = true;
    raw.FileExt = "*.raw";
    raw.BitsKind = 1;
    raw.UnsignedValues = true;
    raw.EndianPC = true;
    raw.DimX = kWidth;
    raw.DimY = kHeight;
    const TOpened opened = Open(folder_.Write("frame.raw", UserRaw()));
    EXPECT_EQ(opened.Status, kStatusLoaded);
    EXPECT_TRUE(opened.Image->HasSize(kWidth, kHeight));
    raw.DimX = kLie;
    raw.DimY = kLie;
    const TChildReport report = OpenInChild(folder_ / "frame.raw");
    EXPECT_EQ(report.Status, kStatusNotLoaded);
    EXPECT_LT(report.PeakGrowthKb, 64 * 1024);
}

// The drawing surface takes logos of any format FreeImage reads through the
// same check as the image loaders: a well-formed picture loads, one whose
// header promises what its file cannot hold is refused before FreeImage
// reserves it.
TEST_F(LyingHeaders, LogoPicturesRefuseWhatTheirFileCannotHold)
{
    struct TLogo
    {
        const char* Name;
        std::string Honest;
        std::string Lying;
        int32_t Width = kWidth;
        int32_t Height = kHeight;
    };
    const std::string tiffGrey8 = Tiff(8, 1);
    const std::string reversedStrips = TiffStrips(kWidth, kHeight, 1);
    const std::string sharedStrips = TiffStrips(100, 100, 10, true);
    std::vector<TLogo> logos = {
        {"picture.bmp", Bmp(), BmpLie(Bmp())},
        {"grey.bmp", Bmp8(false), BmpLie(Bmp8(false))},
        {"runs.bmp", Bmp8(true), BmpLie(Bmp8(true))},
        {"widest.bmp", Bmp(), BmpSides(Bmp(), 65535)},
        {"picture.tga", Tga(), TgaLie(Tga())},
        {"colour.ppm", Ppm(), PnmLie(Ppm())},
        {"bits.pbm", Pbm(), PnmLie(Pbm())},
        {"deep.pgm", {}, PnmLie(Pgm16())},
        {"picture.gif", Gif(), GifLie(Gif())},
        {"grey8.tif", tiffGrey8, TiffLie(tiffGrey8)},
        {"rgb8.tif", TiffRgb8(), TiffLie(TiffRgb8())},
        {"widest.tif", tiffGrey8, TiffSides(tiffGrey8, 65535)},
        // 100 x 100 pixels from the 12 bytes of a 4 x 3 strip.
        {"short-strip.tif", {}, TiffSides(tiffGrey8, 100)},
        {"strip-outside.tif", {}, TiffStripOutside(TiffGrey16())},
        {"deflate.tif", TiffDeflate(), TiffLie(TiffDeflate())},
        {"plain.png", PngPlain(), PngLie(PngPlain())},
        {"long-text.png", {}, PngLongText(PngPlain())},
        {"interlaced.png", PngInterlaced(), PngLie(PngInterlaced())},
        {"picture.pcx", Pcx(), PcxLie(Pcx())},
        {"picture.psd", Psd(), PsdLie(Psd())},
        {"sky.hdr", {}, HdrLie(Hdr())},
        {"sky.exr", {}, ExrLie(Exr())},
        {"picture.jpg", Jpeg(), JpegLie(Jpeg())},
        // Sides whose byte counts overflow a product of the sides.
        {"huge-sides.bmp", {}, BmpHuge(Bmp())},
        {"huge-sides.ppm", {}, PnmHuge(Ppm())},
        {"huge-sides.pgm", {}, PnmHuge(Pgm16())},
        // Strips in any order, each within the file; ten strips that all
        // name the one strip the file holds hold no more than it.
        {"reversed-strips.tif", reversedStrips, TiffLie(reversedStrips)},
        {"shared-strips.tif", {}, sharedStrips.substr(0, sharedStrips.size() - 9000)},
        // The formats FreeImage reads only whole.
        {"picture.wbmp", Wbmp(), WbmpLie(Wbmp())},
        {"picture.xbm", Xbm(), XbmLie(Xbm())},
        {"picture.dds", Dds(), DdsLie(Dds())},
        {"plain.sgi", SgiPlain(), SgiLie(SgiPlain())},
        {"runs.sgi", SgiRuns(), SgiLie(SgiRuns())},
        {"planes.iff", Ilbm(), IffLie(Ilbm())},
        {"packed.iff", IlbmPacked(), IffLie(IlbmPacked())},
        {"chunky.lbm", Pbm8(), IffLie(Pbm8())},
        {"picture.koa", Koala(), KoalaCut(Koala()), 320, 200},
        {"picture.mng", MngPlain(), MngLie(MngPlain())},
    };
    // Codings of no ratio, held to the memory the process can take: the child
    // may take 1 GB more (not under AddressSanitizer, where the lie would be
    // read as far as the machine's memory allows).
    const std::vector<TLogo> unbounded = {
        {"picture.j2k", J2k(), Jpeg2000Lie(J2k()), 64, 48},
        {"picture.jp2", Jp2(), Jpeg2000Lie(Jp2()), 64, 48},
        {"lossless.webp", WebpLossless(), WebpLie(WebpLossless())},
        {"arithmetic.jpg", ArithmeticJpegSmall(), ArithmeticJpegLie(ArithmeticJpegSmall())},
    };
    for (TLogo logo : unbounded) {
#ifdef ORVETICA_CHILD_OPEN_ASAN
        logo.Lying.clear();
#endif
        logos.push_back(logo);
    }
    for (const TLogo& logo : logos) {
        SCOPED_TRACE(logo.Name);
        if (!logo.Honest.empty()) {
            TImg32 surface(false);
            EXPECT_TRUE(surface.LoadFromFile(folder_.Write(logo.Name, logo.Honest)));
            EXPECT_EQ(surface.Width, logo.Width);
            EXPECT_EQ(surface.Height, logo.Height);
        }
        if (logo.Lying.empty()) continue;
        const std::string lying = folder_.Write(std::string("lying-") + logo.Name, logo.Lying);
        const TChildReport report = LoadInChild(
            [&lying] {
                TImg32 surface(false);
                return surface.LoadFromFile(lying) ? 1 : 0;
            },
            FreeImageAllocationFailures);
        EXPECT_EQ(report.Status, 0);
        EXPECT_GE(report.PeakGrowthKb, 0);
        EXPECT_LT(report.PeakGrowthKb, 64 * 1024);
        EXPECT_EQ(report.Counted, 0);
    }

    // Without the check the image-file layer installs, no picture is read.
    SetPictureFileCheck(nullptr);
    TImg32 surface(false);
    EXPECT_FALSE(surface.LoadFromFile(folder_ / "plain.png"));
    SetPictureFileCheck(CheckFreeImageFile);
    EXPECT_TRUE(surface.LoadFromFile(folder_ / "plain.png"));
}

// --- Valid files the check once refused: they open as their peers decode ---

// The surface's pixels as a picture of red, green and blue, top row first.
TPixels SurfacePixels(const TImg32& surface)
{
    TPixels p{surface.Width, surface.Height, 3, {}};
    for (int32_t row = 0; row < surface.Height; ++row)
        for (int32_t x = 0; x < surface.Width; ++x) {
            const uint32_t c = surface.GetPixel(x, surface.Height - 1 - row);
            p.Values.insert(p.Values.end(),
                            {static_cast<uint16_t>(c >> 16 & 255), static_cast<uint16_t>(c >> 8 & 255),
                             static_cast<uint16_t>(c & 255)});
        }
    return p;
}

// Every pixel of the surface is opaque RGB.
bool SurfaceIsFlat(const TImg32& surface, uint32_t rgb)
{
    for (int32_t y = 0; y < surface.Height; ++y)
        for (int32_t x = 0; x < surface.Width; ++x)
            if (surface.GetPixel(x, y) != rgb) return false;
    return true;
}

// Every pixel of the plane is Value.
bool PlaneIsFlat(const TBWImage& plane, float value)
{
    for (int32_t y = 0; y < plane.Height; ++y)
        for (int32_t x = 0; x < plane.Width; ++x)
            if (plane.GetPixel(x, y) != value) return false;
    return true;
}

// Files that ImageMagick wrote from one 64 x 48 colour picture (SGI with
// runs, DDS uncompressed, JP2 through OpenJPEG, lossless) and a 16 x 8 XBM:
// each opens on a drawing surface as ImageMagick decodes it; named as
// another format, the open dispatcher reads it by its content.
TEST_F(LyingHeaders, PublishedPicturesOpenAsTheirPeerDecodesThem)
{
    const TPixels colour = ReadPnm(DataFile("pictures/pattern64x48.ppm"));
    ASSERT_EQ(colour.Width, 64);
    for (const char* name : {"pattern64x48.sgi", "pattern64x48.dds", "pattern64x48.jp2"}) {
        SCOPED_TRACE(name);
        const std::string path = DataFile(std::string("pictures/") + name);
        TImg32 surface(false);
        ASSERT_TRUE(surface.LoadFromFile(path));
        EXPECT_EQ(SurfacePixels(surface), colour);
        const TOpened opened = Open(folder_.Write("renamed.gif", ReadBytes(path)));
        ASSERT_EQ(opened.Status, kPicture);
        EXPECT_EQ(ImagePixels(*opened.Image), colour);
    }
    const TPixels bits = ReadPnm(DataFile("pictures/pattern16x8.pbm"));
    TImg32 surface(false);
    ASSERT_TRUE(surface.LoadFromFile(DataFile("pictures/pattern16x8.xbm")));
    TPixels expected{bits.Width, bits.Height, 3, {}};
    for (const uint16_t bit : bits.Values)
        expected.Values.insert(expected.Values.end(), 3, bit != 0 ? 0 : 255);
    EXPECT_EQ(SurfacePixels(surface), expected);
}

#ifdef ORVETICA_TEST_LIBPNG
// A flat PNG of Width x Height written by libpng at its best compression,
// every sample of 2 bits the value 2, grey and alpha of 8 bits 100 and 255,
// of 16 bits 100 x 256 and 65535; colour type 3 takes its colours from a
// palette of four, of which the third is (10, 200, 30).
std::string FlatPng(const std::string& path, uint32_t width, uint32_t height, int depth, int colorType,
                    bool interlaced)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return path;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, width, height, depth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const png_color palette[4] = {{0, 0, 0}, {1, 2, 3}, {10, 200, 30}, {255, 255, 255}};
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, 4);
    png_write_info(png, info);
    const uint32_t channels = colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    std::vector<png_byte> row((width * channels * static_cast<uint32_t>(depth) + 7) / 8);
    for (size_t i = 0; i < row.size(); ++i) {
        if (depth == 2)
            row[i] = 0xAA;
        else if (depth == 8)
            row[i] = i % 2 == 0 ? 100 : 255;
        else
            row[i] = i % 4 == 0 ? 100 : i % 4 == 1 ? 0 : 255;
    }
    std::vector<png_bytep> rows(height, row.data());
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return path;
}

// libpng's decoding of a flat PNG (palette to RGB, grey widened to 8 bits,
// 16-bit samples cut to their high byte) as red, green and blue when every
// pixel is the same; -1 when they differ or libpng refuses the file.
int64_t LibpngFlatRgb(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return -1;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> pixels;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return -1;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_set_palette_to_rgb(png);
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const uint32_t height = png_get_image_height(png, info);
    pixels.resize(rowBytes * height);
    for (uint32_t y = 0; y < height; ++y)
        rows.push_back(pixels.data() + rowBytes * y);
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    for (size_t i = 3; i < pixels.size(); ++i)
        if (pixels[i] != pixels[i % 3]) return -1;
    return static_cast<int64_t>(pixels[0]) << 16 | pixels[1] << 8 | pixels[2];
}

// Flat PNGs of 2-bit grey or palette samples, of 8-bit and 16-bit grey and
// alpha, plain or interlaced: FreeImage holds them widened (to 8-bit
// samples, to RGBA) far beyond what deflate's ratio gives their bytes, while
// the rows they store are within it. They open on a drawing surface and
// through the open dispatcher (the interlaced ones through FreeImage) as
// libpng decodes them.
TEST_F(LyingHeaders, FlatPngsOpenAtTheirStoredBitDepth)
{
    const struct
    {
        const char* Name;
        uint32_t Width, Height;
        int Depth;
        int ColorType;
        bool Interlaced;
    } cases[] = {
        {"grey2.png", 2000, 1500, 2, PNG_COLOR_TYPE_GRAY, false},
        {"palette2.png", 2000, 1500, 2, PNG_COLOR_TYPE_PALETTE, false},
        {"interlaced-palette2.png", 2000, 1500, 2, PNG_COLOR_TYPE_PALETTE, true},
        {"grey-alpha8.png", 1000, 750, 8, PNG_COLOR_TYPE_GRAY_ALPHA, false},
        {"interlaced-grey-alpha16.png", 1000, 750, 16, PNG_COLOR_TYPE_GRAY_ALPHA, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path =
            FlatPng(folder_ / c.Name, c.Width, c.Height, c.Depth, c.ColorType, c.Interlaced);
        const int64_t rgb = LibpngFlatRgb(path);
        ASSERT_GE(rgb, 0);

        TImg32 surface(false);
        ASSERT_TRUE(surface.LoadFromFile(path));
        EXPECT_EQ(surface.Width, static_cast<int32_t>(c.Width));
        EXPECT_TRUE(SurfaceIsFlat(surface, static_cast<uint32_t>(rgb)));

        const TOpened opened = Open(path);
        EXPECT_EQ(opened.Status & (kStatusLoaded | kStatusNotLoaded), kStatusLoaded);
        ASSERT_TRUE(opened.Image->HasSize(static_cast<int32_t>(c.Width), static_cast<int32_t>(c.Height)));
        // 16-bit samples keep their low byte (0).
        const float green = static_cast<float>((rgb >> 8 & 255) * (c.Depth == 16 ? 256 : 1));
        EXPECT_TRUE(PlaneIsFlat(*opened.Image->Main, green));
    }
}
#endif

// A flat 1000 x 750 picture as a lossless WebP and as an arithmetic-coded
// JPEG takes a few hundred bytes: neither coding has a largest ratio, so the
// picture is held to the memory it needs, and opens as FreeImage's own
// decoding (WebP) and djpeg's (JPEG) give it; the JPEG too with stray bytes
// before its frame header, which libjpeg skips.
TEST_F(LyingHeaders, FlatPicturesOfCodingsWithoutRatioOpen)
{
    FIBITMAP* flat = FreeImage_Allocate(1000, 750, 24);
    ASSERT_NE(flat, nullptr);
    for (uint32_t y = 0; y < 750; ++y) {
        BYTE* row = FreeImage_GetScanLine(flat, static_cast<int>(y));
        for (uint32_t x = 0; x < 1000; ++x) {
            row[3 * x + FI_RGBA_RED] = 200;
            row[3 * x + FI_RGBA_GREEN] = 60;
            row[3 * x + FI_RGBA_BLUE] = 20;
        }
    }
    const std::string webp = folder_ / "flat.webp";
    const bool saved = FreeImage_Save(FIF_WEBP, flat, webp.c_str(), WEBP_LOSSLESS) != 0;
    FreeImage_Unload(flat);
    ASSERT_TRUE(saved);
    EXPECT_LT(ReadBytes(webp).size(), 1000u);
    const TFreeImagePtr peer(FreeImage_Load(FIF_WEBP, webp.c_str(), 0));
    ASSERT_NE(peer, nullptr);
    const BYTE* corner = FreeImage_GetScanLine(peer.get(), 0);
    const uint32_t rgb = static_cast<uint32_t>(corner[FI_RGBA_RED]) << 16 |
                         static_cast<uint32_t>(corner[FI_RGBA_GREEN]) << 8 | corner[FI_RGBA_BLUE];
    EXPECT_EQ(rgb, 0xC83C14u);
    TImg32 surface(false);
    ASSERT_TRUE(surface.LoadFromFile(webp));
    EXPECT_EQ(surface.Width, 1000);
    EXPECT_TRUE(SurfaceIsFlat(surface, rgb));

    const std::string arithmetic = ArithmeticJpeg(1000, 750, 90);
    EXPECT_LT(arithmetic.size(), 500u);
    const struct
    {
        const char* Name;
        std::string Bytes;
        // djpeg's exit code: 2 after a warning.
        int DjpegExit;
    } jpegs[] = {
        {"flat", arithmetic, 0},
        {"flat-stray", JpegWithBytesBefore(arithmetic, 0xC9, std::string("\x00\x11\x22", 3)), 2},
    };
    for (const auto& j : jpegs) {
        SCOPED_TRACE(j.Name);
        const std::string jpeg = folder_.Write(std::string(j.Name) + ".jpg", j.Bytes);
        TImg32 picture(false);
        ASSERT_TRUE(picture.LoadFromFile(jpeg));
        EXPECT_EQ(picture.Width, 1000);
#ifdef ORVETICA_TEST_DJPEG
        const std::string ppm = folder_ / (std::string(j.Name) + ".ppm");
        const TToolRun run = RunTool(
            std::string(ORVETICA_TEST_DJPEG) + " -ppm -outfile " + Quoted(ppm) + " " + Quoted(jpeg), folder_);
        ASSERT_EQ(run.ExitCode, j.DjpegExit) << run.Output;
        const TPixels decoded = ReadPnm(ppm);
        ASSERT_EQ(decoded.Width, 1000);
        EXPECT_TRUE(SurfaceIsFlat(picture, static_cast<uint32_t>(decoded.Values[0]) << 16 |
                                               static_cast<uint32_t>(decoded.Values[1]) << 8 |
                                               decoded.Values[2]));
#endif
    }
}

// An uncompressed 100 x 100 TIFF whose ten strips lie last first: each is in
// the file, so it opens, through FreeImage (the program's own reader takes
// only strips that follow each other), as libtiff decodes it.
TEST_F(LyingHeaders, TiffStripsOutOfOrderOpen)
{
    const std::string path = folder_.Write("reversed.tif", TiffStrips(100, 100, 10));
    TPixels expected{100, 100, 1, {}};
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x)
            expected.Values.push_back(StripPixel(x, y));
    const std::string pgm = folder_ / "reversed.pgm";
    ASSERT_EQ(RunCommand("tifftopnm " + Quoted(path) + " > " + Quoted(pgm) + " 2>/dev/null"), 0);
    ASSERT_EQ(ReadPnm(pgm), expected);

    const TOpened opened = Open(path);
    ASSERT_EQ(opened.Status & (kStatusLoaded | kStatusNotLoaded), kStatusLoaded);
    EXPECT_EQ(ImagePixels(*opened.Image, 1), expected);
    TImg32 surface(false);
    ASSERT_TRUE(surface.LoadFromFile(path));
    TPixels grey{100, 100, 1, {}};
    const TPixels rgb = SurfacePixels(surface);
    for (size_t i = 0; i < rgb.Values.size(); i += 3)
        grey.Values.push_back(rgb.Values[i]);
    EXPECT_EQ(grey, expected);
}

// An IFF picture whose BODY holds fewer bytes than it declares is a file cut
// short: FreeImage would make up the rows it lacks, and ilbmtoppm stops
// ("premature EOF in BODY chunk"). The whole pictures open (ppmtoilbm's as
// ilbmtoppm decodes it); the cut ones are refused, packed or not.
TEST_F(LyingHeaders, IffBodiesCutShortAreRefused)
{
    std::vector<std::pair<std::string, std::string>> pictures = {
        {"planes.iff", Ilbm()}, {"packed.iff", IlbmPacked()}, {"chunky.lbm", Pbm8()}};
#if defined(ORVETICA_TEST_PPMTOILBM) && defined(ORVETICA_TEST_ILBMTOPPM)
    // Twenty-four colours: planes of a palette, each row packed.
    std::string ppm = "P6\n40 30\n255\n";
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            ppm += {static_cast<char>(x / 10 * 60), static_cast<char>(y / 10 * 90),
                    static_cast<char>(x % 2 == 0 ? 30 : 220)};
    const std::string source = folder_.Write("source.ppm", ppm);
    const std::string peer = folder_ / "peer.iff";
    ASSERT_EQ(RunCommand(std::string(ORVETICA_TEST_PPMTOILBM) + " " + Quoted(source) + " > " + Quoted(peer) +
                         " 2>/dev/null"),
              0);
    pictures.emplace_back("peer.iff", ReadBytes(peer));
#endif
    for (const auto& [name, bytes] : pictures) {
        SCOPED_TRACE(name);
        const std::string whole = folder_.Write(name, bytes);
        const std::string cut = folder_.Write("cut-" + name, IffBodyCut(bytes));
        EXPECT_EQ(CheckFreeImageFile(whole), TPictureVerdict::Readable);
        EXPECT_EQ(CheckFreeImageFile(cut), TPictureVerdict::Unreadable);
        TImg32 surface(false);
        EXPECT_TRUE(surface.LoadFromFile(whole));
        TImg32 cutSurface(false);
        EXPECT_FALSE(cutSurface.LoadFromFile(cut));
        // Read by their content under another format's name.
        EXPECT_EQ(Open(folder_.Write("whole.gif", bytes)).Status & (kStatusLoaded | kStatusNotLoaded),
                  kStatusLoaded);
        EXPECT_EQ(Open(folder_.Write("cut.gif", IffBodyCut(bytes))).Status, kStatusNotLoaded);
#if defined(ORVETICA_TEST_PPMTOILBM) && defined(ORVETICA_TEST_ILBMTOPPM)
        if (name != "peer.iff") continue;
        const std::string decoded = folder_ / "peer.ppm";
        ASSERT_EQ(RunCommand(std::string(ORVETICA_TEST_ILBMTOPPM) + " " + Quoted(whole) + " > " +
                             Quoted(decoded) + " 2>/dev/null"),
                  0);
        EXPECT_EQ(SurfacePixels(surface), ReadPnm(decoded));
        EXPECT_EQ(ReadPnm(decoded), ReadPnm(source));
        const TToolRun refused = RunTool(std::string(ORVETICA_TEST_ILBMTOPPM) + " " + Quoted(cut), folder_);
        EXPECT_NE(refused.ExitCode, 0);
        EXPECT_NE(refused.Output.find("premature EOF in BODY chunk"), std::string::npos) << refused.Output;
#endif
    }
}

#ifdef ORVETICA_TEST_LIBTIFF
// An A4 page at 300 dpi.
constexpr uint32_t kPageWidth = 2480;
constexpr uint32_t kPageHeight = 3508;

// Black on the page: a frame along its edges and bars across it.
bool PageIsBlack(uint32_t x, uint32_t y)
{
    return x < 16 || x >= kPageWidth - 16 || y < 16 || y >= kPageHeight - 16 ||
           (y % 200 < 30 && x % 300 < 200);
}

// The page, or a blank one, in one-bit pixels (0 white) coded by libtiff with
// a fax coding, in one strip or in square tiles of TileSide.
std::string FaxPage(uint16_t compression, uint32_t group3Options, bool blank, uint32_t tileSide = 0)
{
    const TTempFolder folder;
    const std::string path = folder / "page.tif";
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(tif, nullptr);
    if (tif == nullptr) return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kPageWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kPageHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    if (compression == COMPRESSION_CCITTFAX3) TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, group3Options);
    // Rows of Width bits from (X0, Y0) of the page, packed.
    const auto rows = [blank](uint32_t x0, uint32_t y0, uint32_t width, uint32_t count) {
        const size_t rowBytes = (width + 7) / 8;
        std::vector<uint8_t> bits(rowBytes * count, 0);
        for (uint32_t r = 0; r < count; ++r)
            for (uint32_t c = 0; c < width && !blank; ++c)
                if (x0 + c < kPageWidth && y0 + r < kPageHeight && PageIsBlack(x0 + c, y0 + r))
                    bits[r * rowBytes + c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
        return bits;
    };
    if (tileSide == 0) {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kPageHeight);
        for (uint32_t y = 0; y < kPageHeight; ++y)
            TIFFWriteScanline(tif, rows(0, y, kPageWidth, 1).data(), y, 0);
    } else {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, tileSide);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, tileSide);
        for (uint32_t y = 0; y < kPageHeight; y += tileSide)
            for (uint32_t x = 0; x < kPageWidth; x += tileSide)
                TIFFWriteTile(tif, rows(x, y, tileSide, tileSide).data(), x, y, 0, 0);
    }
    TIFFClose(tif);
    return ReadBytes(path);
}

// A one-bit white-is-zero picture, in strips or tiles, as libtiff decodes
// it: 255 white, 0 black, the top row first.
TPixels LibtiffBilevelPixels(const std::string& path)
{
    TPixels p;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (tif == nullptr) return p;
    uint32_t w = 0;
    uint32_t h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    p = {static_cast<int>(w), static_cast<int>(h), 1, std::vector<uint16_t>(size_t{w} * h, 255)};
    // A piece of Width x Count pixels whose top left is (X0, Y0).
    const auto take = [&](const std::vector<uint8_t>& bits, uint32_t x0, uint32_t y0, uint32_t width,
                          uint32_t count) {
        for (uint32_t r = 0; r < count && y0 + r < h; ++r)
            for (uint32_t c = 0; c < width && x0 + c < w; ++c)
                if ((bits[r * ((width + 7) / 8) + c / 8] >> (7 - c % 8) & 1) != 0)
                    p.Values[size_t{y0 + r} * w + x0 + c] = 0;
    };
    if (TIFFIsTiled(tif) != 0) {
        uint32_t tw = 0;
        uint32_t th = 0;
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
        std::vector<uint8_t> tile(static_cast<size_t>(TIFFTileSize(tif)));
        for (uint32_t y = 0; y < h; y += th)
            for (uint32_t x = 0; x < w; x += tw)
                if (TIFFReadTile(tif, tile.data(), x, y, 0, 0) > 0) take(tile, x, y, tw, th);
    } else {
        std::vector<uint8_t> line(static_cast<size_t>(TIFFScanlineSize(tif)));
        for (uint32_t y = 0; y < h && TIFFReadScanline(tif, line.data(), y, 0) == 1; ++y)
            take(line, 0, y, w, 1);
    }
    TIFFClose(tif);
    return p;
}

// The first directory's entry of the tag set to a 16-bit Value.
std::string TiffShortTag(std::string b, uint32_t tag, uint32_t value)
{
    const uint32_t ifd = GetLittleEndian32(reinterpret_cast<const uint8_t*>(b.data() + 4));
    const uint32_t n = GetLittleEndian16(reinterpret_cast<const uint8_t*>(b.data() + ifd));
    for (uint32_t i = 0; i < n; ++i)
        if (GetLittleEndian16(reinterpret_cast<const uint8_t*>(b.data() + ifd + 2 + 12 * i)) == tag)
            Put16(b, ifd + 2 + 12 * i + 8, value);
    return b;
}

// Fax pages: their codings have no largest ratio (Group 4 codes a blank row
// in one bit), so the picture check holds them to a bit a coded row. A blank
// A4 page in Group 4 takes a few hundred bytes; it and a page with a frame
// and bars, in Group 4 (in one strip or in tiles), Group 3 (rows of one or
// two dimensions) and modified Huffman runs, open as libtiff decodes them. A
// blank page claiming more rows than its bytes can code (its own, or its
// tiles'), or samples of a depth fax codings never decode, stays refused
// without reserving its size.
TEST_F(LyingHeaders, FaxPagesOpenAsLibtiffDecodesThem)
{
    const std::string blank = FaxPage(COMPRESSION_CCITTFAX4, 0, true);
    EXPECT_LT(blank.size(), 1260u);
    const std::string tiledBlank = FaxPage(COMPRESSION_CCITTFAX4, 0, true, 512);
    const struct
    {
        const char* Name;
        std::string Bytes;
    } pages[] = {
        {"blank-g4.tif", blank},
        {"g4.tif", FaxPage(COMPRESSION_CCITTFAX4, 0, false)},
        {"g3-2d.tif", FaxPage(COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING, false)},
        {"g3.tif", FaxPage(COMPRESSION_CCITTFAX3, 0, false)},
        {"modified-huffman.tif", FaxPage(COMPRESSION_CCITTRLE, 0, false)},
        {"tiled-blank-g4.tif", tiledBlank},
        {"tiled-g4.tif", FaxPage(COMPRESSION_CCITTFAX4, 0, false, 512)},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.Name);
        const std::string path = folder_.Write(page.Name, page.Bytes);
        EXPECT_EQ(CheckFreeImageFile(path), TPictureVerdict::Readable);
        const TOpened opened = Open(path);
        ASSERT_EQ(opened.Status & (kStatusLoaded | kStatusNotLoaded), kStatusLoaded);
        const TPixels decoded = LibtiffBilevelPixels(path);
        ASSERT_EQ(decoded.Width, static_cast<int>(kPageWidth));
        EXPECT_EQ(ImagePixels(*opened.Image, 1), decoded);
    }

    const struct
    {
        const char* Name;
        std::string Bytes;
    } lying[] = {
        {"tall-fax.tif", TiffShortTag(blank, 257, 30000)},
        {"deep-fax.tif", TiffShortTag(blank, 258, 16)},
        // 59 tiles across instead of 5.
        {"wide-tiled-fax.tif", TiffShortTag(tiledBlank, 256, 30000)},
    };
    for (const auto& page : lying) {
        SCOPED_TRACE(page.Name);
        const std::string path = folder_.Write(page.Name, page.Bytes);
        EXPECT_EQ(CheckFreeImageFile(path), TPictureVerdict::Unreadable);
        const TChildReport report = OpenInChild(path, FreeImageAllocationFailures);
        EXPECT_EQ(report.Status, kStatusNotLoaded);
        EXPECT_GE(report.PeakGrowthKb, 0);
        EXPECT_LT(report.PeakGrowthKb, 64 * 1024);
        EXPECT_EQ(report.Counted, 0);
    }
}
#endif

} // namespace
} // namespace ov::lyingheaderstest
