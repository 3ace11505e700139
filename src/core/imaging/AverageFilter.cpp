#include "imaging/AverageFilter.h"

#include "base/NumericHelpers.h"
#include "base/image/TAImage.h"
#include "imaging/ConvolutionLanes.h"
#include "imaging/ConvolutionLines.h"
#include "imaging/OperationFrame.h"
#include "platform/Processor.h"
#include "vcl/EOrvetica.h"

#include <cmath>
#include <cstdint>
#include <vector>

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

// The sum of the window whose first pixel is P (rows Stride apart), row by
// row in float, weighted by K (row-major) or all 1 when K is null.
float WindowSum(const float* p, int64_t stride, int32_t n, const float* k)
{
    float s = 0.0f;
    for (int32_t j = 0; j < n; ++j) {
        const float* row = p + j * stride;
        for (int32_t i = 0; i < n; ++i)
            s += k == nullptr ? row[i] : k[j * n + i] * row[i];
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

// The buffers of one participant: the weights (empty for the square) and
// the running sums of a run.
struct TMeanScratch
{
    std::vector<float> Kernel;
    std::vector<float> Sums = std::vector<float>(convlanes::kRun);
};

void AverageRow(const TBWImage& source, float* out, int32_t y, int32_t left, int32_t right, int32_t n,
                TMeanScratch& scratch, bool avx2)
{
    const float* k = scratch.Kernel.empty() ? nullptr : scratch.Kernel.data();
    const int32_t b = n / 2;
    const float area = static_cast<float>(n * n);
    const bool rowInside = y - b >= 0 && y + b < source.Height;
    const int32_t from = rowInside ? std::max(left, b) : right + 1;
    const int32_t to = rowInside ? std::min(right, source.Width - 1 - b) : right;
    for (int32_t x = left; x < std::min(from, right + 1); ++x)
        out[x] = MirroredSum(source, x, y, n, k) / area;
    const int64_t stride = source.Width;
    for (int32_t x0 = from; x0 <= to; x0 += convlanes::kRun) {
        const float* window = source.PixelPtr(x0 - b, y - b);
        const int32_t count = std::min(convlanes::kRun, to - x0 + 1);
        float* sums = scratch.Sums.data();
        int32_t done = avx2 ? convlanes::MeanRunAvx2(window, stride, count, n, k, sums, out + x0) : 0;
        done += convlanes::MeanRun<convlanes::TLanes4>(window + done, stride, count - done, n, k, sums,
                                                       out + x0 + done);
        for (int32_t i = done; i < count; ++i)
            out[x0 + i] = WindowSum(window + i, stride, n, k) / area;
    }
    for (int32_t x = std::max(to + 1, from); x <= right; ++x)
        out[x] = MirroredSum(source, x, y, n, k) / area;
}

} // namespace

bool AverageFilterBW(TBWImage& dest, const TBWImage& source, int32_t size, bool disc)
{
    if (&dest == &source || source.Data == nullptr) return false;
    const int32_t n = WindowSide(size);
    const bool avx2 = platform::CPUHasAVX2() && platform::UseSSE();
    return RunPlaneDriverWithScratch(
        dest, source, true,
        [&] {
            TMeanScratch scratch;
            if (disc) scratch.Kernel = DiscWeights(n);
            return scratch;
        },
        [&](TMeanScratch& scratch, int32_t y, int32_t left, int32_t right) {
            float* out = dest.PixelPtr(0, y);
            if (n <= 1) {
                for (int32_t x = left; x <= right; ++x)
                    out[x] = source.GetPixel(x, y);
            } else {
                AverageRow(source, out, y, left, right, n, scratch, avx2);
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
