#include "imagefiles/FreeImageFileCheck.h"

#include "base/image/TAImage.h"
#include "imagefiles/BinaryReads.h"
#include "imagefiles/FilePromise.h"
#include "imagefiles/PngChunks.h"
#include "imagefiles/TiffExif.h"
#include "platform/FileServices.h"

#include <FreeImage.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace ov {

namespace {

// The largest number of bytes each format's coding gives for one byte it
// stores (decoded as FreeImage holds the pixels).
// - Deflate (PNG, and the ZIP coding of EXR, whose half floats FreeImage
//   widens to floats: twice as much): at most 258 bytes for two bits. Coders
//   of other kinds (JPEG, and JPEG or PNG inside a BMP) expand no more.
// - LZW (GIF, TIFF): a code of at least 12 bits (9 in TIFF) stands for at
//   most 4,096 bytes.
// - Runs: PackBits (PSD, TIFF) 128 bytes for two, PCX 63 for two, BMP 255
//   pixels for two; Radiance HDR 127 pixels of four coded bytes each for
//   eight bytes, as 12-byte float pixels.
constexpr int64_t kDeflateRatio = 1032;
constexpr int64_t kGifRatio = 4096 * 8 / 12 + 1;
constexpr int64_t kTiffLzwRatio = 4096 * 8 / 9 + 1;
constexpr int64_t kPackBitsRatio = 64;
constexpr int64_t kPcxRatio = 32;
constexpr int64_t kBmpRunLengthRatio = 128;
constexpr int64_t kHdrRatio = 127 * 12 / 8 + 1;

// What a header promises: the sides of the picture, and whether the file can
// hold its pixels.
struct TPromise
{
    bool Holds = false;
    int64_t Width = 0;
    int64_t Height = 0;
};

TPictureVerdict VerdictOf(const TPromise& promise)
{
    if (!promise.Holds) return TPictureVerdict::Unreadable;
    if (promise.Width > TAImage::kMaxSide || promise.Height > TAImage::kMaxSide)
        return TPictureVerdict::TooLarge;
    return TPictureVerdict::Readable;
}

int64_t TiffRatio(int32_t compression)
{
    switch (compression) {
    case 32773:
        return kPackBitsRatio;
    case 8:
    case 32946:
        return kDeflateRatio;
    default:
        // LZW, and what the directory does not tell (99: two or four samples).
        return kTiffLzwRatio;
    }
}

// The PNM header read as the format has it: magic, width, height and (but
// for bitmaps) the largest value, separated by blanks and comments; Offset
// is the first byte of the samples. False when the text is no PNM header.
struct TPnmHeader
{
    int32_t Kind = 0;
    int64_t Width = 0;
    int64_t Height = 0;
    int64_t MaxValue = 1;
    int64_t Offset = 0;
};

bool ReadPnmHeader(std::FILE* file, TPnmHeader& h)
{
    uint8_t text[256];
    const size_t n = std::fread(text, 1, sizeof text, file);
    if (n < 3 || text[0] != 'P' || text[1] < '1' || text[1] > '6') return false;
    h.Kind = text[1] - '0';
    size_t at = 2;
    const auto number = [&](int64_t& value) {
        while (at < n && (std::isspace(text[at]) != 0 || text[at] == '#')) {
            if (text[at] == '#')
                while (at < n && text[at] != '\n' && text[at] != '\r')
                    ++at;
            else
                ++at;
        }
        if (at >= n || std::isdigit(text[at]) == 0) return false;
        value = 0;
        while (at < n && std::isdigit(text[at]) != 0 && value < (int64_t{1} << 32))
            value = value * 10 + (text[at++] - '0');
        return true;
    };
    if (!number(h.Width) || !number(h.Height)) return false;
    if (h.Kind != 1 && h.Kind != 4 && !number(h.MaxValue)) return false;
    // One blank ends the header of the binary kinds.
    h.Offset = static_cast<int64_t>(at) + 1;
    return true;
}

// The samples a PNM header describes fit in the file: the exact rows of the
// binary kinds, at least a digit (and but for bitmaps a blank) a sample of
// the text kinds.
bool PnmFileHolds(const TPnmHeader& h, int64_t fileSize)
{
    const int64_t channels = h.Kind == 3 || h.Kind == 6 ? 3 : 1;
    const int64_t samples = h.Width * h.Height * channels;
    switch (h.Kind) {
    case 1:
        return FileHolds(fileSize, h.Offset - 1, samples);
    case 2:
    case 3:
        return FileHolds(fileSize, h.Offset - 1, 2 * samples - 1);
    case 4:
        return FileHolds(fileSize, h.Offset, (h.Width + 7) / 8 * h.Height);
    default:
        return FileHolds(fileSize, h.Offset, samples * (h.MaxValue > 255 ? 2 : 1));
    }
}

// The larger of a GIF's screen and its first picture (FreeImage reserves the
// screen and draws the picture into it), whose bytes follow the picture's
// header; nothing held when the file ends first.
TPromise GifPromise(std::FILE* file, int64_t fileSize)
{
    uint8_t b[13];
    if (!ReadExactAt(file, 0, b, sizeof b)) return {};
    const int64_t screenWidth = GetLittleEndian16(b + 6);
    const int64_t screenHeight = GetLittleEndian16(b + 8);
    int64_t at = 13 + ((b[10] & 0x80) != 0 ? 3 << ((b[10] & 7) + 1) : 0);
    for (int32_t blocks = 0; blocks < 1000; ++blocks) {
        if (!ReadExactAt(file, at, b, 2)) return {};
        if (b[0] == '!') {
            // An extension: its label, then sub-blocks up to an empty one.
            at += 2;
            for (uint8_t length = 1; length != 0; at += 1 + length)
                if (!ReadExactAt(file, at, &length, 1)) return {};
        } else if (b[0] == ',') {
            if (!ReadExactAt(file, at, b, 10)) return {};
            const int64_t width = std::max<int64_t>(screenWidth, GetLittleEndian16(b + 5));
            const int64_t height = std::max<int64_t>(screenHeight, GetLittleEndian16(b + 7));
            const int64_t pixels = std::max(screenWidth * screenHeight,
                                            int64_t{GetLittleEndian16(b + 5)} * GetLittleEndian16(b + 7));
            const int64_t table = (b[9] & 0x80) != 0 ? 3 << ((b[9] & 7) + 1) : 0;
            return {CodingCanHold(fileSize - (at + 10 + table), pixels, kGifRatio), width, height};
        } else {
            return {};
        }
    }
    return {};
}

// The pixel data the header of a BMP file describes fit in the file: the
// exact rows of an uncompressed picture, the bytes of the runs of a
// run-length coded one.
TPromise BmpPromise(std::FILE* file, int64_t fileSize)
{
    uint8_t head[34];
    if (!ReadExactAt(file, 0, head, sizeof head)) return {};
    const int64_t dataOffset = GetLittleEndian32(head + 10);
    const bool core = GetLittleEndian32(head + 14) == 12;
    const int64_t width = core ? GetLittleEndian16(head + 18)
                               : std::abs(int64_t{static_cast<int32_t>(GetLittleEndian32(head + 18))});
    const int64_t height = core ? GetLittleEndian16(head + 20)
                                : std::abs(int64_t{static_cast<int32_t>(GetLittleEndian32(head + 22))});
    const int64_t bits = GetLittleEndian16(head + (core ? 24 : 28));
    const uint32_t compression = core ? 0 : GetLittleEndian32(head + 30);
    const int64_t rowBytes = (width * bits + 31) / 32 * 4;
    switch (compression) {
    case 0: // uncompressed
    case 3: // bit fields
    case 6: // bit fields with alpha
        return {FileHolds(fileSize, dataOffset, rowBytes * height), width, height};
    case 1: // RLE8
    case 2: // RLE4
        return {CodingCanHold(fileSize - dataOffset, rowBytes * height, kBmpRunLengthRatio), width, height};
    default:
        return {CodingCanHold(fileSize - dataOffset, rowBytes * height, kDeflateRatio), width, height};
    }
}

// Every chunk of a PNG file, from the signature to IEND, lies within the
// file: libpng reserves the length a chunk claims before it reads the chunk,
// even when only its header is asked for.
bool PngChunksFitFile(std::FILE* file, int64_t fileSize)
{
    constexpr int64_t kSignatureBytes = 8;
    // Length and type before the data, CRC after it.
    constexpr int64_t kChunkHead = 8;
    constexpr int64_t kChunkOverhead = 12;
    for (int64_t at = kSignatureBytes; at + kChunkHead <= fileSize;) {
        uint8_t head[kChunkHead];
        if (!ReadExactAt(file, at, head, sizeof head)) return false;
        const int64_t length = GetBigEndian32(head);
        if (length > fileSize - at - kChunkOverhead) return false;
        if (std::memcmp(head + 4, "IEND", 4) == 0) break;
        at += kChunkOverhead + length;
    }
    return true;
}

// The sides of FreeImage's header-only load, and its pixels held against the
// file by the format's coding; nothing held when FreeImage cannot read the
// header alone.
TPromise HeaderPromise(FREE_IMAGE_FORMAT format, const std::string& fileName, int64_t fileSize)
{
    if (!FreeImage_FIFSupportsNoPixels(format)) return {};
    const TFreeImagePtr header(FreeImage_Load(format, fileName.c_str(), FIF_LOAD_NOPIXELS));
    if (header == nullptr) return {};
    const int64_t width = FreeImage_GetWidth(header.get());
    const int64_t height = FreeImage_GetHeight(header.get());
    const int64_t decoded = width * height * FreeImage_GetBPP(header.get()) / 8;
    const auto promise = [&](bool holds) { return TPromise{holds, width, height}; };
    switch (format) {
    case FIF_TIFF: {
        // The data begin at the first strip; uncompressed ones hold all of it.
        const TTiffInfo info = TiffReadExif(fileName);
        if (info.Compression == 1) return promise(FileHolds(fileSize, info.DataOffset, decoded));
        return promise(CodingCanHold(fileSize - info.DataOffset, decoded, TiffRatio(info.Compression)));
    }
    case FIF_PSD:
        return promise(CodingCanHold(fileSize, decoded, kPackBitsRatio));
    case FIF_PCX:
        return promise(CodingCanHold(fileSize, decoded, kPcxRatio));
    case FIF_HDR:
        return promise(CodingCanHold(fileSize, decoded, kHdrRatio));
    case FIF_EXR:
        return promise(CodingCanHold(fileSize, decoded, 2 * kDeflateRatio));
    default:
        return promise(CodingCanHold(fileSize, decoded, kDeflateRatio));
    }
}

} // namespace

TPictureVerdict CheckFreeImageFile(const std::string& fileName)
{
    // Pipes and devices are no pictures, and reading them may never end.
    const platform::TFilePtr file = platform::OpenRegularFileStream(fileName);
    if (file == nullptr) return TPictureVerdict::Unreadable;
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(fileName.c_str(), 0);
    if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(fileName.c_str());
    if (format == FIF_UNKNOWN) return TPictureVerdict::Unreadable;
    const int64_t fileSize = FileSizeOf(file.get());
    switch (format) {
    case FIF_PBM:
    case FIF_PBMRAW:
    case FIF_PGM:
    case FIF_PGMRAW:
    case FIF_PPM:
    case FIF_PPMRAW: {
        // A header longer than this reader looks is left to FreeImage's.
        TPnmHeader h;
        if (ReadPnmHeader(file.get(), h)) return VerdictOf({PnmFileHolds(h, fileSize), h.Width, h.Height});
        break;
    }
    case FIF_GIF:
        return VerdictOf(GifPromise(file.get(), fileSize));
    case FIF_BMP:
        return VerdictOf(BmpPromise(file.get(), fileSize));
    case FIF_PNG:
        // Checked before the header-only load, which reads the chunks.
        if (!PngChunksFitFile(file.get(), fileSize)) return TPictureVerdict::Unreadable;
        break;
    default:
        break;
    }
    return VerdictOf(HeaderPromise(format, fileName, fileSize));
}

} // namespace ov
