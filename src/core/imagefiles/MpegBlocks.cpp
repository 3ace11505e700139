#include "imagefiles/MpegBlocks.h"

#include "imagefiles/TMpegStream.h"
#include "vcl/EOrvetica.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ov {

namespace {

// A code of the standard's tables as it is printed there, most significant
// bit first.
constexpr TMpegCode MpegCode(std::string_view bits)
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
constexpr TDcSizeCodes kLumaDcSizes = {MpegCode("100"),   MpegCode("00"),     MpegCode("01"),
                                       MpegCode("101"),   MpegCode("110"),    MpegCode("1110"),
                                       MpegCode("11110"), MpegCode("111110"), MpegCode("1111110")};
constexpr TDcSizeCodes kChromaDcSizes = {MpegCode("00"),     MpegCode("01"),      MpegCode("10"),
                                         MpegCode("110"),    MpegCode("1110"),    MpegCode("11110"),
                                         MpegCode("111110"), MpegCode("1111110"), MpegCode("11111110")};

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
constexpr TMpegCode kEndOfBlockCode = MpegCode(kEndOfBlock);
constexpr TMpegCode kEscapeCode = MpegCode(kEscape);

constexpr int32_t kLargestRun = 31;
constexpr int32_t kLargestLevel = 31;

// The table's codes by run and level; Length 0 for pairs that are escaped.
using TAcTable = std::array<std::array<TMpegCode, kLargestLevel + 1>, kLargestRun + 1>;
constexpr TAcTable MakeAcTable()
{
    TAcTable table{};
    for (const TAcCode& c : kAcCodes)
        table[static_cast<size_t>(c.Run)][static_cast<size_t>(c.Level)] = MpegCode(c.Bits);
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

#if defined(__SSE2__)
// The transform runs on four rows at once, each vector holding one sample
// position of four rows. Every product is of a value within 16 bits and a
// constant, so pairs of them are summed in 32 bits by one multiply-add, the
// same numbers the scalar arithmetic gives.

// A * Ca + B * Cb per lane, A and B within 16 bits.
__m128i MulAdd(__m128i a, __m128i b, int32_t ca, int32_t cb)
{
    const __m128i pairs = _mm_or_si128(_mm_and_si128(a, _mm_set1_epi32(0xFFFF)), _mm_slli_epi32(b, 16));
    return _mm_madd_epi16(
        pairs, _mm_set1_epi32((ca & 0xFFFF) | static_cast<int32_t>(static_cast<uint32_t>(cb) << 16)));
}

// X / 2^N truncated toward zero.
template <int N> __m128i DivPow2(__m128i x)
{
    const __m128i bias = _mm_and_si128(_mm_srai_epi32(x, 31), _mm_set1_epi32((1 << N) - 1));
    return _mm_srai_epi32(_mm_add_epi32(x, bias), N);
}

// The 8-point transform of four rows: In[k] holds sample k of each row, Out[u]
// receives coefficient u of each.
void Fdct8x4(const __m128i in[8], __m128i out[8])
{
    const __m128i s07 = _mm_add_epi32(in[0], in[7]), s16 = _mm_add_epi32(in[1], in[6]);
    const __m128i s25 = _mm_add_epi32(in[2], in[5]), s34 = _mm_add_epi32(in[3], in[4]);
    const __m128i d07 = _mm_sub_epi32(in[0], in[7]), d16 = _mm_sub_epi32(in[1], in[6]);
    const __m128i d25 = _mm_sub_epi32(in[2], in[5]), d34 = _mm_sub_epi32(in[3], in[4]);
    const __m128i g = _mm_add_epi32(s07, s34), h = _mm_add_epi32(s16, s25);
    const __m128i r = _mm_sub_epi32(s07, s34), t = _mm_sub_epi32(s16, s25);
    const __m128i zero = _mm_setzero_si128();
    const __m128i w = DivPow2<12>(MulAdd(_mm_add_epi32(d16, d25), zero, c4, 0));
    const __m128i v = DivPow2<12>(MulAdd(_mm_sub_epi32(d16, d25), zero, c4, 0));
    out[0] = DivPow2<13>(MulAdd(_mm_add_epi32(g, h), zero, c4, 0));
    out[4] = DivPow2<13>(MulAdd(_mm_sub_epi32(g, h), zero, c4, 0));
    out[2] = DivPow2<13>(MulAdd(r, t, c2, c6));
    out[6] = DivPow2<13>(MulAdd(r, t, c6, -c2));
    const __m128i a = _mm_add_epi32(d07, w), b = _mm_add_epi32(d34, v);
    out[1] = DivPow2<13>(MulAdd(a, b, c1, c7));
    out[7] = DivPow2<13>(MulAdd(a, b, c7, -c1));
    const __m128i e = _mm_sub_epi32(d07, w), f = _mm_sub_epi32(d34, v);
    out[5] = DivPow2<13>(MulAdd(e, f, c5, c3));
    out[3] = DivPow2<13>(MulAdd(e, f, c3, -c5));
}

void Transpose4x4(__m128i& a, __m128i& b, __m128i& c, __m128i& d)
{
    const __m128i ab0 = _mm_unpacklo_epi32(a, b), ab1 = _mm_unpackhi_epi32(a, b);
    const __m128i cd0 = _mm_unpacklo_epi32(c, d), cd1 = _mm_unpackhi_epi32(c, d);
    a = _mm_unpacklo_epi64(ab0, cd0);
    b = _mm_unpackhi_epi64(ab0, cd0);
    c = _mm_unpacklo_epi64(ab1, cd1);
    d = _mm_unpackhi_epi64(ab1, cd1);
}

// An 8 x 8 block as the left (Lo) and right (Hi) four values of each row.
struct TBlockVectors
{
    __m128i Lo[8], Hi[8];
};

TBlockVectors Transposed(const TBlockVectors& m)
{
    TBlockVectors t = m;
    Transpose4x4(t.Lo[0], t.Lo[1], t.Lo[2], t.Lo[3]);
    Transpose4x4(t.Hi[4], t.Hi[5], t.Hi[6], t.Hi[7]);
    Transpose4x4(t.Hi[0], t.Hi[1], t.Hi[2], t.Hi[3]);
    Transpose4x4(t.Lo[4], t.Lo[5], t.Lo[6], t.Lo[7]);
    // The off-diagonal quarters change places.
    for (int32_t i = 0; i < 4; ++i)
        std::swap(t.Hi[i], t.Lo[i + 4]);
    return t;
}

// One pass over the rows of M, its results written transposed: row u of the
// result holds coefficient u of every row of M.
TBlockVectors FdctPass(const TBlockVectors& m)
{
    const TBlockVectors columns = Transposed(m);
    TBlockVectors result;
    Fdct8x4(columns.Lo, result.Lo); // rows 0..3 of M
    Fdct8x4(columns.Hi, result.Hi); // rows 4..7
    return result;
}
#else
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
#endif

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
#if defined(__SSE2__)
    TBlockVectors m;
    for (int32_t r = 0; r < 8; ++r) {
        m.Lo[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * r));
        m.Hi[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * r + 4));
    }
    // Two passes of transposed results give the coefficients in place.
    m = FdctPass(FdctPass(m));
    for (int32_t r = 0; r < 8; ++r) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 8 * r), m.Lo[r]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 8 * r + 4), m.Hi[r]);
    }
#else
    int32_t transposed[64];
    for (int32_t row = 0; row < 8; ++row)
        Fdct8(block + 8 * row, transposed + row, 8);
    for (int32_t row = 0; row < 8; ++row)
        Fdct8(transposed + 8 * row, block + row, 8);
#endif
}

namespace {

// The divisors of every quantiser (0 unused) as floats, and their halves.
// Numerators stay below 2^15 and divisors below 2^12, so a float quotient,
// correctly rounded, is never pushed over the next whole number: truncating
// it divides exactly.
struct TDivisors
{
    float Divisor[32][64];
    int32_t Half[32][64];
    TDivisors()
    {
        for (int32_t q = 1; q < 32; ++q)
            for (int32_t k = 0; k < 64; ++k) {
                const int32_t d = k == 0 ? 8 * kIntraMatrix[0] : q * kIntraMatrix[k];
                Divisor[q][k] = static_cast<float>(d);
                Half[q][k] = d / 2;
            }
    }
};

const TDivisors& Divisors()
{
    static const TDivisors table;
    return table;
}

} // namespace

void MpegQuantizeBlock(int32_t quantiser, int32_t block[64], TMpegCodedBlock& coded)
{
    MpegFdct8x8(block);
    // Each level is 8 F moved away from 0 by half the divisor, divided
    // truncating and limited to 255.
    const float* divisor = Divisors().Divisor[quantiser];
    const int32_t* half = Divisors().Half[quantiser];
    int32_t* levels = coded.Levels;
#if defined(__SSE2__)
    const __m128i largest = _mm_set1_epi32(255);
    for (int32_t k = 0; k < 64; k += 4) {
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + k));
        const __m128i sign = _mm_srai_epi32(f, 31);
        const __m128i magnitude = _mm_sub_epi32(_mm_xor_si128(f, sign), sign);
        const __m128i nonZero = _mm_andnot_si128(_mm_cmpeq_epi32(magnitude, _mm_setzero_si128()),
                                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(half + k)));
        const __m128i numerator = _mm_add_epi32(_mm_slli_epi32(magnitude, 3), nonZero);
        __m128i level = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(numerator), _mm_loadu_ps(divisor + k)));
        const __m128i over = _mm_cmpgt_epi32(level, largest);
        level = _mm_or_si128(_mm_andnot_si128(over, level), _mm_and_si128(over, largest));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(levels + k),
                         _mm_sub_epi32(_mm_xor_si128(level, sign), sign));
    }
#else
    for (int32_t k = 0; k < 64; ++k) {
        const int32_t f = block[k];
        const int32_t magnitude = f < 0 ? -f : f;
        const int32_t numerator = 8 * magnitude + (magnitude != 0 ? half[k] : 0);
        const int32_t level = std::min(static_cast<int32_t>(static_cast<float>(numerator) / divisor[k]), 255);
        levels[k] = f < 0 ? -level : level;
    }
#endif
    coded.Dc = levels[0];
    coded.CodeCount = 0;
    // The AC levels that are not 0, by zig-zag position.
    uint64_t nonZero = 0;
    for (int32_t n = 1; n < 64; ++n)
        nonZero |= static_cast<uint64_t>(levels[kZigZag[n]] != 0) << n;
    for (int32_t previous = 0; nonZero != 0; nonZero &= nonZero - 1) {
        const int32_t n = __builtin_ctzll(nonZero);
        AddCode(coded, PairCode(n - previous - 1, levels[kZigZag[n]]));
        previous = n;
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
