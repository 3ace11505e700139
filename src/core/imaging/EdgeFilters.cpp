#include "imaging/EdgeFilters.h"

#include "base/NumericHelpers.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imaging/FloatLanes.h"
#include "imaging/GaussFilter.h"
#include "imaging/OperationFrame.h"
#include "platform/Processor.h"

#include <cstdint>
#include <memory>

namespace ov {

namespace {

using lanes::TFourLanes;
using lanes::TOneLane;

// The 3 x 3 neighbourhood of a pixel as nine values in row order; N is the
// row stored before the pixel's.
enum TNeighbour
{
    kAtNW,
    kAtN,
    kAtNE,
    kAtW,
    kAtC,
    kAtE,
    kAtSW,
    kAtS,
    kAtSE
};

// Out[x] = Op(neighbourhood of (x, Y)) for every column of row Y. The first
// and last rows and columns read reflected about the edge pixel, the others
// directly, L::N columns at a time.
template <class L, class Op> void Row3x3(const TBWImage& from, float* out, int32_t y, const Op& op)
{
    const int32_t w = from.Width;
    const int32_t h = from.Height;
    auto mirrored = [&](int32_t x) {
        const auto at = [&](int32_t dx, int32_t dy) { return from.GetPixelMirrored(x + dx, y + dy); };
        const float v[9] = {at(-1, -1), at(0, -1), at(1, -1), at(-1, 0), at(0, 0),
                            at(1, 0),   at(-1, 1), at(0, 1),  at(1, 1)};
        out[x] = op.template Apply<TOneLane>(v);
    };
    if (y == 0 || y == h - 1 || w < 3) {
        for (int32_t x = 0; x < w; ++x)
            mirrored(x);
        return;
    }
    mirrored(0);
    const float* up = from.PixelPtr(0, y - 1);
    const float* mid = from.PixelPtr(0, y);
    const float* down = from.PixelPtr(0, y + 1);
    int32_t x = 1;
    for (; x + L::N <= w - 1; x += L::N) {
        const typename L::T v[9] = {L::Load(up + x - 1),   L::Load(up + x),   L::Load(up + x + 1),
                                    L::Load(mid + x - 1),  L::Load(mid + x),  L::Load(mid + x + 1),
                                    L::Load(down + x - 1), L::Load(down + x), L::Load(down + x + 1)};
        L::Store(out + x, op.template Apply<L>(v));
    }
    for (; x < w - 1; ++x) {
        const float v[9] = {up[x - 1],  up[x],       up[x + 1], mid[x - 1], mid[x],
                            mid[x + 1], down[x - 1], down[x],   down[x + 1]};
        out[x] = op.template Apply<TOneLane>(v);
    }
    mirrored(w - 1);
}

template <class Op> void Row3x3(const TBWImage& from, float* out, int32_t y, const Op& op, bool fourLanes)
{
    if (fourLanes)
        Row3x3<TFourLanes>(from, out, y, op);
    else
        Row3x3<TOneLane>(from, out, y, op);
}

// The gain of an edge width: 1 + (w - 1) / 4, w limited to 1 .. 200.
double EdgeGain(double width)
{
    return 1.0 + (ClampReal(width, 1.0, 200.0) - 1.0) * 0.25;
}

// Sqrt(Gv^2 + Gh^2) with corner weight C and middle weight M.
struct TGradientOp
{
    float C;
    float M;

    template <class L> typename L::T Apply(const typename L::T (&v)[9]) const
    {
        const auto c = L::Set(C);
        const auto m = L::Set(M);
        const auto gv = L::Add(L::Mul(L::Sub(L::Add(L::Sub(v[kAtNW], v[kAtSW]), v[kAtNE]), v[kAtSE]), c),
                               L::Mul(L::Sub(v[kAtN], v[kAtS]), m));
        const auto gh = L::Add(L::Mul(L::Sub(L::Add(L::Sub(v[kAtNW], v[kAtNE]), v[kAtSW]), v[kAtSE]), c),
                               L::Mul(L::Sub(v[kAtW], v[kAtE]), m));
        return L::Sqrt(L::Add(L::Mul(gv, gv), L::Mul(gh, gh)));
    }
};

// The largest of the eight compass responses, 0 when all are negative. The
// response of orientation k weighs the three ring neighbours from position k
// (ring SW, S, SE, E, NE, N, NW, W) with Q, the other five with P and the
// centre with Centre.
struct TCompassOp
{
    float P;
    float Q;
    float Centre;

    template <class L> typename L::T Apply(const typename L::T (&v)[9]) const
    {
        const typename L::T ring[8] = {v[kAtSW], v[kAtS], v[kAtSE], v[kAtE],
                                       v[kAtNE], v[kAtN], v[kAtNW], v[kAtW]};
        auto all = ring[0];
        for (int k = 1; k < 8; ++k)
            all = L::Add(all, ring[k]);
        const auto p = L::Set(P);
        const auto q = L::Set(Q);
        const auto centre = L::Mul(L::Set(Centre), v[kAtC]);
        typename L::T best{};
        for (int k = 0; k < 8; ++k) {
            const auto three = L::Add(L::Add(ring[k], ring[(k + 1) % 8]), ring[(k + 2) % 8]);
            const auto response = L::Add(L::Add(L::Mul(q, three), L::Mul(p, L::Sub(all, three))), centre);
            best = k == 0 ? response : L::Max(response, best);
        }
        return L::Max(best, L::Set(0.0f));
    }
};

// Blur Source into Work, then Op over the mask's rows of Dest (every column),
// then the mask blend.
template <class Op>
void EdgeDriver(TBWImage& dest, TBWImage& work, const TBWImage& source, double width, const Op& op)
{
    if (!dest.SameSize(source) || !work.SameSize(source)) return;
    const bool fourLanes = dest.IsLargeForThreads() && platform::UseSSE();
    GaussFilterBW(work, &source, ClampReal(width, 1.0, 200.0) * 0.5 - 0.31, fourLanes, ThreadCount());
    const bool rowLanes = platform::UseSSE();
    RunPlaneDriver(dest, source, false,
                   [&](int32_t y, int32_t, int32_t) { Row3x3(work, dest.PixelPtr(0, y), y, op, rowLanes); });
}

// The colour wrapper of an edge operator: Driver(dest plane, work, source plane).
template <class Driver> void EdgeWrapper(TAImage& image, TBWImage* work, const TAImage* source, Driver driver)
{
    std::unique_ptr<TBWImage> own;
    if (work == nullptr || !work->SameSize(*image.Main) || !work->IsAllocated()) {
        own = std::make_unique<TBWImage>();
        own->SetSize(image.Width(), image.Height());
        if (!own->IsAllocated()) return;
        work = own.get();
    }
    RunPlanesInTurn(image, source, [&](TBWImage& dest, const TBWImage& from) {
        driver(dest, *work, from);
        return true;
    });
}

} // namespace

void SobelFilterBW(TBWImage& dest, TBWImage& work, const TBWImage& source, bool sobel, double width)
{
    const double g = EdgeGain(width);
    const TGradientOp op = sobel ? TGradientOp{static_cast<float>(g / 2), static_cast<float>(g)}
                                 : TGradientOp{static_cast<float>(g * 0.5 * 1.3333333333333333),
                                               static_cast<float>(g * 0.5 * 1.3333333333333333)};
    EdgeDriver(dest, work, source, width, op);
}

void FreemanFilterBW(TBWImage& dest, TBWImage& work, const TBWImage& source, bool freeman, double width)
{
    const auto b = static_cast<float>(EdgeGain(width) * 0.34525);
    const TCompassOp op = freeman ? TCompassOp{2 * b, -2 * b, -4 * b} : TCompassOp{-1.5f * b, 2.5f * b, 0.0f};
    EdgeDriver(dest, work, source, width, op);
}

void SobelFilter(TAImage& image, TBWImage* work, const TAImage* source, bool sobel, double width)
{
    EdgeWrapper(image, work, source, [&](TBWImage& dest, TBWImage& w, const TBWImage& from) {
        SobelFilterBW(dest, w, from, sobel, width);
    });
}

void FreemanFilter(TAImage& image, TBWImage* work, const TAImage* source, bool freeman, double width)
{
    EdgeWrapper(image, work, source, [&](TBWImage& dest, TBWImage& w, const TBWImage& from) {
        FreemanFilterBW(dest, w, from, freeman, width);
    });
}

void LaplacianFilterBW(TBWImage& dest, const TBWImage& source, bool)
{
    if (!dest.SameSize(source)) return;
    static constexpr float kLaplacian[9] = {-1, -2, -1, -2, 12, -2, -1, -2, -1};
    ForEachItemWithScratch(
        dest.Height, ThreadCount(), [] { return 0; },
        [&](int&, int32_t y) {
            float* out = dest.PixelPtr(0, y);
            for (int32_t x = 0; x < dest.Width; ++x)
                out[x] = source.Convolve3x3At(x, y, kLaplacian);
        });
}

} // namespace ov
