#pragma once

#include <cstdint>

namespace ov {

// Bits of TAImage::LoadStatus. The image only stores them; every loader sets
// them and the open dispatcher reads them.

// 8-bit picture values that can be saved back to a picture format unchanged.
inline constexpr int32_t kStatusPictureValues = 1;
// The header came from the file (FITS, PNG or TIFF with a FITS header).
inline constexpr int32_t kStatusHeaderFromFile = 2;
// 8-bit samples: display levels 0..255 unless the header stores others.
inline constexpr int32_t kStatus8Bit = 4;
// The loader drew the thumbnail itself; the image holds no pixels.
inline constexpr int32_t kStatusThumbnailOnly = 8;
inline constexpr int32_t kStatusLoaded = 128;
inline constexpr int32_t kStatusNotLoaded = 256;
// A side above 30,000 pixels (always with kStatusNotLoaded).
inline constexpr int32_t kStatusTooLarge = 512;
// The reader or the dispatcher's finishing failed (with kStatusNotLoaded).
inline constexpr int32_t kStatusFailed = 1024;
inline constexpr int32_t kStatusOutOfMemory = 2048;
// The library for compressed FITS is missing.
inline constexpr int32_t kStatusNoFitsLibrary = 4096;
// Between a loader and the open dispatcher only: the loader left Minimum and
// Maximum as TAImage::UpdateMinMax would, taken while it wrote the pixels, so
// the dispatcher skips that pass over the whole image; the dispatcher clears
// the bit before anyone else sees the status.
inline constexpr int32_t kStatusRangeTaken = 8192;

} // namespace ov
