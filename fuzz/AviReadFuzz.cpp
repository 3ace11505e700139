// The AVI reader (TAvi) and the AVI loader on any bytes, for libFuzzer.
// Besides what the sanitizers catch, a broken promise stops the run: opening
// answers 0, -1 or -2, an open video has a frame count and a bitmap of its
// frame size or none at all (still 16 x 16), that bitmap is no larger than
// the file could code (a byte per pixel uncompressed, a bit per 8 x 8 block
// in Motion JPEG), and the loader's status is one it may give.

#include "FuzzSupport.h"

#include "base/image/TAImage.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/TAvi.h"

#include <cstdint>
#include <string>

namespace {

using ov::fuzz::Check;

const std::string& InputPath()
{
    static const std::string path = ov::fuzz::FreshInputPath("input.avi");
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!ov::fuzz::WriteInput(InputPath(), data, size)) return 0;
    ov::TAvi avi;
    const int8_t opened = avi.Open(InputPath());
    Check(opened == 0 || opened == -1 || opened == -2);
    Check(avi.IsOpen == (opened == 0));
    if (opened == 0) {
        Check(avi.FrameCount >= 0);
        const bool sized = avi.Bitmap.Width() == avi.Width && avi.Bitmap.Height() == avi.Height;
        Check(sized || (avi.Bitmap.Width() == 16 && avi.Bitmap.Height() == 16));
        const int64_t pixels = int64_t{avi.Bitmap.Width()} * avi.Bitmap.Height();
        Check(pixels <= 256 || pixels <= 512 * static_cast<int64_t>(size));
        for (int32_t n = 0; n < 3; ++n)
            Check(!avi.GetFrame(n) || n < avi.FrameCount);
        Check(!avi.GetFrame(-1));
        avi.Close();
    }

    ov::TAImage image;
    ov::LoadAVIFrame(InputPath(), 0, nullptr, image);
    const int32_t status = image.LoadStatus;
    Check(status == 0 || status == ov::kStatusNotLoaded ||
          status == (ov::kStatusNotLoaded | ov::kStatusFailed) ||
          status == (ov::kStatusNotLoaded | ov::kStatusTooLarge) ||
          status == (ov::kStatusPictureValues | ov::kStatus8Bit | ov::kStatusLoaded));
    return 0;
}
