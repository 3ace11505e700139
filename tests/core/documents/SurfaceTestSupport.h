#pragma once

#include "documents/drawing/TImg32.h"

#include <cstdint>
#include <vector>

namespace ov::test {

// Every pixel of a drawing surface, rows from the bottom.
inline std::vector<uint32_t> Dump(const TImg32& s)
{
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < s.Height; ++y)
        for (int32_t x = 0; x < s.Width; ++x)
            out.push_back(s.GetPixel(x, y));
    return out;
}

} // namespace ov::test
