#include "imaging/ScaleTrFunc.h"

#include "base/ParallelFor.h"
#include "base/SliderScales.h"
#include "base/display/TAVisu.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imaging/OperationFrame.h"
#include "vcl/EOrvetica.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ov {

namespace {

constexpr int32_t kTableEntries = TAVisu::kLutEntries;
constexpr int32_t kMaxScaleThreads = 4;

// Range raised to 1, and the 4096 values 0..255 of a curve's table scaled to
// 0 .. Range with a guard entry repeating the last.
struct TWorkTable
{
    double Range;
    std::array<float, kTableEntries + 1> T;

    TWorkTable(const float* table, double range) : Range(std::max(range, 1.0))
    {
        for (int32_t i = 0; i < kTableEntries; ++i)
            T[i] = static_cast<float>(table[i] * Range / 255.0);
        T[kTableEntries] = T[kTableEntries - 1];
    }

    // The table read between its entries at E in 0 .. 4095 (NaN gives NaN).
    float At(float e) const
    {
        int64_t i = RoundInt64(static_cast<double>(e) - 0.5);
        // Only a NaN converts to a value outside the table.
        if (i < 0 || i > kTableEntries - 1) i = 0;
        const float f = e - static_cast<float>(i);
        return T[i] * (1.0f - f) + T[i + 1] * f;
    }
};

// MapRangeClamped(A, B, v, 0, Out) in single precision for whole rows: the
// linear stretch is bound by memory, not by arithmetic, only when it runs in
// four-float vectors without a division.
struct TLinearMap
{
    float Lo;
    float Hi;
    float Scale;
    float Out;

    TLinearMap(double a, double b, double out)
        : Lo(static_cast<float>(std::min(a, b))), Hi(static_cast<float>(std::max(a, b))),
          Scale(static_cast<float>(out / (static_cast<double>(Hi) - Lo))), Out(static_cast<float>(out))
    {
    }

    // Levels that coincide make a step at them.
    bool IsStep() const { return !(Hi > Lo); }

    void MapRow(float* p, int32_t n) const
    {
        if (IsStep()) {
            for (int32_t i = 0; i < n; ++i)
                p[i] = Lo >= p[i] ? 0.0f : Out;
            return;
        }
        int32_t i = 0;
#if defined(__SSE2__)
        // The operand order of max and min keeps a NaN pixel NaN, as in the
        // scalar form below.
        const __m128 lo = _mm_set1_ps(Lo), hi = _mm_set1_ps(Hi), scale = _mm_set1_ps(Scale),
                     out = _mm_set1_ps(Out);
        for (; i + 4 <= n; i += 4) {
            const __m128 x = _mm_min_ps(hi, _mm_max_ps(lo, _mm_loadu_ps(p + i)));
            _mm_storeu_ps(p + i, _mm_min_ps(out, _mm_mul_ps(_mm_sub_ps(x, lo), scale)));
        }
#endif
        for (; i < n; ++i) {
            float x = p[i];
            if (x < Lo) x = Lo;
            if (x > Hi) x = Hi;
            const float r = (x - Lo) * Scale;
            p[i] = r > Out ? Out : r;
        }
    }
};

// Every row of Plane through Map(row pointer, width) on up to four threads.
template <class RowFn> void ForEachRow(TBWImage& plane, RowFn&& map)
{
    if (plane.Data == nullptr) return;
    struct TNoScratch
    {
    };
    ForEachItemWithScratch(
        plane.Height, std::min(ThreadCount(), kMaxScaleThreads), [] { return TNoScratch{}; },
        [&](TNoScratch&, int32_t y) { map(plane.PixelPtr(0, y), plane.Width); });
}

template <class PixelFn> void MapTrPixels(TBWImage& plane, PixelFn&& f)
{
    ForEachRow(plane, [&](float* p, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            p[i] = static_cast<float>(f(static_cast<double>(p[i])));
    });
}

// Low .. High onto the table's 0 .. 4095, read between its entries.
void MapThroughTable(TBWImage& plane, double low, double high, const TWorkTable& table)
{
    const TLinearMap map(low, high, kTableEntries - 1);
    ForEachRow(plane, [&](float* p, int32_t n) {
        map.MapRow(p, n);
        for (int32_t i = 0; i < n; ++i)
            p[i] = table.At(p[i]);
    });
}

double TrRadians(double degrees)
{
    return degrees * (std::numbers::pi / 180.0);
}

bool IsArcCurve(int32_t kind)
{
    return kind >= -20 && kind <= -1;
}

bool IsPowerCurve(int32_t kind)
{
    return kind >= 1 && kind <= 20;
}

bool IsTableCurve(int32_t kind)
{
    return kind >= TAVisu::kCurveEqualize && kind <= TAVisu::kCurveEqualizeGaussStrong;
}

// A plane with the pixels of Plane; raises "Out of memory".
std::unique_ptr<TBWImage> CopyOf(const TBWImage& plane)
{
    std::unique_ptr<TBWImage> copy = plane.Clone();
    if (copy == nullptr || (plane.IsAllocated() && !copy->IsAllocated())) throw EOrvetica("Out of memory");
    return copy;
}

// Plane Code of the image, stretched by Stretch, then inside the selection
// mixed with Outside(code), a plane of the image's size.
template <class StretchFn, class OutsideFn>
void ForEachPlaneMasked(TAImage& image, const TAImage& other, StretchFn&& stretch, OutsideFn&& outside)
{
    const bool blend = other.SameSize(image, false);
    for (int32_t code : {kPlaneMain, kPlaneRed, kPlaneBlue}) {
        if (code != kPlaneMain && !image.IsColor()) break;
        TBWImage& plane = *PlaneOfCode(image, code);
        std::unique_ptr<TBWImage> outer = blend ? outside(code) : nullptr;
        stretch(plane, code);
        if (outer) plane.MaskBlend(*outer);
    }
}

void CurveOfPlane(TBWImage& plane, int32_t code, double range, const TCustomCurves& c)
{
    if (code == kPlaneRed)
        ScaleTrFuncCustomCurveBW(plane, c.RedLow, c.RedHigh, c.Red, range);
    else if (code == kPlaneBlue)
        ScaleTrFuncCustomCurveBW(plane, c.BlueLow, c.BlueHigh, c.Blue, range);
    else
        ScaleTrFuncCustomCurveBW(plane, c.GreenLow, c.GreenHigh, c.Green, range);
}

std::string_view Field(std::string_view text, size_t index)
{
    const size_t start = index * TCurvePoints::kTextLength;
    return start < text.size() ? text.substr(start, TCurvePoints::kTextLength) : std::string_view();
}

} // namespace

void ScaleTrFuncBW(TBWImage& plane, const TAVisu& visu, double range)
{
    const double b = visu.Black;
    const double w = visu.White;
    const int32_t kind = visu.CurveKind;
    const double r = std::max(range, 1.0);
    if (kind == TAVisu::kCurveLinear) {
        const TLinearMap map(b, w, r);
        ForEachRow(plane, [&](float* p, int32_t n) { map.MapRow(p, n); });
    } else if (IsTableCurve(kind)) {
        MapThroughTable(plane, b, w, TWorkTable(visu.FloatLut.data(), r));
    } else if (IsArcCurve(kind)) {
        // Along the unit circle from 135 + d to 135 - d degrees: the dark end
        // rises steeply, more so for larger d.
        const double d = RoundClamped(kind * -2.2);
        const double c0 = std::cos(TrRadians(135.0 + d)), c1 = std::cos(TrRadians(135.0 - d));
        const double s0 = std::sin(TrRadians(135.0 + d)), s1 = std::sin(TrRadians(135.0 - d));
        MapTrPixels(plane, [=](double v) {
            const double e = MapRangeClampedInline(b, w, v, c0, c1);
            return MapRangeClampedInline(s0, s1, std::sqrt(1.0 - e * e), 0.0, r);
        });
    } else if (IsPowerCurve(kind)) {
        // R (e / R)^g in single precision: pow of the ratio loses less than
        // the difference of two logarithms would.
        const float g = static_cast<float>(std::exp2(kind / 10.0));
        const float rf = static_cast<float>(r);
        const float invR = static_cast<float>(1.0 / r);
        const TLinearMap map(b, w, r);
        ForEachRow(plane, [&](float* p, int32_t n) {
            map.MapRow(p, n);
            for (int32_t i = 0; i < n; ++i)
                p[i] = rf * std::pow(std::max(p[i], 1.0f) * invR, g);
        });
    }
}

void ScaleTrFunc(TAImage& image, double range)
{
    ScaleTrFuncBW(*image.Main, image.Visu, range);
    if (image.IsColor()) {
        ScaleTrFuncBW(*image.Red, image.Visu, range);
        ScaleTrFuncBW(*image.Blue, image.Visu, range);
    }
}

void ScaleTrFuncMasked(TAImage& image, const TAImage& other, double range)
{
    ForEachPlaneMasked(
        image, other, [&](TBWImage& plane, int32_t) { ScaleTrFuncBW(plane, image.Visu, range); },
        [&](int32_t code) {
            std::unique_ptr<TBWImage> outer = CopyOf(*PlaneOfCode(image, code));
            ScaleTrFuncBW(*outer, other.Visu, range);
            return outer;
        });
}

void ScaleTrFuncCustomCurveBW(TBWImage& plane, double low, double high, const TCurvePoints& curve,
                              double range)
{
    // BuildCurveLut may write entry 4096 of both tables.
    std::array<float, kTableEntries + 1> floats{};
    std::array<uint8_t, kTableEntries + 1> bytes{};
    BuildCurveLut(curve, floats.data(), bytes.data());
    MapThroughTable(plane, low, high, TWorkTable(floats.data(), range));
}

void ScaleTrFuncCustomCurve(TAImage& image, double range, const TCustomCurves& curves)
{
    CurveOfPlane(*image.Main, kPlaneMain, range, curves);
    if (image.IsColor()) {
        CurveOfPlane(*image.Red, kPlaneRed, range, curves);
        CurveOfPlane(*image.Blue, kPlaneBlue, range, curves);
    }
}

void ScaleTrFuncCustomCurveMasked(TAImage& image, const TAImage& other, double range,
                                  const TCustomCurves& curves)
{
    ForEachPlaneMasked(
        image, other, [&](TBWImage& plane, int32_t code) { CurveOfPlane(plane, code, range, curves); },
        [&](int32_t code) {
            std::unique_ptr<TBWImage> outer = CopyOf(*PlaneOfCode(other, code));
            ScaleTrFuncBW(*outer, other.Visu, range);
            return outer;
        });
}

std::string CustomCurvesToText(const TCurvePoints& red, const TCurvePoints& green, const TCurvePoints& blue)
{
    return CurveToText(red) + CurveToText(green) + CurveToText(blue);
}

void CustomCurvesFromText(std::string_view text, TCurvePoints& red, TCurvePoints& green, TCurvePoints& blue)
{
    CurveFromText(red, Field(text, 0));
    CurveFromText(green, Field(text, 1));
    CurveFromText(blue, Field(text, 2));
}

} // namespace ov
