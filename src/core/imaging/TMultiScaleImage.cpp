/*
 * Builds a pyramid of halved images and carries coarse results back into finer levels. Decompose
 * fills the source levels from fine to coarse; Compose goes the other way, scaling a source level
 * to the next coarser result, which must have been computed by then. TMultiScaleImage owns the
 * images except the target, and its two arrays hold plain pointers to them.
 */
#include "imaging/TMultiScaleImage.h"

#include "base/NumericHelpers.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "vcl/EOrvetica.h"

#include <algorithm>
#include <cmath>

namespace ov {

void TBWImage::HalveMean(const TBWImage& fine)
{
    if (!IsAllocated() || !fine.IsAllocated()) return;
    for (int32_t y = 0; y < Height; ++y) {
        const float* r0 = fine.PixelPtr(0, std::min(2 * y, fine.Height - 1));
        const float* r1 = fine.PixelPtr(0, std::min(2 * y + 1, fine.Height - 1));
        float* out = PixelPtr(0, y);
        for (int32_t x = 0; x < Width; ++x) {
            // On an odd width the last column is read twice: 5 columns give 3, and the third
            // averages column 4 with itself.
            const int32_t c0 = std::min(2 * x, fine.Width - 1);
            const int32_t c1 = std::min(2 * x + 1, fine.Width - 1);
            out[x] = (r0[c0] + r0[c1] + r1[c0] + r1[c1]) * 0.25f;
        }
    }
}

void TBWImage::RescaleBlocks(const TBWImage& coarse)
{
    if (!IsAllocated() || !coarse.IsAllocated()) return;
    for (int32_t y = 0; y < coarse.Height; ++y) {
        for (int32_t x = 0; x < coarse.Width; ++x) {
            const float a = std::max(GetPixelClamped(2 * x, 2 * y), 0.0f);
            const float b = std::max(GetPixelClamped(2 * x + 1, 2 * y), 0.0f);
            const float c = std::max(GetPixelClamped(2 * x, 2 * y + 1), 0.0f);
            const float d = std::max(GetPixelClamped(2 * x + 1, 2 * y + 1), 0.0f);
            // A block 1, 2, 3, 6 has mean 3; a coarse value of 6 gives a factor of about 2 and the
            // block 2, 4, 6, 12. The small term keeps the division finite for a block of zeros,
            // which stays zero.
            const float f =
                std::fabs(coarse.GetPixelFast(x, y)) / (std::fabs((a + b + c + d) * 0.25f) + 1e-6f);
            SetPixel(2 * x, 2 * y, a * f);
            SetPixel(2 * x + 1, 2 * y, b * f);
            SetPixel(2 * x, 2 * y + 1, c * f);
            SetPixel(2 * x + 1, 2 * y + 1, d * f);
        }
    }
}

void TAImage::HalveMean(const TAImage& fine)
{
    Main->HalveMean(*fine.Main);
    if (!IsColor()) return;
    Red->HalveMean(fine.RedPlane());
    Blue->HalveMean(fine.BluePlane());
}

void TAImage::RescaleBlocks(const TAImage& coarse)
{
    Main->RescaleBlocks(*coarse.Main);
    if (!IsColor()) return;
    Red->RescaleBlocks(coarse.RedPlane());
    Blue->RescaleBlocks(coarse.BluePlane());
}

TMultiScaleImage::TMultiScaleImage() = default;

// Defined here, where TAImage is complete, because destroying the owned images needs the full
// type.
TMultiScaleImage::~TMultiScaleImage() = default;

// Pointers to owned levels end here; the target is not in the owned list and lives on.
void TMultiScaleImage::Free()
{
    SourceLevel.fill(nullptr);
    ResultLevel.fill(nullptr);
    owned_.clear();
}

TAImage* TMultiScaleImage::NewLevel(int32_t width, int32_t height, bool color)
{
    // A growing vector moves only the unique_ptrs, so addresses already stored in the level arrays
    // stay valid.
    owned_.push_back(std::make_unique<TAImage>());
    owned_.back()->Resize(width, height, color);
    return owned_.back().get();
}

void TMultiScaleImage::Allocate(TAImage& target, int32_t count)
{
    Free();
    count = ClampInt(count, 1, kMaxLevels);
    const bool color = target.IsColor();
    int32_t w = target.Width(), h = target.Height();
    ResultLevel[0] = &target;
    SourceLevel[0] = NewLevel(w, h, color);
    for (int32_t k = 1; k < count; ++k) {
        // Rounding up keeps a side of 1 at 1: a height of 75 goes to 38, then 19.
        w = (w + 1) / 2;
        h = (h + 1) / 2;
        ResultLevel[k] = NewLevel(w, h, color);
        SourceLevel[k] = NewLevel(w, h, color);
    }
}

int32_t TMultiScaleImage::LevelCount() const
{
    int32_t n = 0;
    while (n < kMaxLevels && ResultLevel[n] != nullptr)
        ++n;
    return n;
}

// Overwrites what Compose did to the source levels, so one allocation serves repeated runs.
void TMultiScaleImage::Decompose(const TAImage& image)
{
    if (SourceLevel[0] == nullptr) return;
    image.CopyPixelsTo(*SourceLevel[0]);
    for (int32_t k = 1; k < kMaxLevels && SourceLevel[k] != nullptr; ++k)
        SourceLevel[k]->HalveMean(*SourceLevel[k - 1]);
}

void TMultiScaleImage::Compose(int32_t k)
{
    // The coarsest level has no coarser result to follow: with 3 levels K may be 0 or 1, and with
    // one level any K raises.
    if (k < 0 || k >= LevelCount() - 1) throw EOrvetica("Multiscale compose");
    SourceLevel[k]->RescaleBlocks(*ResultLevel[k + 1]);
}

} // namespace ov
