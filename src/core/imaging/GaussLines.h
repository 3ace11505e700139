#pragma once

#include "base/image/RepairLanes.h"
#include "base/image/TBWImage.h"
#include "imaging/GaussLanes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

// The passes of the Gaussian blur written once over a lane type V, for the
// three builds of GaussLanes.h. Each build includes this after its target
// switch, with its own V:
//
//   T            the register type, N lanes of float
//   Load, Store  one sample (N floats) at an address aligned to N floats
//   LoadU, StoreU  the same at any address
//   Set, Add, Mul  broadcast, sum, product
//   Transpose(r)   the N x N block of N registers transposed
//   Interleave4(e0, e1, e2, e3, out)  out[4a + m] = e_m[a], 4 N floats
//   Repair<Round>  the repair of RepairLanes.h over the N lanes
//   Min, Max       lane by lane (no NaN reaches them)
//   Lowest, Highest  the least and the greatest lane
//
// Everything here has internal linkage: a build's code is never shared with
// another's. The sums of every value run in the same order whatever V is.

namespace ov::gauss {
namespace {

template <class V> struct TGaussLines
{
    using T = typename V::T;
    static constexpr int N = V::N;

    static const float* At(const float* p, ptrdiff_t sample) { return p + sample * N; }
    static float* At(float* p, ptrdiff_t sample) { return p + sample * N; }

    // ---- Line filters over interleaved samples ----

    // O(i) = k0 B(i) + sum over j = 1 .. Taps of kj (B(i - j) + B(i + j)) for
    // i = 0 .. Len - 1; four outputs at a time for independent additions.
    template <int Taps> static void DirectT(const float* b, float* o, int32_t len, const float* k)
    {
        const T k0 = V::Set(k[0]);
        int32_t i = 0;
        for (; i + 4 <= len; i += 4) {
            const float* p = At(b, i);
            T a0 = V::Mul(k0, V::Load(At(p, 0)));
            T a1 = V::Mul(k0, V::Load(At(p, 1)));
            T a2 = V::Mul(k0, V::Load(At(p, 2)));
            T a3 = V::Mul(k0, V::Load(At(p, 3)));
            for (int j = 1; j <= Taps; ++j) {
                const T kj = V::Set(k[j]);
                a0 = V::Add(a0, V::Mul(kj, V::Add(V::Load(At(p, -j)), V::Load(At(p, j)))));
                a1 = V::Add(a1, V::Mul(kj, V::Add(V::Load(At(p, 1 - j)), V::Load(At(p, 1 + j)))));
                a2 = V::Add(a2, V::Mul(kj, V::Add(V::Load(At(p, 2 - j)), V::Load(At(p, 2 + j)))));
                a3 = V::Add(a3, V::Mul(kj, V::Add(V::Load(At(p, 3 - j)), V::Load(At(p, 3 + j)))));
            }
            V::Store(At(o, i), a0);
            V::Store(At(o, i + 1), a1);
            V::Store(At(o, i + 2), a2);
            V::Store(At(o, i + 3), a3);
        }
        for (; i < len; ++i) {
            const float* p = At(b, i);
            T a = V::Mul(k0, V::Load(p));
            for (int j = 1; j <= Taps; ++j)
                a = V::Add(a, V::Mul(V::Set(k[j]), V::Add(V::Load(At(p, -j)), V::Load(At(p, j)))));
            V::Store(At(o, i), a);
        }
    }

    static void Direct(const float* b, float* o, int32_t len, const float* k, int32_t taps)
    {
        switch (taps) {
        case 10:
            DirectT<10>(b, o, len, k);
            break;
        case 20:
            DirectT<20>(b, o, len, k);
            break;
        default: // 40, the only other count
            DirectT<40>(b, o, len, k);
            break;
        }
    }

    // The line S (margins filled) blurred at half resolution into O.
    static void HalfResolution(const float* s, float* o, int32_t len, const TGaussKernel& kernel,
                               const TLineScratch& scratch)
    {
        const int32_t half = len / 2;
        const T halfV = V::Set(0.5f);
        float* h = scratch.Half();
        for (int32_t i = -kHalfMargin; i <= half + kHalfMargin; ++i) {
            const T side = V::Add(V::Load(At(s, 2 * i - 1)), V::Load(At(s, 2 * i + 1)));
            V::Store(At(h, i), V::Add(V::Load(At(s, 2 * i)), V::Mul(side, halfV)));
        }
        float* g = scratch.Coarse();
        Direct(h, g, half + 1, kernel.K, kernel.Taps);
        float* u = scratch.Fine();
        for (int32_t i = 0; i <= half; ++i)
            V::Store(At(u, 2 * i), V::Load(At(g, i)));
        for (int32_t i = 0; i < half; ++i)
            V::Store(At(u, 2 * i + 1), V::Mul(V::Add(V::Load(At(g, i)), V::Load(At(g, i + 1))), halfV));
        V::Store(At(u, -1), V::Load(At(u, 0)));
        V::Store(At(u, len), V::Load(At(u, len - 1)));
        for (int32_t x = 0; x < len; ++x) {
            const T mid = V::Load(At(u, x));
            V::Store(At(o, x),
                     V::Add(V::Add(V::Load(At(u, x - 1)), V::Add(mid, mid)), V::Load(At(u, x + 1))));
        }
    }

    // ---- What the final pass does with each value it stores ----

    // Stores the values as computed.
    struct TAsComputed
    {
        static T Vector(T v) { return v; }
        static float Single(float v) { return v; }
    };

    // Stores the values repaired (TRowRepair::Usable, Whole with Round) and
    // keeps their extremes.
    template <bool Round> struct TRepairing
    {
        T Lo;
        T Hi;
        float LoSingle = kRepairedLaneStart;
        float HiSingle = -kRepairedLaneStart;

        // Written out: the lanes' start is made with the file's own target.
        TRepairing() : Lo(V::Set(kRepairedLaneStart)), Hi(V::Set(-kRepairedLaneStart)) {}

        T Vector(T v)
        {
            v = V::template Repair<Round>(v);
            Lo = V::Min(Lo, v);
            Hi = V::Max(Hi, v);
            return v;
        }
        float Single(float v)
        {
            v = RepairValue<Round>(v);
            LoSingle = v < LoSingle ? v : LoSingle;
            HiSingle = v > HiSingle ? v : HiSingle;
            return v;
        }
        // Adding +0 reports a zero extreme as +0, as the min/max kernels do.
        float Min() const { return std::min(V::Lowest(Lo), LoSingle) + 0.0f; }
        float Max() const { return std::max(V::Highest(Hi), HiSingle) + 0.0f; }
    };

    // ---- The direct method in vectors along the rows ----

    // Out(x) for x = X0 .. X1 - 1 from the samples P(x - Taps) .. P(x + Taps):
    // the sums of DirectT, the vectors holding neighbouring samples.
    template <int Taps>
    static void AlongRow(const float* p, float* out, int32_t x0, int32_t x1, const float* k)
    {
        const T k0 = V::Set(k[0]);
        int32_t x = x0;
        for (; x + 4 * N <= x1; x += 4 * N) {
            const float* c = p + x;
            T a0 = V::Mul(k0, V::LoadU(c));
            T a1 = V::Mul(k0, V::LoadU(c + N));
            T a2 = V::Mul(k0, V::LoadU(c + 2 * N));
            T a3 = V::Mul(k0, V::LoadU(c + 3 * N));
            for (int j = 1; j <= Taps; ++j) {
                const T kj = V::Set(k[j]);
                a0 = V::Add(a0, V::Mul(kj, V::Add(V::LoadU(c - j), V::LoadU(c + j))));
                a1 = V::Add(a1, V::Mul(kj, V::Add(V::LoadU(c + N - j), V::LoadU(c + N + j))));
                a2 = V::Add(a2, V::Mul(kj, V::Add(V::LoadU(c + 2 * N - j), V::LoadU(c + 2 * N + j))));
                a3 = V::Add(a3, V::Mul(kj, V::Add(V::LoadU(c + 3 * N - j), V::LoadU(c + 3 * N + j))));
            }
            V::StoreU(out + x, a0);
            V::StoreU(out + x + N, a1);
            V::StoreU(out + x + 2 * N, a2);
            V::StoreU(out + x + 3 * N, a3);
        }
        for (; x < x1; ++x) {
            const float* c = p + x;
            float a = k[0] * c[0];
            for (int j = 1; j <= Taps; ++j)
                a = a + k[j] * (c[-j] + c[j]);
            out[x] = a;
        }
    }

    // Output rows Out[0 .. G - 1] from the row-filtered lines that start at
    // First (Taps rows above the first output row) and follow each other at
    // Stride floats: each output x-block of all G rows before the next, so the
    // lines' block stays in the first-level cache. Every value is stored
    // through Finish.
    template <int Taps, class F>
    static void AcrossRows(const float* first, ptrdiff_t stride, float* const* out, int32_t g, int32_t w,
                           const float* k, F& finish)
    {
        const T k0 = V::Set(k[0]);
        int32_t x = 0;
        for (; x + N <= w; x += N) {
            int32_t m = 0;
            for (; m + 4 <= g; m += 4) {
                const float* c = first + (Taps + m) * stride + x;
                T a0 = V::Mul(k0, V::LoadU(c));
                T a1 = V::Mul(k0, V::LoadU(c + stride));
                T a2 = V::Mul(k0, V::LoadU(c + 2 * stride));
                T a3 = V::Mul(k0, V::LoadU(c + 3 * stride));
                const float* up = c;
                const float* down = c;
                for (int j = 1; j <= Taps; ++j) {
                    up -= stride;
                    down += stride;
                    const T kj = V::Set(k[j]);
                    a0 = V::Add(a0, V::Mul(kj, V::Add(V::LoadU(up), V::LoadU(down))));
                    a1 = V::Add(a1, V::Mul(kj, V::Add(V::LoadU(up + stride), V::LoadU(down + stride))));
                    a2 = V::Add(a2,
                                V::Mul(kj, V::Add(V::LoadU(up + 2 * stride), V::LoadU(down + 2 * stride))));
                    a3 = V::Add(a3,
                                V::Mul(kj, V::Add(V::LoadU(up + 3 * stride), V::LoadU(down + 3 * stride))));
                }
                V::StoreU(out[m] + x, finish.Vector(a0));
                V::StoreU(out[m + 1] + x, finish.Vector(a1));
                V::StoreU(out[m + 2] + x, finish.Vector(a2));
                V::StoreU(out[m + 3] + x, finish.Vector(a3));
            }
            for (; m < g; ++m) {
                const float* c = first + (Taps + m) * stride + x;
                T a = V::Mul(k0, V::LoadU(c));
                for (int j = 1; j <= Taps; ++j)
                    a = V::Add(
                        a, V::Mul(V::Set(k[j]), V::Add(V::LoadU(c - j * stride), V::LoadU(c + j * stride))));
                V::StoreU(out[m] + x, finish.Vector(a));
            }
        }
        for (; x < w; ++x) {
            for (int32_t m = 0; m < g; ++m) {
                const float* c = first + (Taps + m) * stride + x;
                float a = k[0] * c[0];
                for (int j = 1; j <= Taps; ++j)
                    a = a + k[j] * (c[-j * stride] + c[j * stride]);
                out[m][x] = finish.Single(a);
            }
        }
    }

    // AcrossRows into rows Y .. Y + G - 1 of Dest, the values repaired as
    // they are stored; Written is told of the rows and their extremes.
    template <int Taps, bool Round>
    static void AcrossRowsRepaired(const float* first, ptrdiff_t stride, float* const* out, int32_t g,
                                   int32_t w, const float* k, TBWImage& dest, int32_t y,
                                   const TRowsWritten& written)
    {
        TRepairing<Round> repairing;
        AcrossRows<Taps>(first, stride, out, g, w, k, repairing);
        written.Repaired(written.Context, dest, y, y + g - 1, repairing.Min(), repairing.Max());
    }

    template <int Taps>
    static void DirectBandT(const TBWImage& source, TBWImage& dest, int32_t y0, int32_t y1, const float* k,
                            TBandScratch& scratch, const TRowsWritten& written)
    {
        const int32_t w = source.Width, h = source.Height;
        const int32_t ringRows = scratch.RingRows();
        const ptrdiff_t stride = scratch.Stride();
        const bool inPlace = &source == &dest;
        float* line = scratch.Line();
        // Line samples P0 .. P1 - 1 of a row, reflected into it.
        const auto reflect = [&](const float* from, int32_t p0, int32_t p1) {
            for (int32_t p = p0; p < p1; ++p)
                line[p] = from[TBWImage::MirrorCoord(p, w)];
        };
        // Line R is filtered from source row R (reflected into the plane):
        // its interior straight from the row, the ends from reflected copies.
        const auto filterRow = [&](int32_t r, float* to) {
            const float* from = source.PixelPtr(0, TBWImage::MirrorCoord(r, h));
            if (w < 4 * Taps) {
                reflect(from, -Taps, w + Taps);
                AlongRow<Taps>(line, to, 0, w, k);
                return;
            }
            reflect(from, -Taps, 2 * Taps);
            AlongRow<Taps>(line, to, 0, Taps, k);
            AlongRow<Taps>(from, to, Taps, w - Taps, k);
            reflect(from, w - 2 * Taps, w + Taps);
            AlongRow<Taps>(line, to, w - Taps, w, k);
        };
        // Every line goes to slot R mod RingRows and to the same slot of the
        // ring's second copy, so any RingRows consecutive lines lie one after
        // the other. In place, the lines below the plane reflect rows written
        // before those lines are needed: they are made first and copied into
        // the ring when their turn comes.
        if (inPlace) {
            for (int32_t r = h; r <= y1 + Taps; ++r)
                filterRow(r, scratch.Below(r - h));
        }
        const size_t lineBytes = sizeof(float) * static_cast<size_t>(w);
        const auto fill = [&](int32_t from, int32_t to) {
            for (int32_t r = from; r <= to; ++r) {
                const int32_t slot = (r + ringRows) % ringRows;
                float* first = scratch.Ring(slot);
                if (inPlace && r >= h)
                    std::memcpy(first, scratch.Below(r - h), lineBytes);
                else
                    filterRow(r, first);
                std::memcpy(scratch.Ring(slot + ringRows), first, lineBytes);
            }
        };
        fill(y0 - Taps, std::min(y0 + kBandGroup - 1, y1) + Taps);
        float* out[kBandGroup];
        for (int32_t y = y0; y <= y1; y += kBandGroup) {
            const int32_t g = std::min(kBandGroup, y1 - y + 1);
            for (int32_t m = 0; m < g; ++m)
                out[m] = dest.PixelPtr(0, y + m);
            const float* lines = scratch.Ring((y - Taps + ringRows) % ringRows);
            switch (written.Repair) {
            case TRowRepair::None: {
                TAsComputed asComputed;
                AcrossRows<Taps>(lines, stride, out, g, w, k, asComputed);
                written(dest, y, y + g - 1);
                break;
            }
            case TRowRepair::Usable:
                AcrossRowsRepaired<Taps, false>(lines, stride, out, g, w, k, dest, y, written);
                break;
            case TRowRepair::Whole:
                AcrossRowsRepaired<Taps, true>(lines, stride, out, g, w, k, dest, y, written);
                break;
            }
            const int32_t next = y + kBandGroup;
            if (next <= y1) fill(next + Taps, std::min(next + kBandGroup - 1, y1) + Taps);
        }
    }

    static void DirectBand(const TBWImage& source, TBWImage& dest, int32_t y0, int32_t y1,
                           const TGaussKernel& kernel, TBandScratch& scratch, const TRowsWritten& written)
    {
        switch (kernel.Taps) {
        case 10:
            DirectBandT<10>(source, dest, y0, y1, kernel.K, scratch, written);
            break;
        case 20:
            DirectBandT<20>(source, dest, y0, y1, kernel.K, scratch, written);
            break;
        default: // 40, the only other count
            DirectBandT<40>(source, dest, y0, y1, kernel.K, scratch, written);
            break;
        }
    }

    // ---- The half-resolution method ----

    // Rows From[0 .. N - 1] filtered along the row at half resolution into
    // To[0 .. N - 1], the N rows in the lanes of one line.
    static void HalfAlongRows(const float* const* from, float* const* to, int32_t w,
                              const TGaussKernel& kernel, const TLineScratch& scratch)
    {
        float* b = scratch.Line();
        int32_t x = 0;
        for (; x + N <= w; x += N) {
            T r[N];
            for (int l = 0; l < N; ++l)
                r[l] = V::LoadU(from[l] + x);
            V::Transpose(r);
            for (int l = 0; l < N; ++l)
                V::Store(At(b, x + l), r[l]);
        }
        for (; x < w; ++x) {
            for (int l = 0; l < N; ++l)
                At(b, x)[l] = from[l][x];
        }
        for (int32_t p = 1; p <= kLineMargin; ++p) {
            V::Store(At(b, -p), V::Load(At(b, TBWImage::MirrorCoord(-p, w))));
            V::Store(At(b, w - 1 + p), V::Load(At(b, TBWImage::MirrorCoord(w - 1 + p, w))));
        }
        const float* o = scratch.Out();
        HalfResolution(b, scratch.Out(), w, kernel, scratch);
        for (x = 0; x + N <= w; x += N) {
            T r[N];
            for (int l = 0; l < N; ++l)
                r[l] = V::Load(At(o, x + l));
            V::Transpose(r);
            for (int l = 0; l < N; ++l)
                V::StoreU(to[l] + x, r[l]);
        }
        for (; x < w; ++x) {
            for (int l = 0; l < N; ++l)
                to[l][x] = At(o, x)[l];
        }
    }

    // H = S0 + (Sm + Sp) * 0.5: a half-resolution sample of every column.
    static void HalfSampleRow(const float* sm, const float* s0, const float* sp, float* h, int32_t w)
    {
        const T halfV = V::Set(0.5f);
        int32_t x = 0;
        for (; x + N <= w; x += N)
            V::StoreU(h + x,
                      V::Add(V::LoadU(s0 + x), V::Mul(V::Add(V::LoadU(sm + x), V::LoadU(sp + x)), halfV)));
        for (; x < w; ++x)
            h[x] = s0[x] + (sm[x] + sp[x]) * 0.5f;
    }

    // U = (Ga + Gb) * 0.5: a full-resolution row between two blurred ones.
    static void MidRow(const float* ga, const float* gb, float* u, int32_t w)
    {
        const T halfV = V::Set(0.5f);
        int32_t x = 0;
        for (; x + N <= w; x += N)
            V::StoreU(u + x, V::Mul(V::Add(V::LoadU(ga + x), V::LoadU(gb + x)), halfV));
        for (; x < w; ++x)
            u[x] = (ga[x] + gb[x]) * 0.5f;
    }

    // D = (Um + 2 Uc) + Up.
    static void OutputRow(const float* um, const float* uc, const float* up, float* d, int32_t w)
    {
        int32_t x = 0;
        for (; x + N <= w; x += N) {
            const T c = V::LoadU(uc + x);
            V::StoreU(d + x, V::Add(V::Add(V::LoadU(um + x), V::Add(c, c)), V::LoadU(up + x)));
        }
        for (; x < w; ++x)
            d[x] = (um[x] + (uc[x] + uc[x])) + up[x];
    }

    // Rows Y0 .. Y1 of Dest by the half-resolution method, the columns' steps
    // in vectors along the rows. Along a column of length L with s the
    // row-filtered lines (reflected into the plane): h(i) = s(2i) + (s(2i - 1)
    // + s(2i + 1)) / 2, g(i) the kernel over h for i = 0 .. L / 2, u(2i) =
    // g(i), u(2i + 1) = (g(i) + g(i + 1)) / 2, u(-1) = u(0), u(L) = u(L - 1),
    // out(y) = u(y - 1) + 2 u(y) + u(y + 1). The lines s are made N at a time
    // in positions of increasing order, h kept in a doubled ring like the
    // direct method's lines, g and u per group of output rows.
    template <int Taps>
    static void HalfBandT(const TBWImage& source, TBWImage& dest, int32_t y0, int32_t y1,
                          const TGaussKernel& kernel, THalfBandScratch& scratch, const TRowsWritten& written)
    {
        const int32_t w = source.Width, len = source.Height, half = len / 2;
        const bool inPlace = &source == &dest;
        const int32_t sSlots = scratch.LineSlots(), hRows = scratch.HalfRows();
        const ptrdiff_t stride = scratch.Stride();
        const size_t rowBytes = sizeof(float) * static_cast<size_t>(w);
        const auto sLine = [&](int32_t p) { return scratch.Line((p % sSlots + sSlots) % sSlots); };
        // Makes the lines of positions P .. P + N - 1. In place, positions
        // past the plane would reflect rows already written: they take the
        // last row instead, and the h rows that need them come from Below.
        const auto makeLines = [&](int32_t p, bool pastPlaneUsed) {
            const float* from[N];
            float* to[N];
            for (int l = 0; l < N; ++l) {
                const int32_t q = p + l;
                const int32_t row = !pastPlaneUsed && q >= len ? len - 1 : TBWImage::MirrorCoord(q, len);
                from[l] = source.PixelPtr(0, row);
                to[l] = sLine(q);
            }
            HalfAlongRows(from, to, w, kernel, scratch.Row());
        };
        const auto makeHalf = [&](int32_t i, float* to) {
            HalfSampleRow(sLine(2 * i - 1), sLine(2 * i), sLine(2 * i + 1), to, w);
        };
        // In place, the h rows from i = L / 2 on need lines past the plane:
        // they are made first, before any row is written.
        if (inPlace) {
            for (int32_t i = half; i <= half + Taps; ++i) {
                makeLines(2 * i - 1, true);
                if (N < 3) makeLines(2 * i - 1 + N, true);
                if (N < 2) makeLines(2 * i + 1, true);
                makeHalf(i, scratch.Below(i - half));
            }
        }
        const int32_t gFirst = std::max(y0 - 1, 0) / 2;
        int32_t nextLine = 2 * (gFirst - Taps) - 1;
        int32_t nextHalf = gFirst - Taps;
        const auto makeHalvesTo = [&](int32_t last) {
            for (; nextHalf <= last; ++nextHalf) {
                const int32_t slot = (nextHalf % hRows + hRows) % hRows;
                float* to = scratch.Half(slot);
                if (inPlace && nextHalf >= half) {
                    std::memcpy(to, scratch.Below(nextHalf - half), rowBytes);
                } else {
                    for (; nextLine <= 2 * nextHalf + 1; nextLine += N)
                        makeLines(nextLine, !inPlace);
                    makeHalf(nextHalf, to);
                }
                std::memcpy(scratch.Half(slot + hRows), to, rowBytes);
            }
        };
        float* gRows[kBandGroup / 2 + 2];
        float* uRows[kBandGroup + 2];
        for (int32_t y = y0; y <= y1; y += kBandGroup) {
            const int32_t g = std::min(kBandGroup, y1 - y + 1);
            const int32_t jFirst = std::max(y - 1, 0), jLast = std::min(y + g, len - 1);
            const int32_t gLo = jFirst / 2, gHi = (jLast + 1) / 2;
            makeHalvesTo(gHi + Taps);
            for (int32_t i = gLo; i <= gHi; ++i)
                gRows[i - gLo] = scratch.Coarse(i - gLo);
            const int32_t first = ((gLo - Taps) % hRows + hRows) % hRows;
            TAsComputed asComputed;
            AcrossRows<Taps>(scratch.Half(first), stride, gRows, gHi - gLo + 1, w, kernel.K, asComputed);
            // u(j) for j = y - 1 .. y + g, ends reflected.
            for (int32_t j = y - 1; j <= y + g; ++j) {
                const int32_t jj = std::clamp(j, 0, len - 1);
                float* u = scratch.Fine(j - (y - 1));
                if ((jj & 1) == 0)
                    uRows[j - (y - 1)] = gRows[jj / 2 - gLo];
                else {
                    MidRow(gRows[jj / 2 - gLo], gRows[jj / 2 + 1 - gLo], u, w);
                    uRows[j - (y - 1)] = u;
                }
            }
            for (int32_t m = 0; m < g; ++m)
                OutputRow(uRows[m], uRows[m + 1], uRows[m + 2], dest.PixelPtr(0, y + m), w);
            written(dest, y, y + g - 1);
        }
    }

    static void HalfBand(const TBWImage& source, TBWImage& dest, int32_t y0, int32_t y1,
                         const TGaussKernel& kernel, THalfBandScratch& scratch, const TRowsWritten& written)
    {
        if (kernel.Taps == 20)
            HalfBandT<20>(source, dest, y0, y1, kernel, scratch, written);
        else // 40, the only other count
            HalfBandT<40>(source, dest, y0, y1, kernel, scratch, written);
    }

    // ---- 4x reduction ----

    // The tent (1, 2, 3, 4, 3, 2, 1) / 16 and the products of two of its taps.
    struct TTent
    {
        float W[7][7];
        constexpr TTent() : W{}
        {
            constexpr float t[7] = {1 / 16.0f, 2 / 16.0f, 3 / 16.0f, 4 / 16.0f,
                                    3 / 16.0f, 2 / 16.0f, 1 / 16.0f};
            for (int r = 0; r < 7; ++r) {
                for (int c = 0; c < 7; ++c)
                    W[r][c] = t[r] * t[c];
            }
        }
    };
    static constexpr TTent kTent{};

    // Q[k][m] = In[4m + k] for the 16 floats of In: four samples of each phase.
    static void Deinterleave16(const float* in, float* const* q)
    {
        if constexpr (N == 1) {
            for (int m = 0; m < 4; ++m) {
                for (int k = 0; k < 4; ++k)
                    q[k][m] = in[4 * m + k];
            }
        } else {
            __m128 r0 = _mm_loadu_ps(in), r1 = _mm_loadu_ps(in + 4), r2 = _mm_loadu_ps(in + 8),
                   r3 = _mm_loadu_ps(in + 12);
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            _mm_storeu_ps(q[0], r0);
            _mm_storeu_ps(q[1], r1);
            _mm_storeu_ps(q[2], r2);
            _mm_storeu_ps(q[3], r3);
        }
    }

    // Column offset C (0 .. 6, dx = C - 3) reads phase (C + 1) mod 4 at
    // element j + (C + 1) div 4.
    static const float* Tap(const TReduceScratch& s, int32_t r, int32_t c, int32_t j)
    {
        return s.Phase(r, (c + 1) & 3) + j + ((c + 1) >> 2);
    }

    // Accumulators for K blocks of N reduced pixels from J on: row by row of
    // the tent, each row from left to right.
    template <int K> static void ReduceBlocks(const TReduceScratch& s, float* out, int32_t j)
    {
        T acc[K];
        for (int a = 0; a < K; ++a)
            acc[a] = V::Mul(V::Set(kTent.W[0][0]), V::LoadU(Tap(s, 0, 0, j + a * N)));
        for (int r = 0; r < 7; ++r) {
            for (int c = r == 0 ? 1 : 0; c < 7; ++c) {
                const T w = V::Set(kTent.W[r][c]);
                for (int a = 0; a < K; ++a)
                    acc[a] = V::Add(acc[a], V::Mul(w, V::LoadU(Tap(s, r, c, j + a * N))));
            }
        }
        for (int a = 0; a < K; ++a)
            V::StoreU(out + j + a * N, acc[a]);
    }

    static void ReduceRow(const TBWImage& source, TBWImage& reduced, int32_t i, TReduceScratch& scratch)
    {
        const int32_t w = source.Width;
        const int32_t wr = reduced.Width;
        float* line = scratch.Line();
        // Phase elements 0 .. wr + 1 in whole blocks of four, each block from
        // 16 samples of the row; the blocks that reach past either end of the
        // row take reflected copies of their samples from the line.
        const int32_t blocks = (wr + 2 + 3) / 4;
        for (int32_t r = 0; r < 7; ++r) {
            const float* row = source.PixelPtr(0, TBWImage::MirrorCoord(4 * i + r - 3, source.Height));
            float* q[4] = {scratch.Phase(r, 0), scratch.Phase(r, 1), scratch.Phase(r, 2),
                           scratch.Phase(r, 3)};
            for (int32_t m = 0; m < 4 * blocks; m += 4) {
                const int32_t first = 4 * (m - 1);
                const float* samples = row + first;
                if (first < 0 || first + 16 > w) {
                    for (int32_t p = first; p < first + 16; ++p)
                        line[p] = row[TBWImage::MirrorCoord(p, w)];
                    samples = line + first;
                }
                float* qm[4] = {q[0] + m, q[1] + m, q[2] + m, q[3] + m};
                Deinterleave16(samples, qm);
            }
        }
        float* out = reduced.PixelPtr(0, i);
        int32_t j = 0;
        for (; j + 4 * N <= wr; j += 4 * N)
            ReduceBlocks<4>(scratch, out, j);
        for (; j + N <= wr; j += N)
            ReduceBlocks<1>(scratch, out, j);
        for (; j < wr; ++j) {
            float a = kTent.W[0][0] * *Tap(scratch, 0, 0, j);
            for (int r = 0; r < 7; ++r) {
                for (int c = r == 0 ? 1 : 0; c < 7; ++c)
                    a = a + kTent.W[r][c] * *Tap(scratch, r, c, j);
            }
            out[j] = a;
        }
    }

    // ---- 4x enlargement and 3 x 3 smoothing ----

    // Destination row Y as enlarged from Reduced, Width + a block of samples
    // into E.
    static void EnlargeRow(const TBWImage& reduced, int32_t y, float* g, float* e)
    {
        const int32_t wr = reduced.Width;
        const float f = static_cast<float>(y & 3) * 0.25f;
        const float f1 = 1.0f - f;
        const float* a = reduced.PixelPtr(0, y >> 2);
        const float* c = reduced.PixelPtr(0, TBWImage::MirrorCoord((y >> 2) + 1, reduced.Height));
        const T fv = V::Set(f), f1v = V::Set(f1);
        int32_t j = 0;
        for (; j + N <= wr; j += N)
            V::StoreU(g + j, V::Add(V::Mul(V::LoadU(a + j), f1v), V::Mul(V::LoadU(c + j), fv)));
        for (; j < wr; ++j)
            g[j] = a[j] * f1 + c[j] * f;
        // The column after the last reads the mirrored one, as l of the
        // last reduced column does.
        g[wr] = g[TBWImage::MirrorCoord(wr, wr)];
        const T q1 = V::Set(0.25f), half = V::Set(0.5f), q3 = V::Set(0.75f);
        for (j = 0; j + N <= wr; j += N) {
            const T ga = V::LoadU(g + j);
            const T gb = V::LoadU(g + j + 1);
            V::Interleave4(ga, V::Add(V::Mul(q3, ga), V::Mul(q1, gb)),
                           V::Add(V::Mul(half, ga), V::Mul(half, gb)), V::Add(V::Mul(q1, ga), V::Mul(q3, gb)),
                           e + 4 * j);
        }
        for (; j < wr; ++j) {
            const float ga = g[j], gb = g[j + 1];
            e[4 * j] = ga;
            e[4 * j + 1] = 0.75f * ga + 0.25f * gb;
            e[4 * j + 2] = 0.5f * ga + 0.5f * gb;
            e[4 * j + 3] = 0.25f * ga + 0.75f * gb;
        }
    }

    // Row D of the destination: the interior the 3 x 3 mean of rows P, C
    // and Q, row by row and each from left to right; the two end pixels C's.
    static void SmoothRow(const float* p, const float* c, const float* q, float* d, int32_t w)
    {
        const float ninth = 0.11111111f;
        const T ninthV = V::Set(ninth);
        d[0] = c[0];
        int32_t x = 1;
        for (; x + N <= w - 1; x += N) {
            T s = V::Add(V::LoadU(p + x - 1), V::LoadU(p + x));
            s = V::Add(s, V::LoadU(p + x + 1));
            s = V::Add(s, V::LoadU(c + x - 1));
            s = V::Add(s, V::LoadU(c + x));
            s = V::Add(s, V::LoadU(c + x + 1));
            s = V::Add(s, V::LoadU(q + x - 1));
            s = V::Add(s, V::LoadU(q + x));
            s = V::Add(s, V::LoadU(q + x + 1));
            V::StoreU(d + x, V::Mul(s, ninthV));
        }
        for (; x < w - 1; ++x) {
            float s = p[x - 1] + p[x];
            s = s + p[x + 1];
            s = s + c[x - 1];
            s = s + c[x];
            s = s + c[x + 1];
            s = s + q[x - 1];
            s = s + q[x];
            s = s + q[x + 1];
            d[x] = s * ninth;
        }
        d[w - 1] = c[w - 1];
    }

    static void EnlargeRows(const TBWImage& reduced, TBWImage& dest, int32_t y0, int32_t y1,
                            TEnlargeScratch& scratch, const TRowsWritten& written)
    {
        const int32_t w = dest.Width, h = dest.Height;
        const size_t rowBytes = sizeof(float) * static_cast<size_t>(w);
        if (w < 4 || h < 4) {
            for (int32_t y = y0; y <= y1; ++y) {
                EnlargeRow(reduced, y, scratch.Coarse(), scratch.Row(0));
                std::memcpy(dest.PixelPtr(0, y), scratch.Row(0), rowBytes);
            }
            written(dest, y0, y1);
            return;
        }
        // Rows y - 1, y and y + 1 of the enlarged plane in a ring of three.
        const auto ring = [&](int32_t yy) { return scratch.Row(yy % 3); };
        if (y0 > 0) EnlargeRow(reduced, y0 - 1, scratch.Coarse(), ring(y0 - 1));
        EnlargeRow(reduced, y0, scratch.Coarse(), ring(y0));
        for (int32_t y = y0; y <= y1; ++y) {
            if (y + 1 < h) EnlargeRow(reduced, y + 1, scratch.Coarse(), ring(y + 1));
            if (y == 0 || y == h - 1)
                std::memcpy(dest.PixelPtr(0, y), ring(y), rowBytes);
            else
                SmoothRow(ring(y - 1), ring(y), ring(y + 1), dest.PixelPtr(0, y), w);
        }
        written(dest, y0, y1);
    }

    static const TLaneKernels& Kernels()
    {
        static const TLaneKernels kernels{N, &DirectBand, &HalfBand, &ReduceRow, &EnlargeRows};
        return kernels;
    }
};

} // namespace
} // namespace ov::gauss
