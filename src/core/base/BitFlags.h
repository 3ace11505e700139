#pragma once

#include <cstdint>
#include <cstring>

namespace ov {

// Byte order, flag words and boolean conversions.

inline uint32_t ByteSwap32(uint32_t x)
{
    return __builtin_bswap32(x);
}

// The raw-sample readers' names for the swaps of one word.
inline uint32_t SwapBytes32(uint32_t x)
{
    return ByteSwap32(x);
}

inline uint16_t SwapBytes16(uint16_t x)
{
    return __builtin_bswap16(x);
}

inline int16_t SwapBytes16Signed(int16_t x)
{
    return static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(x)));
}

// Reverses the eight bytes of X in place (a big-endian double or int64 of a
// file, for instance).
template <typename T> void ByteSwap64(T& x)
{
    static_assert(sizeof(T) == 8, "ByteSwap64 needs an 8-byte value");
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    bits = __builtin_bswap64(bits);
    std::memcpy(&x, &bits, 8);
}

// Flags | Mask when On, else Flags & ~Mask.
inline void SetFlags32(uint32_t& flags, uint32_t mask, bool on)
{
    flags = on ? flags | mask : flags & ~mask;
}

inline void SetFlags16(uint16_t& flags, uint16_t mask, bool on)
{
    flags = static_cast<uint16_t>(on ? flags | mask : flags & ~mask);
}

inline void SetFlags8(uint8_t& flags, uint8_t mask, bool on)
{
    flags = static_cast<uint8_t>(on ? flags | mask : flags & ~mask);
}

inline void ToggleFlags32(uint32_t& flags, uint32_t mask)
{
    flags ^= mask;
}

// Any bit of Mask set in Flags.
inline bool HasFlags(uint32_t flags, uint32_t mask)
{
    return (flags & mask) != 0;
}

inline int32_t BoolToInt(bool b)
{
    return b ? 1 : 0;
}

inline double BoolToFloat(bool b)
{
    return b ? 1.0 : 0.0;
}

inline double BoolToSignFloat(bool b)
{
    return b ? 1.0 : -1.0;
}

} // namespace ov
