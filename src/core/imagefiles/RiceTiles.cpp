#include "imagefiles/RiceTiles.h"

#include "base/ParallelFor.h"
#include "imagefiles/BinaryReads.h"
#include "imagefiles/FilePromise.h"
#include "platform/FileServices.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <climits>
#include <string_view>
#include <vector>
#include <zlib.h>

namespace ov {

namespace {

using TFile = TCFitsioLibrary::TFile;

// The most axes the library's tiled images have.
constexpr int32_t kMaxTileAxes = 6;
// Bits of a run of zeros in a Rice code that the walk follows.
constexpr int32_t kLongestZeroRun = 1 << 27;
// Tiles per thread at least when the tiles are decoded here.
constexpr int64_t kTilesPerThread = 16;
// Bytes of plane per byte of file above which every tile is walked before
// the planes are reserved: a file that would fill far more memory than it
// takes proves first that its tiles hold the pixels it claims.
constexpr int64_t kUnprovenPlaneRatio = 8;

// The number of significant bits of each byte value.
constexpr std::array<uint8_t, 256> kBitCount = [] {
    std::array<uint8_t, 256> count{};
    for (int32_t v = 1; v < 256; ++v)
        count[static_cast<size_t>(v)] = static_cast<uint8_t>(count[static_cast<size_t>(v / 2)] + 1);
    return count;
}();

// The bytes of a tile as the decoder takes them, one at a time; Overrun once
// it has asked for a byte past the end.
class TByteSource
{
public:
    TByteSource(const uint8_t* bytes, size_t length) : bytes_(bytes), length_(length) {}

    uint32_t Next()
    {
        if (at_ >= length_) {
            overrun_ = true;
            return 0;
        }
        return bytes_[at_++];
    }
    bool Overrun() const { return overrun_; }

private:
    const uint8_t* bytes_;
    size_t length_;
    size_t at_ = 0;
    bool overrun_ = false;
};

uint32_t LowBits(uint32_t value, int32_t bits)
{
    return value & ((1u << bits) - 1u);
}

// The sample undone from its mapped difference to the one before, in the
// unsigned arithmetic of the sample's width.
template <typename U> U Unmapped(uint32_t diff, U last)
{
    diff = (diff & 1u) == 0 ? diff >> 1 : ~(diff >> 1);
    return static_cast<U>(diff + last);
}

// The library's Rice decoder walked byte for byte over a stream of samples
// of sizeof(U) bytes, stopping at the first byte it would read past Length;
// with Output the samples are stored at Out as the library stores them.
template <typename U, bool Output>
bool RiceWalk(const uint8_t* bytes, size_t length, int64_t pixels, int32_t blockSize, U* out)
{
    // Split bits, the largest split and the bits of a sample stored as it is.
    constexpr int32_t bytePix = sizeof(U);
    constexpr int32_t fsBits = bytePix == 1 ? 3 : bytePix == 2 ? 4 : 5;
    constexpr int32_t fsMax = bytePix == 1 ? 6 : bytePix == 2 ? 14 : 25;
    constexpr int32_t sampleBits = 8 * bytePix;
    if (blockSize < 1 || length < static_cast<size_t>(bytePix)) return false;
    // The first sample is stored whole; the bit buffer starts with the next
    // byte. The decoder keeps an unsigned 32-bit buffer, whose overflow in
    // long splits this walk repeats, since later reads depend on it.
    uint32_t first = 0;
    for (int32_t k = 0; k < bytePix; ++k)
        first = first << 8 | bytes[k];
    U last = static_cast<U>(first);
    TByteSource source(bytes + bytePix, length - static_cast<size_t>(bytePix));
    uint32_t b = source.Next();
    int32_t bits = 8;
    for (int64_t i = 0; i < pixels && !source.Overrun();) {
        bits -= fsBits;
        while (bits < 0) {
            b = (b << 8) | source.Next();
            bits += 8;
        }
        const int32_t fs = static_cast<int32_t>(b >> bits) - 1;
        b = LowBits(b, bits);
        const int64_t end = std::min(i + blockSize, pixels);
        if (fs < 0) {
            // All differences zero: nothing more is read.
            if constexpr (Output) std::fill(out + i, out + end, last);
            i = end;
        } else if (fs == fsMax) {
            // Samples stored as they are.
            for (; i < end && !source.Overrun(); ++i) {
                int32_t k = sampleBits - bits;
                uint32_t diff = k < 32 ? b << k : 0;
                for (k -= 8; k >= 0; k -= 8)
                    diff |= source.Next() << k;
                if (bits > 0) {
                    const uint32_t next = source.Next();
                    diff |= next >> -k;
                    b = LowBits(next, bits);
                } else {
                    b = 0;
                }
                if constexpr (Output) out[i] = last = Unmapped(diff, last);
            }
        } else {
            for (; i < end && !source.Overrun(); ++i) {
                // The run of zero bits, its closing one, then fs bits.
                while (b == 0) {
                    bits += 8;
                    b = source.Next();
                    // No encoder writes a run this long; the decoder's
                    // counter would overflow on it.
                    if (source.Overrun() || bits > kLongestZeroRun) return false;
                }
                const int32_t zeros = bits - kBitCount[b & 0xFF];
                bits -= zeros + 1;
                b ^= 1u << bits;
                bits -= fs;
                while (bits < 0) {
                    b = (b << 8) | source.Next();
                    bits += 8;
                }
                if constexpr (Output)
                    out[i] = last = Unmapped((static_cast<uint32_t>(zeros) << fs) | (b >> bits), last);
                b = LowBits(b, bits);
            }
        }
    }
    return !source.Overrun();
}

} // namespace

bool RiceStreamFits(const uint8_t* bytes, size_t length, int64_t pixels, int32_t blockSize, int32_t bytePix)
{
    if (bytePix == 1) return RiceWalk<uint8_t, false>(bytes, length, pixels, blockSize, nullptr);
    if (bytePix == 2) return RiceWalk<uint16_t, false>(bytes, length, pixels, blockSize, nullptr);
    return RiceWalk<uint32_t, false>(bytes, length, pixels, blockSize, nullptr);
}

bool RiceDecode(const uint8_t* bytes, size_t length, int64_t pixels, int32_t blockSize, int32_t bytePix,
                void* samples)
{
    if (bytePix == 1)
        return RiceWalk<uint8_t, true>(bytes, length, pixels, blockSize, static_cast<uint8_t*>(samples));
    if (bytePix == 2)
        return RiceWalk<uint16_t, true>(bytes, length, pixels, blockSize, static_cast<uint16_t*>(samples));
    return RiceWalk<uint32_t, true>(bytes, length, pixels, blockSize, static_cast<uint32_t*>(samples));
}

namespace {

std::string TextKey(const TCFitsioLibrary& fits, TFile* file, const std::string& keyword, bool& found)
{
    char value[TCFitsioLibrary::kValueBytes] = {};
    char comment[TCFitsioLibrary::kCommentBytes] = {};
    int status = 0;
    found = fits.ffgkys(file, keyword.c_str(), value, comment, &status) == 0;
    return found ? std::string(TrimText(value)) : std::string();
}

bool IntegerKey(const TCFitsioLibrary& fits, TFile* file, const std::string& keyword, long long& value)
{
    char comment[TCFitsioLibrary::kCommentBytes] = {};
    int status = 0;
    return fits.ffgkyjj(file, keyword.c_str(), &value, comment, &status) == 0;
}

// Bytes of a binary-table column of the form TFORM (repeat count, type
// letter); -1 for a form the walk does not know.
int64_t ColumnBytes(std::string_view form)
{
    size_t at = 0;
    int64_t repeat = 0;
    bool counted = false;
    while (at < form.size() && std::isdigit(static_cast<unsigned char>(form[at])) != 0 &&
           repeat < INT32_MAX) {
        repeat = repeat * 10 + (form[at++] - '0');
        counted = true;
    }
    if (!counted) repeat = 1;
    if (at >= form.size()) return -1;
    switch (std::toupper(static_cast<unsigned char>(form[at]))) {
    case 'L':
    case 'B':
    case 'A':
        return repeat;
    case 'X':
        return (repeat + 7) / 8;
    case 'I':
        return 2 * repeat;
    case 'J':
    case 'E':
        return 4 * repeat;
    case 'K':
    case 'D':
    case 'C':
    case 'P':
        return 8 * repeat;
    case 'M':
    case 'Q':
        return 16 * repeat;
    default:
        return -1;
    }
}

// A column of one number a row.
bool IsNumberColumn(std::string_view form)
{
    const size_t letter = form.find_first_not_of("0123456789");
    if (letter == std::string_view::npos || letter + 1 != form.size()) return false;
    if (letter > 0 && form.substr(0, letter) != "1") return false;
    return std::string_view("BIJKED").find(static_cast<char>(
               std::toupper(static_cast<unsigned char>(form[letter])))) != std::string_view::npos;
}

uint64_t BigEndianAt(const uint8_t* p, int32_t bytes)
{
    uint64_t value = 0;
    for (int32_t i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

// A column of descriptors of variable-length arrays: its offset in a row
// (-1 for none), the descriptor's bytes (8 for 32-bit, 16 for 64-bit counts
// and offsets) and the bytes of an element of its arrays.
struct TDescriptorColumn
{
    int64_t At = -1;
    int32_t Bytes = 0;
    int64_t ElementBytes = 0;
};

// The table's geometry and, for Rice tiles, the Rice parameters, as the
// library reads them.
struct TRiceTable
{
    // ZBITPIX: the samples the library makes of the tiles.
    int64_t Bitpix = 0;
    // ZQUANTIZ 'NONE': the library then takes the tiles for floats stored
    // as they are, whatever they hold.
    bool Unquantised = false;
    // ZSCALE and ZZERO are columns of one number a row, the scale and zero
    // of each tile's quantised floats.
    bool ScaleColumns = false;
    int64_t BlockSize = 0;
    int64_t BytePix = 4;
    int64_t RowBytes = 0;
    int64_t Rows = 0;
    int64_t Heap = 0;
    int64_t DataStart = 0;
    // The COMPRESSED_DATA descriptor: its offset in a row and its size (8 for
    // 32-bit, 16 for 64-bit counts and offsets).
    int64_t Column = -1;
    int32_t DescriptorBytes = 0;
    // GZIP_COMPRESSED_DATA, the tiles of floats the library could not
    // quantise, gzipped as they are; and UNCOMPRESSED_DATA, where older
    // writers stored them unzipped.
    TDescriptorColumn Gzipped;
    TDescriptorColumn Uncompressed;
    int32_t Axes = 0;
    std::array<int64_t, kMaxTileAxes> Sizes{};
    std::array<int64_t, kMaxTileAxes> Tiles{};
};

// The Rice block size and sample bytes (ZVAL1, ZVAL2); false for values the
// walk does not follow.
bool ReadRiceParameters(const TCFitsioLibrary& fits, TFile* file, TRiceTable& t)
{
    long long value = 0;
    bool found = false;
    if (!IntegerKey(fits, file, "ZVAL1", value)) return false;
    t.BlockSize = value;
    const bool oldFormat = SameTextIgnoringCase(TextKey(fits, file, "ZNAME2", found), "NOISEBIT");
    t.BytePix = !oldFormat && IntegerKey(fits, file, "ZVAL2", value) ? value : 4;
    // Very old files give the two the other way round.
    if (t.BlockSize < 16 && t.BytePix > 8) std::swap(t.BlockSize, t.BytePix);
    // The library reads both as int and refuses other values.
    if (t.BlockSize < INT32_MIN || t.BlockSize > INT32_MAX || t.BytePix < INT32_MIN || t.BytePix > INT32_MAX)
        return false;
    // The convention codes blocks of 16 or 32 pixels. The library writes 32
    // and decodes any size, but in a larger block a few bytes may stand for
    // any number of pixels (a block of equal samples costs its split alone),
    // so that nothing would bound what a tile's bytes may claim.
    return t.BlockSize == 16 || t.BlockSize == 32;
}

// False when a card the walk needs is missing or out of range; the library
// refuses such a table by itself as well. The Rice parameters are read for
// Rice tiles only (Rice).
bool ReadRiceTable(const TCFitsioLibrary& fits, TFile* file, bool rice, TRiceTable& t)
{
    long long value = 0;
    bool found = false;
    if (!IntegerKey(fits, file, "ZBITPIX", value)) return false;
    t.Bitpix = value;
    t.Unquantised = SameTextIgnoringCase(TextKey(fits, file, "ZQUANTIZ", found), "NONE");
    if (rice && !ReadRiceParameters(fits, file, t)) return false;

    long long fields = 0, rowBytes = 0, rows = 0, axes = 0;
    if (!IntegerKey(fits, file, "TFIELDS", fields) || !IntegerKey(fits, file, "NAXIS1", rowBytes) ||
        !IntegerKey(fits, file, "NAXIS2", rows) || !IntegerKey(fits, file, "ZNAXIS", axes) || fields < 1 ||
        fields > 999 || rowBytes < 0 || rows < 0 || axes < 1 || axes > kMaxTileAxes)
        return false;
    t.RowBytes = rowBytes;
    t.Rows = rows;
    t.Heap = IntegerKey(fits, file, "THEAP", value) ? value : rowBytes * rows;
    int64_t offset = 0;
    bool scale = false;
    bool zero = false;
    for (long long n = 1; n <= fields; ++n) {
        const std::string form = TextKey(fits, file, "TFORM" + std::to_string(n), found);
        const int64_t bytes = ColumnBytes(form);
        if (!found || bytes < 0) return false;
        const std::string type = TextKey(fits, file, "TTYPE" + std::to_string(n), found);
        if (t.Column < 0 && SameTextIgnoringCase(type, "COMPRESSED_DATA")) {
            const size_t letter = form.find_first_not_of("0123456789");
            t.Column = offset;
            t.DescriptorBytes = std::toupper(static_cast<unsigned char>(form[letter])) == 'Q' ? 16 : 8;
            if (bytes != t.DescriptorBytes) return false;
        }
        for (const auto& [name, column] : {std::pair{"GZIP_COMPRESSED_DATA", &t.Gzipped},
                                           std::pair{"UNCOMPRESSED_DATA", &t.Uncompressed}}) {
            if (column->At >= 0 || !SameTextIgnoringCase(type, name)) continue;
            const size_t letter = form.find_first_not_of("0123456789");
            const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(form[letter])));
            column->At = offset;
            column->Bytes = kind == 'Q' ? 16 : 8;
            // The element type follows P or Q.
            column->ElementBytes = letter + 1 < form.size() ? ColumnBytes(form.substr(letter + 1, 1)) : -1;
            if ((kind != 'P' && kind != 'Q') || bytes != column->Bytes || column->ElementBytes <= 0)
                return false;
        }
        scale = scale || (SameTextIgnoringCase(type, "ZSCALE") && IsNumberColumn(form));
        zero = zero || (SameTextIgnoringCase(type, "ZZERO") && IsNumberColumn(form));
        offset += bytes;
    }
    if (t.Column < 0 || offset > t.RowBytes) return false;
    t.ScaleColumns = scale && zero;

    t.Axes = static_cast<int32_t>(axes);
    for (int32_t a = 0; a < t.Axes; ++a) {
        long long size = 0, tile = 0;
        if (!IntegerKey(fits, file, "ZNAXIS" + std::to_string(a + 1), size)) return false;
        if (!IntegerKey(fits, file, "ZTILE" + std::to_string(a + 1), tile)) tile = a == 0 ? size : 1;
        if (size < 1 || tile < 1) return false;
        t.Sizes[static_cast<size_t>(a)] = size;
        t.Tiles[static_cast<size_t>(a)] = tile;
    }
    long long headerStart = 0, dataStart = 0, dataEnd = 0;
    int status = 0;
    if (fits.ffghadll(file, &headerStart, &dataStart, &dataEnd, &status) != 0) return false;
    t.DataStart = dataStart;
    return true;
}

// The pixels of tile Row (from 0): tiles at the far edges are cut to the image.
int64_t TilePixels(const TRiceTable& t, int64_t row)
{
    int64_t pixels = 1;
    for (int32_t a = 0; a < t.Axes; ++a) {
        const int64_t size = t.Sizes[static_cast<size_t>(a)];
        const int64_t tile = t.Tiles[static_cast<size_t>(a)];
        const int64_t across = (size - 1) / tile + 1;
        const int64_t first = row % across * tile;
        row /= across;
        pixels *= std::min(tile, size - first);
    }
    return pixels;
}

// The descriptor of tile Row in the column at Column of a row, of
// DescriptorBytes: its byte count and its offset in the heap.
std::pair<uint64_t, uint64_t> DescriptorAt(const TRiceTable& t, const std::vector<uint8_t>& table,
                                           int64_t row, int64_t column, int32_t descriptorBytes)
{
    const uint8_t* descriptor = table.data() + row * t.RowBytes + column;
    const int32_t half = descriptorBytes / 2;
    return {BigEndianAt(descriptor, half), BigEndianAt(descriptor + half, half)};
}

// The descriptor of tile Row's Rice bytes.
std::pair<uint64_t, uint64_t> TileDescriptor(const TRiceTable& t, const std::vector<uint8_t>& table,
                                             int64_t row)
{
    return DescriptorAt(t, table, row, t.Column, t.DescriptorBytes);
}

// The table's rows, read from the file of FileBytes bytes; false when the
// file does not hold them.
bool ReadTableRows(std::FILE* stream, int64_t fileBytes, const TRiceTable& t, std::vector<uint8_t>& table)
{
    if (!FileHolds(fileBytes, t.DataStart, t.RowBytes * t.Rows)) return false;
    table.resize(static_cast<size_t>(t.RowBytes * t.Rows));
    return ReadExactAt(stream, t.DataStart, table.data(), table.size());
}

// How the tiles are coded, for the checks made before the library reads them.
enum class TCoding
{
    Rice,
    Gzip,
    // HCOMPRESS_1 and PLIO_1: integers decoded into the library's buffer of
    // ints.
    IntegerCoded,
    // Left to the library as it stands.
    Other,
};

TCoding CodingOf(const TCFitsioLibrary& fits, TFile* file)
{
    bool found = false;
    const std::string type = TextKey(fits, file, "ZCMPTYPE", found);
    if (SameTextIgnoringCase(type, "RICE_1") || SameTextIgnoringCase(type, "RICE_ONE")) return TCoding::Rice;
    if (SameTextIgnoringCase(type, "GZIP_1") || SameTextIgnoringCase(type, "GZIP_2")) return TCoding::Gzip;
    if (SameTextIgnoringCase(type, "HCOMPRESS_1") || SameTextIgnoringCase(type, "PLIO_1"))
        return TCoding::IntegerCoded;
    return TCoding::Other;
}

// Every tile that has bytes in COMPRESSED_DATA has them within the file and
// passes Fits (the tile's bytes, its row).
template <typename TFits>
bool EveryCodedTileFits(std::FILE* stream, int64_t fileBytes, const TRiceTable& t,
                        const std::vector<uint8_t>& table, TFits fits)
{
    std::vector<uint8_t> tile;
    for (int64_t row = 0; row < t.Rows; ++row) {
        const auto [count, offset] = TileDescriptor(t, table, row);
        // Tiles without coded bytes are read from the other columns.
        if (count == 0) continue;
        if (count > INT32_MAX || offset > static_cast<uint64_t>(INT64_MAX / 2)) return false;
        const int64_t at = t.DataStart + t.Heap + static_cast<int64_t>(offset);
        if (!FileHolds(fileBytes, at, static_cast<int64_t>(count))) return false;
        tile.resize(count);
        if (!ReadExactAt(stream, at, tile.data(), tile.size()) || !fits(tile, row)) return false;
    }
    return true;
}

// Every tile that has Rice bytes passes RiceStreamFits, its bytes within the
// file.
bool WalkTiles(std::FILE* stream, int64_t fileBytes, const TRiceTable& t, const std::vector<uint8_t>& table)
{
    return EveryCodedTileFits(
        stream, fileBytes, t, table, [&t](const std::vector<uint8_t>& tile, int64_t row) {
            return RiceStreamFits(tile.data(), tile.size(), TilePixels(t, row),
                                  static_cast<int32_t>(t.BlockSize), static_cast<int32_t>(t.BytePix));
        });
}

// The bytes of the first gzip member of Length bytes at Bytes, inflated as
// the library inflates a tile; -1 when it does not end within them, or once
// it passes Most bytes.
int64_t GzipMemberBytes(const uint8_t* bytes, size_t length, int64_t most)
{
    constexpr size_t kWindow = 1 << 16;
    std::vector<uint8_t> window(kWindow);
    z_stream stream{};
    // 15 + 16: a gzip member, as the library asks.
    if (inflateInit2(&stream, 15 + 16) != Z_OK) return -1;
    stream.next_in = const_cast<Bytef*>(bytes);
    stream.avail_in = static_cast<uInt>(length);
    int status = Z_OK;
    while (status == Z_OK && static_cast<int64_t>(stream.total_out) <= most) {
        stream.next_out = window.data();
        stream.avail_out = kWindow;
        status = inflate(&stream, Z_NO_FLUSH);
    }
    const int64_t out = static_cast<int64_t>(stream.total_out);
    inflateEnd(&stream);
    return status == Z_STREAM_END && out <= most ? out : -1;
}

// The tiles of floats stored beside the Rice tiles hold the samples of
// their pixels, their bytes within the file: a gzipped tile inflates to
// samples of ZBITPIX's width (the library takes a tile's width from what it
// inflates to, and converts single floats in an image of doubles from a
// buffer it never made), an unzipped one has one element a pixel (the
// library stores as many as it has into the tile's buffer).
bool StoredTilesFit(std::FILE* stream, int64_t fileBytes, const TRiceTable& t,
                    const std::vector<uint8_t>& table)
{
    std::vector<uint8_t> tile;
    for (int64_t row = 0; row < t.Rows; ++row) {
        for (const TDescriptorColumn* column : {&t.Gzipped, &t.Uncompressed}) {
            if (column->At < 0) continue;
            const auto [count, offset] = DescriptorAt(t, table, row, column->At, column->Bytes);
            if (count == 0) continue;
            if (count > INT32_MAX || offset > static_cast<uint64_t>(INT64_MAX / 2)) return false;
            const int64_t at = t.DataStart + t.Heap + static_cast<int64_t>(offset);
            const int64_t pixels = TilePixels(t, row);
            if (!FileHolds(fileBytes, at, static_cast<int64_t>(count) * column->ElementBytes)) return false;
            if (column == &t.Uncompressed) {
                if (static_cast<int64_t>(count) != pixels) return false;
                continue;
            }
            tile.resize(count);
            const int64_t samples = pixels * (t.Bitpix < 0 ? -t.Bitpix : t.Bitpix) / 8;
            if (!ReadExactAt(stream, at, tile.data(), tile.size()) ||
                GzipMemberBytes(tile.data(), tile.size(), samples) != samples)
                return false;
        }
    }
    return true;
}

// The bytes of a pixel in a gzipped tile of COMPRESSED_DATA: the samples of
// ZBITPIX, or the 4-byte integers of floats quantised with a scale and zero
// of each tile; 0 for a ZBITPIX of no FITS samples.
int64_t GzipSampleBytes(const TRiceTable& t)
{
    switch (t.Bitpix) {
    case 8:
    case 16:
    case 32:
    case 64:
        return t.Bitpix / 8;
    case -32:
        return 4;
    case -64:
        return t.ScaleColumns && !t.Unquantised ? 4 : 8;
    default:
        return 0;
    }
}

// Every gzipped tile of COMPRESSED_DATA inflates to exactly its pixels'
// samples (GzipSampleBytes), its bytes within the file. The library takes a
// tile's samples to be of the width its size gives and converts them as
// ZBITPIX says, so a tile of other samples is read as garbage, or past the
// buffer the library made for it; and a small file cannot claim a large
// image whose tiles it does not hold.
bool GzipTilesFit(std::FILE* stream, int64_t fileBytes, const TRiceTable& t,
                  const std::vector<uint8_t>& table)
{
    const int64_t sampleBytes = GzipSampleBytes(t);
    return sampleBytes > 0 &&
           EveryCodedTileFits(stream, fileBytes, t, table,
                              [&](const std::vector<uint8_t>& tile, int64_t row) {
                                  const int64_t samples = TilePixels(t, row) * sampleBytes;
                                  return GzipMemberBytes(tile.data(), tile.size(), samples) == samples;
                              });
}

// The fewest bytes a stream of Pixels samples may take: its first sample and
// the split of every block, a block being at most 32 pixels.
int64_t LeastStreamBytes(const TRiceTable& t, int64_t pixels)
{
    const int64_t fsBits = t.BytePix == 1 ? 3 : t.BytePix == 2 ? 4 : 5;
    const int64_t blocks = (pixels + t.BlockSize - 1) / t.BlockSize;
    return t.BytePix + blocks * fsBits / 8;
}

// The tiles can hold the samples ZBITPIX announces as the library takes
// them: integers of up to 32 bits, or floats quantised to such integers with
// a scale and zero of each tile; and the header reader found the same BITPIX
// code (Code). Any other tile the library converts as floats of ZBITPIX's
// width stored as they are, reading past the narrower samples it decoded.
bool TilesHoldBitpix(const TRiceTable& t, int32_t code)
{
    if (t.Unquantised || code != (t.Bitpix < 0 ? 1 - t.Bitpix : t.Bitpix)) return false;
    switch (t.Bitpix) {
    case 8:
    case 16:
    case 32:
        return true;
    case -32:
    case -64:
        return t.ScaleColumns;
    default:
        return false;
    }
}

// Bytes of float planes the image's pixels take, at most INT64_MAX.
int64_t PlaneBytes(const TRiceTable& t)
{
    int64_t bytes = 4;
    for (int32_t a = 0; a < t.Axes; ++a)
        if (__builtin_mul_overflow(bytes, t.Sizes[static_cast<size_t>(a)], &bytes)) return INT64_MAX;
    return bytes;
}

int32_t SampleTypeOfBytes(int64_t bytePix)
{
    return bytePix == 1 ? kSampleUInt8 : bytePix == 2 ? kSampleInt16 : kSampleInt32;
}

} // namespace

TRiceImage::TOpen TRiceImage::Open(const TCFitsioLibrary& fits, TFile* file, const std::string& fileName,
                                   int32_t code)
{
    tiles_.clear();
    const TCoding coding = CodingOf(fits, file);
    if (coding == TCoding::Other) return TOpen::Library;
    TRiceTable t;
    if (!ReadRiceTable(fits, file, coding == TCoding::Rice, t)) return TOpen::Refused;
    // Gzipped tiles say by their size what they hold, which is checked
    // against ZBITPIX below; the others hold what TilesHoldBitpix allows.
    if (coding == TCoding::Gzip ? code != (t.Bitpix < 0 ? 1 - t.Bitpix : t.Bitpix)
                                : !TilesHoldBitpix(t, code))
        return TOpen::Refused;
    const platform::TFilePtr stream = platform::OpenRegularFileStream(fileName);
    if (stream == nullptr) return TOpen::Refused;
    const int64_t fileBytes = FileSizeOf(stream.get());
    std::vector<uint8_t> table;
    if (!ReadTableRows(stream.get(), fileBytes, t, table)) return TOpen::Refused;
    if (coding != TCoding::Rice)
        return (coding != TCoding::Gzip || GzipTilesFit(stream.get(), fileBytes, t, table)) &&
                       StoredTilesFit(stream.get(), fileBytes, t, table)
                   ? TOpen::Library
                   : TOpen::Refused;

    // Integer samples in the one column of Rice bytes, tiles one plane deep:
    // the table holds nothing else for the library to apply.
    long long fields = 0, heapBytes = 0;
    bool decodable = t.Bitpix > 0 && IntegerKey(fits, file, "TFIELDS", fields) && fields == 1 &&
                     IntegerKey(fits, file, "PCOUNT", heapBytes) &&
                     (t.BytePix == 1 || t.BytePix == 2 || t.BytePix == 4) && t.BlockSize >= 1 && t.Axes >= 2;
    for (const char* key : {"ZSCALE", "ZZERO", "ZBLANK"}) {
        long long ignored = 0;
        char comment[TCFitsioLibrary::kCommentBytes] = {};
        int status = 0;
        decodable =
            decodable && fits.ffgkyjj(file, key, &ignored, comment, &status) == TCFitsioLibrary::kKeyNotFound;
    }
    for (int32_t a = 2; a < t.Axes; ++a)
        decodable = decodable && t.Tiles[static_cast<size_t>(a)] == 1;
    // Every tile's bytes lie within the file and can hold its samples, and
    // the tiles share no bytes: so the planes this reader then reserves are
    // bounded by what the file holds.
    int64_t total = 0;
    for (int64_t row = 0; row < t.Rows && decodable; ++row) {
        const auto [count, offset] = TileDescriptor(t, table, row);
        if (count > INT32_MAX || offset > static_cast<uint64_t>(INT64_MAX / 2)) return TOpen::Refused;
        const int64_t at = t.DataStart + t.Heap + static_cast<int64_t>(offset);
        if (count == 0) {
            decodable = false;
            break;
        }
        if (!FileHolds(fileBytes, at, static_cast<int64_t>(count)) ||
            static_cast<int64_t>(count) < LeastStreamBytes(t, TilePixels(t, row)))
            return TOpen::Refused;
        total += static_cast<int64_t>(count);
        tiles_.push_back({at, static_cast<int32_t>(count)});
    }
    if (!decodable || total > heapBytes) {
        tiles_.clear();
        return WalkTiles(stream.get(), fileBytes, t, table) &&
                       StoredTilesFit(stream.get(), fileBytes, t, table)
                   ? TOpen::Library
                   : TOpen::Refused;
    }
    if (PlaneBytes(t) / kUnprovenPlaneRatio > fileBytes && !WalkTiles(stream.get(), fileBytes, t, table)) {
        tiles_.clear();
        return TOpen::Refused;
    }
    fileName_ = fileName;
    blockSize_ = static_cast<int32_t>(t.BlockSize);
    bytePix_ = static_cast<int32_t>(t.BytePix);
    tileWidth_ = std::min(t.Tiles[0], t.Sizes[0]);
    tileHeight_ = std::min(t.Tiles[1], t.Sizes[1]);
    return TOpen::Decode;
}

TRiceImage::TRead TRiceImage::ReadPlane(long plane, const TSampleScale& scale, TBWImage& target) const
{
    const int64_t width = target.Width;
    const int64_t height = target.Height;
    const int64_t across = (width - 1) / tileWidth_ + 1;
    const int64_t perPlane = across * ((height - 1) / tileHeight_ + 1);
    const int64_t firstTile = (plane - 1) * perPlane;
    if (plane < 1 || firstTile + perPlane > static_cast<int64_t>(tiles_.size())) return TRead::Refused;
    const platform::TFilePtr stream = platform::OpenRegularFileStream(fileName_);
    if (stream == nullptr) return TRead::Refused;
    const int fd = fileno(stream.get());
    const int32_t sampleType = SampleTypeOfBytes(bytePix_);
    std::atomic<int32_t> outcome{static_cast<int32_t>(TRead::Read)};
    const auto fail = [&](TRead why) { outcome.store(static_cast<int32_t>(why), std::memory_order_relaxed); };
    const auto decodeTiles = [&](auto nextItem) {
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> samples(static_cast<size_t>(tileWidth_ * tileHeight_ * bytePix_));
        for (int64_t item = nextItem();
             item < perPlane && outcome.load(std::memory_order_relaxed) == static_cast<int32_t>(TRead::Read);
             item = nextItem()) {
            const TTile& tile = tiles_[static_cast<size_t>(firstTile + item)];
            bytes.resize(static_cast<size_t>(tile.Bytes));
            const int64_t x0 = item % across * tileWidth_;
            const int64_t y0 = item / across * tileHeight_;
            const int64_t w = std::min(tileWidth_, width - x0);
            const int64_t h = std::min(tileHeight_, height - y0);
            if (platform::ReadAt(fd, bytes.data(), tile.Bytes, tile.At) != tile.Bytes ||
                !RiceDecode(bytes.data(), bytes.size(), w * h, blockSize_, bytePix_, samples.data()))
                return fail(TRead::Refused);
            for (int64_t r = 0; r < h; ++r)
                if (!DecodeSamples(samples.data() + r * w * bytePix_, target.Data + (y0 + r) * width + x0, w,
                                   sampleType, false, scale))
                    return fail(TRead::Spoilt);
        }
    };
    const auto threads = static_cast<int32_t>(std::min<int64_t>(ThreadCount(), perPlane / kTilesPerThread));
    if (threads < 2) {
        int64_t next = 0;
        decodeTiles([&next] { return next++; });
    } else {
        TSyncCounter counter(threads);
        TSyncCounter::ParCall(counter,
                              [&] { decodeTiles([&counter] { return int64_t{counter.NextIndex()}; }); });
    }
    return static_cast<TRead>(outcome.load());
}

} // namespace ov
