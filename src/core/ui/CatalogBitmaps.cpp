#include "ui/CatalogBitmaps.h"

#include "ui/BitmapPayload.h"
#include "ui/CatalogBitmapBlocks.h"

#include <vector>

namespace ov {

namespace {

template <size_t Count> vcl::TBitmap ShippedBlock(const std::array<uint32_t, Count>& words)
{
    std::vector<uint8_t> bytes(Count * 4);
    for (size_t i = 0; i < Count; ++i)
        for (size_t b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<uint8_t>(words[i] >> (8 * b));
    return WriteBitmapPayload(bytes.data(), static_cast<int32_t>(bytes.size()));
}

} // namespace

TCatalogBitmaps ShippedCatalogBitmaps()
{
    TCatalogBitmaps bitmaps;
    bitmaps.BMPCatU2 = ShippedBlock(UgcBlockWords);
    bitmaps.BMPCatACO = ShippedBlock(AcoBlockWords);
    bitmaps.BMPCatP1 = ShippedBlock(PKBlockWords);
    bitmaps.BMPCatP2 = ShippedBlock(PNGBlockWords);
    return bitmaps;
}

TCatalogBitmaps& CatalogBitmaps()
{
    static TCatalogBitmaps bitmaps = ShippedCatalogBitmaps();
    return bitmaps;
}

} // namespace ov
