#pragma once

#include <atomic>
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

// What the product sample x A of a scale made of the samples of one image,
// noted by DecodeSamples as it decodes them (from any number of threads):
// Zeroed, a sample that is a normal number became 0 (A so small that the
// product underflows); Kept, a sample's product is a number other than 0
// (NaN is none). A few small samples that underflow among others are what
// the scale gives; an image in which it turned samples into 0 and left none
// a value has lost everything it held, as with BSCALE 0.
struct TScaleUnderflow
{
    std::atomic<bool> Zeroed{false};
    std::atomic<bool> Kept{false};

    bool ZeroedTheImage() const { return Zeroed.load() && !Kept.load(); }
};

// The linear map a reader applies to every converted sample (BSCALE and
// BZERO of a FITS file): sample x A + B, worked out in double from the
// sample as it stands and rounded once to float, as CFITSIO gives a scaled
// sample as a float. For samples a float holds exactly (8 and 16 bits,
// single floats) that is what TBWImage::MultiplyAdd gives afterwards. A
// signed integer with A 1 and B half its unsigned range (BZERO 32768, 2^31
// or 2^63) is the unsigned value the FITS rules store that way, taken
// exactly: the sample with its top bit turned. With Underflow, the samples
// decoded with this scale are noted there (TScaleUnderflow), so that the
// reader can judge the whole image once every plane is read.
struct TSampleScale
{
    double A = 1.0;
    double B = 0.0;
    TScaleUnderflow* Underflow = nullptr;
};

// The scale keeps every sample of the type a value the image planes hold:
// below 2^63 in magnitude once DecodeSamples has made it a float, judged on
// the two ends of the type's range without a sample, which only integers of
// up to 32 bits allow (wider types are judged on the ends of the 32-bit
// range, a bound none of their samples keeps to).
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
// stores are complete for other threads when the call returns. False when
// the scale has spoilt a sample, judged as the floats are made: carried it
// to 2^63 or beyond in magnitude (or to an infinity), which the planes'
// range pass would turn into 0, though the sample as it stands lies within.
// A sample that is out of that range as it stands (an infinity, a float of
// 1e20, a 64-bit integer that rounds to 2^63) is the file's own and is
// stored as it comes, for the range pass to take as it takes any such
// value; NaN is the undefined pixel. Samples whose product with A underflows
// to 0 are stored as 0 and noted in the scale's Underflow, with those that
// keep a value.
bool DecodeSamples(const uint8_t* source, float* target, int64_t n, int32_t sampleType, bool bigEndian,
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
