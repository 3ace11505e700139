#include "imagefiles/MpegBlocks.h"

#include "base/EOrvetica.h"
#include "imagefiles/TMpegStream.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

namespace ov {

namespace {

// A code of the standard's tables as it is printed there, most significant
// bit first.
constexpr TMpegCode Code(std::string_view bits)
{
    TMpegCode code;
    for (const char c : bits) {
        code.Bits = code.Bits << 1 | (c == '1' ? 1u : 0u);
        ++code.Length;
    }
    return code;
}

// dct_dc_size_luminance and dct_dc_size_chrominance by size 0..8.
using TDcSizeCodes = std::array<TMpegCode, 9>;
constexpr TDcSizeCodes kLumaDcSizes = {Code("100"),   Code("00"),     Code("01"),
                                       Code("101"),   Code("110"),    Code("1110"),
                                       Code("11110"), Code("111110"), Code("1111110")};
constexpr TDcSizeCodes kChromaDcSizes = {Code("00"),     Code("01"),      Code("10"),
                                         Code("110"),    Code("1110"),    Code("11110"),
                                         Code("111110"), Code("1111110"), Code("11111110")};

// The pairs of the DCT coefficient table whose codes, without the sign bit,
// take at most 14 bits; every other pair is escaped.
struct TAcCode
{
    int32_t Run;
    int32_t Level;
    std::string_view Bits;
};
constexpr TAcCode kAcCodes[] = {
    {0, 1, "11"},
    {1, 1, "011"},
    {0, 2, "0100"},
    {2, 1, "0101"},
    {0, 3, "00101"},
    {3, 1, "00111"},
    {4, 1, "00110"},
    {1, 2, "000110"},
    {5, 1, "000111"},
    {6, 1, "000101"},
    {7, 1, "000100"},
    {0, 4, "0000110"},
    {2, 2, "0000100"},
    {8, 1, "0000111"},
    {9, 1, "0000101"},
    {0, 5, "00100110"},
    {0, 6, "00100001"},
    {1, 3, "00100101"},
    {3, 2, "00100100"},
    {10, 1, "00100111"},
    {11, 1, "00100011"},
    {12, 1, "00100010"},
    {13, 1, "00100000"},
    {0, 7, "0000001010"},
    {1, 4, "0000001100"},
    {2, 3, "0000001011"},
    {4, 2, "0000001111"},
    {5, 2, "0000001001"},
    {14, 1, "0000001110"},
    {15, 1, "0000001101"},
    {16, 1, "0000001000"},
    {0, 8, "000000011101"},
    {0, 9, "000000011000"},
    {0, 10, "000000010011"},
    {0, 11, "000000010000"},
    {1, 5, "000000011011"},
    {2, 4, "000000010100"},
    {3, 3, "000000011100"},
    {4, 3, "000000010010"},
    {6, 2, "000000011110"},
    {7, 2, "000000010101"},
    {8, 2, "000000010001"},
    {17, 1, "000000011111"},
    {18, 1, "000000011010"},
    {19, 1, "000000011001"},
    {20, 1, "000000010111"},
    {21, 1, "000000010110"},
    {0, 12, "0000000011010"},
    {0, 13, "0000000011001"},
    {0, 14, "0000000011000"},
    {0, 15, "0000000010111"},
    {1, 6, "0000000010110"},
    {1, 7, "0000000010101"},
    {2, 5, "0000000010100"},
    {3, 4, "0000000010011"},
    {5, 3, "0000000010010"},
    {9, 2, "0000000010001"},
    {10, 2, "0000000010000"},
    {22, 1, "0000000011111"},
    {23, 1, "0000000011110"},
    {24, 1, "0000000011101"},
    {25, 1, "0000000011100"},
    {26, 1, "0000000011011"},
    {0, 16, "00000000011111"},
    {0, 17, "00000000011110"},
    {0, 18, "00000000011101"},
    {0, 19, "00000000011100"},
    {0, 20, "00000000011011"},
    {0, 21, "00000000011010"},
    {0, 22, "00000000011001"},
    {0, 23, "00000000011000"},
    {0, 24, "00000000010111"},
    {0, 25, "00000000010110"},
    {0, 26, "00000000010101"},
    {0, 27, "00000000010100"},
    {0, 28, "00000000010011"},
    {0, 29, "00000000010010"},
    {0, 30, "00000000010001"},
    {0, 31, "00000000010000"},
};
static_assert(std::size(kAcCodes) == 79);

constexpr std::string_view kEndOfBlock = "10";
constexpr std::string_view kEscape = "000001";

// No code of the table, the end of block and the escape is the start of
// another: a typing error in the table would make it undecodable.
constexpr bool IsPrefixFree()
{
    std::array<std::string_view, std::size(kAcCodes) + 2> codes{};
    for (size_t i = 0; i < std::size(kAcCodes); ++i)
        codes[i] = kAcCodes[i].Bits;
    codes[std::size(kAcCodes)] = kEndOfBlock;
    codes[std::size(kAcCodes) + 1] = kEscape;
    for (size_t i = 0; i < codes.size(); ++i)
        for (size_t j = 0; j < codes.size(); ++j)
            if (i != j && codes[j].starts_with(codes[i])) return false;
    return true;
}
static_assert(IsPrefixFree());
constexpr TMpegCode kEndOfBlockCode = Code(kEndOfBlock);
constexpr TMpegCode kEscapeCode = Code(kEscape);

constexpr int32_t kLargestRun = 31;
constexpr int32_t kLargestLevel = 31;

// The table's codes by run and level; Length 0 for pairs that are escaped.
using TAcTable = std::array<std::array<TMpegCode, kLargestLevel + 1>, kLargestRun + 1>;
constexpr TAcTable MakeAcTable()
{
    TAcTable table{};
    for (const TAcCode& c : kAcCodes)
        table[static_cast<size_t>(c.Run)][static_cast<size_t>(c.Level)] = Code(c.Bits);
    return table;
}
constexpr TAcTable kAcTable = MakeAcTable();

// The coefficients in zig-zag order: raster index of scan position n.
constexpr int32_t kZigZag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The default intra quantiser matrix, raster order.
constexpr int32_t kIntraMatrix[64] = {8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37,
                                      19, 22, 26, 27, 29, 34, 34, 38, 22, 22, 26, 27, 29, 34, 37, 40,
                                      22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32, 35, 40, 48, 58,
                                      26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83};

// cos(k pi / 16) in units of 1/4096, k = 1..7.
constexpr int32_t c1 = 4017, c2 = 3784, c3 = 3406, c4 = 2896, c5 = 2276, c6 = 1567, c7 = 799;

// The 8-point transform of In, results written Stride apart.
void Fdct8(const int32_t* in, int32_t* out, int32_t stride)
{
    const int32_t s07 = in[0] + in[7], s16 = in[1] + in[6], s25 = in[2] + in[5], s34 = in[3] + in[4];
    const int32_t d07 = in[0] - in[7], d16 = in[1] - in[6], d25 = in[2] - in[5], d34 = in[3] - in[4];
    const int32_t g = s07 + s34, h = s16 + s25, r = s07 - s34, t = s16 - s25;
    const int32_t w = (d16 + d25) * c4 / 4096, v = (d16 - d25) * c4 / 4096;
    out[0] = (g + h) * c4 / 8192;
    out[4 * stride] = (g - h) * c4 / 8192;
    out[2 * stride] = (r * c2 + t * c6) / 8192;
    out[6 * stride] = (r * c6 - t * c2) / 8192;
    out[1 * stride] = ((d07 + w) * c1 + (d34 + v) * c7) / 8192;
    out[7 * stride] = ((d07 + w) * c7 - (d34 + v) * c1) / 8192;
    out[5 * stride] = ((d07 - w) * c5 + (d34 - v) * c3) / 8192;
    out[3 * stride] = ((d07 - w) * c3 - (d34 - v) * c5) / 8192;
}

void AddCode(TMpegCodedBlock& coded, TMpegCode code)
{
    coded.Codes[coded.CodeCount++] = code;
}

// The code of one (run, level) pair: the table's code and the sign, or the
// escape with run and level.
TMpegCode PairCode(int32_t run, int32_t level)
{
    const int32_t magnitude = std::abs(level);
    if (run <= kLargestRun && magnitude <= kLargestLevel) {
        const TMpegCode c = kAcTable[static_cast<size_t>(run)][static_cast<size_t>(magnitude)];
        if (c.Length > 0) return {c.Bits << 1 | (level < 0 ? 1u : 0u), c.Length + 1};
    }
    if (magnitude == 0 || magnitude > 255) throw EOrvetica("Escape level");
    const uint32_t head = kEscapeCode.Bits << 6 | static_cast<uint32_t>(run);
    if (magnitude < 128)
        return {head << 8 | (static_cast<uint32_t>(level) & 0xFF), kEscapeCode.Length + 6 + 8};
    const uint32_t tail =
        level > 0 ? static_cast<uint32_t>(level) : 0x8000u | static_cast<uint32_t>(256 - magnitude);
    return {head << 16 | tail, kEscapeCode.Length + 6 + 16};
}

// The number of bits of Value (0 for 0).
int32_t BitLength(int32_t value)
{
    int32_t n = 0;
    for (; value > 0; value >>= 1)
        ++n;
    return n;
}

} // namespace

void MpegFdct8x8(int32_t block[64])
{
    int32_t transposed[64];
    for (int32_t row = 0; row < 8; ++row)
        Fdct8(block + 8 * row, transposed + row, 8);
    for (int32_t row = 0; row < 8; ++row)
        Fdct8(transposed + 8 * row, block + row, 8);
}

void MpegQuantizeBlock(int32_t quantiser, int32_t block[64], TMpegCodedBlock& coded)
{
    MpegFdct8x8(block);
    int32_t levels[64];
    for (int32_t k = 0; k < 64; ++k) {
        const int32_t divisor = k == 0 ? 8 * kIntraMatrix[0] : quantiser * kIntraMatrix[k];
        int32_t q = 8 * block[k];
        if (block[k] > 0) q += divisor / 2;
        if (q < 0) q -= divisor / 2;
        levels[k] = std::clamp(q / divisor, -255, 255);
    }
    coded.Dc = levels[0];
    coded.CodeCount = 0;
    int32_t run = 0;
    for (int32_t n = 1; n < 64; ++n) {
        const int32_t level = levels[kZigZag[n]];
        if (level == 0) {
            ++run;
            continue;
        }
        AddCode(coded, PairCode(run, level));
        run = 0;
    }
    AddCode(coded, kEndOfBlockCode);
}

void MpegEncodeBlock(TMpegStream& stream, int32_t block[64], int32_t quantiser, int32_t component)
{
    if (component < kMpegLuma || component > kMpegCr) throw EOrvetica("Wrong block kind");
    int32_t& predictor = component == kMpegLuma ? stream.DcY
                         : component == kMpegCb ? stream.DcCb
                                                : stream.DcCr;
    TMpegCodedBlock coded;
    MpegQuantizeBlock(quantiser, block, coded);

    const int32_t difference = coded.Dc - predictor;
    const int32_t magnitude = std::abs(difference);
    if (magnitude > 255) throw EOrvetica("Invalid DC difference");
    const int32_t size = BitLength(magnitude);
    const TMpegCode sizeCode =
        (component == kMpegLuma ? kLumaDcSizes : kChromaDcSizes)[static_cast<size_t>(size)];
    stream.PutBits(sizeCode.Bits, sizeCode.Length);
    if (difference > 0) stream.PutBits(static_cast<uint32_t>(difference), size);
    if (difference < 0) stream.PutBits(~static_cast<uint32_t>(magnitude), size);
    for (int32_t i = 0; i < coded.CodeCount; ++i)
        stream.PutBits(coded.Codes[i].Bits, coded.Codes[i].Length);
    predictor = coded.Dc;
}

} // namespace ov
