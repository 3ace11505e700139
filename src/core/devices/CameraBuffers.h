#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ov {

// The stamp a camera image buffer carries in its first four words before a
// read: width, height (each cut to 16 bits), 0xDEAD, 0xBEEF. The driver
// overwrites it with pixels; the plug-in host reads it to learn the size of
// the caller's buffer.
constexpr uint16_t BufferStampMark1 = 0xDEAD;
constexpr uint16_t BufferStampMark2 = 0xBEEF;
constexpr size_t BufferStampWords = 4;

// Writes the stamp, only when Width x Height is at least 4 (and the buffer
// holds four words).
void StampImageBufferHeader(std::span<uint16_t> buffer, int32_t width, int32_t height);

// True when the first four words are a stamp; Width and Height are then its
// first two words, otherwise both 0.
bool ImageHeaderStamped(std::span<const uint16_t> block, int32_t& width, int32_t& height);

// Image minus dark, word by word over the shorter of the two, 0 where the
// dark is the larger.
void SubtractDarkWords(std::span<uint16_t> image, std::span<const uint16_t> dark);

} // namespace ov
