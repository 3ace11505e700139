#pragma once

#include <cstdint>
#include <cstdio>

namespace ov {

class TAImage;

// Colour data stored pixel by pixel (red, green, blue, sometimes alpha, side
// by side) into the planes of a colour image. The converters from memory are
// TAImage::FromRGBA8, FromRGBA16 and FromRGB32.

// The longest row of interleaved samples ReadInterleavedRGB reads, in bytes;
// readers keep their images within it.
inline constexpr int32_t kInterleavedRowLimit = 180001;

// Reads Height rows of Width x Channels samples from the file's current
// position into the three planes of the colour Image, row 0 first. SampleType
// is one of the plane reader's types 0 (unsigned 8-bit) to 5 (float); 16- and
// 32-bit samples are big-endian when BigEndian. Channels is 3 or 4 (the fourth
// sample of a pixel is skipped); the samples of a pixel are red, green, blue,
// or blue, green, red with BgrOrder.
//
// True when every row was read. Otherwise the planes hold the rows read and 0
// for the rest: a mono image, another sample type or channel count, a row
// longer than kInterleavedRowLimit bytes (nothing is read), or a file that
// ends early or fails to read.
bool ReadInterleavedRGB(std::FILE* file, TAImage& image, int32_t sampleType, int32_t channels, bool bigEndian,
                        bool bgrOrder);

} // namespace ov
