/*
 * Trims margins off an image by building a smaller one, copying information, history and pixels
 * into it, and only then handing it to the caller's pointer, so a failed allocation leaves the
 * caller's image as it was.
 */
#include "base/image/TAImage.h"
#include "vcl/EOrvetica.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace ov {

void TAImage::CropNew(std::unique_ptr<TAImage>& image, int32_t left, int32_t top, int32_t right,
                      int32_t bottom)
{
    if (left <= 0 && top <= 0 && right <= 0 && bottom <= 0) return;
    const TAImage& old = *image;
    auto cropped = std::make_unique<TAImage>();
    // The arguments are margin widths, not coordinates: a 100 wide image with left 10 and right 20
    // becomes 70 wide.
    const int64_t w = static_cast<int64_t>(old.Width()) - left - right;
    const int64_t h = static_cast<int64_t>(old.Height()) - top - bottom;
    // SetSizeRaw clamps each side into 1 .. kMaxSide.
    cropped->SetSizeRaw(static_cast<int32_t>(std::clamp<int64_t>(w, 0, kMaxSide)),
                        static_cast<int32_t>(std::clamp<int64_t>(h, 0, kMaxSide)), old.IsColor());
    if (cropped->OutOfMemory) throw EOrvetica("Out of memory");
    old.CopyInfoTo(*cropped, true, true, true);
    old.CopyHistoryTo(*cropped);
    old.CopyRegionTo(*cropped, left, top, true);
    // Destroys the previous image, so old and any raw pointer to it dangle from here on.
    image = std::move(cropped);
}

} // namespace ov
