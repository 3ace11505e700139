#include "ui/CatalogBitmaps.h"

namespace ov {

TCatalogBitmaps& CatalogBitmaps()
{
    static TCatalogBitmaps bitmaps;
    return bitmaps;
}

} // namespace ov
