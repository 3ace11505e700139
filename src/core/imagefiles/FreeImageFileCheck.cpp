#include "imagefiles/FreeImageFileCheck.h"

#include "base/image/TAImage.h"
#include "imagefiles/BinaryReads.h"
#include "imagefiles/FilePromise.h"
#include "imagefiles/JpegMarkers.h"
#include "imagefiles/PngChunks.h"
#include "platform/FileServices.h"
#include "platform/SystemMemory.h"

#include <FreeImage.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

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
// SGI runs: a count byte and a value for up to 127 samples.
constexpr int64_t kSgiRunRatio = 64;

// Byte counts of what a header claims, in a type that cannot overflow:
// the product or sum saturates at the largest count, which no file holds.
// Counts are never negative.
constexpr int64_t kCountless = std::numeric_limits<int64_t>::max();

int64_t Times(int64_t a, int64_t b)
{
    int64_t product = 0;
    if (a < 0 || b < 0 || __builtin_mul_overflow(a, b, &product)) return kCountless;
    return product;
}
int64_t Times(int64_t a, int64_t b, int64_t c)
{
    return Times(Times(a, b), c);
}
int64_t Plus(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if (a < 0 || b < 0 || __builtin_add_overflow(a, b, &sum)) return kCountless;
    return sum;
}
int64_t CeilDiv(int64_t a, int64_t b)
{
    return a / b + (a % b != 0 ? 1 : 0);
}

// What a header promises: the sides of the picture, and whether the file can
// hold its pixels.
struct TPromise
{
    bool Holds = false;
    int64_t Width = 0;
    int64_t Height = 0;
};

// A coding without a largest ratio (the arithmetic coders of JPEG and
// JPEG 2000, WebP's): no file size tells a flat picture from a lying header,
// so what decoding it holds (Bytes) is held against the memory the process
// can still take instead.
TPromise MemoryPromise(int64_t width, int64_t height, int64_t bytes)
{
    const int64_t available = Times(platform::AvailVirtualMB(), 1000000);
    return {width > 0 && height > 0 && bytes <= available, width, height};
}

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
        // LZW, and the codings of no known ratio below it.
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
    const int64_t samples = Times(h.Width, h.Height, channels);
    switch (h.Kind) {
    case 1:
        return FileHolds(fileSize, h.Offset - 1, samples);
    case 2:
    case 3:
        return FileHolds(fileSize, h.Offset - 1, Times(2, samples) - 1);
    case 4:
        return FileHolds(fileSize, h.Offset, Times((h.Width + 7) / 8, h.Height));
    default:
        return FileHolds(fileSize, h.Offset, Times(samples, h.MaxValue > 255 ? 2 : 1));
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
    // Sides up to 2^31 and 16-bit depths: the row fits, the picture may not.
    const int64_t pictureBytes = Times((width * bits + 31) / 32 * 4, height);
    switch (compression) {
    case 0: // uncompressed
    case 3: // bit fields
    case 6: // bit fields with alpha
        return {FileHolds(fileSize, dataOffset, pictureBytes), width, height};
    case 1: // RLE8
    case 2: // RLE4
        return {CodingCanHold(fileSize - dataOffset, pictureBytes, kBmpRunLengthRatio), width, height};
    default:
        return {CodingCanHold(fileSize - dataOffset, pictureBytes, kDeflateRatio), width, height};
    }
}

// Every chunk of a PNG or MNG file, from the signature to IEND (MEND), lies
// within the file: libpng and FreeImage's MNG reader reserve the length a
// chunk claims before they read the chunk, even when only its header is asked
// for.
bool ChunksFitFile(std::FILE* file, int64_t fileSize)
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
        if (std::memcmp(head + 4, "IEND", 4) == 0 || std::memcmp(head + 4, "MEND", 4) == 0) break;
        at += kChunkOverhead + length;
    }
    return true;
}

// The bytes a PNG image stores before deflate, from its IHDR's 13 bytes: a
// filter byte and the packed samples of every row, of each of the seven
// passes when interlaced. FreeImage widens what it holds (2-bit samples to
// 8, grey and alpha to RGBA), but the deflate ratio bounds the stored bytes.
TPromise PngStoredPromise(const uint8_t ihdr[13], int64_t fileSize)
{
    const int64_t width = GetBigEndian32(ihdr);
    const int64_t height = GetBigEndian32(ihdr + 4);
    const int64_t depth = ihdr[8];
    int64_t channels = 0;
    switch (ihdr[9]) {
    case 0:
    case 3:
        channels = 1;
        break;
    case 2:
        channels = 3;
        break;
    case 4:
        channels = 2;
        break;
    case 6:
        channels = 4;
        break;
    default:
        return {};
    }
    const int64_t bits = depth * channels;
    const auto passBytes = [&](int64_t x0, int64_t dx, int64_t y0, int64_t dy) {
        const int64_t w = width > x0 ? CeilDiv(width - x0, dx) : 0;
        const int64_t h = height > y0 ? CeilDiv(height - y0, dy) : 0;
        return w == 0 ? 0 : Times(h, 1 + CeilDiv(Times(w, bits), 8));
    };
    int64_t stored = 0;
    if (ihdr[12] == 0) {
        stored = passBytes(0, 1, 0, 1);
    } else {
        constexpr int64_t kAdam7[7][4] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
                                          {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};
        for (const auto& pass : kAdam7)
            stored = Plus(stored, passBytes(pass[0], pass[1], pass[2], pass[3]));
    }
    return {width > 0 && height > 0 && CodingCanHold(fileSize, stored, kDeflateRatio), width, height};
}

TPromise PngPromise(std::FILE* file, int64_t fileSize)
{
    uint8_t head[8 + 8 + 13];
    if (!ReadExactAt(file, 0, head, sizeof head) || std::memcmp(head + 12, "IHDR", 4) != 0) return {};
    return PngStoredPromise(head + 16, fileSize);
}

// The first picture of an MNG file, which is what FreeImage reads: a PNG
// image (IHDR), held as a PNG, or a JNG one (JHDR), whose Huffman-coded JPEG
// expands no more than deflate.
TPromise MngPromise(std::FILE* file, int64_t fileSize)
{
    for (int64_t at = 8; at + 12 <= fileSize;) {
        uint8_t head[8 + 16];
        if (!ReadExactAt(file, at, head, 8)) return {};
        const int64_t length = GetBigEndian32(head);
        if (std::memcmp(head + 4, "IHDR", 4) == 0 || std::memcmp(head + 4, "JHDR", 4) == 0) {
            if (length < 13 || !ReadExactAt(file, at + 8, head + 8, 13)) return {};
            if (head[4] == 'I') return PngStoredPromise(head + 8, fileSize);
            const int64_t width = GetBigEndian32(head + 8);
            const int64_t height = GetBigEndian32(head + 12);
            return {CodingCanHold(fileSize, Times(width, height, 4), kDeflateRatio), width, height};
        }
        if (std::memcmp(head + 4, "MEND", 4) == 0) return {};
        at = Plus(at, 12 + length);
    }
    return {};
}

// A JPEG file coded arithmetically: its first frame header is one of the
// arithmetic processes (SOF9 to SOF15).
bool JpegIsArithmetic(std::FILE* file)
{
    uint8_t b[2];
    if (!ReadExactAt(file, 0, b, 2) || b[0] != 0xFF || b[1] != 0xD8) return false;
    const auto next = [file] { return static_cast<int32_t>(std::fgetc(file)); };
    for (int32_t marker = NextJpegMarker(next); marker >= 0 && marker != 0xDA;
         marker = NextJpegMarker(next)) {
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return marker >= 0xC9;
        if (JpegMarkerStandsAlone(marker)) continue;
        if (std::fread(b, 1, 2, file) != 2 ||
            fseeko(file, std::max<int64_t>(GetBigEndian16(b) - 2, 0), SEEK_CUR) != 0)
            return false;
    }
    return false;
}

// --- TIFF: the strips or tiles of the first directory ---

struct TTiffLayout
{
    int64_t Width = 0;
    int64_t Height = 0;
    int64_t Bits = 1;
    int64_t Samples = 1;
    int64_t Compression = 1;
    int64_t Planar = 1;
    int64_t RowsPerStrip = 0;
    int64_t TileWidth = 0;
    int64_t TileLength = 0;
    std::vector<int64_t> Offsets;
    std::vector<int64_t> Counts;
};

class TTiffDirectoryReader
{
public:
    TTiffDirectoryReader(std::FILE* file, int64_t fileSize) : file_(file), fileSize_(fileSize) {}

    // The first directory; false when the file is no TIFF or the directory
    // (or an array it points to) lies outside the file.
    bool Read(TTiffLayout& layout)
    {
        uint8_t head[16];
        if (!ReadExactAt(file_, 0, head, 8)) return false;
        if (head[0] == 'M' && head[1] == 'M')
            big_ = true;
        else if (head[0] != 'I' || head[1] != 'I')
            return false;
        const uint32_t version = Number(head + 2, 2);
        int64_t directory = 0;
        if (version == 42) {
            directory = Number(head + 4, 4);
        } else if (version == 43) {
            wide_ = true;
            if (!ReadExactAt(file_, 0, head, 16)) return false;
            directory = Number(head + 8, 8);
        } else {
            return false;
        }
        const int64_t countBytes = wide_ ? 8 : 2;
        const int64_t entryBytes = wide_ ? 20 : 12;
        uint8_t countField[8];
        if (!ReadExactAt(file_, directory, countField, static_cast<size_t>(countBytes))) return false;
        const int64_t entries = Number(countField, static_cast<int32_t>(countBytes));
        if (!FileHolds(fileSize_, directory + countBytes, Times(entries, entryBytes))) return false;
        for (int64_t i = 0; i < entries; ++i) {
            uint8_t entry[20];
            if (!ReadExactAt(file_, directory + countBytes + i * entryBytes, entry,
                             static_cast<size_t>(entryBytes)))
                return false;
            if (!TakeEntry(entry, layout)) return false;
        }
        return true;
    }

private:
    int64_t Number(const uint8_t* p, int32_t bytes) const
    {
        uint64_t v = 0;
        for (int32_t i = 0; i < bytes; ++i)
            v |= static_cast<uint64_t>(p[big_ ? bytes - 1 - i : i]) << (8 * i);
        return v > static_cast<uint64_t>(kCountless) ? kCountless : static_cast<int64_t>(v);
    }

    static int32_t TypeBytes(uint32_t type)
    {
        switch (type) {
        case 1: // BYTE
        case 6:
        case 7:
            return 1;
        case 3: // SHORT
        case 8:
            return 2;
        case 4: // LONG
        case 9:
        case 13:
            return 4;
        case 16: // LONG8
        case 17:
        case 18:
            return 8;
        default:
            return 0;
        }
    }

    // The values of an entry (at most the file's worth of them).
    bool Values(const uint8_t* entry, std::vector<int64_t>& values) const
    {
        const uint32_t type = static_cast<uint32_t>(Number(entry + 2, 2));
        const int64_t count = wide_ ? Number(entry + 4, 8) : Number(entry + 4, 4);
        const int32_t size = TypeBytes(type);
        if (size == 0) return false;
        const int64_t bytes = Times(count, size);
        const int64_t field = wide_ ? 8 : 4;
        std::vector<uint8_t> raw;
        if (bytes <= field) {
            raw.assign(entry + (wide_ ? 12 : 8), entry + (wide_ ? 12 : 8) + bytes);
        } else {
            const int64_t offset = Number(entry + (wide_ ? 12 : 8), static_cast<int32_t>(field));
            if (!FileHolds(fileSize_, offset, bytes)) return false;
            raw.resize(static_cast<size_t>(bytes));
            if (!ReadExactAt(file_, offset, raw.data(), raw.size())) return false;
        }
        values.resize(static_cast<size_t>(count));
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = Number(raw.data() + i * static_cast<size_t>(size), size);
        return true;
    }

    bool TakeEntry(const uint8_t* entry, TTiffLayout& layout) const
    {
        const auto tag = static_cast<uint32_t>(Number(entry, 2));
        std::vector<int64_t> values;
        const auto first = [&](int64_t& target) {
            if (!Values(entry, values)) return false;
            if (!values.empty()) target = values[0];
            return true;
        };
        switch (tag) {
        case 256:
            return first(layout.Width);
        case 257:
            return first(layout.Height);
        case 258:
            return first(layout.Bits);
        case 259:
            return first(layout.Compression);
        case 277:
            return first(layout.Samples);
        case 278:
            return first(layout.RowsPerStrip);
        case 284:
            return first(layout.Planar);
        case 322:
            return first(layout.TileWidth);
        case 323:
            return first(layout.TileLength);
        case 273:
        case 324:
            return Values(entry, layout.Offsets);
        case 279:
        case 325:
            return Values(entry, layout.Counts);
        default:
            return true;
        }
    }

    std::FILE* file_;
    int64_t fileSize_;
    bool big_ = false;
    bool wide_ = false;
};

// The bytes of the file the strips (or tiles) cover, each counted once;
// -1 when one lies outside the file. A strip whose byte count the directory
// does not tell (libtiff guesses it) may reach to the end of the file.
int64_t TiffStoredBytes(const TTiffLayout& layout, int64_t fileSize)
{
    if (layout.Offsets.empty() || (!layout.Counts.empty() && layout.Counts.size() != layout.Offsets.size()))
        return -1;
    std::vector<std::pair<int64_t, int64_t>> runs;
    runs.reserve(layout.Offsets.size());
    for (size_t i = 0; i < layout.Offsets.size(); ++i) {
        const int64_t offset = layout.Offsets[i];
        const int64_t count = layout.Counts.empty() ? fileSize - offset : layout.Counts[i];
        if (!FileHolds(fileSize, offset, count)) return -1;
        runs.emplace_back(offset, offset + count);
    }
    std::sort(runs.begin(), runs.end());
    int64_t covered = 0;
    int64_t end = 0;
    for (const auto& [from, to] : runs) {
        if (to <= end) continue;
        covered += to - std::max(from, end);
        end = to;
    }
    return covered;
}

// The bytes an uncompressed picture of this layout stores: whole rows of
// each strip (per sample plane when planar), or whole tiles.
int64_t TiffUncompressedBytes(const TTiffLayout& layout)
{
    const int64_t planes = layout.Planar == 2 ? layout.Samples : 1;
    const int64_t bitsPerPixel = Times(layout.Bits, layout.Planar == 2 ? 1 : layout.Samples);
    if (layout.TileWidth > 0 && layout.TileLength > 0) {
        const int64_t tiles =
            Times(CeilDiv(layout.Width, layout.TileWidth), CeilDiv(layout.Height, layout.TileLength));
        return Times(tiles, planes,
                     Times(CeilDiv(Times(layout.TileWidth, bitsPerPixel), 8), layout.TileLength));
    }
    return Times(planes, layout.Height, CeilDiv(Times(layout.Width, bitsPerPixel), 8));
}

// The fax codings: modified Huffman runs (in bytes or in words), Group 3
// and Group 4. They decode one-bit samples alone.
bool IsFaxCoding(int64_t compression)
{
    return compression == 2 || compression == 3 || compression == 4 || compression == 32771;
}

// The rows a one-sample picture of this layout codes: its own, or every
// tile's.
int64_t TiffCodedRows(const TTiffLayout& layout)
{
    if (layout.TileWidth > 0 && layout.TileLength > 0)
        return Times(CeilDiv(layout.Width, layout.TileWidth), CeilDiv(layout.Height, layout.TileLength),
                     layout.TileLength);
    return layout.Height;
}

// Each strip must lie within the file, in whatever order the file keeps
// them; together, counted once, they must hold the picture: all its bytes
// when uncompressed, else what the coding's ratio decodes to Decoded. A fax
// coding has no ratio: Group 4, and Group 3's two-dimensional rows, code a
// row like the one above it in one bit however wide it is (a blank A4 page
// at 300 dpi takes a few hundred bytes). Its picture is held to a bit for
// every row it codes: of one-bit pixels and sides the verdict bounds, its
// bitmap is then at most 30 KB for each byte stored (eight rows of 30,000
// pixels).
bool TiffStripsHold(std::FILE* file, int64_t fileSize, int64_t decoded)
{
    TTiffLayout layout;
    if (!TTiffDirectoryReader(file, fileSize).Read(layout)) return false;
    const int64_t stored = TiffStoredBytes(layout, fileSize);
    if (stored < 0) return false;
    if (layout.Compression == 1) return stored >= TiffUncompressedBytes(layout);
    if (IsFaxCoding(layout.Compression) && layout.Bits == 1 && layout.Samples == 1)
        return CeilDiv(TiffCodedRows(layout), 8) <= stored;
    const int32_t compression = layout.Compression > 65535 ? 0 : static_cast<int32_t>(layout.Compression);
    return CodingCanHold(stored, decoded, TiffRatio(compression));
}

// --- The formats FreeImage reads only whole: their own headers ---

// WBMP: a type field of 0, a fixed header byte with its extension headers,
// the width and the height as multi-byte numbers (of which FreeImage keeps
// 16 bits), then the rows of bits. Every byte of the header must be there:
// FreeImage's reader loops on the last byte it read when the file ends in
// the extension headers.
class TByteReader
{
public:
    TByteReader(std::FILE* file, int64_t at) : file_(file) { Ok = SeekTo(file, at); }
    int32_t Next()
    {
        const int c = Ok ? std::fgetc(file_) : EOF;
        if (c == EOF) Ok = false;
        ++Position;
        return c;
    }
    int64_t MultiByte()
    {
        int64_t value = 0;
        for (int32_t c = Next(); Ok; c = Next()) {
            value = std::min<int64_t>(value + (c & 0x7F), kCountless >> 8);
            if ((c & 0x80) == 0) break;
            value <<= 7;
        }
        return value;
    }
    bool Ok = false;
    int64_t Position = 0;

private:
    std::FILE* file_;
};

TPromise WbmpPromise(std::FILE* file, int64_t fileSize)
{
    TByteReader in(file, 0);
    if (in.MultiByte() != 0 || !in.Ok) return {};
    int32_t extension = in.Next();
    while (in.Ok && (extension & 0x80) != 0) {
        extension = in.Next();
        if ((extension & 0x60) == 0x00) {
            in.MultiByte();
        } else if ((extension & 0x60) == 0x60) {
            for (int32_t n = ((extension & 0x70) >> 4) + (extension & 0x0F); n > 0; --n)
                in.Next();
        }
    }
    const int64_t width = in.MultiByte() & 0xFFFF;
    const int64_t height = in.MultiByte() & 0xFFFF;
    if (!in.Ok || width == 0 || height == 0) return {};
    return {FileHolds(fileSize, in.Position, Times((width + 7) / 8, height)), width, height};
}

// XBM: "#define <name>_width" and "_height" lines before the line that
// declares the array, then its values as FreeImage's reader takes them, one
// byte each (a short, two bytes, in the old form). The file must hold them
// all: FreeImage's reader, finding the file ended, takes the last character
// again and again.
TPromise XbmPromise(std::FILE* file, int64_t fileSize)
{
    constexpr size_t kMaxLine = 512;
    if (!SeekTo(file, 0)) return {};
    int64_t width = -1;
    int64_t height = -1;
    int32_t version = 0;
    char line[kMaxLine];
    while (version == 0) {
        if (std::fgets(line, sizeof line, file) == nullptr || std::strlen(line) == kMaxLine - 1) return {};
        char name[kMaxLine];
        long long value = 0;
        if (std::sscanf(line, "#define %511s %lld", name, &value) == 2) {
            const char* suffix = std::strrchr(name, '_');
            suffix = suffix == nullptr ? name : suffix + 1;
            if (std::strcmp(suffix, "width") == 0) width = value;
            if (std::strcmp(suffix, "height") == 0) height = value;
        } else if (std::sscanf(line, "static short %511s", name) == 1) {
            version = 10;
        } else if (std::sscanf(line, "static char %511s", name) == 1 ||
                   std::sscanf(line, "static unsigned char %511s", name) == 1) {
            version = 11;
        }
    }
    if (width < 1 || height < 1) return {};
    // Old shorts pad a row to 16 bits when its last short holds one byte.
    const int64_t padding = version == 10 && width % 16 >= 1 && width % 16 <= 8 ? 1 : 0;
    const int64_t raster = Times((width + 7) / 8 + padding, height);
    // Each value takes two characters at least: too large a picture is told
    // without reading them.
    if (width > TAImage::kMaxSide || height > TAImage::kMaxSide)
        return {FileHolds(fileSize, 0, Times(raster, 2)), width, height};
    const auto isHex = [](int c) { return c != EOF && std::isxdigit(c) != 0; };
    for (int64_t bytes = 0; bytes < raster; bytes += version == 10 ? 2 : 1) {
        int c = 0;
        if (version == 10) {
            while ((c = std::fgetc(file)) != 'x')
                if (c == EOF) return {};
            for (int32_t i = 0; i < 4; ++i)
                if (std::fgetc(file) == EOF) return {};
            continue;
        }
        while (!isHex(c = std::fgetc(file)))
            if (c == EOF) return {};
        // The digits, a leading 0x, and the character that ends them.
        int64_t value = 0;
        do {
            if (c == 'x' || c == 'X') {
                if (value != 0) return {};
            } else {
                value = value << 4 | (std::isdigit(c) != 0 ? c - '0' : std::tolower(c) - 'a' + 10);
                if (value >= 256) return {};
            }
            c = std::fgetc(file);
        } while (isHex(c) || c == 'x' || c == 'X');
        if (c == EOF) return {};
    }
    return {true, width, height};
}

// DDS: the 128-byte header, then rows of uncompressed pixels or the 4 x 4
// blocks of DXT1 (8 bytes), DXT3 and DXT5 (16 bytes), the kinds FreeImage
// reads.
TPromise DdsPromise(std::FILE* file, int64_t fileSize)
{
    constexpr int64_t kHeaderBytes = 128;
    uint8_t h[kHeaderBytes];
    if (!ReadExactAt(file, 0, h, sizeof h) || std::memcmp(h, "DDS ", 4) != 0) return {};
    const int64_t height = GetLittleEndian32(h + 12);
    const int64_t width = GetLittleEndian32(h + 16);
    const uint32_t flags = GetLittleEndian32(h + 80);
    if (width < 1 || height < 1) return {};
    if ((flags & 0x40) != 0) {
        const int64_t bits = GetLittleEndian32(h + 88);
        const int64_t rows = Times(height, CeilDiv(Times(width, bits), 8));
        return {bits > 0 && FileHolds(fileSize, kHeaderBytes, rows), width, height};
    }
    int64_t blockBytes = 0;
    if ((flags & 0x04) != 0) {
        if (std::memcmp(h + 84, "DXT1", 4) == 0) blockBytes = 8;
        if (std::memcmp(h + 84, "DXT3", 4) == 0 || std::memcmp(h + 84, "DXT5", 4) == 0) blockBytes = 16;
    }
    if (blockBytes == 0) return {};
    const int64_t blocks = Times(CeilDiv(width, 4), CeilDiv(height, 4));
    return {FileHolds(fileSize, kHeaderBytes, Times(blocks, blockBytes)), width, height};
}

// SGI: the 512-byte header, then the samples a channel after the other,
// verbatim or as runs after the tables of each row's offset and length.
// FreeImage reads one byte a sample, no colour map, one to four channels,
// and reads the tables before it looks at the channels.
TPromise SgiPromise(std::FILE* file, int64_t fileSize)
{
    constexpr int64_t kHeaderBytes = 512;
    uint8_t h[108];
    if (!ReadExactAt(file, 0, h, sizeof h) || GetBigEndian16(h) != 474) return {};
    const bool runs = h[2] == 1;
    const int64_t dimension = GetBigEndian16(h + 4);
    const int64_t width = GetBigEndian16(h + 6);
    const int64_t height = dimension < 2 ? 1 : GetBigEndian16(h + 8);
    const int64_t channels = dimension < 3 ? 1 : GetBigEndian16(h + 10);
    if (h[3] != 1 || GetBigEndian32(h + 104) != 0 || channels < 1 || channels > 4 || width < 1 || height < 1)
        return {};
    const int64_t samples = Times(width, height, channels);
    if (!runs) return {FileHolds(fileSize, kHeaderBytes, samples), width, height};
    const int64_t tables = Times(8, height, channels);
    if (!FileHolds(fileSize, kHeaderBytes, tables)) return {};
    return {CodingCanHold(fileSize - kHeaderBytes - tables, samples, kSgiRunRatio), width, height};
}

// IFF: the FORM's chunks up to BODY, each within the file (FreeImage's
// reader walks them by their sizes, and makes up the rows a body cut short
// lacks); every BMHD before BODY reserves its picture, and BODY must hold
// the planes of each, packed or not.
TPromise IffPromise(std::FILE* file, int64_t fileSize)
{
    uint8_t b[20];
    if (!ReadExactAt(file, 0, b, 12) || std::memcmp(b, "FORM", 4) != 0) return {};
    const bool packed = std::memcmp(b + 8, "PBM ", 4) == 0;
    if (!packed && std::memcmp(b + 8, "ILBM", 4) != 0) return {};
    struct THeader
    {
        int64_t Width, Height, Planes, Compression;
    };
    std::vector<THeader> headers;
    for (int64_t at = 12; at + 8 <= fileSize;) {
        if (!ReadExactAt(file, at, b, 8)) return {};
        const int64_t size = GetBigEndian32(b + 4);
        if (!FileHolds(fileSize, at + 8, size)) return {};
        if (std::memcmp(b, "BMHD", 4) == 0) {
            if (size < 20 || !ReadExactAt(file, at + 8, b, 20)) return {};
            const int64_t planes = b[8] + (b[9] & 1);
            if (planes > 8 && planes != 24) return {};
            headers.push_back({GetBigEndian16(b), GetBigEndian16(b + 2), planes, b[10]});
        } else if (std::memcmp(b, "BODY", 4) == 0) {
            if (headers.empty()) return {};
            TPromise promise{true, 0, 0};
            for (const THeader& h : headers) {
                const int64_t rowBytes = packed ? (Times(h.Width, h.Planes > 8 ? 3 : 1) + 1) / 2 * 2
                                                : Times((h.Width + 15) / 16 * 2, h.Planes);
                const int64_t stored = Times(rowBytes, h.Height);
                const bool runs = packed ? h.Compression == 1 : h.Compression != 0;
                promise.Holds = promise.Holds && h.Width > 0 && h.Height > 0 &&
                                (runs ? CodingCanHold(size, stored, kPackBitsRatio) : stored <= size);
                promise.Width = h.Width;
                promise.Height = h.Height;
            }
            return promise;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

// KOALA: a Commodore 64 picture of 320 x 200 in 10,001 bytes, after the
// load address 0x6000 when the file starts with it.
TPromise KoalaPromise(std::FILE* file, int64_t fileSize)
{
    uint8_t address[2];
    if (!ReadExactAt(file, 0, address, 2)) return {};
    const bool loadAddress = address[0] == 0x00 && address[1] == 0x60;
    return {FileHolds(fileSize, loadAddress ? 2 : 0, 10001), 320, 200};
}

// What decoding a JPEG 2000 picture holds: the library's 32-bit samples of
// every component and FreeImage's picture of up to 16-bit ones.
int64_t Jpeg2000Bytes(int64_t width, int64_t height, int64_t components)
{
    return Times(width, height, Times(components, 4 + 2));
}

// A JPEG 2000 code stream: SOC, then the SIZ segment with the image's
// extent, its offset and its components.
TPromise J2kPromise(std::FILE* file)
{
    uint8_t s[42];
    if (!ReadExactAt(file, 0, s, sizeof s) || GetBigEndian16(s) != 0xFF4F || GetBigEndian16(s + 2) != 0xFF51)
        return {};
    const int64_t xsiz = GetBigEndian32(s + 8);
    const int64_t ysiz = GetBigEndian32(s + 12);
    const int64_t xosiz = GetBigEndian32(s + 16);
    const int64_t yosiz = GetBigEndian32(s + 20);
    if (xosiz >= xsiz || yosiz >= ysiz) return {};
    const int64_t width = xsiz - xosiz;
    const int64_t height = ysiz - yosiz;
    return MemoryPromise(width, height, Jpeg2000Bytes(width, height, GetBigEndian16(s + 40)));
}

// A JP2 file: boxes, the image header (ihdr) inside the header box (jp2h).
TPromise Jp2Promise(std::FILE* file, int64_t fileSize)
{
    int64_t end = fileSize;
    for (int64_t at = 0; at + 8 <= end;) {
        uint8_t b[16];
        if (!ReadExactAt(file, at, b, 8)) return {};
        int64_t length = GetBigEndian32(b);
        int64_t head = 8;
        if (length == 1) {
            if (!ReadExactAt(file, at + 8, b + 8, 8)) return {};
            const int64_t high = GetBigEndian32(b + 8);
            length = high >= (int64_t{1} << 31) ? kCountless : high << 32 | GetBigEndian32(b + 12);
            head = 16;
        } else if (length == 0) {
            length = end - at;
        }
        if (length < head || !FileHolds(end, at, length)) return {};
        if (std::memcmp(b + 4, "jp2h", 4) == 0) {
            // The header box's own boxes.
            end = at + length;
            at += head;
            continue;
        }
        if (std::memcmp(b + 4, "ihdr", 4) == 0) {
            uint8_t h[14];
            if (length < head + 14 || !ReadExactAt(file, at + head, h, sizeof h)) return {};
            const int64_t height = GetBigEndian32(h);
            const int64_t width = GetBigEndian32(h + 4);
            return MemoryPromise(width, height, Jpeg2000Bytes(width, height, GetBigEndian16(h + 8)));
        }
        at += length;
    }
    return {};
}

// The sides of FreeImage's header-only load, and its pixels held against the
// file by the format's coding; nothing held when FreeImage cannot read the
// header alone.
TPromise HeaderPromise(FREE_IMAGE_FORMAT format, const std::string& fileName, std::FILE* file,
                       int64_t fileSize)
{
    if (!FreeImage_FIFSupportsNoPixels(format)) return {};
    const TFreeImagePtr header(FreeImage_Load(format, fileName.c_str(), FIF_LOAD_NOPIXELS));
    if (header == nullptr) return {};
    const int64_t width = FreeImage_GetWidth(header.get());
    const int64_t height = FreeImage_GetHeight(header.get());
    const int64_t pixelBytes = CeilDiv(FreeImage_GetBPP(header.get()), 8);
    const int64_t decoded = Times(width, height, pixelBytes);
    const auto promise = [&](bool holds) { return TPromise{holds, width, height}; };
    switch (format) {
    case FIF_TIFF:
        return promise(TiffStripsHold(file, fileSize, decoded));
    case FIF_PSD:
        return promise(CodingCanHold(fileSize, decoded, kPackBitsRatio));
    case FIF_PCX:
        return promise(CodingCanHold(fileSize, decoded, kPcxRatio));
    case FIF_HDR:
        return promise(CodingCanHold(fileSize, decoded, kHdrRatio));
    case FIF_EXR:
        return promise(CodingCanHold(fileSize, decoded, 2 * kDeflateRatio));
    case FIF_WEBP:
        // libwebp's RGBA output and FreeImage's picture.
        return MemoryPromise(width, height, Times(width, height, 8));
    case FIF_JPEG:
        // libjpeg's coefficients of a progressive picture besides the rows.
        if (JpegIsArithmetic(file)) return MemoryPromise(width, height, Times(decoded, 3));
        return promise(CodingCanHold(fileSize, decoded, kDeflateRatio));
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
        // Checked before anything reads the chunks.
        if (!ChunksFitFile(file.get(), fileSize)) return TPictureVerdict::Unreadable;
        return VerdictOf(PngPromise(file.get(), fileSize));
    case FIF_MNG:
        if (!ChunksFitFile(file.get(), fileSize)) return TPictureVerdict::Unreadable;
        return VerdictOf(MngPromise(file.get(), fileSize));
    case FIF_WBMP:
        return VerdictOf(WbmpPromise(file.get(), fileSize));
    case FIF_XBM:
        return VerdictOf(XbmPromise(file.get(), fileSize));
    case FIF_DDS:
        return VerdictOf(DdsPromise(file.get(), fileSize));
    case FIF_SGI:
        return VerdictOf(SgiPromise(file.get(), fileSize));
    case FIF_IFF:
        return VerdictOf(IffPromise(file.get(), fileSize));
    case FIF_KOALA:
        return VerdictOf(KoalaPromise(file.get(), fileSize));
    case FIF_J2K:
        return VerdictOf(J2kPromise(file.get()));
    case FIF_JP2:
        return VerdictOf(Jp2Promise(file.get(), fileSize));
    default:
        break;
    }
    return VerdictOf(HeaderPromise(format, fileName, file.get(), fileSize));
}

} // namespace ov
