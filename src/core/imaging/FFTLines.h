#pragma once

#include <cstdint>
#include <emmintrin.h>

// The radix-4 steps and the real-spectrum split of the double engine
// (FFT.cpp) written once over a complex-lanes type C, for the SSE2 build (one
// complex value a register, TComplex1 below) and the AVX2 build (two,
// FFTAvx2.cpp):
//
//   C::V, C::W          the register type and its complex values
//   Set1(x)             X in every double
//   Load(p), Store(p, v), Add, Sub, Mul
//   CMul(a, wr, wi)     A x (Wr + i Wi), the parts repeated in both doubles
//   MulI(a), MulNegI(a) i x A, -i x A
//   Neg(a), Conj(a)     the negatives, the conjugates
//   Back(p) / StoreBack(p, v)  the W values from P backwards (the value at
//                       P first), as Load and Store read them forwards
//   Roots(w, q)         the table pairs Q[0 .. W-1] of W as one register
//   Real(v), Imag(v)    each value's real (imaginary) part in both its doubles
//
// The operations of every value are the same in both builds, so they give
// bit-identical transforms. Internal linkage: each file compiles them for its
// own instruction set.

namespace ov::fft {
namespace {

template <class C> struct TRoots
{
    typename C::V W1r, W1i, W2r, W2i, W3r, W3i;
};

// The roots of block K in every value: w1 from the table, w2 = w1 w1, w3 =
// w1 w2, conjugated for the inverse.
template <class C> TRoots<C> BlockRoots(const double* w, int32_t k, bool conjugate)
{
    const double w1r = w[2 * k];
    const double w1i = w[2 * k + 1];
    const double w2r = w1r * w1r - w1i * w1i;
    const double w2i = w1r * w1i + w1i * w1r;
    const double w3r = w1r * w2r - w1i * w2i;
    const double w3i = w1r * w2i + w1i * w2r;
    const double s = conjugate ? -1.0 : 1.0;
    return {C::Set1(w1r), C::Set1(s * w1i), C::Set1(w2r), C::Set1(s * w2i), C::Set1(w3r), C::Set1(s * w3i)};
}

template <class C> struct TQuad
{
    typename C::V A0, A1, A2, A3;
};

// The forward radix-4 butterfly on values already multiplied by their roots.
template <class C>
inline TQuad<C> Forward(typename C::V a0, typename C::V a1, typename C::V a2, typename C::V a3)
{
    const typename C::V s02 = C::Add(a0, a2), d02 = C::Sub(a0, a2);
    const typename C::V s13 = C::Add(a1, a3), d13 = C::MulI(C::Sub(a1, a3));
    return {C::Add(s02, s13), C::Sub(s02, s13), C::Add(d02, d13), C::Sub(d02, d13)};
}

template <class C>
inline TQuad<C> ForwardTwisted(typename C::V a0, typename C::V a1, typename C::V a2, typename C::V a3,
                               const TRoots<C>& r)
{
    return Forward<C>(a0, C::CMul(a1, r.W1r, r.W1i), C::CMul(a2, r.W2r, r.W2i), C::CMul(a3, r.W3r, r.W3i));
}

// Its conjugate transpose, before the roots.
template <class C>
inline TQuad<C> Inverse(typename C::V c0, typename C::V c1, typename C::V c2, typename C::V c3)
{
    const typename C::V s01 = C::Add(c0, c1), d01 = C::Sub(c0, c1);
    const typename C::V s23 = C::Add(c2, c3), d23 = C::MulI(C::Sub(c2, c3));
    return {C::Add(s01, s23), C::Sub(d01, d23), C::Sub(s01, s23), C::Add(d01, d23)};
}

template <class C>
inline TQuad<C> InverseTwisted(typename C::V c0, typename C::V c1, typename C::V c2, typename C::V c3,
                               const TRoots<C>& r)
{
    const TQuad<C> q = Inverse<C>(c0, c1, c2, c3);
    return {q.A0, C::CMul(q.A1, r.W1r, r.W1i), C::CMul(q.A2, r.W2r, r.W2i), C::CMul(q.A3, r.W3r, r.W3i)};
}

template <class C, bool kForward>
inline TQuad<C> Butterfly(typename C::V x0, typename C::V x1, typename C::V x2, typename C::V x3, bool unit,
                          const TRoots<C>& r)
{
    if (kForward) return unit ? Forward<C>(x0, x1, x2, x3) : ForwardTwisted<C>(x0, x1, x2, x3, r);
    return unit ? Inverse<C>(x0, x1, x2, x3) : InverseTwisted<C>(x0, x1, x2, x3, r);
}

// Count blocks of 4L values from A (L a multiple of W), block indices KFirst
// on: the forward radix-4 butterflies, or their conjugate transposes. Block
// 0's roots are 1.
template <class C, bool kForward>
void Step(double* a, int32_t l, int32_t kFirst, int32_t count, const double* w)
{
    for (int32_t b = 0; b < count; ++b) {
        const int32_t k = kFirst + b;
        double* p0 = a + 8 * static_cast<int64_t>(l) * b;
        double* p1 = p0 + 2 * l;
        double* p2 = p1 + 2 * l;
        double* p3 = p2 + 2 * l;
        const TRoots<C> r = BlockRoots<C>(w, k, !kForward);
        for (int32_t j = 0; j < 2 * l; j += 2 * C::W) {
            const TQuad<C> q = Butterfly<C, kForward>(C::Load(p0 + j), C::Load(p1 + j), C::Load(p2 + j),
                                                      C::Load(p3 + j), k == 0, r);
            C::Store(p0 + j, q.A0);
            C::Store(p1 + j, q.A1);
            C::Store(p2 + j, q.A2);
            C::Store(p3 + j, q.A3);
        }
    }
}

// The split between the complex transform of N/2 values and the spectrum of
// N reals for the W bins K .. K + W - 1 and their partners (FFTSteps.h), the
// roots at the table pairs Q.
template <class C>
inline void SplitBins(double* d, int32_t n, int32_t k, const double* w, const int32_t* q, bool forward)
{
    using V = typename C::V;
    const V half = C::Set1(0.5);
    const V root = C::Roots(w, q);
    const V wr = C::Real(root);
    const V wi = forward ? C::Imag(root) : C::Neg(C::Imag(root));
    const V a = C::Load(d + 2 * k);
    const V cb = C::Conj(C::Back(d + n - 2 * k));
    const V h1 = C::Mul(half, C::Add(a, cb));
    const V diff = C::Sub(a, cb);
    // -i (A - conj B) forward, +i (A - conj B) back.
    const V h2 = C::Mul(half, forward ? C::MulNegI(diff) : C::MulI(diff));
    const V t = C::CMul(h2, wr, wi);
    C::Store(d + 2 * k, C::Add(h1, t));
    C::StoreBack(d + n - 2 * k, C::Conj(C::Sub(h1, t)));
}

// One complex value a register (SSE2).
struct TComplex1
{
    using V = __m128d;
    static constexpr int32_t W = 1;
    static V NegLow() { return _mm_set_pd(0.0, -0.0); }
    static V NegHigh() { return _mm_set_pd(-0.0, 0.0); }
    static V Set1(double x) { return _mm_set1_pd(x); }
    static V Load(const double* p) { return _mm_loadu_pd(p); }
    static void Store(double* p, V v) { _mm_storeu_pd(p, v); }
    static V Add(V a, V b) { return _mm_add_pd(a, b); }
    static V Sub(V a, V b) { return _mm_sub_pd(a, b); }
    static V Mul(V a, V b) { return _mm_mul_pd(a, b); }
    static V CMul(V a, V wr, V wi)
    {
        const V t1 = _mm_mul_pd(a, wr);
        const V t2 = _mm_mul_pd(_mm_shuffle_pd(a, a, 1), wi);
        return _mm_add_pd(t1, _mm_xor_pd(t2, NegLow()));
    }
    static V MulI(V a) { return _mm_xor_pd(_mm_shuffle_pd(a, a, 1), NegLow()); }
    static V MulNegI(V a) { return _mm_xor_pd(_mm_shuffle_pd(a, a, 1), NegHigh()); }
    static V Neg(V a) { return _mm_xor_pd(a, _mm_set1_pd(-0.0)); }
    static V Conj(V a) { return _mm_xor_pd(a, NegHigh()); }
    static V Back(const double* p) { return _mm_loadu_pd(p); }
    static void StoreBack(double* p, V v) { _mm_storeu_pd(p, v); }
    static V Roots(const double* w, const int32_t* q) { return _mm_loadu_pd(w + 2 * q[0]); }
    static V Real(V v) { return _mm_unpacklo_pd(v, v); }
    static V Imag(V v) { return _mm_unpackhi_pd(v, v); }
};

} // namespace
} // namespace ov::fft
