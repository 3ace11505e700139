/*
 * Draws light on a 32-bit pixel surface: soft dots, dotted lines and ellipses, stars with glows,
 * disks with a phase, and copies at half size. Most mixing runs in linear light: a colour byte
 * goes through Lin to 0..4095, is added or averaged there, and comes back through Enc; glows,
 * soft-filled disks and the plain halving work on the bytes directly. Lines and ellipses first
 * work out which dot indices fall near the surface, then spread each of those dots over a 2 x 2
 * block. The gamma tables are built on first use and shared from then on.
 */
#include "documents/drawing/Img32Linear.h"

#include "base/Colors.h"
#include "documents/drawing/DrawClip.h"
#include "documents/drawing/TImg32.h"
#include "vcl/Rounding.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace ov {

namespace {

constexpr double kFullTurn = 2 * std::numbers::pi;

int32_t PixelByte(uint32_t pixel, int32_t shift)
{
    return static_cast<int32_t>(pixel >> shift & 0xFFu);
}

// Each channel must already lie in 0..255, or its bits spill into the neighbouring channel. The
// top byte is left 0, which stands for opaque.
uint32_t PackRgb(int32_t r, int32_t g, int32_t b)
{
    return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

// Applies F (colour channel, pixel channel) to the three channels; the
// result is opaque.
template <class F> uint32_t PerLinearChannel(uint32_t pixel, uint32_t color, F f)
{
    return PackRgb(f(PixelByte(color, 16), PixelByte(pixel, 16)), f(PixelByte(color, 8), PixelByte(pixel, 8)),
                   f(PixelByte(color, 0), PixelByte(pixel, 0)));
}

// The colours of the colour indices -0.3, -0.3 + 1/11, ... 2.0.
constexpr uint32_t kStarColors[26] = {
    0x20C8FF, 0x48D0FF, 0x70D8FF, 0x90E0FF, 0xA0E8FF, 0xBAF0FE, 0xD4F8FD, 0xE8FCFC, 0xFBFBFB,
    0xFCFCF2, 0xFDFDE8, 0xFEFEE0, 0xFFFFD4, 0xFFFEC6, 0xFFFCBE, 0xFFF8B6, 0xFFF2B0, 0xFFECAC,
    0xFFE4A8, 0xFFD8A0, 0xFFC498, 0xFFB892, 0xFFB68E, 0xFFB086, 0xFFAC7E, 0xFFA060,
};

// The surface rows lo .. hi and columns of a square of half side R about
// (Cx, Cy) that lie inside; false when none do.
struct TDiskSpan
{
    // All four bounds are inclusive.
    int32_t Left, Right, Bottom, Top;
};

bool SquareInside(const TImg32& s, int64_t cx, int64_t cy, int64_t r, TDiskSpan& span)
{
    // The sums are taken in 64 bits, so a centre near the end of the 32-bit range cannot wrap
    // round. With a width of 100, a centre at 95 and r = 10, the columns become 85..99.
    const int64_t left = std::max<int64_t>(cx - r, 0), right = std::min<int64_t>(cx + r, s.Width - 1);
    const int64_t bottom = std::max<int64_t>(cy - r, 0), top = std::min<int64_t>(cy + r, s.Height - 1);
    if (left > right || bottom > top) return false;
    span = {static_cast<int32_t>(left), static_cast<int32_t>(right), static_cast<int32_t>(bottom),
            static_cast<int32_t>(top)};
    return true;
}

// Soft dot: a 2 x 2 block of amounts in 1/4096 at a position in 1/512 pixel.
template <class F> void SoftDot(TImg32& s, float x, float y, float amount, F apply)
{
    // Written as a negated comparison so that a NaN amount is dropped together with zero and
    // negative ones.
    if (!(amount > 0)) return;
    const int32_t ex = RoundClamped(static_cast<double>(x) * 512),
                  ey = RoundClamped(static_cast<double>(y) * 512);
    // The dot writes to columns px and px + 1 and to rows py and py + 1, so one whose block would
    // cross an edge is left out whole instead of being cut.
    if (ex < 0 || ey < 0 || ex / 512 >= s.Width - 1 || ey / 512 >= s.Height - 1) return;
    // Amounts above 2 make the products overflow 32 bits.
    const int64_t g = RoundClamped(static_cast<double>(amount) * 4096);
    // The position within the pixel, 0..511 in each direction.
    const int64_t fx = ex & 511, fy = ey & 511;
    const int32_t px = ex >> 9, py = ey >> 9;
    uint32_t* lower = s.PixelPtr(px, py);
    uint32_t* upper = s.PixelPtr(px, py + 1);
    // The shift by 18 divides by 512 * 512, while the weights of the four pixels add up to 511 *
    // 511. With amount 1 (g = 4096), fx = 256 and fy = 0, the lower pair receives 2036 and 2044
    // and the upper pair 0: 4080 of 4096 in all.
    apply(lower[0], static_cast<int32_t>(((511 - fx) * (511 - fy) * g) >> 18));
    apply(lower[1], static_cast<int32_t>((fx * (511 - fy) * g) >> 18));
    apply(upper[0], static_cast<int32_t>(((511 - fx) * fy * g) >> 18));
    apply(upper[1], static_cast<int32_t>((fx * fy * g) >> 18));
}

// AddLightPixel of one colour, with the tables and the colour's linear
// channels looked up once for a whole line of dots.
class TLightAdder
{
public:
    explicit TLightAdder(uint32_t color)
        : t_(GammaTables()), red_(t_.Lin[color >> 16 & 255]), green_(t_.Lin[color >> 8 & 255]),
          blue_(t_.Lin[color & 255])
    {
    }
    // Has to give the same result as AddLightPixel, since lines use this adder and single soft
    // dots use that function.
    void operator()(uint32_t& pixel, int32_t amount) const
    {
        if (amount <= 0) return;
        const int32_t a = std::min(amount, 4096);
        const auto channel = [&](int32_t c, int32_t shift) {
            const int32_t v = ((c * a) >> 12) + t_.Lin[pixel >> shift & 255];
            // A sum of 4095 or more becomes 255 directly, which also keeps the index inside the
            // 4096 entries of Enc.
            return v >= 4095 ? 255u : uint32_t{t_.Enc[static_cast<size_t>(v)]};
        };
        pixel = channel(red_, 16) << 16 | channel(green_, 8) << 8 | channel(blue_, 0);
    }

private:
    // Refers to the shared tables that GammaTables keeps in a static, so the reference stays valid
    // for as long as an adder is used.
    const TGammaTables& t_;
    int32_t red_, green_, blue_;
};

// The dots of a line lie a row apart on a steep line: each reads rows of the
// surface that the cache does not hold, and the processor cannot foresee
// them. The rows of the dot this many steps on are asked for early.
constexpr int64_t kDotsAhead = 12;

// The angles phi in [0, 2 pi) with Lo <= a cos phi + b sin phi <= Hi, as at
// most three intervals.
struct TArc
{
    // From <= To, both within 0..2 pi; an arc that passes 0 is stored as two.
    double From, To;
};

// Length must lie in 0..2 pi. An arc that runs past the full turn is split there: from 6 with
// length 1 gives 6..6.283 and 0..0.717.
void AppendArc(std::vector<TArc>& arcs, double from, double length)
{
    from = std::fmod(from, kFullTurn);
    // fmod keeps the sign of its first operand, so a negative angle still needs one turn added.
    if (from < 0) from += kFullTurn;
    if (from + length <= kFullTurn) {
        arcs.push_back({from, from + length});
    } else {
        arcs.push_back({from, kFullTurn});
        arcs.push_back({0, from + length - kFullTurn});
    }
}

// The sum is one cosine of amplitude m, so the band Lo..Hi is met on two mirrored arcs around
// alpha. For a = 10, b = 0, Lo = -2 and Hi = 5, near is 1.047 and far 1.772, which gives the arcs
// 1.047..1.772 and 4.511..5.236.
std::vector<TArc> ArcsWithin(double a, double b, double lo, double hi)
{
    std::vector<TArc> arcs;
    const double m = std::hypot(a, b);
    // With m = 0 the sum is 0 at all angles, so the band holds either the full turn or nothing;
    // this must be settled before the divisions by m below.
    if (m == 0 || (lo <= -m && hi >= m)) {
        if (lo <= 0 && hi >= 0) arcs.push_back({0, kFullTurn});
        return arcs;
    }
    if (lo > m || hi < -m) return arcs;
    // a cos phi + b sin phi = m cos(phi - alpha).
    const double alpha = std::atan2(b, a);
    // The test above already ensures hi / m >= -1 and lo / m <= 1; the min and max bound the other
    // sides, so acos stays within its domain.
    const double near = std::acos(std::min(hi / m, 1.0)), far = std::acos(std::max(lo / m, -1.0));
    AppendArc(arcs, alpha + near, far - near);
    AppendArc(arcs, alpha - far, far - near);
    return arcs;
}

// The dot indices 0 .. Count - 1 (dot i at angle i * Step) whose angles lie
// in both arc sets, one index of margin each side, ascending and each once.
std::vector<std::pair<int64_t, int64_t>> IndexRanges(const std::vector<TArc>& xs, const std::vector<TArc>& ys,
                                                     double step, int64_t count)
{
    // Each pair of arcs is intersected and turned into indices, and the resulting runs are then
    // merged. Without the merge, the margins of neighbouring runs could overlap and a dot would
    // add its light twice.
    std::vector<std::pair<int64_t, int64_t>> ranges;
    for (const TArc& p : xs) {
        for (const TArc& q : ys) {
            const double from = std::max(p.From, q.From), to = std::min(p.To, q.To);
            int64_t first, last;
            if (from <= to && StepRange(from, to, step, count, first, last)) ranges.emplace_back(first, last);
        }
    }
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<int64_t, int64_t>> merged;
    for (const auto& r : ranges) {
        // Runs that overlap or just touch are joined: 0..5, 6..9 and 20..30 become 0..9 and
        // 20..30. This relies on the sort by first index.
        if (!merged.empty() && r.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    return merged;
}

// The grey of a lunation disk pixel from its samples.
struct TPhaseLook
{
    // The lit grey is LitBase plus LitRange times the lit share of the disk. LitBase + LitRange
    // and Dark must stay within 0..255, because the grey is copied into three bytes.
    int32_t LitBase, LitRange, Dark;
    // Offsets in pixels, along and across the direction of the light. The array is not owned and
    // must hold SampleCount entries.
    const float (*Samples)[2];
    int32_t SampleCount;
};

constexpr float kPhaseSamples[3][2] = {{0, 0}, {0.33f, 0.66f}, {0.66f, 0.33f}};

// The first offset climbs in sixteenths while the second advances by four sixteenths modulo 17, so
// each of the 17 values occurs once in either direction and the samples spread evenly over the
// pixel.
constexpr float kBrightSamples[17][2] = {
    {0 / 16.f, 1 / 16.f},   {1 / 16.f, 5 / 16.f},  {2 / 16.f, 9 / 16.f},  {3 / 16.f, 13 / 16.f},
    {4 / 16.f, 0 / 16.f},   {5 / 16.f, 4 / 16.f},  {6 / 16.f, 8 / 16.f},  {7 / 16.f, 12 / 16.f},
    {8 / 16.f, 16 / 16.f},  {9 / 16.f, 3 / 16.f},  {10 / 16.f, 7 / 16.f}, {11 / 16.f, 11 / 16.f},
    {12 / 16.f, 15 / 16.f}, {13 / 16.f, 2 / 16.f}, {14 / 16.f, 6 / 16.f}, {15 / 16.f, 10 / 16.f},
    {16 / 16.f, 14 / 16.f},
};

// Sets a disk pixel inside the rim and blends it on the rim by its distance.
void DiskPixel(TImg32& s, int32_t x, int32_t y, uint32_t color, double d, double r)
{
    // The rim is the outermost pixel of the radius, where the opacity falls from 1 at d = r - 1 to
    // 0 at d = r. For r = 10 and d = 9.25 it is 0.75.
    if (d < r - 1)
        s.SetPixel(x, y, color);
    else
        s.BlendPixelLinear(x, y, color, static_cast<float>(1 - (d - (r - 1))));
}

// Phase runs from 0 through 0.5 (fully lit) to 1, and angle gives the direction of the lit side
// during the first half. The boundary between lit and dark is half an ellipse, tested at several
// samples per pixel to soften it.
void PhaseDisk(TImg32& s, int32_t cx, int32_t cy, int32_t r, double phase, double angle,
               const TPhaseLook& look)
{
    if (r < 2 || r > 10000) return;
    // e is the lit share: 0 at phases 0 and 1, and 1 at phase 0.5. During the second half the
    // light comes from the opposite side, hence the half turn added to the angle.
    double e = phase <= 0.5 ? 2 * phase : 2 * (1 - phase);
    int32_t lit = RoundClamped(e * look.LitRange) + look.LitBase, dark = look.Dark;
    double a = phase <= 0.5 ? angle : angle + std::numbers::pi;
    // A disk more than half lit is handled as its mirror image: the two greys change places and
    // the direction turns by pi. The boundary test then only has to deal with e up to 0.5. The lit
    // grey must be worked out before this, from the original e.
    if (e > 0.5) {
        std::swap(lit, dark);
        e = 1 - e;
        a += std::numbers::pi;
    }
    const double ca = std::cos(a), sa = std::sin(a), o = 1.0 / r;
    // The squared half width of the boundary ellipse for a disk of radius 1. Phase 0.25 gives e =
    // 0.5 and 0, a straight boundary; phase 0.125 gives e = 0.25 and 0.25, so the boundary bulges
    // to half the radius.
    const double edge = (1 - 2 * e) * (1 - 2 * e);
    TDiskSpan span;
    if (!SquareInside(s, cx, cy, r, span)) return;
    for (int32_t y = span.Bottom; y <= span.Top; ++y) {
        const double i = static_cast<double>(y) - cy;
        for (int32_t x = span.Left; x <= span.Right; ++x) {
            const double j = static_cast<double>(x) - cx;
            const double d = std::sqrt(j * j + i * i);
            if (d > r) continue;
            int32_t grey = dark;
            // Pixels more than one pixel behind the line through the centre take the dark grey
            // without sampling.
            if ((j * ca + i * sa) * o >= -o) {
                int32_t sum = 0;
                for (int32_t k = 0; k < look.SampleCount; ++k) {
                    const double along = o * (j * ca + i * sa + look.Samples[k][0]);
                    const double across = o * (i * ca - j * sa + look.Samples[k][1]);
                    // along * |along| is a square that keeps its sign, so samples behind the
                    // centre are not mistaken for lit ones, and no root is needed.
                    sum += along * std::fabs(along) >= (1 - across * across) * edge ? lit : dark;
                }
                // With DrawPhaseDisk at phase 0.125 the greys are 198 and 120; two lit samples out
                // of three give 516 / 3 = 172.
                grey = sum / look.SampleCount;
            }
            DiskPixel(s, x, y, static_cast<uint32_t>(grey) * 0x010101u, d, r);
        }
    }
}

// One target row of HalveTo: four pixels at a time in 16-bit lanes.
void HalveRow(const uint32_t* lower, const uint32_t* upper, uint32_t* out, int32_t count)
{
    const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
    const __m128i opaque = _mm_set1_epi32(0x00FFFFFF);
    int32_t j = 0;
    // Averages four pixels of each row into two results. The rows are added first, then the 64-bit
    // halves are regrouped so that pixels 0 and 2 meet pixels 1 and 3. A lane reaches at most 4 *
    // 255 + 2 = 1022, so 16 bits are ample.
    const auto pairs = [&](const uint32_t* a, const uint32_t* b) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
        const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(q, zero));
        const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi8(q, zero));
        const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(lo, hi), _mm_unpackhi_epi64(lo, hi));
        return _mm_srli_epi16(_mm_add_epi16(sum, two), 2);
    };
    for (; j + 4 <= count; j += 4) {
        const __m128i first = pairs(lower + 2 * j, upper + 2 * j);
        const __m128i second = pairs(lower + 2 * j + 4, upper + 2 * j + 4);
        // The mask clears the top byte, so the result is opaque whatever the source held.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j),
                         _mm_and_si128(_mm_packus_epi16(first, second), opaque));
    }
    // The last count mod 4 pixels. The rounding must match the vector path, or the right-hand
    // columns would differ: bytes 10, 11, 11 and 11 give (43 + 2) >> 2 = 11.
    for (; j < count; ++j) {
        uint32_t v = 0;
        for (int32_t shift = 0; shift < 24; shift += 8) {
            const uint32_t sum =
                static_cast<uint32_t>(PixelByte(lower[2 * j], shift) + PixelByte(lower[2 * j + 1], shift) +
                                      PixelByte(upper[2 * j], shift) + PixelByte(upper[2 * j + 1], shift));
            v |= ((sum + 2) >> 2) << shift;
        }
        out[j] = v;
    }
}

// Averages the light and not the bytes: two black and two white pixels give a linear 2048, which
// encodes to 186, where the plain average would be 128. The index cannot exceed (4 * 4095 + 2) >>
// 2 = 4095.
uint32_t AverageLinear(const TGammaTables& t, uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    uint32_t v = 0;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const int32_t sum = t.Lin[static_cast<size_t>(PixelByte(a, shift))] +
                            t.Lin[static_cast<size_t>(PixelByte(b, shift))] +
                            t.Lin[static_cast<size_t>(PixelByte(c, shift))] +
                            t.Lin[static_cast<size_t>(PixelByte(d, shift))];
        v |= static_cast<uint32_t>(t.Enc[static_cast<size_t>((sum + 2) >> 2)]) << shift;
    }
    // The top byte carries transparency, not light, so it is averaged without the tables.
    const uint32_t tt = ((a >> 24) + (b >> 24) + (c >> 24) + (d >> 24) + 2) >> 2;
    return v | tt << 24;
}

// The doubled sizes are compared in 64 bits to avoid overflow. A target smaller than half is
// accepted and takes only the part of the source that starts at pixel (0, 0).
bool CanHalve(const TImg32& s, const TImg32& target)
{
    return s.HasPixels() && target.HasPixels() && s.Width >= 2 && s.Height >= 2 &&
           s.Width >= 2 * static_cast<int64_t>(target.Width) &&
           s.Height >= 2 * static_cast<int64_t>(target.Height);
}

} // namespace

// Lin raises a byte to the power 2.2 on a scale of 0..4095, and Enc reverses it; byte 128 becomes
// 899. The ends map exactly, 255 to 4095 and back, but bytes 0..4 all round to 0, so the darkest
// values do not survive a round trip.
TGammaTables BuildGammaTables()
{
    TGammaTables t;
    for (int32_t i = 0; i < 256; ++i)
        t.Lin[static_cast<size_t>(i)] = static_cast<uint16_t>(RoundClamped(std::pow(i / 255.0, 2.2) * 4095));
    for (int32_t i = 0; i < 4096; ++i)
        t.Enc[static_cast<size_t>(i)] =
            static_cast<uint8_t>(RoundClamped(std::pow(i / 4095.0, 1 / 2.2) * 255));
    return t;
}

const TGammaTables& GammaTables()
{
    // A function-local static is initialised once, on the first call, even when several threads
    // arrive together.
    static const TGammaTables tables = BuildGammaTables();
    return tables;
}

// Amount is in 1/4096, and more than 4096 counts as 4096. White at 2048 over black adds a linear
// 2047, which encodes to 186. The pixel becomes opaque.
void AddLightPixel(uint32_t& pixel, uint32_t color, int32_t amount)
{
    if (amount <= 0) return;
    const int32_t a = std::min(amount, 4096);
    const TGammaTables& t = GammaTables();
    pixel = PerLinearChannel(pixel, color, [&](int32_t c, int32_t p) {
        const int32_t v = ((t.Lin[static_cast<size_t>(c)] * a) >> 12) + t.Lin[static_cast<size_t>(p)];
        return v >= 4095 ? 255 : static_cast<int32_t>(t.Enc[static_cast<size_t>(v)]);
    });
}

// Both products are truncated separately, so white over white at 2048 gives 2047 + 2047 = 4094,
// which still encodes to 255. The sum cannot pass 4095, so no clamp is needed.
void BlendLightPixel(uint32_t& pixel, uint32_t color, int32_t amount)
{
    if (amount < 1) return;
    const int32_t a = std::min(amount, 4096);
    const TGammaTables& t = GammaTables();
    pixel = PerLinearChannel(pixel, color, [&](int32_t c, int32_t p) {
        return static_cast<int32_t>(t.Enc[static_cast<size_t>(
            t.Lin[static_cast<size_t>(c)] * a / 4096 + t.Lin[static_cast<size_t>(p)] * (4096 - a) / 4096)]);
    });
}

// Tint 128 keeps the colour and 0 leaves only its grey; the grey weights add up to 256. Pure red
// at tint 64 has grey 76 and w = 128, so it becomes 165, 38, 38.
uint32_t DesaturateColor(uint32_t color, int32_t tint)
{
    const int32_t w = 2 * std::clamp(tint, 0, 128);
    const int32_t grey =
        (77 * PixelByte(color, 16) + 151 * PixelByte(color, 8) + 28 * PixelByte(color, 0)) >> 8;
    return PerLinearChannel(color, color,
                            [&](int32_t c, int32_t) { return (c * w + grey * (256 - w)) >> 8; });
}

// Pushes the weaker channels away from the strongest, which itself stays as it is. At tint 192, w
// is 128 and the channels 200, 150, 100 become 200, 125, 50; the floor at 0 stops a weak channel
// from going negative.
uint32_t SaturateColor(uint32_t color, int32_t tint)
{
    const int32_t m = std::max({PixelByte(color, 16), PixelByte(color, 8), PixelByte(color, 0)});
    const int32_t w = 2 * std::clamp(tint, 128, 255) - 256;
    return PerLinearChannel(color, color,
                            [&](int32_t c, int32_t) { return std::max((c * 256 - (m - c) * w) / 256, 0); });
}

// Indices beyond either end of the table take its first or last colour. An index of 0.65 gives
// 10.45, rounded to entry 10.
uint32_t StarColorOfIndex(double ci)
{
    return kStarColors[std::clamp(RoundClamped((ci + 0.3) * 11), 0, 25)];
}

void TImg32::AddPixelLinear(int32_t x, int32_t y, uint32_t color, float amount)
{
    if (Inside(x, y)) AddLightPixel(*PixelPtr(x, y), color, RoundClamped(static_cast<double>(amount) * 4096));
}

void TImg32::BlendPixelLinear(int32_t x, int32_t y, uint32_t color, float opacity)
{
    if (!Inside(x, y)) return;
    const int32_t b = RoundClamped(static_cast<double>(opacity) * 4096);
    if (b < 1) return;
    uint32_t& pixel = *PixelPtr(x, y);
    // Full opacity stores the colour itself, which avoids the rounding of a trip through the
    // tables and also stores its top byte.
    if (b >= 4096) {
        pixel = color;
        return;
    }
    const TGammaTables& t = GammaTables();
    pixel = PerLinearChannel(pixel, color, [&](int32_t c, int32_t p) {
        return static_cast<int32_t>(t.Enc[static_cast<size_t>(
            (b * t.Lin[static_cast<size_t>(c)] + (4096 - b) * t.Lin[static_cast<size_t>(p)]) >> 12)]);
    });
}

// Adds to the encoded bytes without the gamma tables and, unlike the linear functions, keeps the
// pixel's top byte.
void TImg32::AddGlowPixel(int32_t x, int32_t y, uint32_t color, float strength)
{
    if (!Inside(x, y)) return;
    const int32_t c = RoundClamped(static_cast<double>(strength) * 256);
    uint32_t& pixel = *PixelPtr(x, y);
    const auto rounded = [&](int32_t shift) {
        return std::clamp(PixelByte(pixel, shift) +
                              RoundClamped(PixelByte(color, shift) * static_cast<double>(c) / 256),
                          0, 255);
    };
    const int32_t r = rounded(16), g = rounded(8);
    int32_t b = std::clamp(PixelByte(pixel, 0) + ((PixelByte(color, 0) * c) >> 8), 0, 255);
    // Without red the glow would look cold and dim: lift its blue.
    if (r == 0 && b > 0) b = std::min(255, b + 3 * b / 4);
    pixel = (pixel & 0xFF000000u) | PackRgb(r, g, b);
}

void TImg32::AddSoftDot(float x, float y, float amount, uint32_t color)
{
    SoftDot(*this, x, y, amount, [color](uint32_t& p, int32_t a) { AddLightPixel(p, color, a); });
}

void TImg32::BlendSoftDot(float x, float y, float amount, uint32_t color)
{
    SoftDot(*this, x, y, amount, [color](uint32_t& p, int32_t a) { BlendLightPixel(p, color, a); });
}

// Sparse lines place a dot every 4 pixels, others one per pixel. Fade above 0.001 dims the dots
// towards the middle of the surface, and such lines are always blended, whatever add says.
void TImg32::DrawLineDots(double x1, double y1, double x2, double y2, uint32_t color, float strength,
                          bool add, bool sparse, float fade)
{
    // Identical end points have no direction; the division by len below would be 0 / 0.
    if (x1 == x2 && y1 == y2) return;
    const double len = std::hypot(x2 - x1, y2 - y1);
    const double step = sparse ? 4 : 1;
    const double ux = (x2 - x1) / len, uy = (y2 - y1) / len;
    // Dot k lies k steps from (X1, Y1) while the rest of the line is longer
    // than half a pixel; only the dots near the surface are visited.
    // Beyond 1e15 pixels the steps no longer fall on distinct doubles.
    if (!(len > 0.5) || !(len < 1e15)) return;
    // The estimate may be one off through rounding, so the two loops settle it with the exact
    // condition. A length of 10 gives dots 0..9 at step 1, and dots at 0, 4 and 8 when sparse.
    int64_t count = static_cast<int64_t>(std::ceil((len - 0.5) / step));
    while (count > 0 && !(len - static_cast<double>(count - 1) * step > 0.5))
        --count;
    while (len - static_cast<double>(count) * step > 0.5)
        ++count;
    double lo, hi;
    int64_t first, last;
    // The direction has length 1, so lo and hi are distances in pixels from the first point;
    // StepRange turns them into dot indices.
    if (!ClipToBox(x1, y1, ux, uy, SurfaceBox(Width, Height, 2), lo, hi) ||
        !StepRange(lo, hi, step, count, first, last))
        return;
    const bool fading = fade > 0.001f;
    // A larger v widens the clear area in the middle, and beyond 1.8 it grows two and a half times
    // as fast.
    double v = (fade + fade * fade / 2.0) * 1.75;
    if (v > 1.8) v = (v - 1.8) * 2.5 + 1.8;
    const TLightAdder adder(color);
    const auto fetchAhead = [&](int64_t k) {
        const double t = static_cast<double>(k) * step;
        const double x = x1 + t * ux, y = y1 + t * uy;
        // The pointers are formed for rows py and py + 1, so both must exist, even though the
        // prefetch itself is only a hint.
        if (!(x >= 0 && y >= 0 && x < Width && y + 1 < Height)) return;
        const auto px = static_cast<int32_t>(x), py = static_cast<int32_t>(y);
        _mm_prefetch(reinterpret_cast<const char*>(PixelPtr(px, py)), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(PixelPtr(px, py + 1)), _MM_HINT_T0);
    };
    for (int64_t k = first; k <= last; ++k) {
        const double t = static_cast<double>(k) * step;
        const double x = x1 + t * ux, y = y1 + t * uy;
        if (!fading) {
            if (k + kDotsAhead <= last) fetchAhead(k + kDotsAhead);
            if (add)
                SoftDot(*this, static_cast<float>(x), static_cast<float>(y), strength, adder);
            else
                BlendSoftDot(static_cast<float>(x), static_cast<float>(y), strength, color);
            continue;
        }
        // q is 0 at the centre of the surface and 1 at its edges, taking the larger of the two
        // directions.
        const double qy = y / Height - 0.5, qx = x / Width - 0.5;
        const double q = std::max(4 * qy * qy, 4 * qx * qx);
        // The factor is 1 at the edge for any v. With fade 0.5, v is 1.094: the factor is about
        // 0.18 at q = 0.25 and 0 at the centre.
        const double f = std::clamp(q * v - (v - 1), 0.0, 1.0);
        BlendSoftDot(static_cast<float>(x), static_cast<float>(y), static_cast<float>(strength * f), color);
    }
}

// Flattening is the ratio of the short axis to the long one; from 1 upwards a circle is drawn and
// the rotation has no effect.
void TImg32::DrawEllipseDots(int32_t cx, int32_t cy, double radius, double flattening, double rotation,
                             uint32_t color, float strength, bool dashed)
{
    if (!std::isfinite(radius) || !std::isfinite(flattening) || !std::isfinite(rotation) || !HasPixels())
        return;
    // About one dot per pixel of the circumference, rounded so that the dots close evenly: radius
    // 10 gives 63. The test below also turns away a negative radius.
    const double n = std::nearbyint(kFullTurn * radius);
    if (!(n >= 1) || n > 1e15) return;
    const int64_t count = static_cast<int64_t>(n);
    const double step = kFullTurn / n;
    const double k = std::min(flattening, 1.0);
    const double cr = std::cos(rotation), sr = std::sin(rotation);
    // Dot i lies at the angle i * step, turning from (r, 0) toward -y:
    // (p, q) = (r cos phi, -r sin phi). Only the dots whose angles put them
    // near the surface are visited, as ascending runs of indices.
    double ax = radius, bx = 0, ay = 0, by = -radius;
    // These are the factors of cos phi and sin phi in the x and y computed for each dot further
    // down. The two places must agree, or visible dots would be skipped.
    if (k < 1) {
        ax = radius * cr;
        bx = -radius * k * sr;
        ay = -radius * sr;
        by = -radius * k * cr;
    }
    const TClipBox box = SurfaceBox(Width, Height, 2);
    const auto ranges = IndexRanges(ArcsWithin(ax, bx, box.Left - cx, box.Right - cx),
                                    ArcsWithin(ay, by, box.Bottom - cy, box.Top - cy), step, count);
    for (const auto& [first, last] : ranges) {
        for (int64_t i = first; i <= last; ++i) {
            // Large ellipses draw four dots and skip four, small ones two and two. The test uses
            // the dot's index on the whole ellipse, so the dashes do not move when part of it lies
            // off the surface.
            if (dashed && ((radius > 6.5 && (i & 4) != 0) || (radius <= 6.5 && (i & 2) != 0))) continue;
            const double phi = static_cast<double>(i) * step;
            const double p = radius * std::cos(phi), q = -radius * std::sin(phi);
            if (k < 1) {
                const double x = p * cr + q * k * sr + cx, y = -p * sr + q * k * cr + cy;
                // Equal steps of phi crowd the dots at the ends of the long axis. With k = 0.25
                // they stand four times as close there and get a quarter of the strength, which
                // keeps the line evenly bright.
                const double dim = k + std::fabs(q) / radius * (1 - k);
                AddSoftDot(static_cast<float>(x), static_cast<float>(y), static_cast<float>(strength * dim),
                           color);
            } else {
                AddSoftDot(static_cast<float>(p + cx), static_cast<float>(q + cy), strength, color);
            }
        }
    }
}

void TImg32::BlendDotBilinear(float x, float y, uint32_t color, float opacity)
{
    // Rounding x - 0.5 finds the column at or left of x: 3.25 gives 3 with fx = 0.25. At a whole x
    // either neighbour may come out, but fx is then 0 or 1 and the full weight still lands on
    // column x.
    const int32_t col = RoundClamped(static_cast<double>(x) - 0.5),
                  row = RoundClamped(static_cast<double>(y) - 0.5);
    const float fx = x - static_cast<float>(col), fy = y - static_cast<float>(row);
    BlendPixelLinear(col, row, color, opacity * (1 - fx) * (1 - fy));
    BlendPixelLinear(col + 1, row, color, opacity * fx * (1 - fy));
    BlendPixelLinear(col, row + 1, color, opacity * (1 - fx) * fy);
    BlendPixelLinear(col + 1, row + 1, color, opacity * fx * fy);
}

void TImg32::DrawLineDotsLinear(float x1, float y1, float x2, float y2, uint32_t color, float opacity)
{
    const float dx = x2 - x1, dy = y2 - y1;
    const double len = std::sqrt(static_cast<double>(dx * dx + dy * dy));
    // About 1.4 dots per pixel of length. Since n is at least 1, a line of no length still draws
    // its two end dots on one spot.
    const double n = std::nearbyint(len * 1.4) + 1;
    if (!(n >= 1) || n > 1e15) return;
    const int64_t count = static_cast<int64_t>(n);
    // Dots 0 .. n at i / n of the way; only those near the surface are drawn.
    double lo, hi;
    int64_t first, last;
    if (!ClipToBox(x1, y1, dx, dy, SurfaceBox(Width, Height, 2), lo, hi) ||
        !StepRange(lo, hi, 1.0 / n, count + 1, first, last))
        return;
    for (int64_t i = first; i <= last; ++i) {
        const double t = static_cast<double>(i) / n;
        const float x = static_cast<float>(x1 + t * dx), y = static_cast<float>(y1 + t * dy);
        // The end dots get half the opacity, so a line of no length adds up to roughly one dot.
        BlendDotBilinear(x, y, color, i == 0 || i == count ? opacity * 0.5f : opacity);
    }
}

// Up to size 2.2 a star is a 3 x 3 block whose amount grows faster than its size: size 1.1 gives
// 0.825 and size 2.2 gives 2.2. Above that it is a disk, and only then does glow matter.
void TImg32::DrawStar(int32_t cx, int32_t cy, uint32_t color, double size, int32_t glow)
{
    const double s = size / 2.2;
    if (s <= 1)
        DrawStarSmall(cx, cy, color, static_cast<float>((s / 2 + s * s / 2) * 2.2));
    else
        DrawStarDisk(cx, cy, color, static_cast<float>(s * 2.2), glow);
}

void TImg32::DrawStarSmall(int32_t cx, int32_t cy, uint32_t color, float amount)
{
    // Nothing of a far star's 3 x 3 block can show (nor may its neighbours'
    // coordinates overflow).
    if (cx < -1 || cy < -1 || cx > Width || cy > Height) return;
    const float a = amount;
    // A pixel takes no more than amount 1, so part of the surplus goes to the neighbours. Amount
    // 2.2 gives d = 0.3, sides of 1.026 and corners of 0.43.
    const float d = a > 1 ? (a - 1) / 4 : 0;
    AddPixelLinear(cx, cy, color, a);
    const float side = a * 0.33f + d, corner = a * 0.1f + d * 0.7f;
    AddPixelLinear(cx - 1, cy, color, side);
    AddPixelLinear(cx + 1, cy, color, side);
    AddPixelLinear(cx, cy - 1, color, side);
    AddPixelLinear(cx, cy + 1, color, side);
    AddPixelLinear(cx - 1, cy - 1, color, corner);
    AddPixelLinear(cx + 1, cy - 1, color, corner);
    AddPixelLinear(cx - 1, cy + 1, color, corner);
    AddPixelLinear(cx + 1, cy + 1, color, corner);
}

void TImg32::DrawStarDisk(int32_t cx, int32_t cy, uint32_t color, float size, int32_t glow)
{
    // The glow comes first, so that the disk covers its middle. Glow is given in hundredths.
    if (glow > 0) DrawGlow(cx, cy, color, size, static_cast<float>(glow * 0.01));
    // The cap of 6.75 matches the loops, which reach 6 pixels from the centre; a larger radius
    // would be cut off square.
    const float r = std::min(size * 0.9f - 0.1f, 6.75f);
    const float inner = (r - 1) * (r - 1);
    for (int32_t i = -6; i <= 6; ++i) {
        for (int32_t j = 0; j <= 6; ++j) {
            const float d2 = static_cast<float>(j * j + i * i);
            if (!(d2 < r * r)) continue;
            const int32_t y =
                static_cast<int32_t>(std::clamp<int64_t>(int64_t{cy} + i, INT32_MIN, INT32_MAX));
            for (const int64_t x : {int64_t{cx} - j, int64_t{cx} + j}) {
                if (x < 0 || x >= Width) continue;
                if (d2 < inner)
                    SetPixel(static_cast<int32_t>(x), y, color);
                else
                    BlendPixelLinear(static_cast<int32_t>(x), y, color, 1 - (std::sqrt(d2) - (r - 1)));
                // Both mirrored columns coincide at j = 0; blending that pixel twice would make
                // the rim too strong.
                if (j == 0) break;
            }
        }
    }
}

void TImg32::DrawGlow(int32_t cx, int32_t cy, uint32_t color, float size, float strength)
{
    const float f = std::sqrt(strength);
    const uint32_t g = ColorSub(color, 0xA0A0A0);
    // The glow reaches twice the radius of the disk, a little more when blue outweighs green, up
    // to 12.75.
    float h = (size * 0.9f - 0.1f) * 2;
    if (PixelByte(g, 8) < PixelByte(g, 0)) h += 0.5f;
    h = std::min(h, 12.75f);
    const int32_t n = RoundClamped(h - 0.75);
    if (n < 0) return;
    for (int32_t i = 0; i <= n; ++i) {
        for (int32_t j = -n; j <= n; ++j) {
            const float o = std::sqrt(static_cast<float>(j * j + i * i));
            if (!(o <= h)) continue;
            // Full strength up to h - 3, then an almost linear fall to 0 at h: for h = 10 and o =
            // 8.5 about half of f is left.
            const float t = o > h - 3 ? (3 - (o - (h - 3))) * 0.333f * f : f;
            const int64_t x = int64_t{cx} + j;
            if (x < 0 || x >= Width) continue;
            for (const int64_t y : {int64_t{cy} + i, int64_t{cy} - i}) {
                if (y >= 0 && y < Height)
                    AddGlowPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), g, t);
                // The middle row is its own mirror image and must receive the glow only once.
                if (i == 0) break;
            }
        }
    }
}

void TImg32::DrawStarByColorIndex(int32_t cx, int32_t cy, double colorIndex, double size, int32_t tint,
                                  int32_t glow)
{
    uint32_t color = StarColorOfIndex(colorIndex);
    // Tint 128 is neutral; lower values fade the colour to grey, higher ones strengthen it.
    if (tint < 128)
        color = DesaturateColor(color, tint);
    else if (tint > 128)
        color = SaturateColor(color, tint);
    DrawStar(cx, cy, color, size, glow);
}

void TImg32::FillDiskSoft(int32_t cx, int32_t cy, int32_t radius, uint32_t color, float strength)
{
    if (!(strength > 0) || radius <= 0) return;
    const double m = std::min(static_cast<double>(strength), 1.0);
    TDiskSpan span;
    if (!SquareInside(*this, cx, cy, radius, span)) return;
    for (int32_t y = span.Bottom; y <= span.Top; ++y) {
        const double i = static_cast<double>(y) - cy;
        uint32_t* row = PixelPtr(0, y);
        for (int32_t x = span.Left; x <= span.Right; ++x) {
            const double j = static_cast<double>(x) - cx;
            const double d = std::sqrt(i * i + j * j);
            // The weight falls linearly from 256 at the centre to 0 at the radius: radius 10 and d
            // = 5 give 128, before m scales it.
            if (d < radius)
                row[x] = ColorAddScaled(row[x], color, RoundClamped((256 - d * 256 / radius) * m));
        }
    }
}

void TImg32::DrawDisk(int32_t cx, int32_t cy, uint32_t color, int32_t radius)
{
    // The same limits as in PhaseDisk; a radius outside 2..10000 draws nothing.
    if (radius < 2 || radius > 10000) return;
    TDiskSpan span;
    if (!SquareInside(*this, cx, cy, radius, span)) return;
    for (int32_t y = span.Bottom; y <= span.Top; ++y) {
        const double i = static_cast<double>(y) - cy;
        for (int32_t x = span.Left; x <= span.Right; ++x) {
            const double j = static_cast<double>(x) - cx;
            const double d = std::sqrt(i * i + j * j);
            if (d <= radius) DiskPixel(*this, x, y, color, d, radius);
        }
    }
}

void TImg32::DrawPhaseDisk(int32_t cx, int32_t cy, int32_t radius, double phase, double angle)
{
    // The lit grey runs from 188 to 228 as the lit share grows, against a dark grey of 120.
    PhaseDisk(*this, cx, cy, radius, phase, angle, {188, 40, 120, kPhaseSamples, 3});
}

void TImg32::DrawPhaseDiskBright(int32_t cx, int32_t cy, int32_t radius, double phase, double angle)
{
    // The lit grey runs from 225 to 245 against a dark 135, with 17 samples per pixel for a
    // smoother boundary.
    PhaseDisk(*this, cx, cy, radius, phase, angle, {225, 20, 135, kBrightSamples, 17});
}

// Above size 30 a plain disk; below that an eight-pointed star, with a disk over its middle once
// the rounded size passes 8. Sizes outside 2..10000, and NaN, draw nothing.
void TImg32::DrawBodyDisk(int32_t cx, int32_t cy, float size)
{
    constexpr uint32_t kSunColor = 0xFFFFD0;
    if (!(size >= 2 && size <= 10000)) return;
    const int32_t r0 = RoundClamped(size);
    if (size > 30) {
        DrawDisk(cx, cy, kSunColor, r0);
        return;
    }
    float s = size;
    // Beyond 6 the spikes grow at less than half the rate: size 16 gives s = 10.5 and a reach f of
    // 21.
    if (s > 6) s = (s - 6) * 0.45f + 6;
    const float f = 2 * s;
    const int32_t n = RoundClamped(f + 0.5);
    constexpr float kOffsets[3] = {0, 0.33f, 0.66f};
    TDiskSpan span;
    if (SquareInside(*this, cx, cy, n, span)) {
        for (int32_t y = span.Bottom; y <= span.Top; ++y) {
            for (int32_t x = span.Left; x <= span.Right; ++x) {
                int32_t inside = 0;
                for (const float u : kOffsets) {
                    for (const float v : kOffsets) {
                        // Nine samples a third of a pixel apart, centred on the pixel. Each test
                        // below describes two opposite spikes that narrow to a point at distance
                        // f, and a sample counts as outside only when it misses all four pairs.
                        const float a = static_cast<float>(x - cx) + u - 0.33f;
                        const float b = static_cast<float>(y - cy) + v - 0.33f;
                        // Four straight and four diagonal spikes.
                        const bool outside =
                            std::fabs(a) >= 0.3f * (f - std::fabs(b)) &&
                            std::fabs(b) >= 0.3f * (f - std::fabs(a)) &&
                            0.5f * std::fabs(a - b) >= 0.707f * f - std::fabs(a + b) / 0.6f &&
                            0.5f * std::fabs(a + b) >= 0.707f * f - std::fabs(a - b) / 0.6f;
                        if (!outside) ++inside;
                    }
                }
                if (inside == 9)
                    SetPixel(x, y, kSunColor);
                else if (inside > 0)
                    BlendPixelLinear(x, y, kSunColor, static_cast<float>(inside) / 9);
            }
        }
    }
    if (r0 > 8) DrawDisk(cx, cy, kSunColor, r0);
}

uint32_t TImg32::Average2x2(int32_t x, int32_t y) const
{
    const uint32_t a = GetPixel(x, y), b = GetPixel(x + 1, y), c = GetPixel(x, y + 1),
                   d = GetPixel(x + 1, y + 1);
    uint32_t v = 0;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const uint32_t sum = static_cast<uint32_t>(PixelByte(a, shift) + PixelByte(b, shift) +
                                                   PixelByte(c, shift) + PixelByte(d, shift));
        v |= ((sum + 2) >> 2) << shift;
    }
    // The top byte stays 0, whereas Average2x2Linear averages the transparency as well.
    return v;
}

uint32_t TImg32::Average2x2Linear(int32_t x, int32_t y) const
{
    return AverageLinear(GammaTables(), GetPixel(x, y), GetPixel(x + 1, y), GetPixel(x, y + 1),
                         GetPixel(x + 1, y + 1));
}

void TImg32::HalveTo(TImg32& target) const
{
    if (!CanHalve(*this, target)) return;
    for (int32_t i = 0; i < target.Height; ++i)
        HalveRow(PixelPtr(0, 2 * i), PixelPtr(0, 2 * i + 1), target.PixelPtr(0, i), target.Width);
}

void TImg32::HalveLinearTo(TImg32& target) const
{
    // As with HalveTo, a target that does not fit is left untouched.
    if (!CanHalve(*this, target)) return;
    const TGammaTables& t = GammaTables();
    for (int32_t i = 0; i < target.Height; ++i) {
        const uint32_t* lower = PixelPtr(0, 2 * i);
        const uint32_t* upper = PixelPtr(0, 2 * i + 1);
        uint32_t* out = target.PixelPtr(0, i);
        for (int32_t j = 0; j < target.Width; ++j)
            out[j] = AverageLinear(t, lower[2 * j], lower[2 * j + 1], upper[2 * j], upper[2 * j + 1]);
    }
}

} // namespace ov
