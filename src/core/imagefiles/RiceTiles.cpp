#include "imagefiles/RiceTiles.h"

#include "imagefiles/BinaryReads.h"
#include "imagefiles/FilePromise.h"
#include "platform/FileServices.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <string_view>
#include <vector>

namespace ov {

namespace {

using TFile = TCFitsioLibrary::TFile;

// The most axes the library's tiled images have.
constexpr int32_t kMaxTileAxes = 6;
// Bits of a run of zeros in a Rice code that the walk follows.
constexpr int32_t kLongestZeroRun = 1 << 27;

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

} // namespace

bool RiceStreamFits(const uint8_t* bytes, size_t length, int64_t pixels, int32_t blockSize, int32_t bytePix)
{
    // Split bits, the largest split and the bits of a sample stored as it is.
    int32_t fsBits = 5, fsMax = 25, sampleBits = 32;
    if (bytePix == 1) {
        fsBits = 3;
        fsMax = 6;
        sampleBits = 8;
    } else if (bytePix == 2) {
        fsBits = 4;
        fsMax = 14;
        sampleBits = 16;
    } else {
        bytePix = 4;
    }
    if (blockSize < 1 || length < static_cast<size_t>(bytePix)) return false;
    // The first sample is stored whole; the bit buffer starts with the next
    // byte. The decoder keeps an unsigned 32-bit buffer, whose overflow in
    // long splits this walk repeats, since later reads depend on it.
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
            i = end;
        } else if (fs == fsMax) {
            // Samples stored as they are.
            for (; i < end && !source.Overrun(); ++i) {
                for (int32_t k = sampleBits - bits - 8; k >= 0; k -= 8)
                    source.Next();
                b = bits > 0 ? LowBits(source.Next(), bits) : 0;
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
                b = LowBits(b, bits);
            }
        }
    }
    return !source.Overrun();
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

uint64_t BigEndianAt(const uint8_t* p, int32_t bytes)
{
    uint64_t value = 0;
    for (int32_t i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

// The table's geometry and the Rice parameters, as the library reads them.
struct TRiceTable
{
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
    int32_t Axes = 0;
    std::array<int64_t, kMaxTileAxes> Sizes{};
    std::array<int64_t, kMaxTileAxes> Tiles{};
};

// False when a card the walk needs is missing or out of range; the library
// refuses such a table by itself as well.
bool ReadRiceTable(const TCFitsioLibrary& fits, TFile* file, TRiceTable& t)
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

    long long fields = 0, rowBytes = 0, rows = 0, axes = 0;
    if (!IntegerKey(fits, file, "TFIELDS", fields) || !IntegerKey(fits, file, "NAXIS1", rowBytes) ||
        !IntegerKey(fits, file, "NAXIS2", rows) || !IntegerKey(fits, file, "ZNAXIS", axes) || fields < 1 ||
        fields > 999 || rowBytes < 0 || rows < 0 || axes < 1 || axes > kMaxTileAxes)
        return false;
    t.RowBytes = rowBytes;
    t.Rows = rows;
    t.Heap = IntegerKey(fits, file, "THEAP", value) ? value : rowBytes * rows;
    int64_t offset = 0;
    for (long long n = 1; n <= fields && t.Column < 0; ++n) {
        const std::string form = TextKey(fits, file, "TFORM" + std::to_string(n), found);
        const int64_t bytes = ColumnBytes(form);
        if (!found || bytes < 0) return false;
        if (SameTextIgnoringCase(TextKey(fits, file, "TTYPE" + std::to_string(n), found),
                                 "COMPRESSED_DATA")) {
            const size_t letter = form.find_first_not_of("0123456789");
            t.Column = offset;
            t.DescriptorBytes = std::toupper(static_cast<unsigned char>(form[letter])) == 'Q' ? 16 : 8;
            if (bytes != t.DescriptorBytes) return false;
        }
        offset += bytes;
    }
    if (t.Column < 0 || offset > t.RowBytes) return false;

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

} // namespace

bool RiceTilesFit(const TCFitsioLibrary& fits, TFile* file, const std::string& fileName)
{
    bool found = false;
    const std::string type = TextKey(fits, file, "ZCMPTYPE", found);
    if (!SameTextIgnoringCase(type, "RICE_1") && !SameTextIgnoringCase(type, "RICE_ONE")) return true;
    TRiceTable t;
    if (!ReadRiceTable(fits, file, t)) return false;

    const platform::TFilePtr stream = platform::OpenRegularFileStream(fileName);
    if (stream == nullptr) return false;
    const int64_t fileBytes = FileSizeOf(stream.get());
    if (!FileHolds(fileBytes, t.DataStart, t.RowBytes * t.Rows)) return false;
    std::vector<uint8_t> table(static_cast<size_t>(t.RowBytes * t.Rows));
    if (!ReadExactAt(stream.get(), t.DataStart, table.data(), table.size())) return false;

    std::vector<uint8_t> tile;
    for (int64_t row = 0; row < t.Rows; ++row) {
        const uint8_t* descriptor = table.data() + row * t.RowBytes + t.Column;
        const int32_t half = t.DescriptorBytes / 2;
        const uint64_t count = BigEndianAt(descriptor, half);
        const uint64_t offset = BigEndianAt(descriptor + half, half);
        // Tiles without Rice bytes are read from the other columns.
        if (count == 0) continue;
        if (count > INT32_MAX || offset > static_cast<uint64_t>(INT64_MAX / 2)) return false;
        const int64_t at = t.DataStart + t.Heap + static_cast<int64_t>(offset);
        if (!FileHolds(fileBytes, at, static_cast<int64_t>(count))) return false;
        tile.resize(count);
        if (!ReadExactAt(stream.get(), at, tile.data(), tile.size()) ||
            !RiceStreamFits(tile.data(), tile.size(), TilePixels(t, row), static_cast<int32_t>(t.BlockSize),
                            static_cast<int32_t>(t.BytePix)))
            return false;
    }
    return true;
}

} // namespace ov
