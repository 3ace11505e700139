#pragma once

// What the convolution tests share: a direct convolution in double with
// mirrored reads as the reference, progress hooks that cancel, and plane
// comparisons with a tolerance.

#include "base/ImageProgressHook.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "core/imaging/ImagingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ov::test {

// A W x H kernel, row-major, its origin at ((W - 1) / 2, (H - 1) / 2).
struct TTestKernel
{
    int32_t W;
    int32_t H;
    std::vector<float> K;
    float At(int32_t i, int32_t j) const { return K[j * W + i]; }
    double Sum() const
    {
        double s = 0.0;
        for (const float v : K)
            s += v;
        return s;
    }
};

// The kernel applied at every pixel of Source in double, pixels outside read
// mirrored about the edge pixels, divided by Norm. Correlation: weight (i, j)
// takes pixel (x + i - cx, y + j - cy); else the convolution, (x - i + cx, y -
// j + cy).
inline std::vector<double> DirectFilter(const TBWImage& source, const TTestKernel& k, bool correlation,
                                        double norm)
{
    const int32_t cx = (k.W - 1) / 2, cy = (k.H - 1) / 2;
    std::vector<double> out(static_cast<size_t>(source.Count));
    for (int32_t y = 0; y < source.Height; ++y) {
        for (int32_t x = 0; x < source.Width; ++x) {
            double s = 0.0;
            for (int32_t j = 0; j < k.H; ++j) {
                for (int32_t i = 0; i < k.W; ++i) {
                    const float w = k.At(i, j);
                    if (w == 0.0f) continue;
                    const int32_t dx = i - cx, dy = j - cy;
                    s += w * static_cast<double>(correlation ? source.GetPixelMirrored(x + dx, y + dy)
                                                             : source.GetPixelMirrored(x - dx, y - dy));
                }
            }
            out[static_cast<size_t>(y) * source.Width + x] = s / norm;
        }
    }
    return out;
}

// Every pixel of P within Tol of Expected.
inline ::testing::AssertionResult NearPixels(const TBWImage& p, const std::vector<double>& expected,
                                             double tol)
{
    for (int32_t i = 0; i < p.Count; ++i) {
        if (!(std::fabs(p.Data[i] - expected[i]) <= tol))
            return ::testing::AssertionFailure() << "pixel (" << i % p.Width << ", " << i / p.Width
                                                 << "): " << p.Data[i] << " against " << expected[i];
    }
    return ::testing::AssertionSuccess();
}

inline std::vector<double> PixelsOf(const TBWImage& p)
{
    return std::vector<double>(p.Data, p.Data + p.Count);
}

// A colour source of random values and a destination of its size whose main
// plane is -1, red -2 and blue -3, so that untouched planes show. The
// destination's mask selects only (X, Y) (Only), or everything but (X, Y).
struct TMaskedScene
{
    TAImage Source;
    TAImage Dest;
    TMaskedScene(int32_t w, int32_t h, uint32_t seed, int32_t x, int32_t y, bool only)
    {
        MakeBlank(Source, w, h, true);
        FillRandom(Source, seed);
        MakeBlank(Dest, w, h, true);
        Dest.Main->Fill(-1.0f);
        Dest.Red->Fill(-2.0f);
        Dest.Blue->Fill(-3.0f);
        Dest.Mask.Allocate();
        Dest.Mask.Fill(only ? 0 : 65535);
        Dest.Mask.SetValue(x, y, only ? 65535 : 0);
    }
};

// While it lives, the progress hook answers "cancel" from the report with a
// position above 0 numbered Allowed + 1 on (reports at position 0, which
// clear a cancel, always answer "continue").
class TCancelAfter
{
public:
    explicit TCancelAfter(int32_t allowed)
    {
        SetImageProgressHook([this, allowed](int32_t, int32_t position, int32_t, int32_t) {
            if (position == 0) return true;
            return reports_.fetch_add(1) < allowed;
        });
    }
    ~TCancelAfter() { ClearImageProgressHook(); }
    TCancelAfter(const TCancelAfter&) = delete;
    TCancelAfter& operator=(const TCancelAfter&) = delete;

private:
    std::atomic<int32_t> reports_{0};
};

} // namespace ov::test
