#pragma once

#include "vcl/TRect.h"

#include <array>
#include <cstdint>

namespace ov {

class TAImage;
class TBWImage;

// The row scans of the data-bounds search, cached by row (256 slots, row
// mod 256): a search asks for the same few hundred rows again and again.
class RowScanCache
{
public:
    // A new search of Plane with the column limit Limit; every slot empty.
    void Init(const TBWImage& plane, int32_t limit);
    // TBWImage::FirstNonZero and LastNonZero of Row with the limit of Init.
    int32_t FirstNonZero(int32_t row);
    int32_t LastNonZero(int32_t row);

private:
    struct TSlot
    {
        int32_t Row = -1;
        int32_t First = -1;
        int32_t Last = -1;
    };
    const TSlot& Scan(int32_t row);

    const TBWImage* plane_ = nullptr;
    int32_t limit_ = 0;
    std::array<TSlot, 256> slots_{};
};

// The data rectangle of an image: of Main for mono; for colour the
// intersection of those of Red and Blue (larger left and first row, smaller
// right and last row), or the rectangle of the first that finds none, with
// false. Out as TBWImage::FindDataBounds.
bool FindImageDataBounds(const TAImage& image, TRect& out);

} // namespace ov
