#pragma once

#include <cstdint>
#include <span>

namespace ov {

class TAImage;
class TColorRowIndexes;

namespace vcl {
class TBitmap;
}

// The display levels and tables of TAImage::RenderColorRows.
struct TColorRowLevels
{
    std::span<const uint8_t> Tables;
    float BlackR, WhiteR, BlackG, WhiteG, BlackB, WhiteB;
};

// Image.RenderColorRows(Dest, Levels) followed by Image.Mask.DrawOverBitmap2(
// Dest, Unselected), the pixels bit for bit, in one pass: each row is
// rendered only where the mask selects something, blended with Unselected
// while it is in the cache, and takes Unselected's pixels elsewhere. Without
// a mask of the bitmaps' size it is the two calls. With Indexes the rows'
// pixels are looked up by the indexes they hold (TColorRowIndexes::Prepare
// for the image at these levels), taking those of rows drawn the first time.
void RenderColorRowsInSelection(const TAImage& image, vcl::TBitmap& dest, const vcl::TBitmap& unselected,
                                const TColorRowLevels& levels, TColorRowIndexes* indexes = nullptr);

// Image.RenderColorRows(Dest, Levels), through Indexes as above when given.
void RenderColorRowsIndexed(const TAImage& image, vcl::TBitmap& dest, const TColorRowLevels& levels,
                            TColorRowIndexes* indexes);

} // namespace ov
