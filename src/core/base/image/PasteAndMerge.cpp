/*
 * Combines image planes pixel by pixel: it pastes a source into a rectangle or at an offset with a
 * mode, cross-fades two images, and merges two operands after two linear steps on each. The
 * TAImage methods run a plane routine on Main and, for a colour image, again on Red and Blue.
 * Pastes and blends are plain loops on the calling thread. A merge turns each step kind into a
 * flag and a constant, then fills a job whose workers draw row numbers from one shared counter.
 * Multiply and divide also need the mean of the stepped second operand, which is computed before
 * the workers start.
 */
#include "base/image/PasteAndMerge.h"

#include "base/ParallelFor.h"
#include "base/image/PlaneRuns.h"
#include "base/image/TAImage.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <vector>

namespace ov {

namespace {

// A step as the merge worker runs it: t * Scale + Shift, so that an added
// constant and a factor take the same two operations.
struct TStep
{
    double Scale;
    double Shift;
};

// The neutral half of the pair leaves the value as it is: adding 5 gives {1, 5}, so v * 1 + 5; a
// factor of 5 gives {5, 0}, so v * 5 + 0.
TStep MakeStep(bool add, double constant)
{
    return add ? TStep{1.0, constant} : TStep{constant, 0.0};
}

// The (add flag, constant) of a step of the dialogs' kinds.
void StepOfKind(int32_t kind, double value, bool& add, double& constant)
{
    // This relies on the order of the kind constants: the additive kinds must be numbered below
    // kStepMultiply. Subtraction becomes adding the negated value and division a factor of the
    // inverse, so dividing by 0 leaves the operand unchanged.
    add = kind < kStepMultiply;
    if (kind == kStepSubtract)
        constant = -value;
    else if (kind == kStepDivide)
        constant = InverseOrOne(value);
    else
        constant = value;
}

// G is the source value with the offset already added, B the background; subtraction takes the
// source away from the background, not the reverse. A mode without a case pastes G itself.
double PasteModeValue(int32_t mode, double g, double b)
{
    switch (mode) {
    case kPasteAdd:
        return g + b;
    case kPasteSubtract:
        return b - g;
    case kPasteMinimum:
        return std::min(g, b);
    case kPasteMaximum:
        return std::max(g, b);
    default:
        return g;
    }
}

// The operators, each in a scalar and a two-lane SSE2 form that give the
// same bits: the same double operations in the same order.
struct TOpAdd
{
    static double S(double t, double u, double) { return t + u; }
    static __m128d V(__m128d t, __m128d u, __m128d) { return _mm_add_pd(t, u); }
};
struct TOpSubtract
{
    static double S(double t, double u, double) { return t - u; }
    static __m128d V(__m128d t, __m128d u, __m128d) { return _mm_sub_pd(t, u); }
};
// Norm is the mean of the stepped second operand, so multiplying by U / Norm keeps the first
// operand's scale: t = 300, u = 600, Norm = 500 gives 360, and the division below gives 250.
struct TOpMultiply
{
    static double S(double t, double u, double norm) { return t * u / norm; }
    static __m128d V(__m128d t, __m128d u, __m128d norm) { return _mm_div_pd(_mm_mul_pd(t, u), norm); }
};
// t Norm / u, or t Norm where u = 0: dividing by 1 there is exact.
struct TOpDivide
{
    static double S(double t, double u, double norm) { return t * norm / (u == 0.0 ? 1.0 : u); }
    static __m128d V(__m128d t, __m128d u, __m128d norm)
    {
        // SSE2 has no blend instruction, so the comparison mask clears U in the zero lanes and
        // puts 1.0 there. Negative zero compares equal to zero and is replaced too, as in the
        // scalar form.
        const __m128d zero = _mm_cmpeq_pd(u, _mm_setzero_pd());
        const __m128d divisor = _mm_or_pd(_mm_andnot_pd(zero, u), _mm_and_pd(zero, _mm_set1_pd(1.0)));
        return _mm_div_pd(_mm_mul_pd(t, norm), divisor);
    }
};
// std::min (t, u) keeps t unless u < t, as minpd (u, t) does.
struct TOpMinimum
{
    static double S(double t, double u, double) { return std::min(t, u); }
    static __m128d V(__m128d t, __m128d u, __m128d) { return _mm_min_pd(u, t); }
};
struct TOpMaximum
{
    static double S(double t, double u, double) { return std::max(t, u); }
    // The operands are swapped on purpose: maxpd returns its second operand for equal values and
    // for NaN, which is T, just as std::max (t, u) does.
    static __m128d V(__m128d t, __m128d u, __m128d) { return _mm_max_pd(u, t); }
};
struct TOpDistance
{
    static double S(double t, double u, double) { return std::fabs(t - u); }
    static __m128d V(__m128d t, __m128d u, __m128d)
    {
        // -0.0 has only the sign bit set, so andnot clears the sign of the difference and leaves
        // the other bits, which is what fabs does.
        return _mm_andnot_pd(_mm_set1_pd(-0.0), _mm_sub_pd(t, u));
    }
};
struct TOpAverage
{
    static double S(double t, double u, double) { return (t + u) * 0.5; }
    static __m128d V(__m128d t, __m128d u, __m128d) { return _mm_mul_pd(_mm_add_pd(t, u), _mm_set1_pd(0.5)); }
};

double ApplyStep(double v, TStep step)
{
    return v * step.Scale + step.Shift;
}

__m128d ApplyStep(__m128d v, __m128d scale, __m128d shift)
{
    return _mm_add_pd(_mm_mul_pd(v, scale), shift);
}

// Two floats of a row, which need not lie on an 8-byte boundary: the loads
// and stores go through the unaligned 64-bit forms.
__m128 LoadFloatPair(const float* p)
{
    // Exactly eight bytes are read, so the last pair of a row does not reach past its end; the two
    // upper lanes are zero and the conversion to double ignores them.
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i_u*>(p)));
}

void StoreFloatPair(float* p, __m128 v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i_u*>(p), _mm_castps_si128(v));
}

// The steps of both operands.
struct TSteps
{
    TStep A1, A2, B1, B2;
};

// One row of the merge with the operator Op; the steps and the operator in
// double precision, two pixels at a time.
template <typename Op>
void MergeRow(const float* a, const float* b, float* dest, int32_t n, const TSteps& steps, double norm)
{
    const __m128d sa1 = _mm_set1_pd(steps.A1.Scale), ha1 = _mm_set1_pd(steps.A1.Shift);
    const __m128d sa2 = _mm_set1_pd(steps.A2.Scale), ha2 = _mm_set1_pd(steps.A2.Shift);
    const __m128d sb1 = _mm_set1_pd(steps.B1.Scale), hb1 = _mm_set1_pd(steps.B1.Shift);
    const __m128d sb2 = _mm_set1_pd(steps.B2.Scale), hb2 = _mm_set1_pd(steps.B2.Shift);
    const __m128d vnorm = _mm_set1_pd(norm);
    int32_t x = 0;
    // Both operands are loaded before the pair is stored, so Dest may be the same row as A or B.
    for (; x + 2 <= n; x += 2) {
        const __m128d ta = _mm_cvtps_pd(LoadFloatPair(a + x));
        const __m128d ub = _mm_cvtps_pd(LoadFloatPair(b + x));
        const __m128d t = ApplyStep(ApplyStep(ta, sa1, ha1), sa2, ha2);
        const __m128d u = ApplyStep(ApplyStep(ub, sb1, hb1), sb2, hb2);
        StoreFloatPair(dest + x, _mm_cvtpd_ps(Op::V(t, u, vnorm)));
    }
    // The last pixel of an odd width: with N = 5 the pairs cover 0..3 and this loop takes 4.
    // Scalar and vector forms must agree bit for bit, or that column would be computed differently
    // from the others.
    for (; x < n; ++x) {
        const double t = ApplyStep(ApplyStep(a[x], steps.A1), steps.A2);
        const double u = ApplyStep(ApplyStep(b[x], steps.B1), steps.B2);
        dest[x] = static_cast<float>(Op::S(t, u, norm));
    }
}

template <typename Op> void MergeRows(const TMergeJob& job)
{
    // Only the area common to the three planes is merged; pixels of Dest beyond it keep their
    // values.
    const int32_t width = std::min({job.A->Width, job.B->Width, job.Dest->Width});
    const int32_t height = std::min({job.A->Height, job.B->Height, job.Dest->Height});
    const TSteps steps{MakeStep(job.AddA1, job.CA1), MakeStep(job.AddA2, job.CA2),
                       MakeStep(job.AddB1, job.CB1), MakeStep(job.AddB2, job.CB2)};
    // The loop header takes a new row number on each pass, also after a continue, so a row is not
    // tied to a particular worker. Job.Counter must be set before this runs.
    for (int32_t y = job.Counter->NextIndex(); y < height; y = job.Counter->NextIndex()) {
        if (y < 0) continue;
        MergeRow<Op>(job.A->PixelPtr(0, y), job.B->PixelPtr(0, y), job.Dest->PixelPtr(0, y), width, steps,
                     job.Norm);
    }
}

} // namespace

double InverseOrOne(double x)
{
    return x == 0.0 ? 1.0 : 1.0 / x;
}

// Source pixel (0, 0) lands at (X0 + OX, Y0 + OY), and whatever falls outside the rectangle is cut
// off. With X0 = 10, X1 = 50, OX = -5 and a source 20 wide, the source would cover columns 5..24;
// left becomes 10 and right 24, so source columns 5..19 are pasted. The sums are in 64 bits so
// that large offsets cannot overflow.
void PastePlaneRegion(TBWImage& dest, const TBWImage& before, const TBWImage& src, int32_t ox, int32_t oy,
                      int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (dest.Data == nullptr || src.Data == nullptr) return;
    const TAMask* mask = src.ActiveMask();
    // The destination columns and rows the source covers, within the
    // rectangle and the plane.
    const int64_t left = std::max<int64_t>({int64_t{x0}, int64_t{x0} + ox, 0});
    const int64_t right = std::min<int64_t>({int64_t{x1}, int64_t{x0} + ox + src.Width - 1, dest.Width - 1});
    const int64_t bottom = std::max<int64_t>({int64_t{y0}, int64_t{y0} + oy, 0});
    const int64_t top = std::min<int64_t>({int64_t{y1}, int64_t{y0} + oy + src.Height - 1, dest.Height - 1});
    // Bottom is the smallest row number and top the largest. If the source misses the rectangle,
    // the range is empty and nothing is pasted, but the final MaskBlend still runs.
    for (int64_t y = bottom; y <= top; ++y) {
        const int32_t i = static_cast<int32_t>(y - y0 - oy);
        float* out = dest.PixelPtr(0, static_cast<int32_t>(y));
        for (int64_t x = left; x <= right; ++x) {
            const int32_t k = static_cast<int32_t>(x - x0 - ox);
            const float value = src.GetPixelFast(k, i);
            if (mask == nullptr) {
                out[x] = value;
                continue;
            }
            // The mask belongs to the source, so it is read at source coordinates. The paste mixes
            // with what Dest holds now: value 200 over 100 with weight 0.25 gives 125.
            const double w = MaskWeight(mask->GetValue(k, i));
            out[x] = static_cast<float>(value * w + out[x] * (1.0 - w));
        }
    }
    // This must follow the paste, since it works on the pasted values together with the plane's
    // earlier state.
    dest.MaskBlend(before);
}

// Writes every pixel of this plane: where the source does not reach, the background is copied.
// Here (OX, OY) is the position of the source's pixel (0, 0) in the plane itself, not relative to
// a rectangle.
void TBWImage::PasteWithMode(const TBWImage& background, const TBWImage& src, const TAMask* mask, int32_t ox,
                             int32_t oy, double opacity, double offset, int32_t mode)
{
    if (!SameSize(background) || Data == nullptr) return;
    // A mask whose size differs from the source's is ignored and the source is pasted unmasked,
    // because the mask is indexed with source coordinates.
    const bool withMask =
        mask != nullptr && mask->IsAllocated() && mask->Width() == src.Width && mask->Height() == src.Height;
    for (int32_t y = 0; y < Height; ++y) {
        const float* b = background.PixelPtr(0, y);
        float* out = PixelPtr(0, y);
        const int64_t i = static_cast<int64_t>(y) - oy;
        const bool rowInside = i >= 0 && i < src.Height;
        for (int32_t x = 0; x < Width; ++x) {
            const int64_t k = static_cast<int64_t>(x) - ox;
            if (!rowInside || k < 0 || k >= src.Width) {
                out[x] = b[x];
                continue;
            }
            const double under = b[x];
            const auto sk = static_cast<int32_t>(k);
            const auto si = static_cast<int32_t>(i);
            // The offset is added before the mode acts, and the mask and then the opacity pull the
            // result back towards the background. Adding 300 to 100 gives 400; a mask weight of
            // 0.5 makes it 250, and an opacity of 0.5 makes that 175.
            double g = PasteModeValue(mode, static_cast<double>(src.GetPixelFast(sk, si)) + offset, under);
            if (withMask) {
                const double w = MaskWeight(mask->GetValue(sk, si));
                g = g * w + under * (1.0 - w);
            }
            if (opacity < 1.0) g = g * opacity + under * (1.0 - opacity);
            out[x] = static_cast<float>(g);
        }
    }
}

// F is the weight of A: with F = 0.25, values 100 and 200 give 175. Pixels outside the area common
// to the three planes are left as they were.
void TBWImage::BlendPlanes(const TBWImage& a, const TBWImage& b, double f)
{
    const int32_t width = std::min({a.Width, b.Width, Width});
    const int32_t height = std::min({a.Height, b.Height, Height});
    for (int32_t y = 0; y < height; ++y) {
        const float* pa = a.PixelPtr(0, y);
        const float* pb = b.PixelPtr(0, y);
        float* out = PixelPtr(0, y);
        for (int32_t x = 0; x < width; ++x)
            out[x] = static_cast<float>(pa[x] * f + pb[x] * (1.0 - f));
    }
}

// Returns the mean, not the sum, of the plane after both steps. An empty plane or a mean of 0
// gives 1, so the result can be used as a divisor.
double TBWImage::SumAfterOp(bool addFirst, bool addSecond, double c1, double c2) const
{
    if (Data == nullptr || Count <= 0) return 1.0;
    const TStep first = MakeStep(addFirst, c1);
    const TStep second = MakeStep(addSecond, c2);
    // Fixed runs summed in order: the mean does not depend on the threads.
    std::vector<double> parts(static_cast<size_t>((Count + kRunLength - 1) / kRunLength));
    // Each part has its own slot, so threads do not share a running sum. The slot number is From
    // divided by kRunLength, which requires every start handed out to be a multiple of kRunLength;
    // the last run is cut at Count.
    ForEachRun(Count, IsLargeForThreads(), [&](int64_t start, int64_t n) {
        for (int64_t from = start; from < start + n; from += kRunLength) {
            const int64_t end = std::min<int64_t>(from + kRunLength, Count);
            double sum = 0.0;
            for (int64_t i = from; i < end; ++i)
                sum +=
                    (static_cast<double>(Data[i]) * first.Scale + first.Shift) * second.Scale + second.Shift;
            parts[static_cast<size_t>(from / kRunLength)] = sum;
        }
    });
    double sum = 0.0;
    for (const double part : parts)
        sum += part;
    const double mean = sum / Count;
    return mean == 0.0 ? 1.0 : mean;
}

// The operator is chosen once per worker rather than per pixel, so the row loops contain no
// switch. An operator without a case leaves Dest unchanged.
void MergeFilterRows(const TMergeJob& job)
{
    switch (job.Op) {
    case kMergeAdd:
        MergeRows<TOpAdd>(job);
        break;
    case kMergeSubtract:
        MergeRows<TOpSubtract>(job);
        break;
    case kMergeMultiply:
        MergeRows<TOpMultiply>(job);
        break;
    case kMergeDivide:
        MergeRows<TOpDivide>(job);
        break;
    case kMergeMinimum:
        MergeRows<TOpMinimum>(job);
        break;
    case kMergeMaximum:
        MergeRows<TOpMaximum>(job);
        break;
    case kMergeDistance:
        MergeRows<TOpDistance>(job);
        break;
    case kMergeAverage:
        MergeRows<TOpAverage>(job);
        break;
    default:
        break;
    }
}

void MergeFilterBW(TBWImage& dest, const TBWImage& a, const TBWImage& b, int32_t op, bool addA1, bool addA2,
                   bool addB1, bool addB2, double ca1, double ca2, double cb1, double cb2)
{
    if (dest.Data == nullptr || a.Data == nullptr || b.Data == nullptr) return;
    TMergeJob job;
    job.Dest = &dest;
    job.A = &a;
    job.B = &b;
    job.Op = op;
    job.AddA1 = addA1;
    job.AddA2 = addA2;
    job.AddB1 = addB1;
    job.AddB2 = addB2;
    job.CA1 = ca1;
    job.CA2 = ca2;
    job.CB1 = cb1;
    job.CB2 = cb2;
    // The mean is taken over the whole of B, after B's own steps, and before any row is written;
    // this matters when Dest is B, whose values the merge overwrites. The other operators ignore
    // Norm.
    if (op == kMergeMultiply || op == kMergeDivide) job.Norm = b.SumAfterOp(addB1, addB2, cb1, cb2);
    TSyncCounter counter(ThreadCount());
    job.Counter = &counter;
    TSyncCounter::ParCall(counter, [&job] { MergeFilterRows(job); });
}

void TAImage::PasteRegion(const TAImage& before, const TAImage& src, int32_t ox, int32_t oy, int32_t x0,
                          int32_t y0, int32_t x1, int32_t y1)
{
    PastePlaneRegion(*Main, *before.Main, *src.Main, ox, oy, x0, y0, x1, y1);
    if (!IsColor()) return;
    PastePlaneRegion(*Red, before.RedPlane(), src.RedPlane(), ox, oy, x0, y0, x1, y1);
    PastePlaneRegion(*Blue, before.BluePlane(), src.BluePlane(), ox, oy, x0, y0, x1, y1);
}

void TAImage::PasteWithMode(const TAImage& background, const TAImage& src, int32_t ox, int32_t oy,
                            double opacity, double offset, int32_t mode)
{
    // The source's one mask serves all planes, and a null pointer means an unmasked paste.
    const TAMask* mask = src.HasActiveMask() ? &src.Mask : nullptr;
    Main->PasteWithMode(*background.Main, *src.Main, mask, ox, oy, opacity, offset, mode);
    if (!IsColor()) return;
    Red->PasteWithMode(background.RedPlane(), src.RedPlane(), mask, ox, oy, opacity, offset, mode);
    Blue->PasteWithMode(background.BluePlane(), src.BluePlane(), mask, ox, oy, opacity, offset, mode);
}

void TAImage::BlendImages(const TAImage& a, const TAImage& b, double f, bool useMask)
{
    // Only A is compared with this image; B may differ in size, as BlendPlanes keeps to the common
    // area. A's Red and Blue are dereferenced directly, so A must have them when this image is in
    // colour.
    if (!SameSize(a, true)) return;
    Main->BlendPlanes(*a.Main, *b.Main, f);
    if (IsColor()) {
        Red->BlendPlanes(*a.Red, b.RedPlane(), f);
        Blue->BlendPlanes(*a.Blue, b.BluePlane(), f);
    }
    if (useMask) MaskBlend(a);
}

// The steps run in order, first 1 and then 2: subtracting 100 and dividing by 4 turns 500 into
// 100, while the reverse order would give 25.
void TAImage::MergeFilter(const TAImage& a, const TAImage& b, int32_t op, int32_t kindA1, int32_t kindA2,
                          int32_t kindB1, int32_t kindB2, double valA1, double valA2, double valB1,
                          double valB2, bool useMask)
{
    if (!SameSize(a, true)) return;
    bool add[4];
    double constant[4];
    StepOfKind(kindA1, valA1, add[0], constant[0]);
    StepOfKind(kindA2, valA2, add[1], constant[1]);
    StepOfKind(kindB1, valB1, add[2], constant[2]);
    StepOfKind(kindB2, valB2, add[3], constant[3]);
    // For multiply and divide each plane is normalised by the mean of its own B plane, so the
    // colour planes do not share one Norm.
    const auto merge = [&](TBWImage& dest, const TBWImage& pa, const TBWImage& pb) {
        MergeFilterBW(dest, pa, pb, op, add[0], add[1], add[2], add[3], constant[0], constant[1], constant[2],
                      constant[3]);
    };
    merge(*Main, *a.Main, *b.Main);
    if (IsColor()) {
        merge(*Red, *a.Red, b.RedPlane());
        merge(*Blue, *a.Blue, b.BluePlane());
    }
    if (useMask) MaskBlend(a);
}

} // namespace ov
