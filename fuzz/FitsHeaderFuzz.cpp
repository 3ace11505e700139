// The FITS header reader on any bytes, for libFuzzer. Besides what the
// sanitizers catch, a broken promise of the reader stops the run: a header
// taken ends with END and lies within the file, and a file without one gives
// an empty list and a block count of 1.

#include "FuzzSupport.h"

#include "base/fits/FitsFileBlocks.h"
#include "base/fits/TFitsStrings.h"

#include <cstdint>
#include <cstdio>

namespace {

using ov::fuzz::Check;

void ReadHeader(const uint8_t* data, size_t size, int32_t imageIndex)
{
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (file == nullptr) return;
    ov::TFitsStrings header;
    int64_t blockCount = 0;
    bool compressed = false;
    if (header.LoadFromFitsFile(file, imageIndex, blockCount, compressed)) {
        Check(header.Count() > 0 && ov::FitsIsEndCard(header[header.Count() - 1]));
        Check(blockCount >= 1 &&
              blockCount * static_cast<int64_t>(ov::kFitsBlockSize) <= static_cast<int64_t>(size));
    } else {
        Check(header.Count() == 0 && blockCount == 1 && !compressed);
    }
    Check(header.DataUnitSize(false) >= -1 && header.DataUnitSize(true) >= -1);
    header.IsTopDown();
    header.ImageCount();
    int32_t code = 0, naxis = 0, width = 0, height = 0;
    double bzero = 0, bscale = 0;
    header.GetImageFormat(code, naxis, width, height, bzero, bscale);
    Check(ov::FitsCountImageHDUs(file) <= static_cast<int32_t>(size / ov::kFitsBlockSize));
    std::fclose(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first image, which counts the images, and two that skip some.
    for (const int32_t imageIndex : {0, 2, 3})
        ReadHeader(data, size, imageIndex);
    return 0;
}
