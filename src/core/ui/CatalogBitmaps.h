#pragma once

#include "vcl/TBitmap.h"

namespace ov {

// The data blocks of the atlas's deep-sky lists as the shared data module
// keeps them: 32-bit bitmaps that hold bytes, not pictures, read with
// ReadBitmapPayload. BMPCatU2 holds the UGC galaxies, BMPCatACO the Abell
// clusters, BMPCatP1 the PK and BMPCatP2 the PN G planetary nebulae. They
// live in core, so the lookups run without a window; the data module hands
// out these same bitmaps. A default-made set holds no blocks; the program's
// set holds the tables it ships (ShippedCatalogBitmaps).
struct TCatalogBitmaps
{
    vcl::TBitmap BMPCatU2;
    vcl::TBitmap BMPCatACO;
    vcl::TBitmap BMPCatP1;
    vcl::TBitmap BMPCatP2;
};

// The program's set, made from the shipped tables on first use.
TCatalogBitmaps& CatalogBitmaps();
TCatalogBitmaps ShippedCatalogBitmaps();

} // namespace ov
