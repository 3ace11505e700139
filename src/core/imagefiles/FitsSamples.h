#pragma once

#include <cstdint>

namespace ov {

// The raw samples of image files and their conversion to and from the float
// pixels of a plane. Readers and writers work on runs of samples of any
// length; each sample is converted alone, so the way a plane is split into
// runs never changes a result.

// Sample types of the plane readers (a small integer chosen by the caller).
inline constexpr int32_t kSampleUInt8 = 0;
inline constexpr int32_t kSampleInt16 = 1;
inline constexpr int32_t kSampleUInt16 = 2;
inline constexpr int32_t kSampleInt32 = 3;
inline constexpr int32_t kSampleUInt32 = 4;
inline constexpr int32_t kSampleFloat32 = 5;
inline constexpr int32_t kSampleInt64 = 6;
inline constexpr int32_t kSampleFloat64 = 7;

// Bytes per sample of the type; 0 for an unknown type.
int32_t SampleTypeBytes(int32_t sampleType);

// The linear map a reader applies to every converted sample (BSCALE and
// BZERO of a FITS file): sample x A + B, computed exactly as
// TBWImage::MultiplyAdd computes it, so that applying it during the read or
// afterwards gives the same pixels.
struct TSampleScale
{
    double A = 1.0;
    double B = 0.0;
};

// The scale keeps every sample of the type a value the image planes hold:
// below 2^63 in magnitude once DecodeSamples has made it a float. The planes'
// range pass repairs anything beyond (and infinities and NaN) to 0, so a file
// whose scale reaches there would open as zeros. For 8-, 16- and 32-bit
// integers the type's whole range is checked. 64-bit integers and floating-
// point samples may lie beyond that range in the file itself, as they always
// could, and are repaired as before; their scale is checked on the range of
// 32-bit integers, which every unscaled file passes.
bool ScaleKeepsSamplesUsable(int32_t sampleType, const TSampleScale& scale);

// How DecodeSamples stores its floats: through the caches, or streamed to
// memory past them, which saves reading the target first where it is far
// larger than the caches and will not be read again soon (a whole frame).
enum class TSampleStores
{
    Cached,
    Streamed,
};

// The stores for filling a target of Floats floats: streamed from 32 MB on,
// far beyond the caches, else cached.
inline TSampleStores StoresForTarget(int64_t floats)
{
    return floats * 4 >= (int64_t{32} << 20) ? TSampleStores::Streamed : TSampleStores::Cached;
}

// N samples of the type at Source (big-endian when BigEndian, else in the
// machine's order; no alignment needed) become N floats at Target. Streamed
// stores are complete for other threads when the call returns.
void DecodeSamples(const uint8_t* source, float* target, int64_t n, int32_t sampleType, bool bigEndian,
                   const TSampleScale& scale, TSampleStores stores = TSampleStores::Cached);

// The save codes of FITS files: 8 (unsigned 8-bit), 16 (signed 16-bit), 17
// (unsigned 16-bit values stored with BZERO 32768), 32 (signed 32-bit) and
// 33 (IEEE single, BITPIX -32).
inline constexpr int32_t kSaveCode8 = 8;
inline constexpr int32_t kSaveCode16 = 16;
inline constexpr int32_t kSaveCode17 = 17;
inline constexpr int32_t kSaveCode32 = 32;
inline constexpr int32_t kSaveCodeFloat = 33;

// Bytes per sample of a save code; 0 for an unknown code.
int32_t SaveCodeBytes(int32_t code);
// BITPIX of a save code: 8, 16, 16, 32, -32.
int32_t SaveCodeBitpix(int32_t code);

// How the encoded samples are laid out.
enum class TSampleLayout
{
    // Big-endian as in a FITS data unit; code 17 stores value - 32768.
    FitsFile,
    // The machine's order, code 17 as unsigned 16-bit values (what a library
    // that applies BZERO itself takes).
    Native,
};

// N pixels at Source become N samples of the save code at Target. Integer
// codes take the pixel rounded to the nearest integer (halves to even) and
// clamped into the code's range (0..255, -32768..32767, 0..65535,
// -2147483648..2147483647); NaN gives 0. Code 33 keeps the float as it is.
void EncodeSamples(const float* source, uint8_t* target, int64_t n, int32_t code, TSampleLayout layout);

} // namespace ov
