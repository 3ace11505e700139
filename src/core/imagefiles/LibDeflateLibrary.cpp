/*
 * Makes zlib streams with libdeflate, reached through one process-wide slot. Both compression
 * functions get their compressor from MakeCompressor, which loads the library on demand, and hold
 * it only for the length of the call. They return -1 without one; otherwise the library's size
 * goes through ToResult.
 */
#include "imagefiles/LibDeflateLibrary.h"

#include <limits>
#include <memory>

namespace ov {

namespace {

// A function-local static is made on first use, so code running during static initialisation can
// call this too.
platform::TLibrarySlot<TLibDeflateLibrary>& LibDeflateSlot()
{
    static platform::TLibrarySlot<TLibDeflateLibrary> slot;
    return slot;
}

// A compressor of the library, freed when it goes out of scope; null when the
// library is unavailable or refuses the level.
struct TCompressorFree
{
    const TLibDeflateLibrary* Library;
    void operator()(TLibDeflateLibrary::TCompressor* c) const { Library->libdeflate_free_compressor(c); }
};
using TCompressorPtr = std::unique_ptr<TLibDeflateLibrary::TCompressor, TCompressorFree>;

TCompressorPtr MakeCompressor(int32_t level)
{
    // The null Library is never followed, as unique_ptr does not call its deleter for a null
    // pointer.
    if (!LibDeflateLoad()) return TCompressorPtr(nullptr, TCompressorFree{nullptr});
    const TLibDeflateLibrary& library = LibDeflateLibrary();
    return TCompressorPtr(library.libdeflate_alloc_compressor(level), TCompressorFree{&library});
}

// A size beyond int64_t becomes 0, so it cannot turn negative and pass for the -1 of a missing
// library.
int64_t ToResult(size_t bytes)
{
    return bytes > static_cast<size_t>(std::numeric_limits<int64_t>::max()) ? 0 : static_cast<int64_t>(bytes);
}

} // namespace

bool TLibDeflateLibrary::Bind()
{
    // Stops at the first symbol that fails to bind, leaving the later pointers as they were.
    return BindSymbol("libdeflate_alloc_compressor", libdeflate_alloc_compressor) &&
           BindSymbol("libdeflate_zlib_compress", libdeflate_zlib_compress) &&
           BindSymbol("libdeflate_zlib_compress_bound", libdeflate_zlib_compress_bound) &&
           BindSymbol("libdeflate_free_compressor", libdeflate_free_compressor);
}

TLibDeflateLibrary& LibDeflateLibrary()
{
    return LibDeflateSlot().Get();
}

bool LibDeflateLoad()
{
    return LibDeflateLibrary().Load();
}

bool LibDeflateAvailable()
{
    return LibDeflateLibrary().Available();
}

void LibDeflateReplaceLibrary(std::string fileName)
{
    LibDeflateSlot().Replace(std::move(fileName));
}

int64_t LibDeflateZlibCompress(uint8_t* output, const uint8_t* input, size_t inputSize, size_t outputCapacity,
                               int32_t level)
{
    const TCompressorPtr compressor = MakeCompressor(level);
    if (compressor == nullptr) return -1;
    return ToResult(LibDeflateLibrary().libdeflate_zlib_compress(compressor.get(), input, inputSize, output,
                                                                 outputCapacity));
}

int64_t LibDeflateZlibCompressBound(size_t inputSize, int32_t level)
{
    // The bound is asked of a compressor of the same level, because it may differ between levels.
    const TCompressorPtr compressor = MakeCompressor(level);
    if (compressor == nullptr) return -1;
    return ToResult(LibDeflateLibrary().libdeflate_zlib_compress_bound(compressor.get(), inputSize));
}

} // namespace ov
