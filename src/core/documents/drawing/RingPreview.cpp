#include "documents/drawing/RingPreview.h"

#include "documents/drawing/TImg32.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

// Surface colours $00RRGGBB, each with a lighter twin for the chequer.
constexpr uint32_t kApertureColors[2] = {0xD8B030, 0xE8C448};
constexpr uint32_t kGapColors[2] = {0x383838, 0x444444};
constexpr uint32_t kBackgroundColors[2] = {0x3870B0, 0x4880C0};
constexpr uint32_t kOutsideColors[2] = {0x808080, 0x8C8C8C};

// Floor division, so that tiles left of and below the centre count from -1.
int32_t TileIndex(int32_t offset, int32_t tile)
{
    return offset >= 0 ? offset / tile : -((-offset + tile - 1) / tile);
}

} // namespace

int32_t RingPreviewTile(int32_t width, int32_t height, int32_t aperture, int32_t gap, int32_t background,
                        int32_t tile)
{
    const double reach = std::max(aperture, 0) / 2.0 + std::max(gap, 0) + std::max(background, 0);
    const int32_t cells = 2 * static_cast<int32_t>(std::ceil(std::min(reach, 1e6))) + 1;
    return std::clamp(std::min(width, height) / cells, 1, std::max(tile, 1));
}

void DrawRingPreview(TImg32& surface, int32_t aperture, int32_t gap, int32_t background, int32_t tile)
{
    if (surface.Width <= 0 || surface.Height <= 0) return;
    const int32_t size = RingPreviewTile(surface.Width, surface.Height, aperture, gap, background, tile);
    const double r1 = std::max(aperture, 0) / 2.0;
    const double r2 = r1 + std::max(gap, 0);
    const double r3 = r2 + std::max(background, 0);
    // The star's tile is centred on the surface.
    const int32_t x0 = surface.Width / 2 - size / 2;
    const int32_t y0 = surface.Height / 2 - size / 2;
    for (int32_t y = 0; y < surface.Height; ++y) {
        const int32_t j = TileIndex(y - y0, size);
        for (int32_t x = 0; x < surface.Width; ++x) {
            const int32_t i = TileIndex(x - x0, size);
            const double d = std::sqrt(double(i) * i + double(j) * j);
            const int32_t shade = (i + j) & 1;
            uint32_t color = kOutsideColors[shade];
            if (d <= r1)
                color = kApertureColors[shade];
            else if (d <= r2)
                color = kGapColors[shade];
            else if (d <= r3)
                color = kBackgroundColors[shade];
            surface.SetPixel(x, y, color);
        }
    }
}

} // namespace ov
