#pragma once

#include <cstdint>
#include <string>

namespace ov {

// Little-endian words appended to the bytes of a file being built, whatever
// the machine's order.
inline void Put16(std::string& out, uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

inline void Put32(std::string& out, uint32_t v)
{
    Put16(out, static_cast<uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

} // namespace ov
