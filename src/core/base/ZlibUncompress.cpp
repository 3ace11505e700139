#include "base/ZlibUncompress.h"

#include <FreeImage.h>
#include <zlib.h>

#include <algorithm>
#include <limits>

namespace ov {

int64_t ZlibUncompress(uint8_t* output, const uint8_t* input, size_t inputSize, size_t outputCapacity)
{
    constexpr size_t kLargest = std::numeric_limits<DWORD>::max();
    if (inputSize > kLargest || outputCapacity > kLargest)
        return ZlibUncompressStreaming(output, input, inputSize, outputCapacity);
    // The library only reads the source, whatever its declaration says.
    const DWORD n = FreeImage_ZLibUncompress(output, static_cast<DWORD>(outputCapacity),
                                             const_cast<uint8_t*>(input), static_cast<DWORD>(inputSize));
    return n > 0 ? static_cast<int64_t>(n) : -1;
}

int64_t ZlibUncompressStreaming(uint8_t* output, const uint8_t* input, size_t inputSize,
                                size_t outputCapacity)
{
    // zlib counts in unsigned int: the buffers are handed over in slices.
    constexpr size_t kSlice = std::numeric_limits<uInt>::max();
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return -1;
    stream.next_in = const_cast<Bytef*>(input);
    stream.next_out = output;
    size_t inLeft = inputSize;
    size_t outLeft = outputCapacity;
    int status = Z_OK;
    while (status == Z_OK) {
        if (stream.avail_in == 0) {
            stream.avail_in = static_cast<uInt>(std::min(inLeft, kSlice));
            inLeft -= stream.avail_in;
        }
        if (stream.avail_out == 0) {
            stream.avail_out = static_cast<uInt>(std::min(outLeft, kSlice));
            outLeft -= stream.avail_out;
        }
        status = inflate(&stream, Z_NO_FLUSH);
        // No progress possible: the input is used up or the output full
        // before the stream ended.
        if (status == Z_BUF_ERROR &&
            ((stream.avail_in == 0 && inLeft == 0) || (stream.avail_out == 0 && outLeft == 0)))
            break;
        if (status == Z_BUF_ERROR) status = Z_OK;
    }
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    return status == Z_STREAM_END && produced > 0 ? static_cast<int64_t>(produced) : -1;
}

} // namespace ov
