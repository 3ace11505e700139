#include "imaging/Distortion.h"

#include "base/geometry/TPoly2D.h"
#include "base/image/PlaneSelection.h"
#include "base/image/TAImage.h"
#include "base/wcs/SipEvaluate.h"
#include "base/wcs/TWcsSolution.h"
#include "imaging/GeometryRows.h"
#include "imaging/SourcePlaneRules.h"
#include "platform/Avx2Target.h"
#include "platform/Processor.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace ov {

namespace {

// Four floats or two doubles in vector lanes (GCC vector extensions, SSE2
// registers): the row workers evaluate their maps on several columns at
// once with the same operations as one column, so the lanes give the scalar
// values bit for bit.
using TFloatLanes = float __attribute__((vector_size(16)));
using TDoubleLanes = double __attribute__((vector_size(16)));
using TDoubleQuads = double __attribute__((vector_size(32)));
constexpr int32_t kFloatLanes = 4;
constexpr int32_t kDoubleLanes = 2;
constexpr int32_t kDoubleQuads = 4;

// One polynomial in single precision, as the row workers evaluate it; T is
// float or TFloatLanes.
struct TPolyF
{
    float C, InvC;
    float K[10];

    explicit TPolyF(const TPoly2D& p)
        : C(static_cast<float>(p.C)),
          InvC(static_cast<float>(p.invC)), K{static_cast<float>(p.c0),   static_cast<float>(p.cx),
                                              static_cast<float>(p.cy),   static_cast<float>(p.cxx),
                                              static_cast<float>(p.cyy),  static_cast<float>(p.cxy),
                                              static_cast<float>(p.cxxx), static_cast<float>(p.cyyy),
                                              static_cast<float>(p.cxxy), static_cast<float>(p.cxyy)}
    {
    }
    template <class T> T Normalize(T v) const { return (v - C) * InvC; }
    template <class T> T Denormalize(T u) const { return u * C + C; }
    // The terms without x: computed once per row.
    float RowQuadratic(float yn) const { return K[0] + K[2] * yn + K[4] * yn * yn; }
    float RowCubic(float yn) const { return RowQuadratic(yn) + K[7] * yn * yn * yn; }
    template <class T> T PixelQuadratic(T xn, float yn) const
    {
        return K[1] * xn + K[3] * xn * xn + K[5] * xn * yn;
    }
    template <class T> T PixelCubic(T xn, float yn) const
    {
        return PixelQuadratic(xn, yn) + K[6] * xn * xn * xn + K[8] * xn * xn * yn + K[9] * xn * yn * yn;
    }
};

// Columns X .. X + 3 as lanes.
TFloatLanes ColumnLanes(int32_t x)
{
    const float c = static_cast<float>(x);
    return TFloatLanes{c, c + 1.0f, c + 2.0f, c + 3.0f};
}

// Row y of a polynomial pair: Cubic selects the full worker's terms.
template <bool Cubic>
void DistortRows(const TPolyF& px, const TPolyF& py, int32_t y, TRowPositions& at, int32_t n)
{
    const float yn = py.Normalize(static_cast<float>(y));
    const float rowX = Cubic ? px.RowCubic(yn) : px.RowQuadratic(yn);
    const float rowY = Cubic ? py.RowCubic(yn) : py.RowQuadratic(yn);
    auto pixel = [&](const TPolyF& p, auto xn) {
        return Cubic ? p.PixelCubic(xn, yn) : p.PixelQuadratic(xn, yn);
    };
    int32_t x = 0;
    for (; x + kFloatLanes <= n; x += kFloatLanes) {
        const TFloatLanes xn = px.Normalize(ColumnLanes(x));
        const TFloatLanes X = px.Denormalize(rowX + pixel(px, xn));
        const TFloatLanes Y = py.Denormalize(rowY + pixel(py, xn));
        std::memcpy(&at.X[x], &X, sizeof X);
        std::memcpy(&at.Y[x], &Y, sizeof Y);
    }
    for (; x < n; ++x) {
        const float xn = px.Normalize(static_cast<float>(x));
        at.X[x] = px.Denormalize(rowX + pixel(px, xn));
        at.Y[x] = py.Denormalize(rowY + pixel(py, xn));
    }
}

void DistortRowsQuadratic(const TPolyF& px, const TPolyF& py, int32_t y, TRowPositions& at, int32_t n)
{
    DistortRows<false>(px, py, y, at, n);
}

void DistortRowsFull(const TPolyF& px, const TPolyF& py, int32_t y, TRowPositions& at, int32_t n)
{
    DistortRows<true>(px, py, y, at, n);
}

// Columns handed to the SIP inversion at once: independent lane groups
// whose rounds the processor overlaps.
constexpr int32_t kSipGroups = 4;

// The source positions (P, Q), as offsets from the reference pixel, of the
// offsets (U, V) on the linear grid, for N groups of columns; T is double or
// TDoubleLanes.
template <class T, int32_t N>
void UndistortedOffsets(const TWcsSolution& distorted, const TWcsSolution& linear, const T (&u)[N], double v,
                        T (&p)[N], T (&q)[N])
{
    T bigU[N], bigV[N];
    for (int32_t k = 0; k < N; ++k) {
        const T xi = linear.CD11 * u[k] + linear.CD12 * v;
        const T eta = linear.CD21 * u[k] + linear.CD22 * v;
        bigU[k] = distorted.iCD11 * xi + distorted.iCD12 * eta;
        bigV[k] = distorted.iCD21 * xi + distorted.iCD22 * eta;
        p[k] = bigU[k];
        q[k] = bigV[k];
    }
    if (!distorted.HasSip) return;
    T a[N], b[N];
    for (int32_t i = 0; i < kSipInverseRounds; ++i) {
        for (int32_t k = 0; k < N; ++k) {
            SipEvaluateInto(distorted.A, p[k], q[k], a[k]);
            p[k] = bigU[k] - a[k];
        }
        for (int32_t k = 0; k < N; ++k) {
            SipEvaluateInto(distorted.B, p[k], q[k], b[k]);
            q[k] = bigV[k] - b[k];
        }
    }
}

// Row y's positions without the distortion, the offset from the reference
// pixel through the linear grid onto the distorted one: from column X on in
// groups of kSipGroups vectors of type T (Lanes doubles each) while whole
// groups remain. Returns the first column left.
template <class T, int32_t Lanes>
int32_t CorrectDistortionLanes(const TWcsSolution& distorted, const TWcsSolution& linear, int32_t y,
                               TRowPositions& at, int32_t x, int32_t n)
{
    double rx, ry;
    distorted.GetRefPixel(rx, ry);
    const double v = y - ry;
    constexpr int32_t step = Lanes * kSipGroups;
    for (; x + step <= n; x += step) {
        T u[kSipGroups], p[kSipGroups], q[kSipGroups];
        for (int32_t k = 0; k < kSipGroups; ++k)
            for (int32_t i = 0; i < Lanes; ++i)
                u[k][i] = x + Lanes * k + i - rx;
        UndistortedOffsets(distorted, linear, u, v, p, q);
        for (int32_t k = 0; k < kSipGroups; ++k)
            for (int32_t i = 0; i < Lanes; ++i) {
                at.X[x + Lanes * k + i] = static_cast<float>(rx + p[k][i]);
                at.Y[x + Lanes * k + i] = static_cast<float>(ry + q[k][i]);
            }
    }
    return x;
}

// The groups of four doubles in AVX registers, only on processors with AVX2.
int32_t CorrectDistortionQuads(const TWcsSolution& distorted, const TWcsSolution& linear, int32_t y,
                               TRowPositions& at, int32_t n);

// Row y's positions without the distortion: every lane computes a column
// with the scalar's operations, so each width gives the same values.
void CorrectDistortionRows(const TWcsSolution& distorted, const TWcsSolution& linear, int32_t y,
                           TRowPositions& at, int32_t n)
{
    int32_t x = 0;
    if (platform::UseAVX() && platform::CPUHasAVX2()) x = CorrectDistortionQuads(distorted, linear, y, at, n);
    x = CorrectDistortionLanes<TDoubleLanes, kDoubleLanes>(distorted, linear, y, at, x, n);
    double rx, ry;
    distorted.GetRefPixel(rx, ry);
    const double v = y - ry;
    for (; x < n; ++x) {
        const double u[1] = {x - rx};
        double p[1], q[1];
        UndistortedOffsets(distorted, linear, u, v, p, q);
        at.X[x] = static_cast<float>(rx + p[0]);
        at.Y[x] = static_cast<float>(ry + q[0]);
    }
}

// DistorFilterBW over the planes of Image from Source (or a copy of its own).
void DistorPlanes(TAImage& image, const TAImage* source, const TPoly2D& px, const TPoly2D& py, bool edge)
{
    const std::unique_ptr<TBWImage> spare = image.NewPlane(source);
    DistorFilterBW(*image.Main, WritableSourcePlane(image, source, spare.get(), kPlaneMain), px, py, edge);
    if (!image.IsColor()) return;
    DistorFilterBW(*image.Red, WritableSourcePlane(image, source, spare.get(), kPlaneRed), px, py, edge);
    DistorFilterBW(*image.Blue, WritableSourcePlane(image, source, spare.get(), kPlaneBlue), px, py, edge);
}

// Dest's colour state follows Source's for the plane maps.
void TakeColorState(TAImage& dest, const TAImage& source)
{
    if (dest.IsColor() != source.IsColor()) dest.Resize(dest.Width(), dest.Height(), source.IsColor());
}

OV_AVX2_BEGIN

// Flattened: the lane templates above are compiled for any processor, so
// they are inlined whole here, where the four-lane vectors take AVX
// registers.
[[gnu::flatten]] int32_t CorrectDistortionQuads(const TWcsSolution& distorted, const TWcsSolution& linear,
                                                int32_t y, TRowPositions& at, int32_t n)
{
    return CorrectDistortionLanes<TDoubleQuads, kDoubleQuads>(distorted, linear, y, at, 0, n);
}

OV_AVX2_END

} // namespace

void AffineRowPositions(int32_t y, float xx, float xy, float x0, float yx, float yy, float y0,
                        TRowPositions& at, int32_t n)
{
    const float row = static_cast<float>(y);
    LinearRowPositions(xy * row + x0, xx, yy * row + y0, yx, at, n);
}

void DistorFilterBW(TBWImage& dest, TBWImage& source, const TPoly2D& px, const TPoly2D& py, bool edge)
{
    if (&dest == &source || !dest.IsAllocated()) return;
    const TEdgeRuleScope rule(source, edge);
    const int32_t w = dest.Width;
    if (px.cubic && py.cubic) {
        const TPolyF fx(px), fy(py);
        ResampleRows(dest, source, [&](int32_t y, TRowPositions& at) { DistortRowsFull(fx, fy, y, at, w); });
    } else if (px.IsLinear() && py.IsLinear()) {
        float xx, xy, x0, yx, yy, y0;
        Poly2DToAffine(px, py, xx, xy, x0, yx, yy, y0);
        ResampleRows(dest, source, [&](int32_t y, TRowPositions& at) {
            AffineRowPositions(y, xx, xy, x0, yx, yy, y0, at, w);
        });
    } else {
        const TPolyF fx(px), fy(py);
        ResampleRows(dest, source,
                     [&](int32_t y, TRowPositions& at) { DistortRowsQuadratic(fx, fy, y, at, w); });
    }
}

void CorrectDistortionBW(TBWImage& dest, const TBWImage& source, const TWcsSolution& distorted,
                         const TWcsSolution& linear)
{
    if (&dest == &source || !dest.IsAllocated()) return;
    const int32_t w = dest.Width;
    ResampleRows(dest, source,
                 [&](int32_t y, TRowPositions& at) { CorrectDistortionRows(distorted, linear, y, at, w); });
}

void RectToPolBW(TBWImage& dest, const TBWImage& source, double cx, double cy)
{
    if (&dest == &source || !dest.IsAllocated()) return;
    const int32_t w = dest.Width;
    const int32_t h = dest.Height;
    struct TColumn
    {
        TRowPositions At;
        std::vector<float> Values;
    };
    ForEachItemWithScratch(
        w, ThreadCount(),
        [h] {
            return TColumn{TRowPositions(h), std::vector<float>(static_cast<size_t>(h))};
        },
        [&](TColumn& col, int32_t a) {
            const float theta =
                2.0f * std::numbers::pi_v<float> * static_cast<float>(a) / static_cast<float>(w);
            const double s = std::sin(theta);
            const double c = std::cos(theta);
            for (int32_t r = 0; r < h; ++r) {
                col.At.X[r] = static_cast<float>(cx + c * r);
                col.At.Y[r] = static_cast<float>(cy + s * r);
            }
            BilinearRun(source, col.At.X.data(), col.At.Y.data(), col.Values.data(), h);
            for (int32_t r = 0; r < h; ++r)
                *dest.PixelPtr(a, r) = col.Values[r];
        });
}

void PolToRectBW(TBWImage& dest, const TBWImage& source)
{
    if (&dest == &source || !dest.IsAllocated()) return;
    const int32_t w = dest.Width;
    const double hx = w / 2.0;
    const double hy = dest.Height / 2.0;
    const double k = (source.Width - 1) / (2.0 * std::numbers::pi);
    ResampleRows(dest, source, [&](int32_t y, TRowPositions& at) {
        const double dy = y - hy;
        for (int32_t x = 0; x < w; ++x) {
            const double dx = x - hx;
            double theta = std::atan2(dy, dx);
            if (theta < 0.0) theta += 2.0 * std::numbers::pi;
            at.X[x] = static_cast<float>(theta * k);
            at.Y[x] = static_cast<float>(std::sqrt(dx * dx + dy * dy));
        }
    });
}

void TAImage::DistorFilter(const TAImage* source, const TPoly2D& px, const TPoly2D& py, double dx, double dy,
                           bool withWcs, bool edge)
{
    if (source == this) source = nullptr;
    TPoly2D sx = px;
    TPoly2D sy = py;
    sx.ShiftConstant(dx, dy);
    sy.ShiftConstant(dx, dy);
    DistorPlanes(*this, source, sx, sy, edge);
    if (HasWcs && withWcs) HasWcs = false;
}

void TAImage::DistorFilterColor(const TAImage& source, const TPoly2D& redX, const TPoly2D& redY,
                                const TPoly2D& blueX, const TPoly2D& blueY)
{
    if (&source == this) return;
    source.Main->CopyDataTo(*Main);
    if (!IsColor()) return;
    DistorFilterBW(*Red, source.RedPlane(), redX, redY, true);
    DistorFilterBW(*Blue, source.BluePlane(), blueX, blueY, true);
}

void TAImage::CorrectDistortion(const TAImage* source)
{
    TWcsSolution linear = Wcs;
    linear.ClearSip();
    linear.MakeSquareCD();
    std::unique_ptr<TAImage> copy;
    if (source == nullptr || source == this) {
        copy = CreateLike(true, true);
        source = copy.get();
    }
    if (HasWcs) {
        const TWcsSolution distorted = Wcs;
        CorrectDistortionBW(*Main, *source->Main, distorted, linear);
        if (source->IsColor() && IsColor()) {
            CorrectDistortionBW(*Red, *source->Red, distorted, linear);
            CorrectDistortionBW(*Blue, *source->Blue, distorted, linear);
        }
    } else if (source != copy.get()) {
        source->CopyTo(*this);
    }
    Wcs.ClearSip();
    Wcs.MakeSquareCD();
}

void TAImage::RectToPol(const TAImage& source, double cx, double cy)
{
    if (&source == this) return;
    TakeColorState(*this, source);
    RectToPolBW(*Main, *source.Main, cx, cy);
    if (!IsColor()) return;
    RectToPolBW(*Red, *source.Red, cx, cy);
    RectToPolBW(*Blue, *source.Blue, cx, cy);
}

void TAImage::PolToRect(const TAImage& source)
{
    if (&source == this) return;
    TakeColorState(*this, source);
    PolToRectBW(*Main, *source.Main);
    if (!IsColor()) return;
    PolToRectBW(*Red, *source.Red);
    PolToRectBW(*Blue, *source.Blue);
}

} // namespace ov
