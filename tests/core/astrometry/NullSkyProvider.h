#pragma once

#include "astrometry/TSkyProvider.h"

namespace ov::test {

// A provider with no catalogue: the base class's own behaviour, and a
// provider for references that need one.
class TNullSkyProvider : public TSkyProvider
{
public:
    bool Open() override { return true; }
    bool Close() override { return true; }
    int32_t Query(double, double, double, double, double, std::span<TSkyItemRef>, int32_t, int32_t,
                  int32_t) override
    {
        return 0;
    }
    bool GetItem(int32_t, TSkyItem&, bool) override { return false; }
};

} // namespace ov::test
