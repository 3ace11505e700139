/*
 * Converts the float planes of an image to display-table indexes once, so that later draws with
 * other tables are plain lookups. Prepare has to succeed first: it notes the planes, size and
 * levels and makes room. RenderIndexedRow then has TakeRow convert the columns still lacking and
 * joins the three looked-up bytes. Only pointers to the planes are kept, so these must stay alive
 * and unchanged for as long as rows are drawn.
 */
#include "base/image/ColorRowIndexes.h"

#include "base/display/TRowJob.h"
#include "base/image/DisplayRender.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ov {

namespace colorrowindexes {

using TLevels = TColorRowIndexes::TLevels;

TLevels IndexLevelsOf(float black, float white)
{
    const TDisplayScale s = DisplayScale4095(black, white);
    return {black, white, s.Scale};
}

uint16_t IndexOf(float v, const TLevels& c)
{
    // Black is tested first, so it wins when the two levels meet or cross. A NaN fails both tests
    // and is left to DisplayTableIndex.
    if (v <= c.Black) return TColorRowIndexes::kBelow;
    if (v >= c.White) return TColorRowIndexes::kAbove;
    return static_cast<uint16_t>(DisplayTableIndex((v - c.Black) * c.Scale));
}

// N values of a plane into their indexes.
void IndexRange(const float* v, uint16_t* out, int32_t n, const TLevels& c)
{
    // The vector loop takes eight values at a time and IndexOf the rest, so both have to give the
    // same index for the same value; otherwise a pixel could change with its place in the run.
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128 black = _mm_set1_ps(c.Black), white = _mm_set1_ps(c.White), scale = _mm_set1_ps(c.Scale);
    const __m128 top = _mm_set1_ps(static_cast<float>(TRowJob::kTableSize - 1));
    const __m128i belowIndex = _mm_set1_epi32(TColorRowIndexes::kBelow);
    const __m128i aboveIndex = _mm_set1_epi32(TColorRowIndexes::kAbove);
    const auto four = [&](const float* p) {
        const __m128 x = _mm_loadu_ps(p);
        // The comparisons give all ones or all zeros per value. These masks later swap the special
        // indexes in, with no branch per pixel.
        const __m128i below = _mm_castps_si128(_mm_cmple_ps(x, black));
        const __m128i above = _mm_castps_si128(_mm_cmpge_ps(x, white));
        __m128 t = _mm_mul_ps(_mm_sub_ps(x, black), scale);
        // NaN becomes 0 here, as in DisplayTableIndex: max returns its second
        // operand when either is NaN.
        t = _mm_min_ps(_mm_max_ps(t, _mm_setzero_ps()), top);
        // This rounds to the nearest integer under the current rounding mode, by default with
        // halves going to the even one. Truncating instead would shift many indexes by one.
        __m128i index = _mm_cvtps_epi32(t);
        // Black wins where both hold, as in DisplayByteOf.
        index = _mm_or_si128(_mm_andnot_si128(above, index), _mm_and_si128(above, aboveIndex));
        return _mm_or_si128(_mm_andnot_si128(below, index), _mm_and_si128(below, belowIndex));
    };
    // The pack narrows with signed saturation, which is harmless here because the largest index,
    // 4097, is far below 32767.
    for (; i + 8 <= n; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(four(v + i), four(v + i + 4)));
#endif
    for (; i < n; ++i)
        out[i] = IndexOf(v[i], c);
}

} // namespace colorrowindexes

bool TColorRowIndexes::Prepare(const TAImage& image, const TColorRowLevels& levels)
{
    // Returning early keeps the rows already taken, which is what makes repeated draws at the same
    // levels cheap.
    if (Matches(image, levels)) return true;
    // The old indexes go before new ones are allocated, so both sets never take up memory
    // together.
    Clear();
    if (image.Main == nullptr || image.Main->Data == nullptr || image.PixelCount() <= 0) return false;
    const int64_t count = image.PixelCount();
    const auto rows = static_cast<size_t>(image.Height());
    // Pages of rows never drawn are never touched.
    indexes_.reset(new (std::nothrow) uint16_t[static_cast<size_t>(3 * count)]);
    lo_.reset(new (std::nothrow) int32_t[rows]);
    hi_.reset(new (std::nothrow) int32_t[rows]);
    // The nothrow allocations give null on failure. One missing array drops all three, so a set
    // indexes_ means lo_ and hi_ are there too.
    if (!indexes_ || !lo_ || !hi_) {
        Clear();
        return false;
    }
    // Lo = width with hi = -1 marks a row as empty. The index array itself starts uninitialised,
    // so these two arrays alone tell which entries may be read.
    std::fill(lo_.get(), lo_.get() + rows, image.Width());
    std::fill(hi_.get(), hi_.get() + rows, -1);
    count_ = count;
    width_ = image.Width();
    height_ = image.Height();
    // The order red, green, blue has to match Red(), Green() and Blue(), which find their plane by
    // its position in the index array.
    planes_[0] = image.RedPlane().Data;
    planes_[1] = image.Main->Data;
    planes_[2] = image.BluePlane().Data;
    const float given[6] = {levels.BlackR, levels.WhiteR, levels.BlackG,
                            levels.WhiteG, levels.BlackB, levels.WhiteB};
    // The levels are kept as given, apart from the derived ones in channels_, because Matches
    // compares them with what a caller passes in.
    std::memcpy(given_, given, sizeof(given_));
    channels_[0] = colorrowindexes::IndexLevelsOf(levels.BlackR, levels.WhiteR);
    channels_[1] = colorrowindexes::IndexLevelsOf(levels.BlackG, levels.WhiteG);
    channels_[2] = colorrowindexes::IndexLevelsOf(levels.BlackB, levels.WhiteB);
    return true;
}

bool TColorRowIndexes::Matches(const TAImage& image, const TColorRowLevels& levels) const
{
    if (!indexes_ || image.Main == nullptr || image.Width() != width_ || image.Height() != height_)
        return false;
    const float* planes[3] = {image.RedPlane().Data, image.Main->Data, image.BluePlane().Data};
    const float given[6] = {levels.BlackR, levels.WhiteR, levels.BlackG,
                            levels.WhiteG, levels.BlackB, levels.WhiteB};
    // Levels compare bit for bit: a NaN level matches itself.
    return std::equal(planes, planes + 3, planes_) && std::memcmp(given, given_, sizeof(given_)) == 0;
}

void TColorRowIndexes::Clear()
{
    // The null indexes_ alone makes Matches fail, so the old levels can stay in given_ and
    // channels_.
    indexes_.reset();
    lo_.reset();
    hi_.reset();
    count_ = 0;
    width_ = 0;
    height_ = 0;
    std::fill(planes_, planes_ + 3, nullptr);
}

// Y and both columns must lie inside the image, with x0 no greater than x1; nothing is checked
// here. Only data of row y is written, which is what lets threads work on different rows.
void TColorRowIndexes::TakeRow(int32_t y, int32_t x0, int32_t x1)
{
    int32_t& lo = lo_[static_cast<size_t>(y)];
    int32_t& hi = hi_[static_cast<size_t>(y)];
    if (x0 >= lo && x1 <= hi) return;
    // The columns held and the new ones as one run: those taken again come
    // out the same.
    const int32_t from = lo <= hi ? std::min(lo, x0) : x0;
    const int32_t to = lo <= hi ? std::max(hi, x1) : x1;
    // The product is formed in 64 bits, since the pixel number of a large image may not fit in 32.
    const int64_t first = static_cast<int64_t>(y) * width_ + from;
    for (int32_t p = 0; p < 3; ++p)
        colorrowindexes::IndexRange(planes_[p] + first, indexes_.get() + p * count_ + first, to - from + 1,
                                    channels_[p]);
    lo = from;
    hi = to;
}

TIndexTables::TIndexTables(const TColorRowLevels& levels)
{
    constexpr size_t kSize = TRowJob::kTableSize;
    // The tables one after the other: green, red, blue.
    uint8_t* targets[3] = {Green, Red, Blue};
    for (size_t t = 0; t < 3; ++t) {
        std::memcpy(targets[t], levels.Tables.data() + t * kSize, kSize);
        // Giving the two special indexes table entries of their own lets the draw loop look up
        // each pixel the same way, without testing for black or white.
        targets[t][TColorRowIndexes::kBelow] = 0;
        targets[t][TColorRowIndexes::kAbove] = 255;
    }
}

void RenderIndexedRow(TColorRowIndexes& indexes, const TIndexTables& tables, int32_t y, int32_t x0,
                      int32_t x1, uint32_t* dest)
{
    // This has to come before the lookups below, which would otherwise read indexes that were
    // never set.
    indexes.TakeRow(y, x0, x1);
    const int64_t first = static_cast<int64_t>(y) * indexes.Width() + x0;
    const uint16_t* r = indexes.Red() + first;
    const uint16_t* g = indexes.Green() + first;
    const uint16_t* b = indexes.Blue() + first;
    // Both ends are included, so x1 - x0 + 1 pixels are written. Blue is the low byte: red 255,
    // green 128 and blue 0 give 0x00FF8000.
    for (int32_t x = 0; x <= x1 - x0; ++x)
        dest[x] = tables.Blue[b[x]] | static_cast<uint32_t>(tables.Green[g[x]]) << 8 |
                  static_cast<uint32_t>(tables.Red[r[x]]) << 16;
}

} // namespace ov
