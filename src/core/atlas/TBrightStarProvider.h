#pragma once

#include "astrometry/TSkyProvider.h"

#include <cstdint>
#include <span>

namespace ov {

// The atlas's bright stars: the Hipparcos stars of "hipparcos.dat", item
// number = record. Their file is ordered by magnitude, so a query walks it
// only to the first star of the field's Dec band fainter than min(MagFaint,
// MaxMag).
class TBrightStarProvider : public TSkyProvider
{
public:
    bool Open() override;
    bool Close() override;
    int32_t Query(double ra, double dec, double field, double magBright, double magFaint,
                  std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start, int32_t maxCount) override;
    // "HIP n", kind 5, source 10, B-V when the star has one.
    bool GetItem(int32_t index, TSkyItem& item, bool full) override;
};

} // namespace ov
