#pragma once

#include "astrometry/TSkyProvider.h"

#include <cstdint>
#include <span>

namespace ov {

// The variable stars of "orveticB.dat", item number = record; marked ones
// are listed whatever their magnitude.
class TVariableStarsProvider : public TSkyProvider
{
public:
    bool Open() override;
    bool Close() override;
    int32_t Query(double ra, double dec, double field, double magBright, double magFaint,
                  std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start, int32_t maxCount) override;
    // "RR LYR", kind 11.
    bool GetItem(int32_t index, TSkyItem& item, bool full) override;
    void SetItemFlag(int32_t index, bool flag) override;
};

} // namespace ov
