// The FITS image reader on any bytes, for libFuzzer: header and data through
// FitsLoadImage from a file. Besides what the sanitizers catch, a broken
// promise stops the run: a loaded image has the header's size and lies
// within the file, and a refused one keeps its size (a compressed one too).
//
// By default the binding of CFITSIO is pointed at a library that does not
// exist, so tile-compressed inputs end with their status 4096 + 256. With
// ORVETICA_FUZZ_CFITSIO=1 in the environment the library is used where it is
// installed, and compressed inputs go down the whole compressed path; a
// loaded compressed image (whose header keeps ORIG_CMP) may of course hold
// more pixels than the file has bytes. Rice-coded tiles are checked by the
// reader before the library's decoder, which would read past the bytes of a
// corrupt tile, sees them (RiceTiles.h); seed this run with the real
// compressed files of tests/data/fits (comp.fits, double_ext.fits).

#include "FuzzSupport.h"

#include "base/image/TAImage.h"
#include "imagefiles/CFitsioLibrary.h"
#include "imagefiles/FitsFiles.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using ov::fuzz::Check;

// Bytes per sample of a BITPIX code (33 and 65 for -32 and -64).
int64_t SampleBytes(int32_t code)
{
    return code == 33 ? 4 : code == 65 ? 8 : code / 8;
}

const std::string& InputPath()
{
    static const std::string path = [] {
        if (std::getenv("ORVETICA_FUZZ_CFITSIO") == nullptr)
            ov::CFitsioReplaceLibrary("libcfitsio-absent-for-fuzzing.so");
        return ov::fuzz::FreshInputPath("input.fits");
    }();
    return path;
}

void LoadOnce(size_t size, int32_t pendingIndex, int32_t imageIndex, bool allowUnsigned)
{
    ov::PendingFitsImageIndex = pendingIndex;
    ov::TAImage image;
    image.Resize(3, 2, false);
    ov::FitsLoadImage(image, InputPath(), imageIndex, allowUnsigned);
    Check(ov::PendingFitsImageIndex == 0);
    const int32_t status = image.LoadStatus;
    Check(status == 0 || status == ov::kFitsStatusLoaded || status == ov::kFitsStatusNotLoaded ||
          status == ov::kFitsStatusTooLarge || status == ov::kFitsStatusBadFormat ||
          status == ov::kFitsStatusNoLibrary);
    if (status == ov::kFitsStatusLoaded) {
        int32_t code = 0, naxis = 0, width = 0, height = 0;
        double bzero = 0, bscale = 1;
        image.Header.GetImageFormat(code, naxis, width, height, bzero, bscale);
        Check(image.HasSize(width, height));
        const int64_t planes = image.IsColor() ? 3 : 1;
        Check(image.Header.HasKey("ORIG_CMP") ||
              static_cast<int64_t>(width) * height * planes * SampleBytes(code) <=
                  static_cast<int64_t>(size));
    } else {
        Check(image.HasSize(3, 2) && !image.IsColor());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!ov::fuzz::WriteInput(InputPath(), data, size)) return 0;
    LoadOnce(size, 0, 0, false);
    // An image out of a cube, an extension further on, unsigned samples.
    LoadOnce(size, 2, 2, true);
    return 0;
}
