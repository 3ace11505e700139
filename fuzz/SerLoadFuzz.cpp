// The SER header checks and the SER loader on any bytes, for libFuzzer.
// Besides what the sanitizers catch, a broken promise stops the run: a loaded
// frame lies wholly inside the file and has the header's size, and a refused
// one says so with its status.

#include "FuzzSupport.h"

#include "base/image/TAImage.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/SerFiles.h"

#include <cstdint>
#include <string>

namespace {

using ov::fuzz::Check;

const std::string& InputPath()
{
    static const std::string path = ov::fuzz::FreshInputPath("input.ser");
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!ov::fuzz::WriteInput(InputPath(), data, size)) return 0;
    ov::TSerHeader header;
    const bool valid = ov::SerReadHeader(header, InputPath());
    for (const int32_t frame : {0, 1, -1, 1000}) {
        ov::TAImage image;
        ov::LoadSER(InputPath(), frame, nullptr, image);
        const int32_t status = image.LoadStatus;
        Check(status == ov::kStatusLoaded || status == ov::kStatusNotLoaded ||
              status == (ov::kStatusNotLoaded | ov::kStatusTooLarge));
        if (status != ov::kStatusLoaded) continue;
        Check(valid);
        const int32_t index = frame < 0 ? 0 : frame;
        Check(index < header.FrameCount());
        Check(ov::SerFrameOffset(header, index) + ov::SerFrameBytes(header) <= static_cast<int64_t>(size));
        Check(image.HasSize(header.Width(), header.Height()));
        Check(image.IsColor() == ov::SerIsColor(header));
        if (header.JD != 0.0) Check(header.JD >= 2e6 && header.JD <= 4e6);
    }
    return 0;
}
