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

#include <functional>
#include <string>
#include <vector>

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

struct TFormat
{
    const char* Name;
    std::function<std::string()> Honest;
    std::function<std::string(std::string)> Lie;
};

const std::vector<TFormat>& Formats()
{
    static const std::vector<TFormat> formats = {
        {"picture.bmp", Bmp, BmpLie},      {"picture.tga", Tga, TgaLie},
        {"deep.pgm", Pgm16, PnmLie},       {"colour.ppm", Ppm, PnmLie},
        {"bits.pbm", Pbm, PnmLie},         {"text.pgm", PgmText, PnmLie},
        {"picture.gif", Gif, GifLie},      {"grey16.tif", TiffGrey16, TiffLie},
        {"rgb8.tif", TiffRgb8, TiffLie},   {"strip-outside.tif", TiffGrey16, TiffStripOutside},
        {"lzw.tif", TiffLzw, TiffLie},     {"deflate.tif", TiffDeflate, TiffLie},
        {"plain.png", PngPlain, PngLie},   {"interlaced.png", PngInterlaced, PngLie},
        {"picture.pcx", Pcx, PcxLie},      {"picture.psd", Psd, PsdLie},
        {"sky.hdr", Hdr, HdrLie},          {"sky.exr", Exr, ExrLie},
        {"image.txt", TextImage, TextLie}, {"kernel.cnv", TextImage, TextLie},
        {"plain.st7", SbigPlain, SbigLie}, {"packed.st7", SbigCompressed, SbigLie},
        {"frame.pic", Pic, PicLie},        {"frame.img", Img, ImgLie},
        {"video.avi", Avi, AviLie},        {"video.ser", Ser, SerLie},
        {"picture.jpg", Jpeg, JpegLie},    {"frame.fits", Fits, FitsLie},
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
    };
    const std::string tiffGrey8 = Tiff(8, 1);
    const std::vector<TLogo> logos = {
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
    };
    for (const TLogo& logo : logos) {
        SCOPED_TRACE(logo.Name);
        if (!logo.Honest.empty()) {
            TImg32 surface(false);
            EXPECT_TRUE(surface.LoadFromFile(folder_.Write(logo.Name, logo.Honest)));
            EXPECT_EQ(surface.Width, kWidth);
            EXPECT_EQ(surface.Height, kHeight);
        }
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

} // namespace
} // namespace ov::lyingheaderstest
