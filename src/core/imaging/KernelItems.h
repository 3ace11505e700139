#pragma once

#include "imaging/Conv15Filter.h"

#include <array>
#include <cstdint>

namespace ov {

class TAImage;
class TBWImage;

// A kernel as a list of up to 300 weighted offsets: built from the 15 x 15
// grid or from a kernel plane, and the cells of the space-variant mesh
// (TConvMesh). Each item keeps its element offset dy * W + dx for planes of
// the width W the list was built for, so that an interior pixel costs one
// load and one multiply-add per item; on a plane of another width the offsets
// are recomputed, so a list never reads outside a plane.
struct TKernelItem
{
    int16_t Dx;
    int16_t Dy;
    int32_t Offset;
    float Weight;
};

struct KernelItems
{
    static constexpr int32_t kMaxItems = 300;
    int32_t Count = 0;
    // The plane width the offsets hold for (0: none).
    int32_t Width = 0;
    // The largest |dx| or |dy| of the items.
    int32_t Reach = 0;
    std::array<TKernelItem, kMaxItems> Items{};
};

// One item per grid entry that is not 0 (NaN counts as not 0), rows 0 .. 14,
// columns 0 .. 14 within a row, at (column - 7, row - 7); the first 300.
void KernelItemsFromGrid(KernelItems& list, int32_t width, const TConvGrid& grid);
// The same over every pixel of Kernel, at (x - w div 2, y - h div 2).
void KernelItemsFromPlane(KernelItems& list, int32_t width, const TBWImage& kernel);
// The single item (0, 0) of weight 1.
void KernelItemsIdentity(KernelItems& list);
// Every offset negated: the point reflection, the transposed operator.
void KernelItemsMirror(KernelItems& list);
// The largest weight, not below 0 (0 for an empty list).
float KernelItemsMaxWeight(const KernelItems& list);
// Sum of weight x source pixel at (X + dx, Y + dy) in float, in item order;
// pixels outside the plane are read mirrored about the edge pixels.
float KernelItemsPixel(const TBWImage& source, int32_t x, int32_t y, const KernelItems& list);
// Out[x - X0] = KernelItemsPixel(source, x, Y, list) for x = X0 .. X1, the
// interior in vector lanes with the same result.
void KernelItemsRow(const TBWImage& source, int32_t y, int32_t x0, int32_t x1, const KernelItems& list,
                    float* out);

// KernelItemsPixel divided by the sum of the weights (1 when that is 0), over
// the rows of the mask rectangle with progress (height, row); a cancel stops
// after the current rows and answers false. Only a completed run is blended
// through the mask (every pixel).
bool ConvItemsFilterBW(TBWImage& dest, const TBWImage& source, const KernelItems& list);
// Main, then red and blue while the planes complete (colour images), then the
// wait window is closed. Without Source (or given Dest itself) the image is
// filtered in place from a copy.
bool ConvItemsFilter(TAImage& dest, const TAImage* source, const KernelItems& list);

} // namespace ov
