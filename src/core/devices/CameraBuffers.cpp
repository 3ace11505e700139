/*
 * Marks a buffer of 16-bit pixels with its dimensions, recovers them from such a mark, and
 * subtracts a dark frame in place.
 */
#include "devices/CameraBuffers.h"

#include <algorithm>

namespace ov {

void StampImageBufferHeader(std::span<uint16_t> buffer, int32_t width, int32_t height)
{
    // The product is formed in 64 bits so that large dimensions cannot overflow before the
    // comparison.
    if (buffer.size() < 4 || static_cast<int64_t>(width) * height < 4) return;
    buffer[0] = static_cast<uint16_t>(width);
    buffer[1] = static_cast<uint16_t>(height);
    buffer[2] = BufferStampMark1;
    buffer[3] = BufferStampMark2;
}

bool ImageHeaderStamped(std::span<const uint16_t> block, int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
    if (block.size() < 4 || block[2] != BufferStampMark1 || block[3] != BufferStampMark2) return false;
    width = block[0];
    height = block[1];
    return true;
}

void SubtractDarkWords(std::span<uint16_t> image, std::span<const uint16_t> dark)
{
    const size_t count = std::min(image.size(), dark.size());
    // Comparing first matters because 100 - 300 cut to 16 bits would wrap to 65336, a nearly white
    // pixel.
    for (size_t i = 0; i < count; ++i)
        image[i] = image[i] > dark[i] ? static_cast<uint16_t>(image[i] - dark[i]) : 0;
}

} // namespace ov
