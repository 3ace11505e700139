#pragma once

#include "base/image/TBWImage.h"

#include <cstdint>

namespace ov::test {

// Refuses plane block requests while it lives: every request above MaxFloats,
// and every request after the first AllowedRequests ones (-1: no count limit).
class AllocationGate
{
public:
    AllocationGate(int64_t maxFloats, int32_t allowedRequests)
    {
        MaxFloats() = maxFloats;
        Allowed() = allowedRequests;
        TBWImage::SetAllocationGate(&Decide);
    }
    ~AllocationGate() { TBWImage::SetAllocationGate(nullptr); }
    AllocationGate(const AllocationGate&) = delete;
    AllocationGate& operator=(const AllocationGate&) = delete;

private:
    static int64_t& MaxFloats()
    {
        static int64_t value = 0;
        return value;
    }
    static int32_t& Allowed()
    {
        static int32_t value = 0;
        return value;
    }
    static bool Decide(int64_t floats)
    {
        if (floats > MaxFloats()) return false;
        if (Allowed() < 0) return true;
        if (Allowed() == 0) return false;
        --Allowed();
        return true;
    }
};

} // namespace ov::test
