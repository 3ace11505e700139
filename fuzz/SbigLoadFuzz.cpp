// The SBIG loader and its row decoder on any bytes, for libFuzzer. Besides
// what the sanitizers catch, a broken promise stops the run: the loader
// declines, loads an image of the header's size, refuses with a status, or
// raises the read error of a file that ends too early.

#include "FuzzSupport.h"

#include "base/image/TAImage.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/LegacyCameraFormats.h"
#include "vcl/EOrvetica.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using ov::fuzz::Check;

const std::string& InputPath()
{
    static const std::string path = ov::fuzz::FreshInputPath("input.st7");
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The row decoder alone, the first byte choosing the width.
    if (size > 1) {
        const int32_t width = data[0] + 1;
        std::vector<float> pixels(static_cast<size_t>(width), -1.0f);
        if (ov::SbigDecodeRow(data + 1, size - 1, width, pixels.data()))
            for (const float v : pixels)
                Check(v >= 0.0f && v <= 65535.0f);
    }

    if (!ov::fuzz::WriteInput(InputPath(), data, size)) return 0;
    ov::TAImage image;
    try {
        ov::LoadSBIG(InputPath(), 0, nullptr, image);
    } catch (const ov::EOrvetica&) {
        return 0;
    }
    const int32_t status = image.LoadStatus;
    Check(status == 0 || status == ov::kStatusLoaded ||
          status == (ov::kStatusNotLoaded | ov::kStatusTooLarge));
    if (status == ov::kStatusLoaded) {
        Check(image.Header.GetInteger("NAXIS1") == image.Width());
        Check(image.Header.GetInteger("NAXIS2") == image.Height());
    }
    return 0;
}
