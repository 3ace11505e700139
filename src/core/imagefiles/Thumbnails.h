#pragma once

#include <cstdint>

namespace ov {

// Colour helpers of the small pictures of an image (the thumbnail and the
// icon drawn by TAImage::DrawThumbnail and TAImage::DrawIcon16).

// The icon's background, and what an icon pixel of exactly that colour
// becomes so that the image stays distinguishable from it (0x00RRGGBB).
inline constexpr uint32_t kIconBackground = 0x8C9C8C;
inline constexpr uint32_t kIconBackgroundStandIn = 0x909C90;

// Value clamped into 0..255.
void ClampByte(int32_t& value);

// Adds the offsets to the red, green and blue bytes of the 0x00RRGGBB colour,
// each clamped into 0..255; the top byte becomes 0.
void AddToColorClamped(uint32_t& color, int32_t dRed, int32_t dGreen, int32_t dBlue);

} // namespace ov
