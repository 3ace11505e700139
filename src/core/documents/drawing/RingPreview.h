#pragma once

#include <cstdint>

namespace ov {

class TImg32;

// The photometry rings drawn as the pixels they take from an image: the
// surface becomes a grid of square tiles (one image pixel each, Tile screen
// pixels wide, smaller when the rings would not fit) centred on the star's
// pixel, coloured by the distance of each tile's centre from the star: the
// aperture (diameter Aperture), the gap ring (Gap wide) and the background
// ring (Background wide), the rest a grey chequer.
void DrawRingPreview(TImg32& surface, int32_t aperture, int32_t gap, int32_t background, int32_t tile);

// The tile size DrawRingPreview uses: Tile, or less (at least 1) so that the
// background ring fits the smaller side of a Width x Height surface.
int32_t RingPreviewTile(int32_t width, int32_t height, int32_t aperture, int32_t gap, int32_t background,
                        int32_t tile);

} // namespace ov
