// BMP files of bitmaps, and the small bitmap helpers of the thumbnails.

#include "imagefiles/ImageWriters.h"

#include "documents/drawing/TImg32.h"
#include "vcl/BitmapDraw.h"
#include "vcl/TBitmap.h"

#include <algorithm>

namespace ov {

bool SaveBitmap(vcl::TBitmap& bitmap, const std::string& fileName, bool colour)
{
    TImg32 surface(true);
    surface.AttachBitmap(bitmap);
    return surface.SaveBmp(fileName, !colour);
}

void StretchBitmapInto(const vcl::TBitmap& source, vcl::TBitmap& target)
{
    const int64_t sw = source.Width(), sh = source.Height();
    const int64_t tw = target.Width(), th = target.Height();
    // An empty side leaves the target untouched; the divisions below need tw and th above zero.
    if (sw < 1 || sh < 1 || tw < 1 || th < 1) return;
    for (int64_t r = 0; r < th; ++r) {
        // Samples at the centre of each target row, in whole numbers: with sh 100 and th 10, row 0
        // takes 100 / 20 = 5 and row 9 takes 1900 / 20 = 95. The result stays below sh.
        const auto sourceRow = static_cast<int32_t>((2 * r + 1) * sh / (2 * th));
        for (int64_t x = 0; x < tw; ++x) {
            const auto sourceColumn = static_cast<int32_t>((2 * x + 1) * sw / (2 * tw));
            vcl::SetBitmapColor(target, static_cast<int32_t>(x), static_cast<int32_t>(r),
                                vcl::GetBitmapColor(source, sourceColumn, sourceRow));
        }
    }
}

void FitInto(vcl::TBitmap& bitmap, int32_t width, int32_t height)
{
    if (width < 1 || height < 1) return;
    // The current width is the side of the square box, so it is read before SetSize changes it.
    const int64_t box = bitmap.Width();
    const int64_t longer = std::max(width, height), shorter = std::min(width, height);
    const auto side = static_cast<int32_t>(box);
    // A 4000 by 3000 image in a box of 160 gives 160 by 120. A very long one would round to 0,
    // hence the minimum of 1.
    const auto other = static_cast<int32_t>(std::max<int64_t>(box * shorter / longer, 1));
    if (width >= height)
        bitmap.SetSize(side, other);
    else
        bitmap.SetSize(other, side);
}

} // namespace ov
