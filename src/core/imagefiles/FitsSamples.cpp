#include "imagefiles/FitsSamples.h"

#include "base/image/RowKernels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ov {

static_assert(std::endian::native == std::endian::little, "samples are swapped for a little-endian machine");

namespace {

// Samples are taken this many at a time into local arrays, so that the
// compiler can turn the inner loops into vector code.
constexpr int kBlock = 16;

// 2^63: a float of this magnitude or more, infinities included, is turned
// into 0 by the planes' range pass (kUnusableBits); NaN compares false.
constexpr float kPlaneLimit = 9223372036854775808.0f;
static_assert(std::bit_cast<uint32_t>(kPlaneLimit) == kUnusableBits);

// The one test of a value the planes cannot hold.
bool IsOutOfPlaneRange(float v)
{
    return std::fabs(v) >= kPlaneLimit;
}

template <typename T> T Swapped(T v)
{
    if constexpr (sizeof(T) == 1) {
        return v;
    } else if constexpr (sizeof(T) == 2) {
        return std::bit_cast<T>(__builtin_bswap16(std::bit_cast<uint16_t>(v)));
    } else if constexpr (sizeof(T) == 4) {
        return std::bit_cast<T>(__builtin_bswap32(std::bit_cast<uint32_t>(v)));
    } else {
        return std::bit_cast<T>(__builtin_bswap64(std::bit_cast<uint64_t>(v)));
    }
}

// How the scale is applied: not at all, B added, x A + B, or, for a signed
// integer whose B is half the unsigned range, as the unsigned value.
enum class TScaleMode
{
    None,
    Add,
    MultiplyAdd,
    Unsigned,
};

template <TScaleMode Mode, typename T> float Scaled(T sample, double a, double b)
{
    if constexpr (Mode == TScaleMode::Add) {
        return static_cast<float>(static_cast<double>(sample) + b);
    } else if constexpr (Mode == TScaleMode::MultiplyAdd) {
        return static_cast<float>(static_cast<double>(sample) * a + b);
    } else if constexpr (Mode == TScaleMode::Unsigned && std::is_signed_v<T> && std::is_integral_v<T>) {
        using U = std::make_unsigned_t<T>;
        return static_cast<float>(static_cast<U>(static_cast<U>(sample) ^ (U{1} << (8 * sizeof(T) - 1))));
    } else {
        (void)a;
        (void)b;
        return static_cast<float>(sample);
    }
}

template <typename T, bool Swap> T InMachineOrder(T sample)
{
    if constexpr (Swap) return Swapped(sample);
    return sample;
}

// The scale has spoilt the sample: carried it where the planes cannot hold
// it (2^63 and beyond, infinities) though as it stands it lies within. A
// sample that is out of range as it stands is the file's own and reads as
// the planes take it; NaN is the undefined pixel.
template <TScaleMode Mode, typename T> bool Spoilt(T sample, float value)
{
    if constexpr (Mode == TScaleMode::None) {
        (void)sample;
        (void)value;
        return false;
    } else {
        return IsOutOfPlaneRange(value) && !IsOutOfPlaneRange(static_cast<float>(sample));
    }
}

// What the product with A made of the samples of a run (TScaleUnderflow),
// gathered locally and handed on once per run.
struct TRunProducts
{
    bool Zeroed = false;
    bool Kept = false;

    template <typename T> void Take(T sample, double a)
    {
        const float product = static_cast<float>(static_cast<double>(sample) * a);
        Zeroed |=
            product == 0.0f && std::fabs(static_cast<float>(sample)) >= std::numeric_limits<float>::min();
        // NaN holds no value.
        Kept |= std::fabs(product) > 0.0f;
    }

    void HandOn(TScaleUnderflow* underflow) const
    {
        if (underflow == nullptr) return;
        if (Zeroed && !underflow->Zeroed.load(std::memory_order_relaxed))
            underflow->Zeroed.store(true, std::memory_order_relaxed);
        if (Kept && !underflow->Kept.load(std::memory_order_relaxed))
            underflow->Kept.store(true, std::memory_order_relaxed);
    }
};

// The decoders tell whether the scale left every sample as the planes can
// hold it (no sample Spoilt), judged as the values are made. Only a product
// with A can underflow: the other modes leave Underflow alone.
template <typename T, bool Swap, TScaleMode Mode>
bool DecodeRun(const uint8_t* source, float* target, int64_t n, double a, double b,
               TScaleUnderflow* underflow)
{
    bool spoilt = false;
    TRunProducts products;
    int64_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        T samples[kBlock];
        std::memcpy(samples, source + i * static_cast<int64_t>(sizeof(T)), sizeof samples);
        float values[kBlock];
        for (int j = 0; j < kBlock; ++j) {
            const T sample = InMachineOrder<T, Swap>(samples[j]);
            values[j] = Scaled<Mode>(sample, a, b);
            spoilt |= Spoilt<Mode>(sample, values[j]);
            if constexpr (Mode == TScaleMode::MultiplyAdd) products.Take(sample, a);
        }
        std::memcpy(target + i, values, sizeof values);
    }
    for (; i < n; ++i) {
        T raw;
        std::memcpy(&raw, source + i * static_cast<int64_t>(sizeof(T)), sizeof raw);
        const T sample = InMachineOrder<T, Swap>(raw);
        target[i] = Scaled<Mode>(sample, a, b);
        spoilt |= Spoilt<Mode>(sample, target[i]);
        if constexpr (Mode == TScaleMode::MultiplyAdd) products.Take(sample, a);
    }
    if constexpr (Mode == TScaleMode::MultiplyAdd)
        products.HandOn(underflow);
    else
        (void)underflow;
    return !spoilt;
}

// BZERO 32768, 2^31 or 2^63 with BSCALE 1 on signed integers of 16, 32 or
// 64 bits: unsigned samples.
template <typename T> bool IsUnsignedOffset(const TSampleScale& scale)
{
    if constexpr (std::is_signed_v<T> && std::is_integral_v<T>)
        return scale.A == 1.0 && scale.B == std::ldexp(1.0, static_cast<int>(8 * sizeof(T)) - 1);
    else
        return false;
}

template <typename T, bool Swap>
bool DecodeScaled(const uint8_t* source, float* target, int64_t n, const TSampleScale& scale)
{
    const double a = scale.A, b = scale.B;
    if (IsUnsignedOffset<T>(scale))
        return DecodeRun<T, Swap, TScaleMode::Unsigned>(source, target, n, a, b, scale.Underflow);
    if (a != 1.0)
        return DecodeRun<T, Swap, TScaleMode::MultiplyAdd>(source, target, n, a, b, scale.Underflow);
    if (b != 0.0) return DecodeRun<T, Swap, TScaleMode::Add>(source, target, n, a, b, scale.Underflow);
    return DecodeRun<T, Swap, TScaleMode::None>(source, target, n, a, b, scale.Underflow);
}

template <typename T>
bool DecodeTyped(const uint8_t* source, float* target, int64_t n, bool bigEndian, const TSampleScale& scale)
{
    if (bigEndian && sizeof(T) > 1) return DecodeScaled<T, true>(source, target, n, scale);
    return DecodeScaled<T, false>(source, target, n, scale);
}

// The general code: every type, sample by sample.
bool DecodeSamplesPlain(const uint8_t* source, float* target, int64_t n, int32_t sampleType, bool bigEndian,
                        const TSampleScale& scale)
{
    switch (sampleType) {
    case kSampleUInt8:
        return DecodeTyped<uint8_t>(source, target, n, bigEndian, scale);
    case kSampleInt16:
        return DecodeTyped<int16_t>(source, target, n, bigEndian, scale);
    case kSampleUInt16:
        return DecodeTyped<uint16_t>(source, target, n, bigEndian, scale);
    case kSampleInt32:
        return DecodeTyped<int32_t>(source, target, n, bigEndian, scale);
    case kSampleUInt32:
        return DecodeTyped<uint32_t>(source, target, n, bigEndian, scale);
    case kSampleFloat32:
        return DecodeTyped<float>(source, target, n, bigEndian, scale);
    case kSampleInt64:
        return DecodeTyped<int64_t>(source, target, n, bigEndian, scale);
    case kSampleFloat64:
        return DecodeTyped<double>(source, target, n, bigEndian, scale);
    default:
        return true;
    }
}

#if defined(__SSE2__)

__m128i Swap16x8(__m128i v)
{
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

__m128i Swap32x4(__m128i v)
{
    const __m128i halves = _mm_or_si128(_mm_slli_epi32(v, 16), _mm_srli_epi32(v, 16));
    return Swap16x8(halves);
}

// An offset that 8- and 16-bit samples can take in 32-bit integers: the
// sum is then exact, and its one rounding to float is the one that the
// double sum of MultiplyAdd makes.
bool IsSmallWholeOffset(const TSampleScale& scale)
{
    return scale.A == 1.0 && scale.B == std::trunc(scale.B) && std::fabs(scale.B) <= 1073741824.0;
}

template <bool Stream> void PutSampleFloats(float* target, __m128 v)
{
    if constexpr (Stream)
        _mm_stream_ps(target, v);
    else
        _mm_storeu_ps(target, v);
}

// Eight 16-bit samples (after any swap) widened to 32 bits, the offset added
// and turned into floats: signed by shifting the sample down from the top
// half, unsigned by zeros above it.
template <bool Stream> void PutSamples16x8(float* target, __m128i v, bool isSigned, __m128i offset)
{
    const __m128i lo =
        isSigned ? _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16) : _mm_unpacklo_epi16(v, _mm_setzero_si128());
    const __m128i hi =
        isSigned ? _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16) : _mm_unpackhi_epi16(v, _mm_setzero_si128());
    PutSampleFloats<Stream>(target, _mm_cvtepi32_ps(_mm_add_epi32(lo, offset)));
    PutSampleFloats<Stream>(target + 4, _mm_cvtepi32_ps(_mm_add_epi32(hi, offset)));
}

template <bool Swap, bool Stream>
int64_t DecodeVector16(const uint8_t* source, float* target, int64_t n, bool isSigned, __m128i offset)
{
    const auto* in = reinterpret_cast<const __m128i*>(source);
    int64_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        for (int half = 0; half < 2; ++half) {
            __m128i v = _mm_loadu_si128(in + i / 8 + half);
            if constexpr (Swap) v = Swap16x8(v);
            PutSamples16x8<Stream>(target + i + 8 * half, v, isSigned, offset);
        }
    }
    return i;
}

template <bool Stream> int64_t DecodeVector8(const uint8_t* source, float* target, int64_t n, __m128i offset)
{
    int64_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i zero = _mm_setzero_si128();
        PutSamples16x8<Stream>(target + i, _mm_unpacklo_epi8(v, zero), false, offset);
        PutSamples16x8<Stream>(target + i + 8, _mm_unpackhi_epi8(v, zero), false, offset);
    }
    return i;
}

// 32-bit integers and single floats without a scale: no sample is spoilt.
template <bool Swap, bool Stream, bool IsFloat>
int64_t DecodeVector32(const uint8_t* source, float* target, int64_t n)
{
    const auto* in = reinterpret_cast<const __m128i*>(source);
    int64_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        for (int q = 0; q < 4; ++q) {
            __m128i v = _mm_loadu_si128(in + i / 4 + q);
            if constexpr (Swap) v = Swap32x4(v);
            if constexpr (IsFloat)
                PutSampleFloats<Stream>(target + i + 4 * q, _mm_castsi128_ps(v));
            else
                PutSampleFloats<Stream>(target + i + 4 * q, _mm_cvtepi32_ps(v));
        }
    }
    return i;
}

// The common layouts of image files, 16 samples at a time; the number of
// samples done, the rest being left to the general code. None of the scales
// these paths take spoils a sample or multiplies one (8- and 16-bit samples
// with a whole offset, 32-bit samples unscaled).
template <bool Stream>
int64_t DecodeVector(const uint8_t* source, float* target, int64_t n, int32_t sampleType, bool bigEndian,
                     const TSampleScale& scale)
{
    switch (sampleType) {
    case kSampleUInt8:
        if (!IsSmallWholeOffset(scale)) return 0;
        return DecodeVector8<Stream>(source, target, n, _mm_set1_epi32(static_cast<int32_t>(scale.B)));
    case kSampleInt16:
    case kSampleUInt16: {
        if (!IsSmallWholeOffset(scale)) return 0;
        const __m128i offset = _mm_set1_epi32(static_cast<int32_t>(scale.B));
        const bool isSigned = sampleType == kSampleInt16;
        return bigEndian ? DecodeVector16<true, Stream>(source, target, n, isSigned, offset)
                         : DecodeVector16<false, Stream>(source, target, n, isSigned, offset);
    }
    case kSampleInt32:
    case kSampleFloat32: {
        if (scale.A != 1.0 || scale.B != 0.0) return 0;
        if (sampleType == kSampleFloat32)
            return bigEndian ? DecodeVector32<true, Stream, true>(source, target, n)
                             : DecodeVector32<false, Stream, true>(source, target, n);
        return bigEndian ? DecodeVector32<true, Stream, false>(source, target, n)
                         : DecodeVector32<false, Stream, false>(source, target, n);
    }
    default:
        return 0;
    }
}

// Streamed stores take whole aligned vectors: the samples before the first
// aligned float go the general way; the stores are fenced, so that they are
// complete before anything that follows.
int64_t DecodeStreamed(const uint8_t* source, float* target, int64_t n, int32_t sampleType, bool bigEndian,
                       const TSampleScale& scale, bool& fits)
{
    const auto misalignment = static_cast<int64_t>(reinterpret_cast<uintptr_t>(target) & 15);
    const int64_t head = std::min<int64_t>(n, misalignment == 0 ? 0 : (16 - misalignment) / 4);
    if (!DecodeSamplesPlain(source, target, head, sampleType, bigEndian, scale)) fits = false;
    const int64_t done = head + DecodeVector<true>(source + head * SampleTypeBytes(sampleType), target + head,
                                                   n - head, sampleType, bigEndian, scale);
    _mm_sfence();
    return done;
}

#else

template <bool Stream>
int64_t DecodeVector(const uint8_t*, float*, int64_t, int32_t, bool, const TSampleScale&)
{
    return 0;
}

int64_t DecodeStreamed(const uint8_t*, float*, int64_t, int32_t, bool, const TSampleScale&, bool&)
{
    return 0;
}

#endif

// --- Encoding ---

// The pixel rounded (halves to even) and clamped into Lo..Hi; NaN gives 0.
int32_t RoundedInto(float v, float lo, float hi)
{
    if (!(v == v)) return 0;
    v = v < lo ? lo : v;
    v = v > hi ? hi : v;
    return static_cast<int32_t>(std::nearbyint(v));
}

// The int32 range: floats from 2^31 on give the largest int32.
int32_t RoundedInt32(float v)
{
    if (!(v == v)) return 0;
    if (v >= 2147483648.0f) return 2147483647;
    if (v <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int32_t>(std::nearbyint(v));
}

template <typename T> void Store(uint8_t* target, int64_t i, T v, bool swap)
{
    if (swap) v = Swapped(v);
    std::memcpy(target + i * static_cast<int64_t>(sizeof(T)), &v, sizeof v);
}

void EncodeOne(float v, uint8_t* target, int64_t i, int32_t code, bool file)
{
    switch (code) {
    case kSaveCode8:
        target[i] = static_cast<uint8_t>(RoundedInto(v, 0.0f, 255.0f));
        break;
    case kSaveCode16:
        Store(target, i, static_cast<int16_t>(RoundedInto(v, -32768.0f, 32767.0f)), file);
        break;
    case kSaveCode17: {
        const int32_t u = RoundedInto(v, 0.0f, 65535.0f);
        if (file)
            Store(target, i, static_cast<int16_t>(u - 32768), true);
        else
            Store(target, i, static_cast<uint16_t>(u), false);
        break;
    }
    case kSaveCode32:
        Store(target, i, RoundedInt32(v), file);
        break;
    case kSaveCodeFloat:
        Store(target, i, v, file);
        break;
    default:
        break;
    }
}

#if defined(__SSE2__)

// Four pixels rounded and clamped as RoundedInto does it.
__m128i RoundedInto4(__m128 v, __m128 lo, __m128 hi)
{
    v = _mm_and_ps(v, _mm_cmpord_ps(v, v));
    return _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(v, lo), hi));
}

// Eight pixels as 16-bit samples: Lo..Hi less Offset, which then fit int16.
__m128i Encode16x8(const float* s, __m128 lo, __m128 hi, __m128i offset)
{
    const __m128i a = _mm_sub_epi32(RoundedInto4(_mm_loadu_ps(s), lo, hi), offset);
    const __m128i b = _mm_sub_epi32(RoundedInto4(_mm_loadu_ps(s + 4), lo, hi), offset);
    return _mm_packs_epi32(a, b);
}

// The whole blocks of 16 pixels; the caller does the rest one by one.
int64_t EncodeVector(const float* source, uint8_t* target, int64_t n, int32_t code, bool file)
{
    int64_t i = 0;
    auto* out = reinterpret_cast<__m128i*>(target);
    switch (code) {
    case kSaveCode8: {
        const __m128 lo = _mm_set1_ps(0.0f), hi = _mm_set1_ps(255.0f);
        const __m128i zero = _mm_setzero_si128();
        for (; i + kBlock <= n; i += kBlock) {
            const __m128i a = Encode16x8(source + i, lo, hi, zero);
            const __m128i b = Encode16x8(source + i + 8, lo, hi, zero);
            _mm_storeu_si128(out + i / 16, _mm_packus_epi16(a, b));
        }
        break;
    }
    case kSaveCode16:
    case kSaveCode17: {
        const bool unsignedValues = code == kSaveCode17;
        const __m128 lo = _mm_set1_ps(unsignedValues ? 0.0f : -32768.0f);
        const __m128 hi = _mm_set1_ps(unsignedValues ? 65535.0f : 32767.0f);
        const __m128i offset = _mm_set1_epi32(unsignedValues ? 32768 : 0);
        // Native unsigned values are the offset ones with the top bit turned.
        const __m128i flip = _mm_set1_epi16(unsignedValues && !file ? static_cast<int16_t>(0x8000) : 0);
        for (; i + kBlock <= n; i += kBlock) {
            for (int half = 0; half < 2; ++half) {
                __m128i v = _mm_xor_si128(Encode16x8(source + i + 8 * half, lo, hi, offset), flip);
                if (file) v = Swap16x8(v);
                _mm_storeu_si128(out + i / 8 + half, v);
            }
        }
        break;
    }
    case kSaveCode32: {
        const __m128 lo = _mm_set1_ps(-2147483648.0f);
        const __m128 top = _mm_set1_ps(2147483648.0f);
        const __m128i largest = _mm_set1_epi32(2147483647);
        for (; i + kBlock <= n; i += kBlock) {
            for (int q = 0; q < 4; ++q) {
                __m128 v = _mm_loadu_ps(source + i + 4 * q);
                v = _mm_and_ps(v, _mm_cmpord_ps(v, v));
                const __m128i over = _mm_castps_si128(_mm_cmpge_ps(v, top));
                __m128i r = _mm_cvtps_epi32(_mm_max_ps(v, lo));
                r = _mm_or_si128(_mm_andnot_si128(over, r), _mm_and_si128(over, largest));
                if (file) r = Swap32x4(r);
                _mm_storeu_si128(out + i / 4 + q, r);
            }
        }
        break;
    }
    case kSaveCodeFloat:
        for (; i + kBlock <= n; i += kBlock) {
            for (int q = 0; q < 4; ++q) {
                __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i + 4 * q));
                if (file) r = Swap32x4(r);
                _mm_storeu_si128(out + i / 4 + q, r);
            }
        }
        break;
    default:
        break;
    }
    return i;
}

#else

int64_t EncodeVector(const float*, uint8_t*, int64_t, int32_t, bool)
{
    return 0;
}

#endif

// The float a value of the planes gets is below 2^63 in magnitude.
bool IsUsableValue(double v)
{
    if (!(std::fabs(v) <= std::numeric_limits<float>::max())) return false;
    return std::bit_cast<uint32_t>(std::fabs(static_cast<float>(v))) < kUnusableBits;
}

} // namespace

int32_t SampleTypeBytes(int32_t sampleType)
{
    switch (sampleType) {
    case kSampleUInt8:
        return 1;
    case kSampleInt16:
    case kSampleUInt16:
        return 2;
    case kSampleInt32:
    case kSampleUInt32:
    case kSampleFloat32:
        return 4;
    case kSampleInt64:
    case kSampleFloat64:
        return 8;
    default:
        return 0;
    }
}

bool ScaleKeepsSamplesUsable(int32_t sampleType, const TSampleScale& scale)
{
    // The ends of the samples as floats, as DecodeSamples converts them
    // before the scale: 32-bit integers (2^31 - 1 becomes 2^31) unless the
    // type is a narrower one.
    float low = -2147483648.0f, high = 2147483648.0f;
    switch (sampleType) {
    case kSampleUInt8:
        low = 0.0f;
        high = 255.0f;
        break;
    case kSampleInt16:
        low = -32768.0f;
        high = 32767.0f;
        break;
    case kSampleUInt16:
        low = 0.0f;
        high = 65535.0f;
        break;
    case kSampleUInt32:
        low = 0.0f;
        high = 4294967296.0f;
        break;
    default:
        break;
    }
    // The scale is linear: its two ends bound every sample.
    return IsUsableValue(static_cast<double>(low) * scale.A + scale.B) &&
           IsUsableValue(static_cast<double>(high) * scale.A + scale.B);
}

bool DecodeSamples(const uint8_t* source, float* target, int64_t n, int32_t sampleType, bool bigEndian,
                   const TSampleScale& scale, TSampleStores stores)
{
    bool fits = true;
    const int64_t done = stores == TSampleStores::Streamed
                             ? DecodeStreamed(source, target, n, sampleType, bigEndian, scale, fits)
                             : DecodeVector<false>(source, target, n, sampleType, bigEndian, scale);
    return DecodeSamplesPlain(source + done * SampleTypeBytes(sampleType), target + done, n - done,
                              sampleType, bigEndian, scale) &&
           fits;
}

int32_t SaveCodeBytes(int32_t code)
{
    switch (code) {
    case kSaveCode8:
        return 1;
    case kSaveCode16:
    case kSaveCode17:
        return 2;
    case kSaveCode32:
    case kSaveCodeFloat:
        return 4;
    default:
        return 0;
    }
}

int32_t SaveCodeBitpix(int32_t code)
{
    switch (code) {
    case kSaveCode17:
        return 16;
    case kSaveCodeFloat:
        return -32;
    default:
        return code;
    }
}

void EncodeSamples(const float* source, uint8_t* target, int64_t n, int32_t code, TSampleLayout layout)
{
    const bool file = layout == TSampleLayout::FitsFile;
    for (int64_t i = EncodeVector(source, target, n, code, file); i < n; ++i)
        EncodeOne(source[i], target, i, code, file);
}

} // namespace ov
