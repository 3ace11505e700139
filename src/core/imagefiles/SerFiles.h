#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace ov {

// SER videos, the uncompressed format of planetary cameras: a 178-byte
// little-endian header, the frames one after the other (top row first,
// colour samples interleaved), then a trailer of one 64-bit time stamp per
// frame (100 ns units since 0001-01-01 UTC). Frames are opened through the
// dispatcher with their number as FrameIndex (LoadSER, slot 18).
//
// Frame positions are 64-bit: frames beyond 4 GiB are read where they are.

inline constexpr int32_t kSerHeaderBytes = 178;

// The header as read, and the Julian date of the last frame time asked for.
struct TSerHeader
{
    std::array<uint8_t, kSerHeaderBytes> Bytes{};
    // 0 when no usable time was read.
    double JD = 0.0;

    // Below 100 mono (a Bayer mosaic stays one plane), 100 RGB, 101 BGR.
    int32_t ColorId() const { return Int32At(18); }
    // 1: 16-bit samples are big-endian; any other value: little-endian.
    int32_t LittleEndianFlag() const { return Int32At(22); }
    int32_t Width() const { return Int32At(26); }
    int32_t Height() const { return Int32At(30); }
    int32_t BitsPerSample() const { return Int32At(34); }
    int32_t FrameCount() const { return Int32At(38); }
    // The three name fields up to their first NUL.
    std::string Observer() const { return Text(42); }
    std::string Instrument() const { return Text(82); }
    std::string Telescope() const { return Text(122); }

private:
    int32_t Int32At(size_t at) const;
    std::string Text(size_t at) const;
};

// Reads and checks the header: true when all 178 bytes were read, the file
// starts with "LU", the colour id is at most 101, the bits per sample at most
// 16, width and height below 64,000 and the frame count above 0. JD becomes 0.
bool SerReadHeader(TSerHeader& header, const std::string& fileName);

// The Julian date of frame N from the trailer into header.JD (ticks x 1e-7 /
// 86400 + 1721425.5); 0 when the trailer holds no time for it or the date
// lies outside JD 2,000,000 .. 4,000,000.
void SerFrameTime(TSerHeader& header, std::FILE* file, int32_t n);

// 1 for up to 8 bits per sample, else 2.
int32_t SerBytesPerSample(const TSerHeader& header);
// Width x height x (3 for colour) x bytes per sample.
int64_t SerFrameBytes(const TSerHeader& header);
// 178 + N x SerFrameBytes, N clamped into 0 .. frame count (so the frame
// count gives the trailer's start).
int64_t SerFrameOffset(const TSerHeader& header, int32_t n);
// Colour id 100 or more.
bool SerIsColor(const TSerHeader& header);
// Colour id 101: the first sample of a pixel is blue.
bool SerIsBGR(const TSerHeader& header);
// The 16-bit samples are big-endian.
bool SerIsLittleEndianFlag(const TSerHeader& header);

} // namespace ov
