#pragma once

#include "astrometry/TSkyProvider.h"
#include "atlas/TApassCatalog.h"

#include <cstdint>
#include <span>

namespace ov {

// APASS stars from the ".csv" files of the catalogue folder, all held in one
// list that each query scans whole. The list is read again only when the
// number of files changes.
class TApassProvider : public TSkyProvider
{
public:
    TApassCatalog Catalog;

    bool Open() override;
    bool Close() override;
    // "csv not found in:  " + CatalogDir when the folder has no ".csv" file.
    int32_t Query(double ra, double dec, double field, double magBright, double magFaint,
                  std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start, int32_t maxCount) override;
    // Named "APASS" (long layout) or "APASS*" (short layout); false outside
    // the list.
    bool GetItem(int32_t index, TSkyItem& item, bool full) override;
};

} // namespace ov
