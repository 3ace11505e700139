#pragma once

#include <cstddef>
#include <cstdint>

namespace ov {

// Inflates the zlib stream of InputSize bytes at Input into Output: the
// number of bytes it gave; -1 for a damaged or cut stream and for one whose
// data do not fit into OutputCapacity bytes. Bytes after the end of the
// stream are ignored. FreeImage does the work; sizes beyond its 32-bit
// counts go through ZlibUncompressStreaming.
int64_t ZlibUncompress(uint8_t* output, const uint8_t* input, size_t inputSize, size_t outputCapacity);

// The same through zlib's streaming inflate, which takes sizes of any width.
int64_t ZlibUncompressStreaming(uint8_t* output, const uint8_t* input, size_t inputSize,
                                size_t outputCapacity);

} // namespace ov
