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

// Refuses the plane blocks of sizes between Lo and Hi floats while it lives
// and counts the refusals.
class RangeAllocationGate
{
public:
    RangeAllocationGate(int64_t lo, int64_t hi)
    {
        Lo() = lo;
        Hi() = hi;
        Refused() = 0;
        TBWImage::SetAllocationGate(&Decide);
    }
    ~RangeAllocationGate() { TBWImage::SetAllocationGate(nullptr); }
    RangeAllocationGate(const RangeAllocationGate&) = delete;
    RangeAllocationGate& operator=(const RangeAllocationGate&) = delete;

    static int32_t& Refused()
    {
        static int32_t count = 0;
        return count;
    }

private:
    static int64_t& Lo()
    {
        static int64_t value = 0;
        return value;
    }
    static int64_t& Hi()
    {
        static int64_t value = 0;
        return value;
    }
    static bool Decide(int64_t floats)
    {
        if (floats < Lo() || floats > Hi()) return true;
        ++Refused();
        return false;
    }
};

} // namespace ov::test
