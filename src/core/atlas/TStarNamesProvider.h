#pragma once

#include "astrometry/TSkyProvider.h"

#include <cstdint>
#include <span>

namespace ov {

// Flamsteed and Bayer designations of "orveticA.dat" as labels, item number
// = record.
class TStarNamesProvider : public TSkyProvider
{
public:
    bool Open() override;
    bool Close() override;
    int32_t Query(double ra, double dec, double field, double magBright, double magFaint,
                  std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start, int32_t maxCount) override;
    // The designation alone, Greek letters as symbols ("α", "61"); kind 10.
    bool GetItem(int32_t index, TSkyItem& item, bool full) override;
};

} // namespace ov
