/*
 * Keeps both shared objects as function-local statics and marks the clipboard empty by its 2 x 2
 * size alone, so a stored image of that size counts as empty.
 */
#include "base/image/StoredImage.h"

namespace ov {

namespace {

constexpr int32_t kEmptySide = 2;

TAImage* MakeEmptyStoredImage()
{
    static TAImage image;
    image.SetSizeRaw(kEmptySide, kEmptySide, false);
    return &image;
}

} // namespace

TAImage& StoredImage()
{
    // The initialiser runs once, so later calls leave the size alone.
    static TAImage* const image = MakeEmptyStoredImage();
    return *image;
}

bool StoredImageHasData()
{
    return !StoredImage().HasSize(kEmptySide, kEmptySide);
}

void ClearStoredImage()
{
    TAImage& image = StoredImage();
    image.SetSizeRaw(kEmptySide, kEmptySide, image.IsColor());
}

TBWImage& KernelPlane()
{
    static TBWImage plane;
    return plane;
}

} // namespace ov
