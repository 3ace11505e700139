#pragma once

#include <cstdint>

namespace ov {

class TImg8;
class TImg32;

// The triangle rasterisers that lay textures onto the star chart. A vertex
// is a chart pixel (y up, as the surface's rows are stored) with the texture
// position that belongs there; between the vertices the texture follows the
// affine map through the three. The top byte of a surface pixel marks the
// layer that wrote it (kMilkyWayMark, kMappedImageMark): a rasteriser leaves
// every pixel that already holds its own mark, so overlapping cells of one
// layer never add up while a later layer covers an earlier one.

inline constexpr uint32_t kMilkyWayMark = 0x01000000;
inline constexpr uint32_t kMappedImageMark = 0x02000000;

struct TMapVertex
{
    double X = 0.0;
    double Y = 0.0;
    double U = 0.0;
    double V = 0.0;
};

// u = Dudx x + Dudy y + U0, v = Dvdx x + Dvdy y + V0.
struct TTextureMap
{
    double Dudx = 0.0, Dudy = 0.0, U0 = 0.0;
    double Dvdx = 0.0, Dvdy = 0.0, V0 = 0.0;
};

// All three vertices left of x = 0, or below y = 0, or right of x = W, or
// beyond y = H.
bool TriangleOutside(const TMapVertex& v0, const TMapVertex& v1, const TMapVertex& v2, int32_t w, int32_t h);
// The affine map through the three vertices, the third lifted off the
// second's row by at least 0.0105 pixel; false for a triangle too thin or
// too steep to map (a texture step above 500 per pixel, an offset above
// 500,000).
bool SetupTextureMap(const TMapVertex& v0, const TMapVertex& v1, TMapVertex v2, TTextureMap& map);
// Grey texture values above 4 written as Tint (0xRRGGBB) times value / 256,
// or with Tint 0 as a bluish grey of strength Intensity (2.5 for images,
// below 1 for the Milky Way's glow); nothing when Intensity x 60 rounds to
// 1 or less.
void FillTriangleGrey(const TMapVertex& v0, const TMapVertex& v1, const TMapVertex& v2, const TImg8& texture,
                      TImg32& surface, double intensity, uint32_t tint, uint32_t mark);
// Colour texture samples (edges clamped) scaled by OpacityPercent; the
// surface's first and last rows are left alone. Sse chooses the sampling
// routine.
void FillTriangleColour(const TMapVertex& v0, const TMapVertex& v1, const TMapVertex& v2,
                        const TImg32& texture, TImg32& surface, double opacityPercent, uint32_t mark,
                        bool sse);

} // namespace ov
