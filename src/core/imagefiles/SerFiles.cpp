/*
 * Reads one frame of a SER video into a TAImage. LoadSER has SerReadHeader fetch and check the
 * fixed header, then works out from its fields where the frame starts and how long it is, and
 * reads the pixels from a second opening of the file. The small helpers derive sample size, colour
 * and offsets from the same header bytes, so they mean something only after SerReadHeader has
 * succeeded. The frame's time comes last, from the trailer, and goes with the name fields into the
 * image header.
 */
#include "imagefiles/SerFiles.h"

#include "base/FileNameHelpers.h"
#include "base/image/TAImage.h"
#include "imagefiles/BinaryReads.h"
#include "imagefiles/FitsPlaneReader.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/InterleavedPixels.h"
#include "platform/FileServices.h"
#include "vcl/Utf8.h"

#include <algorithm>

namespace ov {

namespace {

constexpr int32_t kMaxSerSide = 64000;
constexpr double kTicksPerDay = 864e9;
// The Julian date of 0001-01-01 00:00 UTC, where SER time stamps count from.
constexpr double kSerEpochJD = 1721425.5;

} // namespace

// There is no bounds check: the offset must leave four bytes within the 178 of the header.
int32_t TSerHeader::Int32At(size_t at) const
{
    return static_cast<int32_t>(GetLittleEndian32(Bytes.data() + at));
}

std::string TSerHeader::Text(size_t at) const
{
    // The name fields lie 40 bytes apart (42, 82, 122), so a name that fills its field without a
    // NUL still stops before the next one.
    return Utf8FromUtf8OrLatin1(TextUpToNul(Bytes.data() + at, 40));
}

bool SerReadHeader(TSerHeader& header, const std::string& fileName)
{
    header.JD = 0.0;
    const platform::TFilePtr file = platform::OpenRegularFileStream(fileName);
    if (file == nullptr || !ReadExact(file.get(), header.Bytes.data(), header.Bytes.size())) return false;
    // Width and height are checked only against the upper limit here; LoadSER turns away zero and
    // negative sizes itself.
    return header.Bytes[0] == 'L' && header.Bytes[1] == 'U' && header.ColorId() <= 101 &&
           header.BitsPerSample() <= 16 && header.Width() < kMaxSerSide && header.Height() < kMaxSerSide &&
           header.FrameCount() > 0;
}

void SerFrameTime(TSerHeader& header, std::FILE* file, int32_t n)
{
    header.JD = 0.0;
    uint8_t bytes[8];
    if (n < 0 || !ReadExactAt(file, SerFrameOffset(header, header.FrameCount()) + 8 * static_cast<int64_t>(n),
                              bytes, sizeof bytes))
        return;
    // For example, 730119 days of ticks give 730119 + 1721425.5 = 2451544.5, which is 2000-01-01
    // 00:00. A stamp of zero gives 1721425.5, falls below the range tested next and leaves JD at
    // 0.
    const double jd = static_cast<double>(GetLittleEndian64(bytes)) / kTicksPerDay + kSerEpochJD;
    if (jd >= 2e6 && jd <= 4e6) header.JD = jd;
}

int32_t SerBytesPerSample(const TSerHeader& header)
{
    return header.BitsPerSample() <= 8 ? 1 : 2;
}

int64_t SerFrameBytes(const TSerHeader& header)
{
    // The cast comes first so that the whole product is 64-bit: 63999 x 63999 alone overflows 32
    // bits.
    return static_cast<int64_t>(header.Width()) * header.Height() * (SerIsColor(header) ? 3 : 1) *
           SerBytesPerSample(header);
}

int64_t SerFrameOffset(const TSerHeader& header, int32_t n)
{
    // With 640 x 480 mono frames of 8 bits, frame 2 starts at 178 + 2 x 307200 = 614578. An N past
    // the end yields the trailer's start, so callers must check the index themselves.
    return kSerHeaderBytes + std::clamp(n, 0, std::max(header.FrameCount(), 0)) * SerFrameBytes(header);
}

bool SerIsColor(const TSerHeader& header)
{
    return header.ColorId() >= 100;
}

bool SerIsBGR(const TSerHeader& header)
{
    return header.ColorId() == 101;
}

bool SerIsLittleEndianFlag(const TSerHeader& header)
{
    return header.LittleEndianFlag() == 1;
}

void LoadSER(const std::string& fileName, int32_t frameIndex, vcl::TBitmap*, TAImage& image)
{
    if (LowerCaseFileExt(fileName) != ".ser") return;
    TSerHeader header;
    if (!SerReadHeader(header, fileName)) {
        image.AddLoadStatus(kStatusNotLoaded);
        return;
    }
    const int32_t width = header.Width();
    const int32_t height = header.Height();
    if (width <= 0 || height <= 0 || width > TAImage::kMaxSide || height > TAImage::kMaxSide) {
        image.AddLoadStatus(kStatusNotLoaded | kStatusTooLarge);
        return;
    }
    // A frame past the last, or one the file does not hold whole, is refused
    // rather than filled from the trailer or left half read.
    const int32_t index = std::max(frameIndex, 0);
    const platform::TFilePtr file = platform::OpenRegularFileStream(fileName);
    const int64_t offset = SerFrameOffset(header, index);
    if (file == nullptr || index >= header.FrameCount() ||
        offset + SerFrameBytes(header) > FileSizeOf(file.get())) {
        image.AddLoadStatus(kStatusNotLoaded);
        return;
    }

    const bool color = SerIsColor(header);
    const int32_t sampleType = SerBytesPerSample(header) == 1 ? kSampleUInt8 : kSampleUInt16;
    const bool bigEndian = SerIsLittleEndianFlag(header);
    image.Resize(width, height, color);
    image.Header.SetImageFormat(width, height, 8 * SerBytesPerSample(header), color);
    if (!SeekTo(file.get(), offset)) ThrowFileReadError();
    // SER stores the top row first.
    if (!color) {
        FitsReadPlaneTopDown(file.get(), *image.Main, sampleType, bigEndian);
    } else {
        if (!ReadInterleavedRGB(file.get(), image, sampleType, 3, bigEndian, SerIsBGR(header)))
            ThrowFileReadError();
        image.FlipVertical(false, false);
    }
    image.AddLoadStatus(kStatusLoaded);

    // The image already counts as loaded, so a file without a trailer merely goes without its
    // date.
    SerFrameTime(header, file.get(), index);
    if (header.JD > 0.0) {
        image.Header.SetDateObsFromJD(header.JD, "UT");
        image.Header.SetFloat("JD", header.JD, true);
    }
    image.Header.SetStringIfAny("OBSERVER", header.Observer());
    image.Header.SetStringIfAny("INSTRUME", header.Instrument());
    image.Header.SetStringIfAny("TELESCOP", header.Telescope());
}

} // namespace ov
