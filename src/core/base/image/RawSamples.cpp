#include "base/BitFlags.h"
#include "base/image/PlaneRuns.h"
#include "base/image/TBWImage.h"

#include <cstring>

namespace ov {

namespace {

template <typename T> T SwapSample(T v)
{
    if constexpr (sizeof(T) == 2) {
        return static_cast<T>(SwapBytes16(static_cast<uint16_t>(v)));
    } else if constexpr (sizeof(T) == 4) {
        return static_cast<T>(SwapBytes32(static_cast<uint32_t>(v)));
    } else {
        return v;
    }
}

// Sample I of type T at Bytes; the bytes may hold floats too, so they are
// read as bytes.
template <typename T> T ReadSample(const uint8_t* bytes, int64_t i)
{
    T v;
    std::memcpy(&v, bytes + i * static_cast<int64_t>(sizeof(T)), sizeof(T));
    return v;
}

template <typename T, bool Swap> float SampleValue(T v)
{
    if constexpr (Swap) v = SwapSample(v);
    return static_cast<float>(v);
}

// Count samples of type T packed at the start of Data become floats in place.
// A float is at least as wide as a sample, so float I covers only samples I
// and above: running from the last element down, each sample is read before
// any float covers it. The elements above the last whole block go one at a
// time, then whole blocks, each read completely before it is stored.
template <typename T, bool Swap> void ConvertSamples(float* data, int32_t count)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    int64_t i = count;
    while (i % kRunBlock != 0) {
        --i;
        data[i] = SampleValue<T, Swap>(ReadSample<T>(bytes, i));
    }
    while (i > 0) {
        i -= kRunBlock;
        T samples[kRunBlock];
        std::memcpy(samples, bytes + i * static_cast<int64_t>(sizeof(T)), sizeof samples);
        float values[kRunBlock];
        for (int j = 0; j < kRunBlock; ++j)
            values[j] = SampleValue<T, Swap>(samples[j]);
        std::memcpy(data + i, values, sizeof values);
    }
}

template <typename T> void ConvertSamples(float* data, int32_t count, bool bigEndian)
{
    if (bigEndian)
        ConvertSamples<T, true>(data, count);
    else
        ConvertSamples<T, false>(data, count);
}

template <typename T> const uint8_t* LoadRow(float* row, const uint8_t* source, int32_t n)
{
    for (int64_t i = 0; i < n; ++i)
        row[i] = static_cast<float>(ReadSample<T>(source, i));
    return source + static_cast<int64_t>(n) * sizeof(T);
}

const uint8_t* AlignUp4(const uint8_t* p)
{
    const auto misalignment = reinterpret_cast<uintptr_t>(p) % 4;
    return misalignment == 0 ? p : p + (4 - misalignment);
}

} // namespace

void TBWImage::LoadFromInt16(const void* source, bool isSigned, bool align4)
{
    if (source == nullptr || Data == nullptr) return;
    const auto* p = static_cast<const uint8_t*>(source);
    for (int32_t y = 0; y < Height; ++y) {
        p = isSigned ? LoadRow<int16_t>(PixelPtr(0, y), p, Width)
                     : LoadRow<uint16_t>(PixelPtr(0, y), p, Width);
        if (align4) p = AlignUp4(p);
    }
}

void TBWImage::LoadFromInt32(const void* source, bool isSigned)
{
    if (source == nullptr || Data == nullptr) return;
    const auto* p = static_cast<const uint8_t*>(source);
    if (isSigned)
        LoadRow<int32_t>(Data, p, Count);
    else
        LoadRow<uint32_t>(Data, p, Count);
}

void TBWImage::ConvertInt32(bool bigEndian)
{
    ConvertSamples<int32_t>(Data, Count, bigEndian);
}

void TBWImage::ConvertUInt32(bool bigEndian)
{
    ConvertSamples<uint32_t>(Data, Count, bigEndian);
}

void TBWImage::ConvertInt16(bool bigEndian)
{
    ConvertSamples<int16_t>(Data, Count, bigEndian);
}

void TBWImage::ConvertUInt16(bool bigEndian)
{
    ConvertSamples<uint16_t>(Data, Count, bigEndian);
}

void TBWImage::ConvertUInt8()
{
    ConvertSamples<uint8_t>(Data, Count, false);
}

void TBWImage::SwapBytesInPlace()
{
    auto* bytes = reinterpret_cast<uint8_t*>(Data);
    for (int64_t i = 0; i < Count; ++i) {
        const uint32_t bits = SwapBytes32(ReadSample<uint32_t>(bytes, i));
        std::memcpy(bytes + 4 * i, &bits, sizeof bits);
    }
}

} // namespace ov
