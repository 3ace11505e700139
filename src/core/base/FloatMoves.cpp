#include "base/FloatMoves.h"

#include "platform/Processor.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ov {

void MoveBytes(void* dest, const void* source, int64_t count)
{
    if (count <= 0) return;
    std::memmove(dest, source, static_cast<size_t>(count));
}

void MoveFloats(float* dest, const float* source, int64_t count)
{
    if (count <= 0) return;
    size_t bytes = static_cast<size_t>(count) * sizeof(float);
#if defined(__x86_64__)
    // On processors with enhanced string moves this single instruction is the
    // fastest copy of large runs; it moves byte after byte in ascending order,
    // which is what makes a destination below the source safe.
    void* d = dest;
    const void* s = source;
    __asm__ volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(bytes) : : "memory");
#else
    std::memmove(dest, source, bytes);
#endif
}

void CopyFloats(float* dest, const float* source, int64_t count)
{
    if (count <= 0) return;
    if (platform::UseFastMove())
        MoveFloats(dest, source, count);
    else
        MoveBytes(dest, source, count * static_cast<int64_t>(sizeof(float)));
}

void FillFloats(float* dest, float value, int64_t count)
{
    int64_t i = 0;
#if defined(__SSE2__)
    // The compiler leaves a plain fill loop scalar at -O2, a third of the
    // store bandwidth of plane-sized fills.
    const __m128 v = _mm_set1_ps(value);
    for (; i + 16 <= count; i += 16) {
        _mm_storeu_ps(dest + i, v);
        _mm_storeu_ps(dest + i + 4, v);
        _mm_storeu_ps(dest + i + 8, v);
        _mm_storeu_ps(dest + i + 12, v);
    }
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps(dest + i, v);
#endif
    for (; i < count; ++i)
        dest[i] = value;
}

void LerpFloats(float* dest, const float* a, const float* b, float t, int64_t count)
{
    const double td = t;
    int64_t i = 0;
#if defined(__SSE2__)
    // Four pixels per step in two double pairs, the same operations as the
    // scalar tail. Each element is read before it is written, so Dest may be A
    // or B.
    const __m128d tv = _mm_set1_pd(td);
    for (; i + 4 <= count; i += 4) {
        const __m128 av = _mm_loadu_ps(a + i);
        const __m128 bv = _mm_loadu_ps(b + i);
        const __m128d bLo = _mm_cvtps_pd(bv);
        const __m128d bHi = _mm_cvtps_pd(_mm_movehl_ps(bv, bv));
        const __m128d lo = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(_mm_cvtps_pd(av), bLo), tv), bLo);
        const __m128d hi =
            _mm_add_pd(_mm_mul_pd(_mm_sub_pd(_mm_cvtps_pd(_mm_movehl_ps(av, av)), bHi), tv), bHi);
        _mm_storeu_ps(dest + i, _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi)));
    }
#endif
    for (; i < count; ++i) {
        const double bi = b[i];
        dest[i] = static_cast<float>((a[i] - bi) * td + bi);
    }
}

} // namespace ov
