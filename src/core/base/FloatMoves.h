#pragma once

#include <cstdint>

namespace ov {

// Plain moves of memory and float runs, and the alignments of the pixel
// buffers. Counts of zero or less move nothing.

// Copies Count bytes; the ranges may overlap.
void MoveBytes(void* dest, const void* source, int64_t count);

// Copies Count floats strictly forward as one string move. The ranges must not
// overlap unless Dest lies below Source.
void MoveFloats(float* dest, const float* source, int64_t count);

// Copies Count floats with the fastest move of this processor: the forward
// string move when it has fast string moves, else MoveBytes.
void CopyFloats(float* dest, const float* source, int64_t count);

// Sets Count floats to Value, four at a time.
void FillFloats(float* dest, float value, int64_t count);

// Dest[i] = (A[i] - B[i]) * T + B[i], computed in double.
void LerpFloats(float* dest, const float* a, const float* b, float t, int64_t count);

// P rounded up to a multiple of 16 bytes.
template <typename T> T* AlignPtr16(T* p)
{
    return reinterpret_cast<T*>((reinterpret_cast<uintptr_t>(p) + 15) & ~static_cast<uintptr_t>(15));
}

// N rounded up to a multiple of 64.
inline int64_t AlignUp64(int64_t n)
{
    return (n + 63) & ~static_cast<int64_t>(63);
}

} // namespace ov
