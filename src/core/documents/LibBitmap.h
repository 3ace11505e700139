#pragma once

namespace ov {

namespace vcl {
class TBitmap;
}

// Small routines on bitmaps (vcl::TBitmap) rather than on a drawing surface.

// Whether the picture has colour: for a 24- or 32-bit bitmap, true when some
// pixel's blue, green and red bytes are not all equal, false when every pixel
// is grey. Another pixel format gives true without Convert; with Convert the
// bitmap itself becomes 24-bit (TBitmap::ConvertTo24Bit) and is then tested.
bool IsColorBitmap(vcl::TBitmap& bitmap, bool convert);

} // namespace ov
