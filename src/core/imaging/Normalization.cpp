/*
 * Brings an image's background, and in mode 3 also its contrast, to measured reference levels.
 * GetNormalizationLevels fills only the fields its mode needs, and NormalizeToLevels measures the
 * image the same way before changing it, so the reference levels must come from the same mode.
 */
#include "imaging/Normalization.h"

#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"

#include <algorithm>
#include <cmath>

namespace ov {

TNormalizationLevels GetNormalizationLevels(TAImage& image, int32_t mode)
{
    TNormalizationLevels levels;
    if (std::clamp(mode, 1, 3) == 1) {
        image.UpdateBackground();
        levels.Offset = image.Background;
    } else {
        const TBWImage::TBackgroundNoise b = image.Main->BackgroundAndNoise();
        levels.Background = b.Background;
        levels.Spread = b.Noise;
    }
    return levels;
}

double NormalizeToLevels(TAImage& image, int32_t mode, const TNormalizationLevels& reference)
{
    mode = std::clamp(mode, 1, 3);
    const TNormalizationLevels own = GetNormalizationLevels(image, mode);
    if (mode == 1) {
        image.AddConstant(reference.Offset - own.Offset);
        return 1.0;
    }
    if (mode == 2) {
        // A frame without sky (background 0) cannot be scaled to another.
        const double factor = own.Background != 0.0 ? reference.Background / own.Background : 0.0;
        if (!std::isfinite(factor) || factor <= 0.0) return 1.0;
        image.MultiplyConstant(factor);
        return factor;
    }
    // A flat frame (no spread) cannot be stretched to another.
    const double factor = own.Spread != 0.0 ? reference.Spread / own.Spread : 0.0;
    if (!std::isfinite(factor) || factor <= 0.0) return 1.0;
    // With own levels 100 and 10 and reference levels 200 and 20, the factor is 2 and a pixel of
    // 110 becomes (110 - 100) * 2 + 200 = 220.
    image.ScaleOffset(own.Background, factor, reference.Background);
    return factor;
}

void NormalizeLike(TAImage& image, TAImage& reference, int32_t mode)
{
    NormalizeToLevels(image, mode, GetNormalizationLevels(reference, mode));
}

} // namespace ov
