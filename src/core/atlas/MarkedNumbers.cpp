#include "atlas/MarkedNumbers.h"

#if defined(__x86_64__)
#include <immintrin.h>
#else
#include <bit>
#endif

namespace ov {

#if defined(__x86_64__)

namespace marked_numbers {

// The numbers of a word's bits eight at a time whatever its count (those
// past it are overwritten by the next word's), so a word costs a branch per
// eight bits, not one per bit, which marks in no order would mislead.
__attribute__((target("popcnt,bmi"), always_inline)) inline void PutWord(int32_t* to, uint64_t bits,
                                                                         int32_t first, int32_t count)
{
    for (int32_t k = 0; k < count; k += 8) {
#pragma GCC unroll 8
        for (int32_t j = 0; j < 8; ++j) {
            to[k + j] = first + static_cast<int32_t>(_tzcnt_u64(bits));
            bits = _blsr_u64(bits);
        }
    }
}

} // namespace marked_numbers

__attribute__((target("popcnt,bmi"))) int32_t MarkedNumbersBmi(const uint64_t* marks, int32_t words,
                                                               int32_t base, int32_t* out)
{
    using marked_numbers::PutWord;
    // Two words at a time, so the steps through one word's bits overlap the
    // other's.
    int32_t n = 0, w = 0;
    for (; w + 1 < words; w += 2) {
        const uint64_t a = marks[w], b = marks[w + 1];
        const auto countA = static_cast<int32_t>(_mm_popcnt_u64(a));
        const auto countB = static_cast<int32_t>(_mm_popcnt_u64(b));
        PutWord(out + n, a, base + w * 64, countA);
        PutWord(out + n + countA, b, base + w * 64 + 64, countB);
        n += countA + countB;
    }
    if (w < words) {
        const auto count = static_cast<int32_t>(_mm_popcnt_u64(marks[w]));
        PutWord(out + n, marks[w], base + w * 64, count);
        n += count;
    }
    return n;
}

#else

int32_t MarkedNumbersBmi(const uint64_t* marks, int32_t words, int32_t base, int32_t* out)
{
    int32_t n = 0;
    for (int32_t w = 0; w < words; ++w)
        for (uint64_t bits = marks[w]; bits != 0; bits &= bits - 1)
            out[n++] = base + w * 64 + std::countr_zero(bits);
    return n;
}

#endif

} // namespace ov
