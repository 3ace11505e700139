// Pixel data without a format of their own: text images (a three-line header,
// then one pixel per line) and binary frames laid out as the user raw options
// describe.

#include "imagefiles/TextImages.h"
#include "base/FileNameHelpers.h"
#include "base/TextParsers.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "imagefiles/BinaryReads.h"
#include "imagefiles/FilePromise.h"
#include "imagefiles/FitsPlaneReader.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/InterleavedPixels.h"
#include "platform/FileServices.h"
#include "platform/SystemMemory.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace ov {

namespace {

// Reads text lines ending in LF, CR or CR LF.
class TLineReader
{
public:
    explicit TLineReader(std::FILE* file) : file_(file) {}

    // The next line; false at the end of the file.
    bool Next(std::string& line)
    {
        line.clear();
        int c = std::getc(file_);
        if (c == EOF) return false;
        while (c != EOF && c != '\n' && c != '\r') {
            line += static_cast<char>(c);
            c = std::getc(file_);
        }
        if (c == '\r') {
            const int after = std::getc(file_);
            if (after != '\n' && after != EOF) std::ungetc(after, file_);
        }
        return true;
    }

private:
    std::FILE* file_;
};

// A whole number with blanks around it; 0 for anything else.
int32_t HeaderInteger(std::string_view text)
{
    text = TrimText(text);
    int32_t value = 0;
    if (text.starts_with('+')) text.remove_prefix(1);
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size() ? value : 0;
}

// The pixel line of a colour image: red, green, blue separated by one blank
// each. Each step drops the text up to and including its first blank; a line
// without one gives its one number to the rest.
void TakeColorLine(std::string_view line, TAImage& image, int32_t x, int32_t y)
{
    TBWImage* planes[] = {image.Red.get(), image.Main.get(), image.Blue.get()};
    for (TBWImage* plane : planes) {
        plane->SetPixel(x, y, static_cast<float>(TextToFloatLenient(line)));
        const size_t blank = line.find(' ');
        if (blank != std::string_view::npos) line.remove_prefix(blank + 1);
    }
}

struct TRawLayout
{
    int32_t SampleType;
    int32_t Bitpix;
};

TRawLayout RawLayoutOf(const TRawOptions& raw)
{
    switch (raw.BitsKind) {
    case 1:
        return {raw.UnsignedValues ? kSampleUInt16 : kSampleInt16, 16};
    case 2:
        return {raw.UnsignedValues ? kSampleUInt32 : kSampleInt32, 32};
    case 3:
        return {kSampleFloat32, 32};
    default:
        return {kSampleUInt8, 8};
    }
}

// The bytes the layout reads from the file: none for the kinds that read
// nothing.
int64_t RawLayoutBytes(const TRawOptions& raw, const TRawLayout& layout)
{
    const int64_t samples = static_cast<int64_t>(raw.DimX) * raw.DimY;
    const int32_t kind = raw.ImageKind;
    int64_t perPixel = 0;
    if (kind == 0) perPixel = 1;
    if (kind == 1 || kind == 2 || kind == 5 || kind == 6) perPixel = 3;
    if (kind == 3 || kind == 4) perPixel = 4;
    return samples * perPixel * std::max(layout.Bitpix / 8, 1);
}

void ReadRawPixels(std::FILE* file, const TRawOptions& raw, int32_t sampleType, TAImage& image)
{
    const bool bigEndian = !raw.EndianPC;
    const int32_t kind = raw.ImageKind;
    if (kind == 0) {
        FitsReadPlaneFile(file, *image.Main, sampleType, bigEndian);
    } else if (kind >= 1 && kind <= 4) {
        const int32_t channels = kind <= 2 ? 3 : 4;
        const bool bgr = kind == 2 || kind == 4;
        if (!ReadInterleavedRGB(file, image, sampleType, channels, bigEndian, bgr)) ThrowFileReadError();
    } else if (kind == 5 || kind == 6) {
        TBWImage* first = kind == 5 ? image.Red.get() : image.Blue.get();
        TBWImage* last = kind == 5 ? image.Blue.get() : image.Red.get();
        for (TBWImage* plane : {first, image.Main.get(), last})
            FitsReadPlaneFile(file, *plane, sampleType, bigEndian);
    }
}

} // namespace

void LoadTextImage(const std::string& fileName, int32_t, vcl::TBitmap*, TAImage& image)
{
    const std::string ext = LowerCaseFileExt(fileName);
    if (ext != ".txt" && ext != ".cnv") return;
    const platform::TFilePtr file = platform::OpenRegularFileStream(fileName);
    if (file == nullptr) return;
    TLineReader reader(file.get());
    std::string line;
    int32_t width = reader.Next(line) ? HeaderInteger(line) : 0;
    const int32_t height = reader.Next(line) ? HeaderInteger(line) : 0;
    const std::string kind = reader.Next(line) ? UpperCaseAscii(TrimText(line)) : std::string();
    if (!kind.empty() && kind != "MONO" && kind != "COLOR") width = 0;
    if (width < 1 || height < 1) return;
    if (width > TAImage::kMaxSide || height > TAImage::kMaxSide) {
        image.AddLoadStatus(kStatusNotLoaded | kStatusTooLarge);
        return;
    }

    // At least a digit and a line end for each pixel (the last one may end
    // the file); a file that holds them but fewer lines keeps zeros.
    const int64_t pixels = static_cast<int64_t>(width) * height;
    if (!FileHolds(FileSizeOf(file.get()), std::ftell(file.get()), 2 * pixels - 1)) {
        image.AddLoadStatus(kStatusNotLoaded);
        return;
    }
    const bool color = kind == "COLOR";
    // The size comes from two text lines, not from the data: a few bytes
    // may promise gigabytes, so it is checked before anything is allocated.
    const int64_t bytes = int64_t{width} * height * (color ? 3 : 1) * int64_t{sizeof(float)};
    if (bytes > int64_t{platform::MemoryBudgetMB()} * 1000000) {
        image.AddLoadStatus(kStatusNotLoaded | kStatusOutOfMemory);
        return;
    }
    image.Resize(width, height, color);
    // A resized plane may keep the values it had: pixels the file does not
    // give must be 0.
    image.Fill(0.0f);
    image.Header.SetImageFormat(width, height, 32, color);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width && reader.Next(line); ++x) {
            if (color)
                TakeColorLine(line, image, x, y);
            else
                image.Main->SetPixel(x, y, static_cast<float>(TextToFloatLenient(line)));
        }
    image.AddLoadStatus(kStatusLoaded);
}

void LoadUserRaw(const std::string& fileName, TAImage& image)
{
    const TRawOptions& raw = GlobalOptions.Raw;
    if (!raw.Enabled) return;
    const std::string patterns = LowerCaseAscii(raw.FileExt);
    const std::string ext = LowerCaseFileExt(fileName);
    if (patterns.find("*.*") == std::string::npos && (ext.empty() || patterns.find(ext) == std::string::npos))
        return;
    if (raw.DimX <= 0 || raw.DimY <= 0) return;
    if (raw.DimX > TAImage::kMaxSide || raw.DimY > TAImage::kMaxSide) {
        image.AddLoadStatus(kStatusNotLoaded | kStatusTooLarge);
        return;
    }

    const bool color = raw.ImageKind >= 1;
    const TRawLayout layout = RawLayoutOf(raw);
    const platform::TFilePtr file = platform::OpenRegularFileStream(fileName);
    if (file == nullptr || !FileHolds(FileSizeOf(file.get()), raw.DimHeader, RawLayoutBytes(raw, layout))) {
        image.AddLoadStatus(kStatusNotLoaded);
        return;
    }
    image.Resize(raw.DimX, raw.DimY, color);
    image.Fill(0.0f);
    if (!SeekTo(file.get(), raw.DimHeader)) ThrowFileReadError();
    ReadRawPixels(file.get(), raw, layout.SampleType, image);
    image.Header.SetImageFormat(raw.DimX, raw.DimY, layout.Bitpix, color);
    if (layout.Bitpix == 8) image.AddLoadStatus(kStatus8Bit);
    image.AddLoadStatus(kStatusLoaded);
    if (raw.YFlipped) image.FlipVertical(false, false);
}

void LoadUserRawFirst(const std::string& fileName, int32_t, vcl::TBitmap*, TAImage& image)
{
    if (GlobalOptions.Raw.Priority) LoadUserRaw(fileName, image);
}

void LoadUserRawLast(const std::string& fileName, int32_t, vcl::TBitmap*, TAImage& image)
{
    if (!GlobalOptions.Raw.Priority) LoadUserRaw(fileName, image);
}

} // namespace ov
