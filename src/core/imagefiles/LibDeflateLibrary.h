#pragma once

#include "platform/LoadedLibrary.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace ov {

// libdeflate, which makes the zlib streams of the PNG and APNG writers,
// loaded by name the first time a PNG is written (platform::TLoadedLibrary).
// Without it every compression gives -1 and the PNG writers fail; nothing
// else in the program needs it.
//
//   std::vector<uint8_t> out(LibDeflateZlibCompressBound(size, 6));
//   const int64_t n = LibDeflateZlibCompress(out.data(), data, size, out.size(), 6);
//   if (n <= 0) ... // library missing (-1) or the stream did not fit (0)
class TLibDeflateLibrary : public platform::TLoadedLibrary
{
public:
    // The library's compressor object; only ever passed back to it.
    using TCompressor = void;

    static constexpr const char* kLibraryFile = "libdeflate.so.0";

    explicit TLibDeflateLibrary(std::string fileName) : TLoadedLibrary(std::move(fileName)) {}

    TCompressor* (*libdeflate_alloc_compressor)(int level) = nullptr;
    size_t (*libdeflate_zlib_compress)(TCompressor* compressor, const void* input, size_t inputSize,
                                       void* output, size_t outputCapacity) = nullptr;
    // The most bytes a zlib stream of InputSize bytes can take.
    size_t (*libdeflate_zlib_compress_bound)(TCompressor* compressor, size_t inputSize) = nullptr;
    void (*libdeflate_free_compressor)(TCompressor* compressor) = nullptr;

private:
    bool Bind() override;
};

// The process-wide binding.
TLibDeflateLibrary& LibDeflateLibrary();
// LibDeflateLibrary().Load(): looks for the library on the first call only.
bool LibDeflateLoad();
// The library is loaded and bound (it is never looked for here).
bool LibDeflateAvailable();
// Test hook: the process-wide binding becomes a fresh one, not yet loaded,
// that looks for FileName.
void LibDeflateReplaceLibrary(std::string fileName);

// Compresses InputSize bytes of Input into a zlib stream at Output, at the
// compression level (1 fast .. 12 small; the writers use 1, 3 and 6). The
// stream's size; 0 when it does not fit into OutputCapacity bytes; -1 when
// the library is unavailable or no compressor could be made. A compressor is
// made and freed for every call.
int64_t LibDeflateZlibCompress(uint8_t* output, const uint8_t* input, size_t inputSize, size_t outputCapacity,
                               int32_t level);
// The output capacity that always holds the zlib stream of InputSize bytes at
// the level; -1 as LibDeflateZlibCompress.
int64_t LibDeflateZlibCompressBound(size_t inputSize, int32_t level);

} // namespace ov
