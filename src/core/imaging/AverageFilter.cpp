#include "imaging/AverageFilter.h"

#include "base/EOrvetica.h"
#include "base/NumericHelpers.h"
#include "base/image/TAImage.h"
#include "imaging/OperationFrame.h"

#include <cmath>
#include <cstdint>
#include <vector>
#include <xmmintrin.h>

namespace ov {

namespace {

// The window side for a requested size.
int32_t WindowSide(int32_t size)
{
    const int32_t n = ClampInt(size, 1, 99);
    return n % 2 == 0 ? n + 1 : n;
}

// The N x N weights, row-major; empty for the square, whose weights are all 1.
std::vector<float> DiscWeights(int32_t n)
{
    std::vector<float> k(static_cast<size_t>(n) * n);
    const int32_t c = n / 2;
    double sum = 0.0;
    for (int32_t j = 0; j < n; ++j) {
        for (int32_t i = 0; i < n; ++i) {
            const float q = std::sqrt(static_cast<float>((i - c) * (i - c) + (j - c) * (j - c)));
            float w = 0.0f;
            if (q <= static_cast<float>(c))
                w = 1.0f;
            else if (q <= static_cast<float>(c + 1))
                w = static_cast<float>(c + 1) - q;
            k[j * n + i] = w;
            sum += w;
        }
    }
    const float scale = static_cast<float>(static_cast<double>(n) * n / sum);
    for (float& w : k)
        w *= scale;
    return k;
}

// The weighted sum of the window whose first pixel is P (rows Stride apart),
// row by row in float; WindowSum4 for four neighbouring windows at once.
template <bool kSquare> float WindowSum(const float* p, int64_t stride, int32_t n, const float* k)
{
    float s = 0.0f;
    for (int32_t j = 0; j < n; ++j) {
        const float* row = p + j * stride;
        for (int32_t i = 0; i < n; ++i)
            s += kSquare ? row[i] : k[j * n + i] * row[i];
    }
    return s;
}

template <bool kSquare> __m128 WindowSum4(const float* p, int64_t stride, int32_t n, const float* k)
{
    __m128 s = _mm_setzero_ps();
    for (int32_t j = 0; j < n; ++j) {
        const float* row = p + j * stride;
        for (int32_t i = 0; i < n; ++i) {
            const __m128 v = _mm_loadu_ps(row + i);
            s = _mm_add_ps(s, kSquare ? v : _mm_mul_ps(_mm_set1_ps(k[j * n + i]), v));
        }
    }
    return s;
}

float MirroredSum(const TBWImage& source, int32_t x, int32_t y, int32_t n, const float* k)
{
    const int32_t b = n / 2;
    float s = 0.0f;
    for (int32_t j = 0; j < n; ++j) {
        for (int32_t i = 0; i < n; ++i) {
            const float v = source.GetPixelMirrored(x - b + i, y - b + j);
            s += k == nullptr ? v : k[j * n + i] * v;
        }
    }
    return s;
}

template <bool kSquare>
void AverageRow(const TBWImage& source, float* out, int32_t y, int32_t left, int32_t right, int32_t n,
                const float* k)
{
    const int32_t b = n / 2;
    const float area = static_cast<float>(n * n);
    const bool rowInside = y - b >= 0 && y + b < source.Height;
    const int32_t from = rowInside ? std::max(left, b) : right + 1;
    const int32_t to = rowInside ? std::min(right, source.Width - 1 - b) : right;
    int32_t x = left;
    for (; x < std::min(from, right + 1); ++x)
        out[x] = MirroredSum(source, x, y, n, k) / area;
    if (from <= to) {
        const int64_t stride = source.Width;
        const __m128 a4 = _mm_set1_ps(area);
        for (; x + 3 <= to; x += 4)
            _mm_storeu_ps(out + x,
                          _mm_div_ps(WindowSum4<kSquare>(source.PixelPtr(x - b, y - b), stride, n, k), a4));
        for (; x <= to; ++x)
            out[x] = WindowSum<kSquare>(source.PixelPtr(x - b, y - b), stride, n, k) / area;
    }
    for (; x <= right; ++x)
        out[x] = MirroredSum(source, x, y, n, k) / area;
}

} // namespace

bool AverageFilterBW(TBWImage& dest, const TBWImage& source, int32_t size, bool disc)
{
    if (&dest == &source || source.Data == nullptr) return false;
    const int32_t n = WindowSide(size);
    return RunPlaneDriverWithScratch(
        dest, source, true, [&] { return disc ? DiscWeights(n) : std::vector<float>(); },
        [&](const std::vector<float>& k, int32_t y, int32_t left, int32_t right) {
            float* out = dest.PixelPtr(0, y);
            if (n <= 1) {
                for (int32_t x = left; x <= right; ++x)
                    out[x] = source.GetPixel(x, y);
            } else if (disc) {
                AverageRow<false>(source, out, y, left, right, n, k.data());
            } else {
                AverageRow<true>(source, out, y, left, right, n, nullptr);
            }
        });
}

bool AverageFilter(TAImage& dest, const TAImage* source, int32_t size, bool disc)
{
    if (source == &dest) source = nullptr;
    return RunPlanesInTurn(dest, source,
                           [&](TBWImage& d, const TBWImage& s) { return AverageFilterBW(d, s, size, disc); });
}

void Average5(TBWImage& plane)
{
    const std::unique_ptr<TBWImage> copy = plane.Clone();
    if (copy == nullptr) throw EOrvetica("Out of memory");
    AverageFilterBW(plane, *copy, 5, false);
}

} // namespace ov
